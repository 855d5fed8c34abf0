#pragma once

// A controller whose project embeds sample maps, and an audio buffer of that controller that
// loads multi-sample references ("{XYZ::SampleMap}...", "{XYZ::SFZ}...") through its registry.

#include "SamplerTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"

#include <vector>

namespace kobu::test::sampler
{

using Channels = std::vector<std::vector<float>>;

/** Channels of a ramp: channel c at frame i holds (i + 1) * (c + 1) / 65536. */
inline Channels makeRamp (int numChannels, int length)
{
    Channels c ((size_t) numChannels, std::vector<float> ((size_t) length));

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
            c[(size_t) ch][(size_t) i] = (float) ((i + 1) * (ch + 1)) / 65536.0f;

    return c;
}

/** Writes the channels as a 32-bit float WAV (read back exactly). */
inline void writeFloatWav (const juce::File& file, const Channels& channels, double sampleRate = 44100.0)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                          (unsigned int) channels.size(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);

    const int length = (int) channels[0].size();
    juce::AudioSampleBuffer buffer ((int) channels.size(), length);

    for (int ch = 0; ch < (int) channels.size(); ++ch)
        buffer.copyFrom (ch, 0, channels[(size_t) ch].data(), length);

    writer->writeFromAudioSampleBuffer (buffer, 0, length);
}

/** The frames of one channel of an item's audio. */
inline std::vector<float> channelOf (const MultiChannelAudioBuffer::XYZItem& item, int channel)
{
    const auto& b = item.data->buffer;
    return { b.getReadPointer (channel), b.getReadPointer (channel) + b.getNumSamples() };
}

/** A sampler-sound fixture with a buffer of the controller and embedded project sample maps. */
class MultiSampleFixture : public SamplerSoundFixture
{
protected:
    void SetUp() override
    {
        SamplerSoundFixture::SetUp();
        buffer->setMultiSampleRegistry (mc.getMultiSampleRegistry());
    }

    /** Makes the maps the project's embedded sample maps (instead of any before); their
        reference texts, in order.
    */
    juce::StringArray embedSampleMaps (const juce::Array<juce::ValueTree>& maps)
    {
        SampleMapPool source (&mc, &mc.getProject());

        for (int i = 0; i < maps.size(); ++i)
        {
            auto f = mapFolder.getChildFile (maps[i]["ID"].toString() + ".xml");
            writeSampleMapFile (f, maps[i]);
            source.loadFromReference ({ &mc, f.getFullPathName(), FileHandlerBase::SampleMaps }, CacheStrong);
        }

        auto& pool = mc.getProjectPools().getSampleMapPool();
        pool.clearData();
        const auto r = restorePoolFromMemory (pool, writePoolToMemory (source));
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

        juce::StringArray names;

        for (const auto& ref : pool.collectAllReferences())
            names.add (ref.getReferenceString());

        return names;
    }

    /** A map of the samples with the save mode. */
    static juce::ValueTree makeMap (const juce::String& id, const juce::Array<juce::ValueTree>& samples, int saveMode = 0)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);
        map.setProperty ("SaveMode", saveMode, nullptr);

        for (const auto& s : samples)
            map.appendChild (s, nullptr);

        return map;
    }

    /** A ramp file in the sample folder, and its reference. */
    juce::String addRampFile (const juce::String& name, int numChannels, int length)
    {
        writeFloatWav (sampleFolder.getChildFile (name), makeRamp (numChannels, length));
        return "{PROJECT_FOLDER}" + name;
    }

    const MultiChannelAudioBuffer::XYZItemList& items() const   { return buffer->getXYZItems(); }

    TemporaryFolder mapFolder;
    MultiChannelAudioBuffer::Ptr buffer { new MultiChannelAudioBuffer() };
};

} // namespace kobu::test::sampler
