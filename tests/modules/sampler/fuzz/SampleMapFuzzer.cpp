// The fuzz target of sample maps.
//
// runSampleMapInput() reads the bytes as a sample map (XML text, or a binary value tree when
// that fails), reads its monolith metadata against a small monolith file, turns every sample
// into a sampler sound (once from the monolith, once from single files), preloads the
// monolith sounds and reads, writes and applies every sample property. The test run calls it
// over a corpus of damaged maps (SampleMapFuzzTest.cpp); compiled with KOBU_SAMPLE_MAP_FUZZER,
// this file also provides the entry point of a libFuzzer binary.

#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/MonolithInfoLoader.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/ValueTreeStreamValidator.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace SampleMapFuzzing
{
    juce::ValueTree parseSampleMap (const std::uint8_t* data, std::size_t size)
    {
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (std::size_t) 1 << 20));

        if (auto xml = juce::parseXML (text))
            return juce::ValueTree::fromXml (*xml);

        return ValueTreeStreamValidator::readSafely (data, size);
    }

    /** The harness never lets a map name a file outside the sandbox (a device or a pipe could
        block): absolute paths become bare names, which resolve to nothing without a project.
    */
    void keepFilesInSandbox (juce::ValueTree tree)
    {
        static const juce::Identifier fileName ("FileName");

        if (tree.hasProperty (fileName))
        {
            const auto name = tree[fileName].toString();

            if (isAbsolutePathOnAnyPlatform (name) || name.startsWithChar ('/') || name.startsWithChar ('~'))
                tree.setProperty (fileName, name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false), nullptr);
        }

        for (auto child : tree)
            keepFilesInSandbox (child);
    }

    void exerciseSound (ModulatorSamplerSound& sound, bool preload)
    {
        for (int i = 0; i < sound.getNumMultiMicSamples(); ++i)
        {
            if (auto* mic = sound.getReferenceToSound (i); mic != nullptr && preload)
            {
                try
                {
                    mic->setPreloadSize (4096, true);
                }
                catch (const StreamingSamplerSound::LoadingError&)
                {
                }
            }
        }

        for (const auto& id : ModulatorSamplerSound::getPropertyIdList())
        {
            const auto value = sound.getSampleProperty (id);
            sound.getPropertyRange (id);
            sound.getPropertyAsText (id);
            sound.setSampleProperty (id, value, false);

            if (ModulatorSamplerSound::isHeavyweightProperty (id))
                sound.applyToStreamingSounds (id, (int) sound.getData()[id]);
            else
                sound.updateInternalData (id, sound.getData()[id]);
        }

        sound.getNoteRange();
        sound.appliesToNote (60);
        sound.appliesToVelocity (64);
        sound.recheckMissingFiles();
    }
} // namespace SampleMapFuzzing

/** Writes the monolith file the maps are read against: 8192 samples of one channel. */
bool writeFuzzMonolithFile (const juce::File& file)
{
    file.deleteFile();
    mavo::KobuLosslessAudioFormat format;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream());

    if (out == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));

    if (writer == nullptr)
        return false;

    out.release();
    juce::AudioBuffer<float> signal (1, 8192);

    for (int i = 0; i < signal.getNumSamples(); ++i)
        signal.setSample (0, i, (float) ((i % 101) - 50) / 64.0f);

    return writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
}

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runSampleMapInput (const std::uint8_t* data, std::size_t size, const juce::File& monolithFile)
{
    using namespace SampleMapFuzzing;

    auto map = parseSampleMap (data, size);

    if (! map.isValid())
        return 0;

    keepFilesInSandbox (map);

    // No main controller: the pool and the sounds must cope without one.
    ModulatorSamplerSoundPool pool (nullptr, nullptr);
    auto monolith = MonolithInfoLoader::createFromSampleMap (pool, map, { monolithFile });

    for (auto child : map)
    {
        if (! child.hasType ("sample"))
            continue;

        for (auto* info : { monolith.get(), (MavoMonolithInfo*) nullptr })
        {
            ModulatorSamplerSound::Context context;
            context.pool = &pool;
            context.monolith = info;

            ModulatorSamplerSound::Ptr sound (new ModulatorSamplerSound (nullptr, child, context));
            exerciseSound (*sound, info != nullptr);
        }
    }

    pool.getTotalMemoryUsage();
    pool.removeDeadEntries();
    pool.removeUnreferencedMonoliths();
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_SAMPLE_MAP_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File monolithFile = []
    {
        auto f = juce::File::createTempFile ("ch1");
        kobu::fuzz::writeFuzzMonolithFile (f);
        return f;
    }();

    return kobu::fuzz::runSampleMapInput (data, size, monolithFile);
}
#endif
