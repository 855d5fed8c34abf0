// The sampler module: its attributes, voice limit and group amount, microphone channels and
// their routing, the round-robin map, removing its sounds, cross-fade gamma and its state.

#include "SamplerModuleTestHelpers.h"

#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "modules/sampler/ModulatorSamplerAsyncPurger.h"
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace kobu::test
{

using namespace sampler;

// These tests work on a whole sampler module: they set attributes, channels or a sample map and
// then look at the voices, the sounds and the streaming sound behind each microphone. Some changes
// take effect within the call, while others are handed to the message thread or the sample-loading
// thread. For the latter a test runs the message loop until the pending work is done, and checks
// afterwards. The state tests store one sampler and restore the tree into another, or into the
// same one after its settings have moved away from the defaults.
class ModulatorSamplerTest : public SamplerModuleFixture
{
protected:
    /** The state of a fresh sampler with the given properties removed or replaced. */
    juce::ValueTree stateWith (std::initializer_list<const char*> removedProperties)
    {
        // The state is taken from the sampler as it stands at the call, so channels and attributes
        // a test has set before are part of it. The helper removes properties; a caller that wants
        // another value sets it on the returned tree.
        auto state = sampler->storeAsValueTree();

        for (auto* id : removedProperties)
            state.removeProperty (id, nullptr);

        return state;
    }

    /** A map of one sample over every key, with three microphone positions. */
    void loadThreeMicMap()
    {
        const auto sample = makeMultiMicSample ({ addSampleFile ("close.wav"), addSampleFile ("mid.wav"), addSampleFile ("room.wav") });
        getMap().loadFromTree (makeMap ("Mics", { sample }));
        // A failed ASSERT leaves this helper, not the test that called it, and it needs a function
        // returning void.
        ASSERT_EQ (sampler->getNumMicPositions(), 3);
    }
};

//==============================================================================
TEST_F (ModulatorSamplerTest, TheFactoryCreatesTheSampler)
{
    // The 4 is the number of voices the factory gives the synths it creates.
    ModulatorSynthChainFactoryType factory (4, sampler.get());
    std::unique_ptr<Processor> created (factory.createProcessor (ModulatorSynthChainFactoryType::StreamingSampler, "Made"));

    ASSERT_NE (created, nullptr);
    EXPECT_EQ (created->getType(), juce::Identifier ("StreamingSampler"));
    // The name is the module's own, not the "Made" passed to the factory.
    EXPECT_EQ (created->getName(), "Sampler");
    // The six children have the indices 0 to 5, the last two being the sampler's own chains; index
    // 6 is the first one past the end and gives null.
    EXPECT_EQ (created->getNumChildProcessors(), 6);
    EXPECT_EQ (created->getNumAttributes(), 17);
    EXPECT_EQ (created->getChildProcessor (6), nullptr);

    // Its two chains of its own, with the colours its editor shows them in.
    struct Chain { int index; const char* id; juce::uint32 colour; };

    for (const auto& c : { Chain { 4, "Sample Start", 0xff5e8127 }, Chain { 5, "Group Fade", 0xff884b29 } })
    {
        auto* chain = created->getChildProcessor (c.index);
        ASSERT_NE (chain, nullptr) << c.id;
        EXPECT_EQ (chain->getId(), c.id);
        EXPECT_EQ (chain->getColour(), juce::Colour (c.colour)) << c.id;
    }
}

// Making a sampler with the voices its state asks for saves building them twice. The shortcut must
// not change the result, so a second sampler, made without the state, is restored from the same
// tree for comparison.
TEST_F (ModulatorSamplerTest, ASamplerMadeForAStateStartsWithItsVoicesAndRestoresAsOneMadeWithTheChainsCount)
{
    ModulatorSynthChainFactoryType factory (16, sampler.get());

    // The list holds the voices' addresses, so comparing two lists tells whether a restore kept
    // the same objects, not just the same number.
    const auto voicesOf = [] (ModulatorSampler& s)
    {
        std::vector<ModulatorSamplerVoice*> v;

        for (int i = 0; i < s.getNumVoices(); ++i)
            v.push_back (s.getSamplerVoice (i));

        return v;
    };

    // The voice amount a state stores (-1: none), the microphones, the voices made before the
    // restore, and whether the restore keeps those voices.
    struct Case { int storedAmount; int channels; int voicesMade; bool restoreKeepsThem; };
    // A stored 4 or 16 is made at once and kept. 1000 is cut to 256, and 0 falls back on the
    // factory's 16; in both cases the restore builds the voices again. Without a stored amount the
    // factory's 16 are made and kept. With three channels the amount is right, but the restore has
    // to replace the voices with ones that play three microphones.
    const Case cases[] = { { 4, 1, 4, true }, { 16, 1, 16, true }, { 1000, 1, 256, false }, { 0, 1, 16, false },
                           { -1, 1, 16, true }, { 4, 3, 4, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedAmount) + " voices, " + juce::String (c.channels) + " channels");

        // The channel count reaches the state through the sampler that is stored on the next line,
        // so it has to be set first.
        sampler->setNumChannels (c.channels);
        auto state = stateWith ({ "VoiceAmount" });

        // For -1 the property stays away entirely, which is a different case from a stored 0.
        if (c.storedAmount >= 0)
            state.setProperty ("VoiceAmount", c.storedAmount, nullptr);

        std::unique_ptr<Processor> made (factory.createProcessorForState (ModulatorSynthChainFactoryType::StreamingSampler, "Made", state));
        std::unique_ptr<Processor> reference (factory.createProcessor (ModulatorSynthChainFactoryType::StreamingSampler, "Reference"));
        auto* m = dynamic_cast<ModulatorSampler*> (made.get());
        auto* r = dynamic_cast<ModulatorSampler*> (reference.get());
        ASSERT_NE (m, nullptr);
        ASSERT_NE (r, nullptr);

        EXPECT_EQ (m->getNumVoices(), c.voicesMade);
        // Has to be taken before the restore, which may delete these voices; afterwards the
        // pointers are compared but not followed.
        const auto before = voicesOf (*m);

        m->restoreFromValueTree (state);
        r->restoreFromValueTree (state);

        EXPECT_EQ (voicesOf (*m) == before, c.restoreKeepsThem);
        EXPECT_EQ (m->getNumVoices(), r->getNumVoices());
        EXPECT_EQ (m->getNumMicPositions(), r->getNumMicPositions());

        for (int index : { (int) ModulatorSampler::VoiceAmount, (int) ModulatorSampler::VoiceLimit, (int) ModulatorSampler::KillFadeTime })
            EXPECT_EQ (m->getAttribute (index), r->getAttribute (index)) << index;

        for (auto* v : voicesOf (*m))
        {
            auto* multi = dynamic_cast<MultiMicModulatorSamplerVoice*> (v);
            // A voice that is not of the multi-microphone class plays one microphone, so it counts
            // as 1.
            EXPECT_EQ (multi != nullptr ? multi->getNumMicPositions() : 1, c.channels);
        }
    }
}

TEST_F (ModulatorSamplerTest, AttributesReadBackAsStored)
{
    struct Case { int index; float written; float expected; };

    // The rows show how a value is adjusted on its way in. Switches turn on at 0.8 and off at 0.2.
    // The filter orders land on the nearest multiple of 6, not below 0: 13 gives 12, 3.5 gives 6
    // and 2.9 gives 0. The group amount stays within 1 and 255, and NaN becomes 0. Timestretching
    // and index 17, one past the last attribute, read back as -1.
    const Case cases[] = {
        { ModulatorSampler::PreloadSize, 16384.0f, 16384.0f },
        { ModulatorSampler::BufferSize, 2048.0f, 2048.0f },
        { ModulatorSampler::SamplerRepeatMode, 1.0f, 1.0f },
        { ModulatorSampler::PitchTracking, 0.2f, 0.0f },
        { ModulatorSampler::OneShot, 0.8f, 1.0f },
        { ModulatorSampler::CrossfadeGroups, 1.0f, 1.0f },
        { ModulatorSampler::Reversed, 1.0f, 1.0f },
        { ModulatorSampler::UseStaticMatrix, 1.0f, 1.0f },
        { ModulatorSampler::LowPassEnvelopeOrder, 13.0f, 12.0f },
        { ModulatorSampler::LowPassEnvelopeOrder, 3.5f, 6.0f },
        { ModulatorSampler::LowPassEnvelopeOrder, 2.9f, 0.0f },
        { ModulatorSampler::LowPassEnvelopeOrder, -20.0f, 0.0f },
        { ModulatorSampler::RRGroupAmount, 0.0f, 1.0f },
        { ModulatorSampler::RRGroupAmount, 255.0f, 255.0f },
        { ModulatorSampler::RRGroupAmount, 2.0e9f, 255.0f },
        { ModulatorSampler::Timestretching, 5.0f, -1.0f },
        { ModulatorSampler::SamplerRepeatMode, std::nanf (""), 0.0f },
        { 17, 3.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        // The rows share one sampler, so earlier values persist. The NaN row therefore replaces a
        // repeat mode of 1, and the preload size of 16384 from the first row is still there after
        // the loop.
        sampler->setAttribute (c.index, c.written, dispatch::dontDispatch);
        EXPECT_EQ (sampler->getAttribute (c.index), c.expected);
    }

    // A preload size of 0 keeps the size; the default value of every sampler attribute is 0.
    sampler->setAttribute (ModulatorSampler::PreloadSize, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::PreloadSize), 16384.0f);
    EXPECT_EQ (sampler->getDefaultValue (ModulatorSampler::PreloadSize), 0.0f);
}

TEST_F (ModulatorSamplerTest, TheVoiceLimitCountsTheGroupsThatPlayTogether)
{
    struct Case { int requested; int groups; bool crossfade; int expectedRequested; int expectedLimit; };

    // With crossfade groups on, each requested voice may sound once per group: 20 * 3 = 60, while
    // 64 * 8 = 512 stops at 256. Without them the group amount has no effect. A request of 1 is
    // raised to 2. In the last row the product does not fit into 32 bits, and the limit still has
    // to come out as 256.
    const Case cases[] = {
        { 1, 1, false, 2, 2 },
        { 64, 8, false, 64, 64 },
        { 64, 8, true, 64, 256 },
        { 20, 3, true, 20, 60 },
        { 2000000000, 8, true, 2000000000, 256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        sampler->setAttribute (ModulatorSampler::CrossfadeGroups, c.crossfade ? 1.0f : 0.0f, dispatch::dontDispatch);
        sampler->setRRGroupAmount (c.groups);
        sampler->setVoiceLimit (c.requested);

        // The attribute gives back the request, before the groups are counted in; getVoiceLimit
        // gives the number that applies.
        EXPECT_EQ (sampler->getAttribute (ModulatorSynth::VoiceLimit), (float) c.expectedRequested);
        EXPECT_EQ (sampler->getVoiceLimit(), c.expectedLimit);
    }

    // Switching crossfade groups off gives the plain request again.
    sampler->setVoiceLimit (64);
    sampler->setRRGroupAmount (8);
    sampler->setAttribute (ModulatorSampler::CrossfadeGroups, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (sampler->getVoiceLimit(), 64);
}

TEST_F (ModulatorSamplerTest, PurgingSilencesTheSoundsAndPlayFromPurgeIsRemembered)
{
    getMap().loadFromTree (makeMap ("Purge", { makeGroupSample ("a.wav", 1) }));
    auto* sound = sampler->getSamplerSound (0);
    ASSERT_NE (sound, nullptr);

    // The attribute has three values, not two: 0 loads the sounds, 1 purges them and 2 plays from
    // purge. It must read back as 2 and not be reduced to a switch.
    sampler->setAttribute (ModulatorSampler::Purged, 1.0f, dispatch::dontDispatch);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::Purged), 1.0f);
    EXPECT_TRUE (sound->isPurged());
    EXPECT_EQ (sampler->getNumActiveVoices(), 0);

    sampler->setAttribute (ModulatorSampler::Purged, 2.0f, dispatch::dontDispatch);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::Purged), 2.0f);

    // From play-from-purge back to 0: the sounds are loaded again.
    sampler->setAttribute (ModulatorSampler::Purged, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::Purged), 0.0f);
    EXPECT_FALSE (sound->isPurged());
}

// While audio runs, a purge or a reversal waits for the voices to be killed on the loading
// thread. A second change made before that job has run is a change too: the sampler ends in
// the setting it was given last, not in the one of the first job.
TEST_F (ModulatorSamplerTest, ASettingChangedBackBeforeItsJobRanEndsInTheLastSetting)
{
    getMap().loadFromTree (makeMap ("Back", { makeGroupSample ("a.wav", 1) }));
    auto* sound = sampler->getSamplerSound (0);
    ASSERT_NE (sound, nullptr);

    auto& handler = mc.getKillStateHandler();
    // These flags link the test and the thread: callingBack asks for blocks, paused is the
    // thread's answer that it has stopped making them, and stop ends its loop. They are atomic
    // because both threads use them.
    std::atomic<bool> callingBack { true }, paused { false }, stop { false };

    // A stand-in for the host's audio callback that can be held between two blocks, so that
    // the loading thread's jobs wait for it.
    std::thread audio ([&]
    {
        // Makes this thread the audio thread for the handler before it delivers the first
        // callback.
        handler.initAudioThreadId();

        while (! stop.load())
        {
            if (callingBack.load())
                handler.handleKillState();

            // Written after handleKillState has returned. Once the test reads paused as true, no
            // callback is in progress and none starts until callingBack is set again.
            paused.store (! callingBack.load());
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    struct Case { const char* name; int attribute; std::function<bool()> soundState; };

    // The second member of a row reads the state from the sound itself, since the attribute could
    // be right while the sound is still left as the first job made it.
    const Case cases[] = {
        { "purge and unpurge", ModulatorSampler::Purged, [sound] { return sound->isPurged(); } },
        { "reverse and back", ModulatorSampler::Reversed, [sound] { return sound->isReversed(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        callingBack.store (true);
        // Waiting for paused to be false as well rules out a value left over from the previous
        // row, which would let the next wait end too early.
        ASSERT_TRUE (runMessageLoopUntil ("the audio callback to run", [&] { return handler.isAudioRunning() && ! paused.load(); }));

        callingBack.store (false);
        ASSERT_TRUE (runMessageLoopUntil ("the audio callback to be held", [&] { return paused.load(); }));

        // Both changes are made while the callback is held, so the job of the first one is still
        // waiting for the voices to be killed when the second arrives.
        sampler->setAttribute (c.attribute, 1.0f, dispatch::dontDispatch);
        sampler->setAttribute (c.attribute, 0.0f, dispatch::dontDispatch);

        callingBack.store (true);
        // Both queues have to be empty: a job may still wait in the kill-state handler or have
        // moved on to the sample manager. The checks would otherwise read a state between the two
        // jobs.
        ASSERT_TRUE (runMessageLoopUntil ("the loading thread to run the jobs",
                                          [&] { return mc.getSampleManager().getNumPendingFunctions() == 0
                                                       && handler.getNumPendingTasks() == 0; }));

        EXPECT_EQ (sampler->getAttribute (c.attribute), 0.0f);
        EXPECT_FALSE (c.soundState());
    }

    // The thread uses local variables of this test by reference, so it has to end before they go
    // out of scope; joining it also comes before the std::thread object is destroyed.
    stop.store (true);
    audio.join();
}

TEST_F (ModulatorSamplerTest, PreloadSizesFollowTheAttributeTheDiskModeAndPlayFromPurge)
{
    // The key range of 60 to 72 keeps the pitch ratio low. A sample pitched far up would be loaded
    // whole and would not follow the sizes below.
    getMap().loadFromTree (makeMap ("Preload", { makeGroupSample ("a.wav", 1, 60, 72) }));
    auto& mic = micOf (sampler->getSamplerSound (0));
    auto& manager = mc.getSampleManager();

    struct Step { const char* name; std::function<void()> apply; int expected; };

    // The steps build on each other and their order matters. Disk mode 1 turns 4096 into 8192, and
    // writing 4096 again must give 8192 once more, not 16384: the attribute keeps the plain size
    // and the factor is applied to it. The way back from play from purge shows that the size
    // survived being set to 0.
    const Step steps[] = {
        { "attribute", [&] { sampler->setAttribute (ModulatorSampler::PreloadSize, 4096.0f, dispatch::dontDispatch); }, 4096 },
        { "disk mode doubles it", [&] { manager.setDiskMode (1); }, 8192 },
        { "the same size again", [&] { sampler->setAttribute (ModulatorSampler::PreloadSize, 4096.0f, dispatch::dontDispatch); }, 8192 },
        { "disk mode off", [&] { manager.setDiskMode (0); }, 4096 },
        { "play from purge keeps nothing", [&] { sampler->setAttribute (ModulatorSampler::Purged, 2.0f, dispatch::dontDispatch); }, 0 },
        { "and back", [&] { sampler->setAttribute (ModulatorSampler::Purged, 0.0f, dispatch::dontDispatch); }, 4096 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.apply();
        EXPECT_EQ (mic.getPreloadSize(), step.expected);
    }

    // While the sample manager skips preloading the refresh waits, and a due preload runs it.
    manager.setPreloadPending (true);
    sampler->setAttribute (ModulatorSampler::PreloadSize, 6000.0f, dispatch::dontDispatch);
    EXPECT_TRUE (sampler->isPreloadRefreshPending());
    EXPECT_EQ (mic.getPreloadSize(), 4096);

    manager.preloadEverything();
    EXPECT_FALSE (sampler->isPreloadRefreshPending());
    EXPECT_EQ (mic.getPreloadSize(), 6000);
}

TEST_F (ModulatorSamplerTest, AWholeSamplePreloadGivesTheFileBackAndAPartialOneKeepsItForStreaming)
{
    // A sound that holds its entire sample never reads its file again: a library preloaded
    // whole must not keep a file open per sample, also when its map is loaded into a sampler
    // that preloads whole samples already. A partial preload streams the rest.
    sampler->setAttribute (ModulatorSampler::PreloadSize, -1.0f, dispatch::dontDispatch);
    getMap().loadFromTree (makeMap ("Whole", { makeGroupSample ("a.wav", 1, 60, 72), makeGroupSample ("b.wav", 1, 73, 84) }));
    ASSERT_EQ (sampler->getNumSounds(), 2);
    auto* pool = getMap().getSoundPool();
    ASSERT_NE (pool, nullptr);
    EXPECT_EQ (micOf (sampler->getSamplerSound (0)).getPreloadSize(), -1);
    EXPECT_EQ (pool->getNumOpenFileHandles(), 0) << "the map was loaded whole";

    struct Case { const char* name; float preload; int openFiles; };

    // The first row writes the size that is already set, which must not open any file again. A
    // partial preload needs one open file for each of the two sounds, and going back to whole
    // samples has to close both.
    const Case cases[] = { { "the whole samples", -1.0f, 0 },
                           { "a part of each", 4096.0f, 2 },
                           { "the whole samples again", -1.0f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sampler->setAttribute (ModulatorSampler::PreloadSize, c.preload, dispatch::dontDispatch);

        for (int i = 0; i < 2; ++i)
        {
            auto& mic = micOf (sampler->getSamplerSound (i));
            EXPECT_EQ (mic.getPreloadSize(), (int) c.preload);
            // Closing the file must not come before the reading: a sound with no open file and an
            // empty buffer would pass the other checks.
            EXPECT_GT (mic.getPreloadBuffer().getNumSamples(), 0) << "the preload was read";
        }

        EXPECT_EQ (pool->getNumOpenFileHandles(), c.openFiles);
    }
}

TEST_F (ModulatorSamplerTest, AMapsSoundsHoldThePreloadOfTheSamplersSize)
{
    // Each case: the sampler's "Purged" attribute, the sample's highest key (root 60), and the
    // preload size the map gives its sound (none: played from purge, the sound keeps the
    // preload it reads when it is made).
    struct Case { const char* name; float purged; int hiKey; std::optional<int> mapPreload; };

    // With the root at 60, key 72 is one octave up and keeps the sampler's 4096. Key 127 is 67
    // semitones up, a ratio of about 48, which makes the map load the whole sample. In the last
    // row the map sets no size.
    const Case cases[] = { { "the sampler's size", 0.0f, 72, 4096 },
                           { "pitched far up: the whole sample", 0.0f, 127, -1 },
                           { "played from purge: the sound's own", 2.0f, 72, std::nullopt } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The attributes have to be set before the map is loaded, because the test is about the
        // preload that sounds get while the map makes them.
        sampler->setAttribute (ModulatorSampler::PreloadSize, 4096.0f, dispatch::dontDispatch);
        sampler->setAttribute (ModulatorSampler::Purged, c.purged, dispatch::dontDispatch);

        // Reducing the row's name to its small letters gives a valid file name, different for each
        // row, so no row reuses a file from an earlier one.
        const auto file = addSampleFile (juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz") + ".wav", 10000);
        getMap().loadFromTree (makeMap ("Preload", { makeSample (file, 0, c.hiKey) }));
        ASSERT_EQ (sampler->getNumSounds(), 1);
        auto& mic = micOf (sampler->getSamplerSound (0));

        // The same file as a sound by itself, preloaded at the map's size: the map's sound
        // holds the same.
        auto reference = makeSound (makeSample (file, 0, c.hiKey));
        auto& own = micOf (reference);

        // In the row without a size the reference sound is left as it was made, and the comparison
        // below is then between two untouched sounds.
        if (c.mapPreload.has_value())
        {
            own.setPreloadSize (*c.mapPreload, true);
            EXPECT_EQ (mic.getPreloadSize(), *c.mapPreload);
        }

        EXPECT_EQ (mic.getPreloadSize(), own.getPreloadSize());
        EXPECT_EQ (mic.isEntireSampleLoaded(), own.isEntireSampleLoaded());

        const auto& held = mic.getPreloadBuffer();
        const auto& expected = own.getPreloadBuffer();
        // The sizes have to match before the loop reads both buffers with the same indices.
        ASSERT_EQ (held.getNumSamples(), expected.getNumSamples());
        ASSERT_EQ (held.isFloatingPoint(), expected.isFloatingPoint());

        if (held.isFloatingPoint() && held.getNumSamples() > 0)
        {
            // Compares one sample in 97 on each channel, enough to notice other content or an
            // offset without checking all of the buffer.
            for (int ch = 0; ch < held.getNumChannels(); ++ch)
                for (int i = 0; i < held.getNumSamples(); i += 97)
                    ASSERT_EQ (held.getFloatBuffer().getSample (ch, i), expected.getFloatBuffer().getSample (ch, i)) << ch << " " << i;

            // Two silent buffers would also be equal, so the level shows that the file's content
            // arrived.
            EXPECT_GT (held.getFloatBuffer().getMagnitude (0, held.getNumSamples()), 0.1f) << "the sample was read";
        }
    }

    sampler->setAttribute (ModulatorSampler::Purged, 0.0f, dispatch::dontDispatch);
}

TEST_F (ModulatorSamplerTest, ARefreshPurgesTheMicrophonesOfDisabledChannels)
{
    loadThreeMicMap();
    // The Ptr holds a reference of its own, so the sound stays valid for the checks whatever the
    // refresh does.
    const auto sound = ModulatorSamplerSound::Ptr (sampler->getSamplerSound (0));
    ASSERT_GT (micOf (sound, 1).getPreloadBuffer().getNumSamples(), 0);

    // Setting the flag does not purge anything by itself; refreshPreloadSizes reads it and brings
    // the microphones in line.
    sampler->getChannelData (1).enabled = false;
    sampler->refreshPreloadSizes();

    EXPECT_FALSE (micOf (sound, 0).isPurged());
    EXPECT_TRUE (micOf (sound, 1).isPurged());
    EXPECT_FALSE (micOf (sound, 2).isPurged());
    EXPECT_GT (micOf (sound, 2).getPreloadBuffer().getNumSamples(), 0);

    // The purged position gives its preload back.
    EXPECT_EQ (micOf (sound, 1).getPreloadBuffer().getNumSamples(), 0);
}

TEST_F (ModulatorSamplerTest, PurgingAMicPositionPurgesAndLoadsThatMicrophoneOfEverySound)
{
    sampler->prepareToPlay (44100.0, 512);   // the memory figure needs the block size
    loadThreeMicMap();
    const auto sound = ModulatorSamplerSound::Ptr (sampler->getSamplerSound (0));
    const auto memoryWithAllMics = sampler->getMemoryUsage();

    // The channel's flag changes within the call, while the microphone itself is purged later by a
    // job. The test checks the flag at once and waits for the rest.
    sampler->purgeMicPosition (2, true);
    EXPECT_FALSE (sampler->getChannelData (2).enabled);

    // The purger runs on the message thread, later.
    ASSERT_TRUE (runMessageLoopUntil ("the purged microphone", [&]
    {
        // Both conditions are needed: the job has to be finished, and it has to have reached this
        // microphone.
        return ! sampler->getAsyncPurger().isPending() && micOf (sound, 2).isPurged();
    }));

    EXPECT_EQ (micOf (sound, 2).getPreloadBuffer().getNumSamples(), 0);
    EXPECT_TRUE (sound->getPurgedChannels()[2]);
    EXPECT_FALSE (sound->getPurgedChannels()[0]);
    EXPECT_FALSE (micOf (sound, 0).isPurged());
    EXPECT_GT (micOf (sound, 0).getPreloadBuffer().getNumSamples(), 0);
    const auto memoryWhilePurged = sampler->getMemoryUsage();
    // The figure has to go down with the purge and up again after loading, which shows that the
    // preload memory was given back and not just marked as unused.
    EXPECT_LT (memoryWhilePurged, memoryWithAllMics);

    sampler->purgeMicPosition (2, false);

    ASSERT_TRUE (runMessageLoopUntil ("the microphone loaded again", [&]
    {
        // Waits for samples in the buffer rather than for the purge flag, because the position is
        // usable once its preload has been read.
        return ! sampler->getAsyncPurger().isPending() && micOf (sound, 2).getPreloadBuffer().getNumSamples() > 0;
    }));

    EXPECT_FALSE (micOf (sound, 2).isPurged());
    EXPECT_FALSE (sound->getPurgedChannels()[2]);
    EXPECT_GT (sampler->getMemoryUsage(), memoryWhilePurged);

    // Positions beyond the three in use are ignored.
    sampler->purgeMicPosition (3, true);
    sampler->purgeMicPosition (-1, true);
    EXPECT_FALSE (sampler->getAsyncPurger().isPending());

    // The state a position already has starts no purge job, which would kill the voices.
    sampler->purgeMicPosition (2, false);
    sampler->purgeMicPosition (0, false);
    EXPECT_FALSE (sampler->getAsyncPurger().isPending());
    sampler->purgeMicPosition (1, true);
    EXPECT_TRUE (sampler->getAsyncPurger().isPending()) << "a change still does";
    // Lets the job finish inside the test, so none is left pending when the sampler goes away.
    EXPECT_TRUE (runMessageLoopUntil ("the second purge", [&] { return ! sampler->getAsyncPurger().isPending() && micOf (sound, 1).isPurged(); }));
}

//==============================================================================
TEST_F (ModulatorSamplerTest, ChannelsAreRoutedAndTheirDataReset)
{
    auto& matrix = sampler->getMatrix();
    ASSERT_EQ (matrix.getNumDestinationChannels(), 2);

    // 12 is cut to the 8 positions a sampler can have. Each has a stereo pair, which makes 16
    // source channels.
    sampler->setNumChannels (12);
    EXPECT_EQ (sampler->getNumMicPositions(), 8);
    EXPECT_EQ (matrix.getNumSourceChannels(), 16);

    // Even source channels go to the left output and odd ones to the right, so all microphones are
    // mixed into the one stereo pair.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (matrix.getConnectionForSourceChannel (i), i % 2) << i;

    // Changed by hand so that the next channel count has something to reset.
    sampler->getChannelData (0).suffix = "Close";
    sampler->getChannelData (1).enabled = false;
    sampler->setNumChannels (2);

    EXPECT_EQ (matrix.getNumSourceChannels(), 4);
    EXPECT_EQ (sampler->getChannelData (0).suffix, "");
    // Position 0 comes back enabled at full level. Position 1 is disabled with level 0 although it
    // is in use, and so are the positions beyond the count.
    EXPECT_TRUE (sampler->getChannelData (0).enabled);
    EXPECT_EQ (sampler->getChannelData (0).level, 1.0f);
    EXPECT_FALSE (sampler->getChannelData (1).enabled);
    EXPECT_EQ (sampler->getChannelData (1).level, 0.0f);

    for (int i = 2; i < ModulatorSampler::maxNumChannels; ++i)
    {
        EXPECT_FALSE (sampler->getChannelData (i).enabled) << i;
        EXPECT_EQ (sampler->getChannelData (i).level, 0.0f) << i;
    }

    // A sampler keeps at least one microphone position, so 0 is treated as 1.
    sampler->setNumChannels (0);
    EXPECT_EQ (sampler->getNumMicPositions(), 1);

    // A static matrix is left alone.
    sampler->setAttribute (ModulatorSampler::UseStaticMatrix, 1.0f, dispatch::dontDispatch);
    // Three channels would normally need six sources. With the static matrix the two from the
    // single channel before stay as they are.
    sampler->setNumChannels (3);
    EXPECT_EQ (matrix.getNumSourceChannels(), 2);
}

TEST_F (ModulatorSamplerTest, OnlyAnotherChannelCountMakesTheVoicesAgain)
{
    const auto voices = [this]
    {
        std::vector<ModulatorSamplerVoice*> v;

        for (int i = 0; i < sampler->getNumVoices(); ++i)
            v.push_back (sampler->getSamplerVoice (i));

        return v;
    };

    // Each step: the count asked for, whether the voices are new ones, the microphones each plays.
    struct Step { int count; bool newVoices; int micsPerVoice; };
    // The count is limited before it is compared. 12 becomes 8, so the 9 that follows is no change
    // and keeps the voices; in the same way 0 after 1 stays at one microphone.
    const Step steps[] = { { 1, false, 1 }, { 3, true, 3 }, { 3, false, 3 }, { 12, true, 8 },
                           { 9, false, 8 }, { 1, true, 1 }, { 0, false, 1 } };

    for (const auto& step : steps)
    {
        // A new voice may take the address of one just deleted: the old voices are marked
        // instead (a key held down), which a voice made anew does not carry.
        for (auto* v : voices())
            v->setKeyDown (true);

        // The pointers collected before this call may be invalid after it, so the voices are asked
        // for again.
        sampler->setNumChannels (step.count);
        const auto after = voices();

        ASSERT_EQ (after.size(), 8u) << step.count;

        // A voice without the mark is a new one. The check covers each voice, so replacing just
        // some of them would fail as well.
        for (auto* v : after)
            EXPECT_EQ (! v->isKeyDown(), step.newVoices) << step.count;

        for (auto* v : after)
        {
            auto* multi = dynamic_cast<MultiMicModulatorSamplerVoice*> (v);
            EXPECT_EQ (multi != nullptr ? multi->getNumMicPositions() : 1, step.micsPerVoice) << step.count;
        }
    }
}

// The tree stores the level in decibels while the channel holds a gain, so the rows check the
// conversion in both directions.
TEST_F (ModulatorSamplerTest, ChannelDataTreesKeepEnabledLevelAndSuffix)
{
    struct Case { const char* name; float level; double expectedDb; float restoredLevel; };

    // A gain of 0 has no finite decibel value. It is stored as -100, and reading -100 gives
    // silence again; 0.5 is stored as about -6.02.
    const Case cases[] = {
        { "unity", 1.0f, 0.0, 1.0f },
        { "silent", 0.0f, -100.0, 0.0f },
        { "half", 0.5f, 20.0 * std::log10 (0.5), 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ModulatorSampler::ChannelData data;
        data.level = c.level;
        data.suffix = "Room";

        const auto tree = data.exportAsValueTree();
        EXPECT_TRUE (tree.hasType ("channelData"));
        EXPECT_NEAR ((double) tree["level"], c.expectedDb, 1.0e-4);

        ModulatorSampler::ChannelData restored;
        // Moved away from the expected value first, so the true checked below can only come from
        // the tree.
        restored.enabled = false;
        restored.restoreFromValueTree (tree);
        EXPECT_TRUE (restored.enabled);
        EXPECT_NEAR (restored.level, c.restoredLevel, 1.0e-4f);
        EXPECT_EQ (restored.suffix, "Room");
    }

    // -6 dB restores as about 0.501; an invalid tree disables the channel at full level.
    juce::ValueTree minusSix ("channelData");
    minusSix.setProperty ("level", -6.0, nullptr);

    ModulatorSampler::ChannelData data;
    data.restoreFromValueTree (minusSix);
    EXPECT_NEAR (data.level, 0.501f, 1.0e-3f);

    // The suffix and the state left by the restore before this one have to be replaced, which
    // shows that an invalid tree resets the channel instead of leaving it alone.
    data.suffix = "x";
    data.restoreFromValueTree ({});
    EXPECT_FALSE (data.enabled);
    EXPECT_EQ (data.level, 1.0f);
    EXPECT_EQ (data.suffix, "");
}

TEST_F (ModulatorSamplerTest, TheRoundRobinMapHoldsTheHighestGroupOfThePlayableSounds)
{
    // The sounds overlap on purpose. Key 60 has groups 1 and 5, key 61 has groups 1 and 3, key 62
    // has group 1 alone, and key 70 has just the missing sample of group 4.
    auto a = makeGroupSample ("a.wav", 1, 60, 62);
    auto b = makeGroupSample ("b.wav", 3, 61, 61);
    auto purged = makeGroupSample ("c.wav", 5, 60, 60);
    auto missing = makeSample ("{PROJECT_FOLDER}nothing.wav", 70, 70);
    missing.setProperty ("RRGroup", 4, nullptr);
    // Narrows the second sound to velocities from 64 up, so the answer for key 61 depends on the
    // velocity too.
    b.setProperty ("LoVel", 64, nullptr);

    getMap().loadFromTree (makeMap ("RR", { a, b, purged, missing }));
    // Index 2 is the third sample of the map, the one in group 5. The purge is set directly on the
    // sound, so the map of groups has to be refreshed before it is read.
    sampler->getSamplerSound (2)->setPurged (true);
    sampler->refreshRRMap();

    struct Case { int key; int velocity; int expected; };

    // At key 61 and velocity 100 both sounds match and the higher group, 3, wins; at velocity 10
    // the first sound is left and gives 1. Keys without a playable sound give 0, and so do a key
    // or velocity outside 0 to 127.
    const Case cases[] = {
        { 60, 10, 1 },      // the purged group 5 does not count
        { 61, 10, 1 },      // below the second sound's velocities
        { 61, 100, 3 },
        { 62, 127, 1 },
        { 63, 64, 0 },
        { 70, 64, 0 },      // a missing file does not count
        { -1, 64, 0 },
        { 60, 128, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sampler->getRRGroupsForMessage (c.key, c.velocity), c.expected) << c.key << " " << c.velocity;
}

TEST_F (ModulatorSamplerTest, DeletingAllSoundsMarksThemRemovedAndDropsUnusedMonoliths)
{
    getMap().loadFromTree (makeMap ("Delete", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 1) }));

    // Holding a reference keeps the object alive after the sampler has dropped it, so its removed
    // mark can still be read.
    ModulatorSamplerSound::Ptr kept (sampler->getSamplerSound (0));
    ASSERT_NE (kept, nullptr);

    // No sound of the map uses this monolith, so nothing should keep it loaded once the sounds are
    // gone.
    getPool().addMonolith (new MavoMonolithInfo());
    ASSERT_EQ (getPool().getNumLoadedMonoliths(), 1);

    sampler->deleteAllSounds();

    EXPECT_EQ (sampler->getNumSamplerSounds(), 0);
    EXPECT_TRUE (kept->isRemoved());
    EXPECT_EQ (getPool().getNumLoadedMonoliths(), 0);
    EXPECT_EQ (sampler->getMemoryUsage(), 0);
}

TEST_F (ModulatorSamplerTest, AGammaChangeReachesEveryStreamingSound)
{
    // The first sound has a loop with a fade and the second has neither. The gamma has to reach
    // both, so that a loop switched on later uses the right curve.
    auto s = makeGroupSample ("a.wav", 1);
    s.setProperty ("LoopEnabled", 1, nullptr);
    s.setProperty ("LoopStart", 1000, nullptr);
    s.setProperty ("LoopEnd", 8000, nullptr);
    s.setProperty ("LoopXFade", 500, nullptr);

    auto map = makeMap ("Gamma", { s, makeGroupSample ("b.wav", 1) });
    getMap().loadFromTree (map);

    // The tree passed to loadFromTree is still the one the sampler listens to, so a change made
    // through this handle reaches the sounds without loading the map again.
    map.setProperty ("CrossfadeGamma", 2.0, nullptr);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (micOf (sampler->getSamplerSound (i)).getCrossfadeGamma(), 2.0f) << i;

    // Any other property of the map is not a gamma.
    map.setProperty ("ID", "Renamed", nullptr);
    EXPECT_EQ (micOf (sampler->getSamplerSound (0)).getCrossfadeGamma(), 2.0f);

    // A sound created later takes the map's gamma.
    map.appendChild (makeGroupSample ("c.wav", 1), nullptr);
    EXPECT_EQ (micOf (sampler->getSamplerSound (2)).getCrossfadeGamma(), 2.0f);
}

//==============================================================================
TEST_F (ModulatorSamplerTest, MissingStatePropertiesTakeTheirDefaults)
{
    // The sampler is moved away from the defaults first; otherwise a property that the restore
    // skips could not be told from one that it resets.
    sampler->setAttribute (ModulatorSampler::SamplerRepeatMode, 2.0f, dispatch::dontDispatch);
    sampler->setAttribute (ModulatorSampler::BufferSize, 1024.0f, dispatch::dontDispatch);
    sampler->setAttribute (ModulatorSampler::PreloadSize, 12000.0f, dispatch::dontDispatch);
    sampler->setNumChannels (3);

    // The same sampler is stored and restored. Missing properties go back to their defaults, with
    // one exception: the preload size keeps the 12000 the sampler already has.
    sampler->restoreFromValueTree (stateWith ({ "SamplerRepeatMode", "BufferSize", "PreloadSize", "NumChannels", "RRGroupAmount" }));

    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::SamplerRepeatMode), 0.0f);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::BufferSize), 4096.0f);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::PreloadSize), 12000.0f);
    EXPECT_EQ (sampler->getNumMicPositions(), 1);
    EXPECT_EQ (sampler->getRRGroupAmount(), 1);
}

TEST_F (ModulatorSamplerTest, TheStateKeepsAttributesChannelsAndTables)
{
    sampler->setAttribute (ModulatorSampler::SamplerRepeatMode, 1.0f, dispatch::dontDispatch);
    sampler->setAttribute (ModulatorSampler::OneShot, 1.0f, dispatch::dontDispatch);
    sampler->setNumChannels (2);
    sampler->getChannelData (1).level = 0.5f;

    const auto state = sampler->storeAsValueTree();

    // The eight group tables are stored even though the sampler has a single group, so no table is
    // lost when the group amount is raised later.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (state.hasProperty ("Group" + juce::String (i) + "Table")) << i;

    EXPECT_EQ ((int) state["NumChannels"], 2);
    EXPECT_EQ (state.getChildWithName ("channels").getNumChildren(), 2);
    // Without a map the state has an empty id and no embedded map.
    EXPECT_EQ (state["SampleMapID"].toString(), "");
    EXPECT_FALSE (state.getChildWithName ("samplemap").isValid());

    ModulatorSampler restored (&mc, "Sampler", 8);
    restored.restoreFromValueTree (state);

    EXPECT_EQ (restored.getAttribute (ModulatorSampler::SamplerRepeatMode), 1.0f);
    EXPECT_EQ (restored.getAttribute (ModulatorSampler::OneShot), 1.0f);
    EXPECT_EQ (restored.getNumMicPositions(), 2);
    // The level travels in decibels, so 0.5 comes back with a small rounding error.
    EXPECT_NEAR (restored.getChannelData (1).level, 0.5f, 1.0e-4f);
}

TEST_F (ModulatorSamplerTest, AnEditedMapTravelsInTheStateAndAnUneditedPoolMapByItsId)
{
    auto pooled = makeMap ("Pooled", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 2) });
    const auto ref = writePoolMap ("Pooled", pooled);

    // Loading by reference links the map to its entry in the pool, and that link decides below
    // what the state contains.
    sampler->loadSampleMap (ref);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);

    auto unedited = sampler->storeAsValueTree();
    EXPECT_EQ (unedited["SampleMapID"].toString(), ref.getReferenceString());
    EXPECT_FALSE (unedited.getChildWithName ("samplemap").isValid());

    // Editing the live tree makes the map differ from the pool's copy. An id alone would lose the
    // edit on the next load, so the whole map has to go into the state.
    getMap().getValueTree().getChild (0).setProperty ("Volume", -3, nullptr);

    auto edited = sampler->storeAsValueTree();
    EXPECT_FALSE (edited.hasProperty ("SampleMapID"));
    ASSERT_TRUE (edited.getChildWithName ("samplemap").isValid());
    EXPECT_EQ ((int) edited.getChildWithName ("samplemap").getChild (0)["Volume"], -3);

    // An embedded map wins over an id; it is read from a copy of the state.
    auto both = edited.createCopy();
    both.setProperty ("SampleMapID", ref.getReferenceString(), nullptr);
    // The embedded map now has one sample and the pool's map two, so the number of sounds tells
    // which of them was loaded.
    both.getChildWithName ("samplemap").removeChild (1, nullptr);

    ModulatorSampler restored (&mc, "Restored", 8);
    restored.restoreFromValueTree (both);

    EXPECT_EQ (restored.getNumSamplerSounds(), 1);
    EXPECT_FALSE (restored.getSampleMap()->hasPoolEntry());
    // Restoring must leave the caller's tree as it was: had the sampler worked on it directly, the
    // sample could have gained children here.
    EXPECT_EQ (both.getChildWithName ("samplemap").getChild (0).getNumChildren(), 0);

    // A map without samples and without a reference writes an empty id.
    getMap().clear (juce::dontSendNotification);
    EXPECT_EQ (sampler->storeAsValueTree()["SampleMapID"].toString(), "");
}

TEST_F (ModulatorSamplerTest, AStateRestoredUnderTheMessageManagerLockLoadsItsMapOnTheLoadingThread)
{
    // Some plug-in wrappers create and restore an instance on a thread of their own that holds
    // the message manager's lock. The lock order refuses that thread the SampleLock, which
    // adding a sound takes: the map must load on the sample-loading thread instead, and
    // nothing may be thrown at the host.
    auto map = makeMap ("Restored", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 2) }, 2);
    // The map is written to the pool once and serves both rows: as a copy inside the state and by
    // its reference.
    const auto ref = writePoolMap ("Restored", map);

    const struct { const char* name; bool embedded; } cases[] = {
        { "a map embedded in the state", true },
        { "a map of the pool, by its id", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto state = sampler->storeAsValueTree();
        state.setProperty ("RRGroupAmount", 2, nullptr);

        if (c.embedded)
            state.appendChild (map.createCopy(), nullptr);
        else
            state.setProperty ("SampleMapID", ref.getReferenceString(), nullptr);

        ModulatorSampler restored (&mc, "Restored", 8);
        juce::String thrown;
        // The helper restores on a second thread and reports an exception through the last
        // argument. Its result is asserted because the checks below make sense only after the
        // restore has finished.
        ASSERT_TRUE (restoreOnAHostThread (restored, state, false, thrown));
        EXPECT_EQ (thrown, juce::String());

        // Both samples have to be there although the restoring thread could not add them itself.
        // The group amount shows that the plain properties were restored as well.
        EXPECT_EQ (restored.getNumSamplerSounds(), 2);
        EXPECT_EQ (restored.getRRGroupAmount(), 2);
        // A map embedded in the state has no link to the pool, while one loaded by its id keeps
        // it.
        EXPECT_EQ (restored.getSampleMap()->hasPoolEntry(), ! c.embedded);
    }
}

} // namespace kobu::test
