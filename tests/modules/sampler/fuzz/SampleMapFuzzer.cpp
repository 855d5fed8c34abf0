// The fuzz target of sample maps.
//
// runSampleMapInput() reads the bytes as a sample map (XML text, or a binary value tree when
// that fails), reads its monolith metadata against a small monolith file, turns every sample
// into a sampler sound (once from the monolith, once from single files), preloads the
// monolith sounds and reads, writes and applies every sample property. With a controller it
// then loads the map into a sampler as module state does, edits the live map, stores and
// restores the sampler and clears the map. The outcome tells what the input gave. The test run
// calls it over a corpus of damaged maps (SampleMapFuzzTest.cpp); compiled with
// KOBU_SAMPLE_MAP_FUZZER, this file also provides the entry point of a libFuzzer binary, which
// stops at an outcome that breaks its rules.

#include "SampleMapFuzzer.h"

#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/MonolithInfoLoader.h"
#include "modules/sampler/SampleMap.h"
#include "frontend/controller/SampleManager.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/handlers/FileHandlerBase.h"
#include "update/ValueTreeStreamValidator.h"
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

    /** Loads the map into a sampler, edits it through the live tree, stores and restores the
        sampler and clears the map. Without audio every job runs at once on this thread. Notes
        the sounds the sampler made of the map and of its stored state.
    */
    void loadIntoSampler (MainController& mc, const juce::ValueTree& map, SampleMapOutcome& outcome)
    {
        ModulatorSampler sampler (&mc, "FuzzSampler", 4);
        auto* sampleMap = sampler.getSampleMap();

        sampleMap->loadFromTree (map.createCopy());
        sampler.refreshRRMap();
        outcome.numLoadedSounds = sampler.getNumSamplerSounds();
        outcome.loadedFromMonolith = sampleMap->getMonolith() != nullptr;

        auto live = sampleMap->getValueTree();

        if (auto first = live.getChildWithName ("sample"); first.isValid())
        {
            for (const auto& id : ModulatorSamplerSound::getPropertyIdList())
                first.setProperty (id, first.getProperty (id, 0), nullptr);

            first.setProperty ("LoopStart", -1, nullptr);
            first.setProperty ("Volume", 1000, nullptr);
            live.appendChild (first.createCopy(), nullptr);
            live.removeChild (first, nullptr);
        }

        sampleMap->getNotifier().handleHeavyweightPropertyChanges();
        live.setProperty ("CrossfadeGamma", live["CrossfadeGamma"], nullptr);

        const auto state = sampler.storeAsValueTree();

        ModulatorSampler restored (&mc, "FuzzRestored", 4);
        restored.restoreFromValueTree (state);
        outcome.numRestoredSounds = restored.getNumSamplerSounds();

        sampleMap->clear (juce::sendNotificationSync);
    }
} // namespace SampleMapFuzzing

/** Writes the monolith file the maps are read against: 8192 samples of one channel. */
bool writeFuzzMonolithFile (const juce::File& file)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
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

/** Where a sample map named "Fuzz" finds its monolith: "Fuzz.ch1" in the controller's sample
    folder.
*/
juce::File getFuzzMonolithFileInSampleFolder (MainController& mc)
{
    auto* handler = mc.getSampleManager().getProjectHandler();
    return handler->getSubDirectory (FileHandlerBase::Samples).getChildFile ("Fuzz.ch1");
}

/** Runs one input. With a controller, the map is loaded into a sampler as well; its monolith
    is looked for in the controller's sample folder.
*/
SampleMapOutcome runSampleMapInput (const std::uint8_t* data, std::size_t size, const juce::File& monolithFile, MainController* mc)
{
    using namespace SampleMapFuzzing;

    SampleMapOutcome outcome;
    auto map = parseSampleMap (data, size);

    if (! map.isValid())
        return outcome;

    outcome.parsed = true;
    keepFilesInSandbox (map);

    // No main controller: the pool and the sounds must cope without one.
    ModulatorSamplerSoundPool pool (nullptr, nullptr);
    auto monolith = MonolithInfoLoader::createFromSampleMap (pool, map, { monolithFile });
    outcome.hasMonolith = monolith != nullptr;

    for (auto child : map)
    {
        if (! child.hasType ("sample"))
            continue;

        ++outcome.numSampleTrees;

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

    if (mc != nullptr)
        loadIntoSampler (*mc, map, outcome);

    return outcome;
}

bool SampleMapOutcome::keepsTheRules() const
{
    if (! parsed)
        return numSampleTrees == 0 && numLoadedSounds < 0;

    // A sampler makes at most one sound of each sample tree, and its stored state brings back
    // every sound it loaded, whatever the root type of the map it was given.
    if (numLoadedSounds < 0)
        return numRestoredSounds < 0;

    if (numLoadedSounds > numSampleTrees)
        return false;

    return numRestoredSounds == numLoadedSounds;
}

} // namespace kobu::fuzz

#if defined (KOBU_SAMPLE_MAP_FUZZER)
#include <cstdio>
#include <cstdlib>

namespace
{
    /** A home of the fuzzer's own (mkdtemp): the controller's folders, its sample folder and
        the monolith file live there, never in the user's home.
    */
    juce::File makeOwnHome()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("kobu-fuzz-home-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        setenv ("HOME", pattern.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
        return juce::File (juce::String (pattern));
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto home = makeOwnHome();
    static kobu::MainController mc;

    // The maps name their monolith "Fuzz": its channel file is looked for in the sample folder.
    static const juce::File monolithFile = []
    {
        auto f = kobu::fuzz::getFuzzMonolithFileInSampleFolder (mc);
        kobu::fuzz::writeFuzzMonolithFile (f);
        return f;
    }();

    if (! kobu::fuzz::runSampleMapInput (data, size, monolithFile, &mc).keepsTheRules())
        __builtin_trap();

    return 0;
}
#endif
