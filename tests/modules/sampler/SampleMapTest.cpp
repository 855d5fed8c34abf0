// The sample map of a sampler: reading a tree into sounds, microphone positions and groups,
// monolith maps without their files, clearing, pool maps and the news its listeners get.

#include "SamplerModuleTestHelpers.h"
#include "SamplerVoiceTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/KillStateHandler.h"
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "streaming/codec/MavoTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using namespace sampler;

class SampleMapTest : public SamplerModuleFixture
{
protected:
    /** A monolith map of one sample of 4000 frames, whose channel file (id + ".ch1") is
        written into the folder.
    */
    static juce::ValueTree makeMonolithMap (const juce::String& id, const juce::File& folder, const juce::String& fileName)
    {
        const auto bytes = mavo::test::encode (mavo::test::makeSignal ("noise", 1, 4000));
        EXPECT_TRUE (folder.getChildFile (id + ".ch1").replaceWithData (bytes.getData(), bytes.getSize()));

        auto sample = makeSample (fileName);
        sample.setProperty ("MonolithOffset", 0, nullptr);
        sample.setProperty ("MonolithLength", 4000, nullptr);
        auto map = makeMap (id, { sample });
        map.setProperty ("SaveMode", 2, nullptr);
        return map;
    }
};

/** A sampler in a module tree of its own, which is the controller's tree while it lives. */
struct SamplerInATree
{
    SamplerInATree (MainController& controller, const juce::String& name)
        : mc (controller), root (&controller, "Root", 8), sampler (new ModulatorSampler (&controller, name, 8))
    {
        root.getHandler()->add (sampler, nullptr);
        mc.setMainSynthChain (&root);
    }

    ~SamplerInATree()
    {
        root.getHandler()->clear();
        mc.setMainSynthChain (nullptr);
    }

    MainController& mc;
    ModulatorSynthChain root;
    ModulatorSampler* sampler;
};

//==============================================================================
TEST_F (SampleMapTest, EverySampleChildBecomesASoundInChildOrder)
{
    auto map = makeMap ("Order", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 1), makeGroupSample ("c.wav", 1) });
    map.addChild (juce::ValueTree ("Layers"), 1, nullptr);

    getMap().loadFromTree (map);

    ASSERT_EQ (sampler->getNumSamplerSounds(), 3);

    // Sound i plays sample i; the layer tree is no sample.
    const char* names[] = { "a.wav", "b.wav", "c.wav" };

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (sampler->getSamplerSound (i)->getData()["FileName"].toString().endsWith (names[i])) << i;

    // The live tree is the tree that was loaded, with the gamma added.
    EXPECT_EQ (getMap().getValueTree(), map);
    EXPECT_EQ ((double) map["CrossfadeGamma"], 1.0);
    EXPECT_FALSE (getMap().hasUnsavedChanges());
}

TEST_F (SampleMapTest, TheGroupAmountFollowsTheHighestGroupOfTheSounds)
{
    auto map = makeMap ("Groups", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 3), makeGroupSample ("c.wav", 2) }, 1);

    getMap().loadFromTree (map);

    EXPECT_EQ (sampler->getRRGroupAmount(), 3);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::RRGroupAmount), 3.0f);
}

TEST_F (SampleMapTest, MicrophonePositionsComeFromTheMapOrFromTheFirstSample)
{
    struct Case
    {
        const char* name;
        juce::var micPositions;         // void: no property
        bool staticMatrix;
        int expectedChannels;
        juce::StringArray expectedSuffixes;
    };

    const Case cases[] = {
        { "named", "Close;Room;", false, 2, { "Close", "Room" } },
        { "blank names dropped", " ;Close; ;Room", false, 2, { "Close", "Room" } },
        { "no names", juce::var(), false, 2, { "", "" } },
        { "only separators", ";", false, 2, { "", "" } },
        { "static matrix", "Close;Room", true, 2, { "Close", "Room" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        sampler = std::make_unique<ModulatorSampler> (&mc, "Sampler", 8);
        sampler->setAttribute (ModulatorSampler::UseStaticMatrix, c.staticMatrix ? 1.0f : 0.0f, dispatch::dontDispatch);

        juce::ValueTree sample ("sample");
        sample.setProperty ("LoKey", 0, nullptr);
        sample.setProperty ("HiKey", 127, nullptr);

        for (auto* f : { "close.wav", "room.wav" })
        {
            juce::ValueTree mic ("file");
            mic.setProperty ("FileName", addSampleFile (f), nullptr);
            sample.appendChild (mic, nullptr);
        }

        auto map = makeMap ("Mics", { sample });

        if (! c.micPositions.isVoid())
            map.setProperty ("MicPositions", c.micPositions, nullptr);

        getMap().loadFromTree (map);

        EXPECT_EQ (sampler->getNumMicPositions(), c.expectedChannels);
        ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
        EXPECT_EQ (sampler->getSamplerSound (0)->getNumMultiMicSamples(), 2);

        for (int i = 0; i < c.expectedSuffixes.size(); ++i)
            EXPECT_EQ (sampler->getChannelData (i).suffix, c.expectedSuffixes[i]) << i;
    }
}

TEST_F (SampleMapTest, AStaticMatrixKeepsItsRoutingWhileTheMapSetsTheMicrophones)
{
    // A sampler in a module tree, routed by hand and told to keep its routing.
    SamplerInATree tree (mc, "Routed");
    auto* s = tree.sampler;

    s->setNumChannels (2);
    auto& matrix = s->getMatrix();
    ASSERT_EQ (matrix.getNumSourceChannels(), 4);

    // Every source to the other side.
    for (int i = 0; i < 4; ++i)
    {
        matrix.removeConnection (i, matrix.getConnectionForSourceChannel (i));
        matrix.addConnection (i, 1 - i % 2);
    }

    s->setAttribute (ModulatorSampler::UseStaticMatrix, 1.0f, dispatch::dontDispatch);

    auto map = makeMap ("ThreeMics", { makeMultiMicSample ({ addSampleFile ("close.wav"), addSampleFile ("mid.wav"),
                                                            addSampleFile ("room.wav") }) });
    map.setProperty ("MicPositions", "Close;Mid;Room", nullptr);
    s->getSampleMap()->loadFromTree (map);

    // The map's three positions with their names, and voices that play all three of them.
    ASSERT_EQ (s->getNumSamplerSounds(), 1);
    EXPECT_EQ (s->getSamplerSound (0)->getNumMultiMicSamples(), 3);
    EXPECT_EQ (s->getNumMicPositions(), 3);

    const juce::StringArray names { "Close", "Mid", "Room" };

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (s->getChannelData (i).suffix, names[i]) << i;

    ASSERT_GT (s->getNumVoices(), 0);

    for (int i = 0; i < s->getNumVoices(); ++i)
    {
        auto* multi = dynamic_cast<MultiMicModulatorSamplerVoice*> (s->getSamplerVoice (i));
        ASSERT_NE (multi, nullptr) << i;
        EXPECT_EQ (multi->getNumMicPositions(), 3) << i;
    }

    // The routing is as it was set.
    EXPECT_EQ (matrix.getNumSourceChannels(), 4);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (matrix.getConnectionForSourceChannel (i), 1 - i % 2) << i;
}

TEST_F (SampleMapTest, AMapWithMoreMicrophonesPlaysThePositionsThatASmallerMapLeftOut)
{
    // A map of one sample on every key, recorded with so many microphones.
    const auto mapWithMics = [this] (int numMics)
    {
        juce::StringArray files, names;

        for (int i = 0; i < numMics; ++i)
        {
            writeRampFile (sampleFolder.getChildFile ("mic" + juce::String (i) + ".wav"), 44100);
            files.add ("{PROJECT_FOLDER}mic" + juce::String (i) + ".wav");
            names.add ("Mic" + juce::String (i));
        }

        auto map = makeMap ("Mics" + juce::String (numMics), { makeMultiMicSample (files) });
        map.setProperty ("MicPositions", names.joinIntoString (";"), nullptr);
        return map;
    };

    struct Case
    {
        const char* name;
        int switchedOffByTheUser;       // with the first map, -1 for none
        std::array<bool, 3> plays;
    };

    const Case cases[] = {
        { "left out by the smaller map only", -1, { true, true, true } },
        { "switched off by the user, then left out", 2, { true, true, false } },
        { "switched off by the user, in both maps", 1, { true, false, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        SamplerInATree tree (mc, "Mics");
        auto* s = tree.sampler;

        setUpPlainSampler (*s);
        s->getSampleMap()->loadFromTree (mapWithMics (3));

        if (c.switchedOffByTheUser >= 0)
        {
            s->purgeMicPosition (c.switchedOffByTheUser, true);
            ASSERT_TRUE (runMessageLoopUntil ("the position to be switched off", [&] { return ! s->getChannelData (c.switchedOffByTheUser).enabled; }));
        }

        s->getSampleMap()->loadFromTree (mapWithMics (2));
        s->getSampleMap()->loadFromTree (mapWithMics (3));
        ASSERT_EQ (s->getNumMicPositions(), 3);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (s->getChannelData (i).enabled, c.plays[(size_t) i]) << i;
            EXPECT_EQ (s->getChannelData (i).level, c.plays[(size_t) i] ? 1.0f : 0.0f) << i;
        }

        // Each position that is on renders its pair of channels; one that is off stays silent.
        KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
        on.setEventId (1);
        KobuEventBuffer events;
        events.addEvent (on);
        juce::AudioBuffer<float> out (2, voiceTestBlockSize);
        out.clear();
        s->renderWithModulators (out, events);

        const auto& internal = s->getInternalBuffer();
        ASSERT_EQ (internal.getNumChannels(), 6);

        for (int channel = 0; channel < 6; ++channel)
            EXPECT_EQ (internal.getMagnitude (channel, 0, voiceTestBlockSize) > 0.0f, c.plays[(size_t) (channel / 2)])
                << "channel " << channel;
    }
}

TEST_F (SampleMapTest, AClearedMapHasOnlyItsGammaAndNoSounds)
{
    auto map = makeMap ("ToClear", { makeGroupSample ("a.wav", 1) });
    map.setProperty ("SaveMode", 1, nullptr);
    getMap().loadFromTree (map);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);

    getMap().clear (juce::sendNotificationSync);

    const auto cleared = getMap().getValueTree();
    EXPECT_TRUE (cleared.hasType ("samplemap"));
    EXPECT_EQ (cleared.getNumProperties(), 1);
    EXPECT_EQ ((double) cleared["CrossfadeGamma"], 1.0);
    EXPECT_EQ (cleared.getNumChildren(), 0);
    EXPECT_EQ (getMap().getSaveMode(), 0);
    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);
    EXPECT_FALSE (getMap().getReference().isValid());

    // The old tree is no longer followed: editing it changes no sound.
    map.appendChild (makeGroupSample ("late.wav", 1), nullptr);
    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);

    // Layers that came with a map go when it is cleared.
    auto layered = makeMap ("Layered", { makeGroupSample ("b.wav", 1) });
    juce::ValueTree layers ("Layers");
    layers.appendChild (juce::ValueTree ("Layer").setProperty ("type", "RR", nullptr).setProperty ("tokens", "1,2", nullptr), nullptr);
    layered.appendChild (layers, nullptr);
    getMap().loadFromTree (layered);

    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getLayersTree().getNumChildren(), 1);

    getMap().clear (juce::dontSendNotification);
    EXPECT_EQ (manager->getLayersTree().getNumChildren(), 0);
}

//==============================================================================
TEST_F (SampleMapTest, AMonolithMapWithoutASampleFolderShowsTheFailureAndKeepsNoSound)
{
    // A redirect that names no folder.
    mc.getProject().setSampleFolder (juce::File());

    auto sampleA = makeSample ("a.wav");
    sampleA.setProperty ("RRGroup", 2, nullptr);
    sampleA.setProperty ("MonolithOffset", 0, nullptr);
    sampleA.setProperty ("MonolithLength", 100, nullptr);

    // Without samples only the folder failure is shown.
    auto empty = makeMap ("Mono", {}, 4);
    empty.setProperty ("SaveMode", 2, nullptr);
    getMap().loadFromTree (empty);

    EXPECT_EQ (mc.getCurrentOverlayState(), OverlayMessageBroadcaster::CustomErrorMessage);
    EXPECT_EQ (mc.getCurrentOverlayMessage(), "The sample directory does not exist");
    EXPECT_EQ (sampler->getRRGroupAmount(), 4);

    // With a sample, its failure follows ("Can't find monolith"), shown as the missing samples.
    auto map = makeMap ("Mono", { sampleA }, 4);
    map.setProperty ("SaveMode", 2, nullptr);
    getMap().loadFromTree (map);

    EXPECT_EQ (mc.getCurrentOverlayState(), OverlayMessageBroadcaster::SamplesNotFound);
    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);
    EXPECT_EQ (getMap().getMonolith(), nullptr);

    // No sound tells a group: the map's amount stays.
    EXPECT_EQ (sampler->getRRGroupAmount(), 4);
}

TEST_F (SampleMapTest, AMonolithFileInNoFolderIsNamedInTheFailure)
{
    auto empty = makeMap ("Lost/Piano", {});
    empty.setProperty ("SaveMode", 2, nullptr);
    getMap().loadFromTree (empty);

    EXPECT_EQ (mc.getCurrentOverlayState(), OverlayMessageBroadcaster::CustomErrorMessage);
    EXPECT_TRUE (mc.getCurrentOverlayMessage().endsWith ("Lost_Piano.ch1 can't be found")) << mc.getCurrentOverlayMessage();

    auto sample = makeSample ("a.wav");
    sample.setProperty ("MonolithOffset", 0, nullptr);
    sample.setProperty ("MonolithLength", 100, nullptr);

    auto map = makeMap ("Lost/Piano", { sample });
    map.setProperty ("SaveMode", 2, nullptr);
    getMap().loadFromTree (map);

    EXPECT_EQ (mc.getCurrentOverlayState(), OverlayMessageBroadcaster::SamplesNotFound);
    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);
    EXPECT_EQ (getMap().getMonolith(), nullptr);
}

TEST_F (SampleMapTest, AMonolithMapCountsItsMicrophonesOnItsFirstSample)
{
    auto map = makeMonolithMap ("Layered", sampleFolder, "m.wav");
    const auto monolithFile = sampleFolder.getChildFile ("Layered.ch1");

    // A layer tree ahead of the samples: its two layers are no microphone positions.
    juce::ValueTree layers ("Layers");
    layers.appendChild (juce::ValueTree ("Layer").setProperty ("type", "RR", nullptr).setProperty ("tokens", "1,2", nullptr), nullptr);
    layers.appendChild (juce::ValueTree ("Layer").setProperty ("type", "RR", nullptr).setProperty ("tokens", "3,4", nullptr), nullptr);
    map.addChild (layers, 0, nullptr);

    getMap().loadFromTree (map);

    ASSERT_NE (getMap().getMonolith(), nullptr) << mc.getCurrentOverlayMessage();
    EXPECT_EQ (getMap().getMonolith()->getChannelFiles(), juce::Array<juce::File> ({ monolithFile }));
    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);
}

//==============================================================================
TEST_F (SampleMapTest, EditsOfTheTreeReachTheSounds)
{
    auto map = makeMap ("Edits", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 1) });
    getMap().loadFromTree (map);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);

    // A new sample child is a new sound at the end.
    map.appendChild (makeGroupSample ("c.wav", 1), nullptr);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 3);
    EXPECT_EQ (sampler->getSamplerSound (2)->getData(), map.getChild (2));

    // A microphone child or a layer tree is no sound.
    map.getChild (0).appendChild (juce::ValueTree ("file"), nullptr);
    map.appendChild (juce::ValueTree ("Layers"), nullptr);
    map.getChildWithName ("Layers").appendChild (juce::ValueTree ("sample"), nullptr);
    EXPECT_EQ (sampler->getNumSamplerSounds(), 3);

    // Removing a sample removes its sound, and only that one.
    const auto second = map.getChild (1);
    map.removeChild (second, nullptr);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);

    for (int i = 0; i < 2; ++i)
        EXPECT_NE (sampler->getSamplerSound (i)->getData(), second);

    EXPECT_TRUE (getMap().hasUnsavedChanges());
}

TEST_F (SampleMapTest, LightPropertiesApplyAtOnceAndReachListenersInOneBatch)
{
    auto map = makeMap ("Light", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 1), makeGroupSample ("c.wav", 1) });
    getMap().loadFromTree (map);
    waitForMapNews();

    RecordingMapListener listener;
    getMap().addListener (&listener);

    auto* sound = sampler->getSamplerSound (2);
    map.getChild (2).setProperty ("LoKey", 40, nullptr);

    // The sound has it before the edit returns.
    EXPECT_FALSE (sound->appliesToNote (39));
    EXPECT_TRUE (sound->appliesToNote (40));

    map.getChild (2).setProperty ("Volume", -6, nullptr);
    map.getChild (2).setProperty ("Pan", 100, nullptr);
    waitForMapNews();

    ASSERT_EQ (listener.propertyChanges.size(), 3u);

    for (const auto& c : listener.propertyChanges)
        EXPECT_EQ (c.sound, sound);

    EXPECT_EQ (listener.propertyChanges[0].id, juce::Identifier ("LoKey"));
    EXPECT_EQ (listener.propertyChanges[1].id, juce::Identifier ("Volume"));
    EXPECT_EQ (listener.propertyChanges[2].id, juce::Identifier ("Pan"));
    EXPECT_NEAR (sound->getBalance (false), std::sqrt (2.0f), 1.0e-5f);

    getMap().removeListener (&listener);
}

TEST_F (SampleMapTest, HeavyPropertiesAreMergedAndAppliedLater)
{
    auto map = makeMap ("Heavy", { makeGroupSample ("a.wav", 1) });
    map.getChild (0).setProperty ("LoopEnabled", 1, nullptr);
    map.getChild (0).setProperty ("LoopEnd", 9000, nullptr);
    getMap().loadFromTree (map);
    waitForMapNews();

    RecordingMapListener listener;
    getMap().addListener (&listener);

    auto& mic = micOf (sampler->getSamplerSound (0));
    const int before = mic.getLoopStart();

    for (int i = 1; i <= 10; ++i)
        map.getChild (0).setProperty ("LoopStart", i * 100, nullptr);

    // Not yet: the change waits for the voices to be killed.
    EXPECT_EQ (mic.getLoopStart(), before);

    ASSERT_TRUE (runMessageLoopUntil ("the loop start to reach the streaming sound",
                                      [&] { return mic.getLoopStart() == 1000; }));
    waitForMapNews();
    ASSERT_TRUE (runMessageLoopUntil ("the listener to hear of the loop start",
                                      [&] { return ! listener.propertyChanges.empty(); }));
    runMessageLoopFor (60);

    ASSERT_EQ (listener.propertyChanges.size(), 1u);
    EXPECT_EQ ((int) listener.propertyChanges[0].value, 1000);

    getMap().removeListener (&listener);
}

TEST_F (SampleMapTest, ListenersHearOfNewMapsAndOfChangedNumbers)
{
    RecordingMapListener listener;
    getMap().addListener (&listener);
    getMap().addListener (&listener);

    getMap().loadFromTree (makeMap ("News", { makeGroupSample ("a.wav", 1) }));
    waitForMapNews();

    EXPECT_EQ (listener.mapChanges.size(), 1);
    EXPECT_EQ (listener.mapChanges[0], juce::String());

    const int amountsBefore = listener.amountChanges;

    // A removed microphone child removes no sound, but the number is reported.
    auto tree = getMap().getValueTree();
    auto sample = tree.getChild (0);
    sample.appendChild (juce::ValueTree ("file"), nullptr);
    waitForMapNews();
    sample.removeChild (0, nullptr);
    waitForMapNews();

    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);
    EXPECT_GT (listener.amountChanges, amountsBefore);

    getMap().removeListener (&listener);
}

//==============================================================================
TEST_F (SampleMapTest, APoolMapLoadsOnceAndIsNotEdited)
{
    auto map = makeMap ("Pooled", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 2) });
    const auto ref = writePoolMap ("Pooled", map);
    ASSERT_TRUE (ref.isValid());

    RecordingMapListener listener;
    getMap().addListener (&listener);

    sampler->loadSampleMap (ref);
    waitForMapNews();

    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    EXPECT_EQ (getMap().getReference(), ref);
    EXPECT_EQ (listener.mapChanges.size(), 1);

    // The pool's own tree is never the live one.
    auto* pool = &mc.getProjectPools().getSampleMapPool();
    auto handle = pool->loadFromReference (ref, CacheWeak);
    ASSERT_NE (handle.getData(), nullptr);
    EXPECT_NE (*handle.getData(), getMap().getValueTree());

    // The same reference again does nothing, not even a notification.
    auto* first = sampler->getSamplerSound (0);
    sampler->loadSampleMap (ref);
    waitForMapNews();
    EXPECT_EQ (sampler->getSamplerSound (0), first);
    EXPECT_EQ (listener.mapChanges.size(), 1);

    // After a clear it loads again.
    getMap().clear (juce::dontSendNotification);
    sampler->loadSampleMap (ref);
    EXPECT_EQ (sampler->getNumSamplerSounds(), 2);

    getMap().removeListener (&listener);
}

//==============================================================================
// A product whose expansions are whole instruments loads maps from the current expansion:
// its presets name them as the project's ("{PROJECT_FOLDER}Pad"), and a monolith's files lie
// in its own sample folder.
TEST_F (SampleMapTest, AFullInstrumentExpansionLoadsItsOwnMapsAndMonoliths)
{
    const FullInstrumentExpansion::ScopedExpansionType full ("Full");
    auto& expansions = mc.getExpansions();

    // The expansion "Alpha" with the map "Pad" of two samples, and a monolith map "Mono".
    const auto root = expansions.getExpansionFolder().getChildFile ("A");
    ASSERT_TRUE (root.getChildFile ("SampleMaps").createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Alpha\"/>"));

    auto pad = makeMap ("Pad", { makeSample ("{PROJECT_FOLDER}one.wav"), makeSample ("{PROJECT_FOLDER}two.wav") });
    ASSERT_TRUE (root.getChildFile ("SampleMaps/Pad.xml").replaceWithText (pad.toXmlString()));

    expansions.setExpansionType<Expansion>();
    expansions.scanForNewExpansions();
    ASSERT_EQ (expansions.getNumExpansions(), 1);
    auto* alpha = expansions.getExpansion (0);
    expansions.setCurrentExpansion (alpha, juce::sendNotificationSync);
    dispatchPendingMessages();

    // As the expansion's preset restores the sampler: by "SampleMapID".
    for (const char* id : { "{PROJECT_FOLDER}Pad", "{EXP::Alpha}Pad" })
    {
        SCOPED_TRACE (id);
        getMap().clear (juce::dontSendNotification);

        auto state = sampler->storeAsValueTree();
        state.setProperty ("SampleMapID", id, nullptr);
        sampler->restoreFromValueTree (state);

        ASSERT_TRUE (runMessageLoopUntil ("the expansion's map to load", [this] { return sampler->getNumSamplerSounds() == 2; }));
        EXPECT_EQ (getMap().getReference().getReferenceString(), "{EXP::Alpha}Pad");
        EXPECT_EQ (sampler->storeAsValueTree()["SampleMapID"].toString(), "{EXP::Alpha}Pad") << "it loads again as it is saved";
    }

    // A monolith map finds its files in the current expansion's sample folder.
    const auto expansionSamples = alpha->getSubDirectory (FileHandlerBase::Samples);
    const auto monolithFile = expansionSamples.getChildFile ("Mono.ch1");
    getMap().loadFromTree (makeMonolithMap ("Mono", expansionSamples, "{PROJECT_FOLDER}m.wav"));

    ASSERT_NE (getMap().getMonolith(), nullptr) << mc.getCurrentOverlayMessage();
    EXPECT_EQ (getMap().getMonolith()->getChannelFiles(), juce::Array<juce::File> ({ monolithFile }));
    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);

    getMap().clear (juce::dontSendNotification);
    expansions.setCurrentExpansion (nullptr, juce::sendNotificationSync);
    dispatchPendingMessages();
    expansions.setExpansionType<ExpansionHandler::Disabled>();
}

//==============================================================================
// Reading a map from a thread that may not create sounds hands them to the loading thread.
// The group amount and the round-robin map are worked out there, once the sounds exist.
TEST_F (SampleMapTest, SoundsMadeOnTheLoadingThreadAreCountedForTheGroups)
{
    auto& handler = mc.getKillStateHandler();
    std::atomic<bool> stop { false };

    // A stand-in for the host's audio callback: it kills the voices whenever work waits.
    std::thread audio ([&]
    {
        handler.initAudioThreadId();

        while (! stop.load())
        {
            handler.handleKillState();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    ASSERT_TRUE (runMessageLoopUntil ("the audio callback to run", [&] { return handler.isAudioRunning(); }));

    sampler->setUseRoundRobinLogic (false);
    auto map = makeMap ("Deferred", { makeGroupSample ("a.wav", 1, 60, 60), makeGroupSample ("b.wav", 3, 60, 60),
                                      makeGroupSample ("c.wav", 2, 61, 61) }, 1);

    getMap().loadFromTree (map);

    // The job's task ends only once the whole job has run: the steps after the sounds too.
    EXPECT_TRUE (runMessageLoopUntil ("the loading thread to create the sounds",
                                      [&] { return mc.getSampleManager().getNumPendingFunctions() == 0
                                                    && handler.getNumPendingTasks() == 0
                                                    && sampler->getNumSamplerSounds() == 3; }));

    stop.store (true);
    audio.join();

    EXPECT_EQ (sampler->getRRGroupAmount(), 3);
    EXPECT_EQ (sampler->getRRGroupsForMessage (60, 64), 3);
    EXPECT_EQ (sampler->getRRGroupsForMessage (61, 64), 2);
    EXPECT_EQ (sampler->getRRGroupsForMessage (62, 64), 0);
}

} // namespace kobu::test
