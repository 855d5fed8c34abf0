#pragma once

// A controller with a project sample folder, sample files written into it, and sampler sounds
// made from "sample" trees through the project's sound pool.

#include "resources/PoolTestHelpers.h"

#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace kobu::test::sampler
{

/** Writes a mono 32-bit float WAV of `length` samples: a square wave of the given peak
    (0 gives silence).
*/
inline juce::File writeSampleFile (const juce::File& file, int length, float peak = 0.5f, int numChannels = 1)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0,
                                                                          (unsigned int) numChannels, 32, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer == nullptr)
        return file;

    juce::AudioBuffer<float> buffer (numChannels, length);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, (i / 50) % 2 == 0 ? peak : -peak * 0.5f);

    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

/** The streaming sound of a microphone of the sound; a missing one fails the test. */
inline StreamingSamplerSound& micOf (const ModulatorSamplerSound::Ptr& sound, int micIndex = 0)
{
    auto* mic = sound != nullptr ? sound->getReferenceToSound (micIndex) : nullptr;

    if (mic == nullptr)
        throw std::runtime_error ("the sound has no microphone " + std::to_string (micIndex));

    return *mic;
}

/** A "sample" tree of one file. */
inline juce::ValueTree makeSample (const juce::String& fileName, int loKey = 0, int hiKey = 127, int root = 60)
{
    juce::ValueTree sample ("sample");
    sample.setProperty ("FileName", fileName, nullptr);
    sample.setProperty ("LoKey", loKey, nullptr);
    sample.setProperty ("HiKey", hiKey, nullptr);
    sample.setProperty ("Root", root, nullptr);
    sample.setProperty ("LoVel", 0, nullptr);
    sample.setProperty ("HiVel", 127, nullptr);
    return sample;
}

/** A "sample" tree of group 1 over every key, root 60, with one "file" child per microphone. */
inline juce::ValueTree makeMultiMicSample (const juce::StringArray& fileNames)
{
    auto sample = makeSample ({}, 0, 127, 60);
    sample.removeProperty ("FileName", nullptr);
    sample.setProperty ("RRGroup", 1, nullptr);

    for (const auto& f : fileNames)
    {
        juce::ValueTree mic ("file");
        mic.setProperty ("FileName", f, nullptr);
        sample.appendChild (mic, nullptr);
    }

    return sample;
}

/** A controller whose project has a sample folder, and makers of sounds through its pool. */
class SamplerSoundFixture : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        sampleFolder = mc.getProject().getSubDirectory (FileHandlerBase::Samples);
        sampleFolder.createDirectory();
    }

    ModulatorSamplerSoundPool& getPool()
    {
        auto* pool = ModulatorSamplerSoundPool::getFrom (&mc.getProjectPools());
        EXPECT_NE (pool, nullptr);
        return *pool;
    }

    /** A sample file in the project's sample folder, and its reference. */
    juce::String addSampleFile (const juce::String& name, int length = 10000, float peak = 0.5f)
    {
        writeSampleFile (sampleFolder.getChildFile (name), length, peak);
        return "{PROJECT_FOLDER}" + name;
    }

    /** A sound for the sample tree, which is appended to the map first when one is given. */
    ModulatorSamplerSound::Ptr makeSound (juce::ValueTree sample, juce::ValueTree map = {},
                                          MavoMonolithInfo::Ptr monolith = nullptr)
    {
        if (map.isValid() && ! sample.getParent().isValid())
            map.appendChild (sample, nullptr);

        ModulatorSamplerSound::Context context;
        context.pool = &getPool();
        context.monolith = monolith;
        return new ModulatorSamplerSound (&mc, sample, context);
    }

    PoolTestController mc;
    juce::File sampleFolder;
};

} // namespace kobu::test::sampler
