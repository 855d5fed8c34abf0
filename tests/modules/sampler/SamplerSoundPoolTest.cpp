// The sound pool: sharing of streaming sounds between samples (of files and of monoliths),
// absolute paths in monolith maps, the cleaner, counts, memory and the pool view.

#include "SamplerTestHelpers.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "identifiers/SharedIdentifiers.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "streaming/codec/MavoTestHelpers.h"

namespace kobu::test
{

using namespace sampler;
namespace ids = SamplePropertyIds;

// Loads sampler sounds from files and from monoliths and checks which entries the sound pool keeps
// for them. The helpers build a small monolith that is registered with the pool and a matching map
// tree; makeSound then ties a sample, its map and optionally the monolith together. Most checks
// compare the streaming sounds behind two samples, the "Duplicate" property and the number of
// loaded files. Entries do not keep their sounds alive, so the tests hold the sounds in locals for
// as long as an entry has to count.
class SamplerSoundPoolTest : public SamplerSoundFixture
{
protected:
    /** A monolith of one channel file with two samples (with the names the map gave them),
        registered with the pool.
    */
    MavoMonolithInfo::Ptr makeMonolith (const juce::String& id, const juce::StringArray& names = { "a.wav", "b.wav" })
    {
        const auto bytes = mavo::test::encode (mavo::test::makeSignal ("noise", 1, 8000));
        // An id may contain a slash, which would name a subfolder, so "Piano/Soft" is written to
        // "Piano_Soft.ch1".
        const auto file = sampleFolder.getChildFile (id.replaceCharacter ('/', '_') + ".ch1");
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        MavoMonolithInfo::Ptr info (new MavoMonolithInfo());
        info->setId (id);
        info->addChannelFile (file);
        // The two samples divide the 8000 encoded samples between them: 4000 from position 0 and
        // 4000 from position 4000. A change of the signal's length has to be matched here.
        info->addSample ({ 44100.0, 4000, 0, 0, { names[0] } });
        info->addSample ({ 44100.0, 4000, 4000, 0, { names[1] } });
        // The readers are opened before the pool gets the monolith, so sounds can be made from it
        // as soon as this method returns.
        EXPECT_TRUE (info->openReaders().wasOk());
        getPool().addMonolith (info);
        return info;
    }

    // The id has to be that of the monolith passed to makeSound along with this map.
    static juce::ValueTree monolithMap (const juce::String& id)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);
        map.setProperty ("SaveMode", 2, nullptr);
        return map;
    }
};

TEST_F (SamplerSoundPoolTest, TwoSamplesOfOneFileShareAStreamingSound)
{
    const auto ref = addSampleFile ("shared.wav");

    for (bool allowDuplicates : { true, false })
    {
        SCOPED_TRACE (allowDuplicates ? "sharing" : "no sharing");
        // Empties the pool between the two passes, so that the counts of 1 and 2 belong to this
        // pass alone.
        getPool().clearData();
        getPool().setAllowDuplicateSamples (allowDuplicates);

        juce::ValueTree map ("samplemap");
        auto first = makeSound (makeSample (ref), map);
        auto second = makeSound (makeSample (ref), map);

        EXPECT_EQ (first->getReferenceToSound() == second->getReferenceToSound(), allowDuplicates);
        EXPECT_FALSE ((bool) first->getData()["Duplicate"]);
        // Only the sample that found an existing streaming sound is marked; the first one never
        // is, and without sharing neither is.
        EXPECT_EQ ((bool) second->getData()["Duplicate"], allowDuplicates);
        EXPECT_EQ (getPool().getNumLoadedFiles(), allowDuplicates ? 1 : 2);
        EXPECT_EQ (getPool().getReference (0).getReferenceString(), ref);
    }
}

TEST_F (SamplerSoundPoolTest, EqualNamesInTwoMonolithsOrTwoMicrophonesAreNotShared)
{
    auto piano = makeMonolith ("Piano/Soft");
    auto organ = makeMonolith ("Organ");

    auto pianoMap = monolithMap ("Piano/Soft");
    auto organMap = monolithMap ("Organ");

    // Both samples carry the same name on purpose: a pool that looked at the name alone would hand
    // the piano's sound to the organ.
    auto pianoSound = makeSound (makeSample ("C3.wav"), pianoMap, piano);
    auto organSound = makeSound (makeSample ("C3.wav"), organMap, organ);

    EXPECT_NE (pianoSound->getReferenceToSound(), organSound->getReferenceToSound());
    EXPECT_FALSE ((bool) organSound->getData()["Duplicate"]);

    // The same sample of the same monolith (its id written either way) is shared.
    auto again = makeSound (makeSample ("C3.wav"), monolithMap ("Piano_Soft"), getPool().getMonolith ("Piano_Soft"));
    EXPECT_EQ (again->getReferenceToSound(), pianoSound->getReferenceToSound());
    EXPECT_TRUE ((bool) again->getData()["Duplicate"]);

    // Two microphones of one sample that record the same name get a sound each.
    juce::ValueTree multi ("sample");

    // Builds a sample with two file children, one for each microphone, both recording "Room.wav".
    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree file ("file");
        file.setProperty (ids::FileName, "Room.wav", nullptr);
        multi.appendChild (file, nullptr);
    }

    auto twoMics = makeSound (multi, monolithMap ("Organ"), organ);
    ASSERT_EQ (twoMics->getNumMultiMicSamples(), 2);
    EXPECT_NE (twoMics->getReferenceToSound (0), twoMics->getReferenceToSound (1));
}

TEST_F (SamplerSoundPoolTest, AFileEntryIsReplacedWhenTheNameIsFoundInAMonolith)
{
    const auto ref = addSampleFile ("C3.wav");
    // Kept alive to the end of the test, so that its entry is live when the monolith sample with
    // the same reference arrives and the replacement cannot be mistaken for the removal of a dead
    // entry.
    auto fileSound = makeSound (makeSample (ref), juce::ValueTree ("samplemap"));
    ASSERT_EQ (getPool().getNumLoadedFiles(), 1);

    auto monolith = makeMonolith ("Keys");
    auto monolithSound = makeSound (makeSample (ref), monolithMap ("Keys"), monolith);

    auto* shared = monolithSound->getReferenceToSound();
    ASSERT_NE (shared, nullptr);
    EXPECT_NE (shared, fileSound->getReferenceToSound());
    EXPECT_TRUE (shared->getFileReader().isMonolith());
    EXPECT_FALSE ((bool) monolithSound->getData()["Duplicate"]);
    EXPECT_EQ (getPool().getNumLoadedFiles(), 1) << "the file's entry was replaced";
}

TEST_F (SamplerSoundPoolTest, AbsolutePathsInMonolithMapsBecomeProjectReferences)
{
    // With backslashes the last folder is kept: "C:\Samples\Piano\C3.wav" becomes "Piano/C3.wav",
    // and in "C:\C3.wav" the drive takes the place of that folder, giving "C:/C3.wav". A path with
    // forward slashes keeps only its file name. The last row loads the same path without a
    // monolith and keeps it whole.
    struct Case { const char* recorded; const char* reference; bool monolith; };

    const Case cases[] = {
        { "C:\\Samples\\Piano\\C3.wav", "{PROJECT_FOLDER}Piano/C3.wav", true },
        { "/Users/x/Piano/C3.wav",      "{PROJECT_FOLDER}C3.wav",       true },
        { "C:\\C3.wav",                 "{PROJECT_FOLDER}C:/C3.wav",    true },
        { "/Users/x/Piano/C3.wav",      "/Users/x/Piano/C3.wav",        false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.recorded);
        // Each row reads the entry at index 0, so the entry of the row before must be gone.
        getPool().clearData();

        // The monolith records the name the map gave the sample.
        auto monolith = makeMonolith ("Abs", { c.recorded, {} });

        // The monolith is registered in every row but passed on only where the row asks for it, so
        // the last row shows that a registered monolith alone does not change the path of a file
        // sample.
        auto sound = c.monolith ? makeSound (makeSample (c.recorded), monolithMap ("Abs"), monolith)
                                : makeSound (makeSample (c.recorded), juce::ValueTree ("samplemap"));

        ASSERT_EQ (getPool().getNumLoadedFiles(), 1);
        EXPECT_EQ (getPool().getReference (0).getReferenceString(), juce::String (c.reference));

        if (c.monolith)
        {
            EXPECT_EQ (sound->getPropertyAsText (ids::FileName), juce::String (c.recorded)) << "the monolith keeps its own name";
        }
    }
}

TEST_F (SamplerSoundPoolTest, TheCleanerDropsEntriesOfDeletedSounds)
{
    const auto ref = addSampleFile ("gone.wav");
    auto sound = makeSound (makeSample (ref), juce::ValueTree ("samplemap"));
    auto kept = makeSound (makeSample (addSampleFile ("kept.wav")), juce::ValueTree ("samplemap"));
    ASSERT_EQ (getPool().getNumLoadedFiles(), 2);

    // Drops the last reference the test holds; the pool's entry does not keep the streaming sound
    // alive.
    sound = nullptr;
    EXPECT_EQ (getPool().getNumLoadedFiles(), 2) << "the entry stays until the cleaner runs";

    // The test never calls the cleaner itself: it runs on its own while the message loop is
    // served.
    ASSERT_TRUE (runMessageLoopUntil ("the cleaner to drop the dead entry", [&] { return getPool().getNumLoadedFiles() == 1; }));
    // The entry that survives moves up to index 0.
    EXPECT_EQ (getPool().getReference (0).getReferenceString(), "{PROJECT_FOLDER}kept.wav");
}

TEST_F (SamplerSoundPoolTest, CountsReferencesAndMemory)
{
    auto& pool = getPool();

    // With no handle open the count stays at 0 instead of going negative.
    pool.decreaseNumOpenFileHandles();
    EXPECT_EQ (pool.getNumOpenFileHandles(), 0);

    // An index outside the list, be it -1 or 0 in an empty pool, gives an empty reference.
    EXPECT_FALSE (pool.getReference (-1).isValid());
    EXPECT_TRUE (pool.getReference (-1).getReferenceString().isEmpty());
    EXPECT_TRUE (pool.getReference (0).getReferenceString().isEmpty());
    // An id with no entry gives one empty text, not an empty array.
    EXPECT_EQ (pool.getTextDataForId (3), juce::StringArray (juce::String()));
    EXPECT_EQ (pool.getFileTypeName().toString(), "Samples/");
    EXPECT_EQ (ModulatorSamplerSoundPool::getPoolTypeId().toString(), "Samples");
    EXPECT_EQ (pool.getTotalMemoryUsage(), 0);

    auto sound = makeSound (makeSample (addSampleFile ("mem.wav")), juce::ValueTree ("samplemap"));
    // 4096 samples of 4 bytes each make 16384 bytes for the one channel.
    micOf (sound).setPreloadSize (4096, true);
    EXPECT_EQ (pool.getTotalMemoryUsage(), 4096 * 4) << "one float channel";

    sound->setPurged (true);
    EXPECT_EQ (pool.getTotalMemoryUsage(), 0);
}

// Only the load of a preset hides the figure, for as long as its job runs: a script of the
// loaded tree that asks while it compiles gets 0. Any other loading work on the loading
// thread (a sample map, a script's task) sees the memory the sounds hold.
TEST_F (SamplerSoundPoolTest, OnlyAPresetLoadHidesTheMemory)
{
    auto& pool = getPool();
    auto sound = makeSound (makeSample (addSampleFile ("loading.wav")), juce::ValueTree ("samplemap"));
    micOf (sound).setPreloadSize (4096, true);
    ASSERT_EQ (pool.getTotalMemoryUsage(), 4096 * 4);

    ModulatorSynthChain root (&mc, "Root", 8);
    mc.setMainSynthChain (&root);
    // Declared after root, so it runs before root is destroyed, also when an ASSERT leaves the
    // test early. The script threads are stopped first, because they could still be using the
    // processors that the next step deletes.
    const juce::ScopeGuard detach { [this, &root]
    {
        mc.getJavascriptThreadPool().cancelAndStop();
        root.getHandler()->clear();
        mc.setMainSynthChain (nullptr);
    } };

    auto& samples = mc.getSampleManager();
    // -1 stands for "has not run yet", a value the pool's figure does not take. The job writes
    // duringJob last, so wasLoading is already set when the wait below ends.
    std::atomic<juce::int64> duringJob { -1 };
    std::atomic<bool> wasLoading { false };

    samples.addDeferredFunction (&root, [&] (Processor*)
    {
        wasLoading = samples.isPreloading();
        duringJob = pool.getTotalMemoryUsage();
        return SafeFunctionCall::succeeded;
    });

    ASSERT_TRUE (runMessageLoopUntil ("the loading job to run", [&] { return duringJob.load() != -1; }));
    EXPECT_TRUE (wasLoading.load());
    EXPECT_EQ (duringJob.load(), 4096 * 4) << "a loading job that loads no preset";

    // The preset: a script that notes the engine's figure when it is compiled by the load.
    auto* script = new JavascriptMidiProcessor (&mc, "Script");
    script->setOwnerSynth (&root);
    // Compilation is off while the script is added, so that adding it does not compile it; it is
    // on again before the preset is loaded.
    mc.setScriptCompilationEnabled (false);
    root.getMidiProcessorChain()->getHandler()->add (script, nullptr);
    mc.setScriptCompilationEnabled (true);
    script->getSnippet (JavascriptMidiProcessor::Callback::onInit)->replaceContentWithoutUndo ("Globals.memory = Engine.getMemoryUsage();");

    auto* globals = mc.getGlobalVariableObject();
    // Any earlier value is removed, so that the wait below ends only when the script has run and
    // stored a new one.
    globals->removeProperty ("memory");
    // The tree is taken from root itself and so carries the script with its new text; the load
    // makes the processors again from it.
    mc.loadPresetInternal (root.storeAsValueTree());

    ASSERT_TRUE (runMessageLoopUntil ("the preset's script to run", [&] { return globals->hasProperty ("memory"); }));
    // The sound still holds its 16384 bytes at this moment, so 0 can only come from the preset
    // load hiding them.
    EXPECT_EQ ((double) globals->getProperty ("memory"), 0.0) << "during the preset load";
    EXPECT_FALSE (samples.isLoadingPreset());
    EXPECT_EQ (pool.getTotalMemoryUsage(), 4096 * 4) << "after the preset load";
}

TEST_F (SamplerSoundPoolTest, UnreferencedMonolithsAreDropped)
{
    auto& pool = getPool();
    // The local pointer is the reference that keeps this monolith; the result of the next call is
    // thrown away, which leaves "Unused" to the pool alone.
    auto used = makeMonolith ("Used");
    makeMonolith ("Unused");
    ASSERT_EQ (pool.getNumLoadedMonoliths(), 2);

    pool.removeUnreferencedMonoliths();

    EXPECT_EQ (pool.getNumLoadedMonoliths(), 1);
    EXPECT_EQ (pool.getMonolith ("Used"), used);
    EXPECT_EQ (pool.getMonolith ("Unused"), nullptr);
}

TEST_F (SamplerSoundPoolTest, EveryCollectionHoldsASoundPool)
{
    // Goes through the general pool interface of the project, then checks that it leads to the
    // very object getPool() returns, not to a second sound pool.
    auto* projectPool = mc.getProjectPools().getPoolBase (FileHandlerBase::Samples);
    ASSERT_NE (projectPool, nullptr);
    EXPECT_EQ (dynamic_cast<ModulatorSamplerSoundPool*> (projectPool), &getPool());
    EXPECT_EQ (projectPool->getFileHandler(), &mc.getProject());
}

} // namespace kobu::test
