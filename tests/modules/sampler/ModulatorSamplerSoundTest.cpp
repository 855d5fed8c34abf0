// Sampler sounds: property ranges and their cascades, what applying a property does to the
// sound, display texts, note matching, normalisation and purging.

#include "SamplerTestHelpers.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSamplerVoice.h"

namespace kobu::test
{

using namespace sampler;
namespace ids = SamplePropertyIds;

// These tests drive single sampler sounds through two kinds of entry point. setSampleProperty
// limits a value and writes it, with its knock-on changes, to the sound's tree, while
// updateInternalData and applyToStreamingSounds pass a value on to the playing side without those
// limits. A test therefore reads its result from the tree, from the sound's getters or from the
// streaming sound behind a microphone, depending on the path it uses. Tests that need both sides
// in step write the tree first and then call updateInternalData with the same value.
class ModulatorSamplerSoundTest : public SamplerSoundFixture
{
protected:
    // The length matters to the callers: 10000 is the upper limit the range tests expect for the
    // sample end, and the default loop end.
    ModulatorSamplerSound::Ptr makeDefaultSound (int length = 10000)
    {
        // The map is a member because a JUCE child tree does not keep its parent alive. With a
        // local map the sample would lose its parent on return, and with it the index that
        // getSampleProperty gives for ID.
        map = juce::ValueTree ("samplemap");
        return makeSound (makeSample (addSampleFile ("a.wav", length)), map);
    }

    juce::ValueTree map;
};

// The rows run on a fresh sound each, so a limit set up by one row cannot leak into the next.
TEST_F (ModulatorSamplerSoundTest, WrittenValuesAreClampedToTheirRanges)
{
    struct Case
    {
        // The setup bypasses the limits on purpose: it creates the neighbouring values from which
        // the range of the tested property is worked out.
        const char* setup;                 // "Id=value,..." written straight into the tree first
        juce::Identifier id;
        int value;
        int expected;
    };

    // Limits depend on neighbouring values. With HiVel 100 and fades of 10 and 20, LoVel may rise
    // to 100 - 10 - 20 = 70, so 90 becomes 70. With LoVel 40 and a lower fade of 10, HiVel may
    // fall to 50, so 20 becomes 50. The FileName and Reversed rows show that the number is not
    // stored: text that does not start with a digit, and a missing property, also read as 0 when
    // cast to int.
    const Case cases[] = {
        { "LoKey=64",                             ids::HiKey,      60,   64 },
        { "HiKey=50",                             ids::LoKey,      70,   50 },
        { "HiVel=100,LowerVelocityXFade=10,UpperVelocityXFade=20", ids::LoVel, 90, 70 },
        { "LoVel=40,LowerVelocityXFade=10",       ids::HiVel,      20,   50 },
        { "",                                     ids::Volume,     30,   18 },
        { "",                                     ids::Volume,     -300, -100 },
        { "",                                     ids::Pan,        -150, -100 },
        { "",                                     ids::Pitch,      250,  100 },
        { "",                                     ids::SampleState, 5,   2 },
        { "",                                     ids::NumQuarters, 300, 128 },
        { "",                                     ids::FileName,   12,   0 },
        { "",                                     ids::Reversed,   1,    0 },
        { "",                                     ids::SampleEnd,  20000, 10000 },
        { "SampleEnd=8000",                       ids::SampleStartMod, 9000, 8000 },
        { "SampleStart=100,SampleEnd=9000",       ids::ReleaseStart, 50, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " after " + c.setup);
        auto sound = makeDefaultSound();
        // A ValueTree is a handle to shared data, so this copy sees what setSampleProperty writes
        // later, and the setup written through it reaches the sound.
        auto tree = sound->getData();

        // "HiVel=100,LowerVelocityXFade=10" becomes two writes, HiVel to 100 and
        // LowerVelocityXFade to 10. A row without a setup writes nothing and tests the limits of
        // the untouched sample.
        for (const auto& pair : juce::StringArray::fromTokens (c.setup, ",", ""))
            if (pair.isNotEmpty())
                tree.setProperty (pair.upToFirstOccurrenceOf ("=", false, false), pair.fromFirstOccurrenceOf ("=", false, false).getIntValue(), nullptr);

        // The last argument turns undo off; the undo test below covers the other setting.
        sound->setSampleProperty (c.id, c.value, false);
        EXPECT_EQ ((int) tree.getProperty (c.id), c.expected);
    }
}

// Moving the start has to keep the order start <= loop start <= loop end, and must not leave a
// release start ahead of the sample.
TEST_F (ModulatorSamplerSoundTest, MovingTheSampleStartPushesTheLoopAndReleaseAlong)
{
    auto sound = makeDefaultSound();
    auto tree = sound->getData();
    // These values go straight into the tree, so no cascade runs before the call under test.
    tree.setProperty (ids::LoopStart, 2000, nullptr);
    tree.setProperty (ids::LoopEnd, 6000, nullptr);
    tree.setProperty (ids::LoopXFade, 500, nullptr);

    // The start passes the loop start at 2000 and takes it along to 3000. The loop now begins
    // exactly at the sample start and the fade of 500 drops to 0; the loop end at 6000 is still
    // above and stays.
    sound->setSampleProperty (ids::SampleStart, 3000, false);

    EXPECT_EQ ((int) tree[ids::SampleStart], 3000);
    EXPECT_EQ ((int) tree[ids::LoopStart], 3000);
    EXPECT_EQ ((int) tree[ids::LoopXFade], 0);
    EXPECT_EQ ((int) tree[ids::LoopEnd], 6000);
    // Asking for the property itself matters here, since a missing one would also read as 0: the
    // cascade must not write a release start that was never set.
    EXPECT_FALSE (tree.hasProperty (ids::ReleaseStart)) << "a release start of 0 stays where it is";

    // With a release start of 3500 in place, the next move to 4000 passes it and pushes it along,
    // together with the loop start left at 3000 by the first move.
    tree.setProperty (ids::ReleaseStart, 3500, nullptr);
    sound->setSampleProperty (ids::SampleStart, 4000, false);
    EXPECT_EQ ((int) tree[ids::ReleaseStart], 4000);
    EXPECT_EQ ((int) tree[ids::LoopStart], 4000);
}

// The mirror of the previous test: positions beyond the new end are pulled down to it.
TEST_F (ModulatorSamplerSoundTest, ShorteningTheSampleEndPullsLoopAndReleaseDown)
{
    auto sound = makeDefaultSound();
    auto tree = sound->getData();
    tree.setProperty (ids::LoopStart, 5000, nullptr);
    tree.setProperty (ids::LoopEnd, 8000, nullptr);
    tree.setProperty (ids::LoopXFade, 500, nullptr);
    tree.setProperty (ids::ReleaseStart, 7000, nullptr);

    // An end of 4000 lies below the loop start, the loop end and the release start, so all three
    // land on 4000. The loop then has no length, which leaves no room for a fade, and the 500
    // becomes 0.
    sound->setSampleProperty (ids::SampleEnd, 4000, false);

    EXPECT_EQ ((int) tree[ids::SampleEnd], 4000);
    EXPECT_EQ ((int) tree[ids::LoopEnd], 4000);
    EXPECT_EQ ((int) tree[ids::LoopStart], 4000);
    EXPECT_EQ ((int) tree[ids::LoopXFade], 0);
    EXPECT_EQ ((int) tree[ids::ReleaseStart], 4000);
}

TEST_F (ModulatorSamplerSoundTest, WritingTheStoredValueAddsNoUndoStep)
{
    auto sound = makeDefaultSound();
    auto* um = mc.getUndoManager();
    // The checks count the actions of the current transaction, so whatever making the sound may
    // have left in the history has to go first, and a new transaction starts the count at 0.
    um->clearUndoHistory();
    um->beginNewTransaction();

    sound->setSampleProperty (ids::Volume, -6, true);
    EXPECT_EQ (um->getNumActionsInCurrentTransaction(), 1);

    // The tree already holds -6, so the count must stay at 1. Otherwise the user would have to
    // undo steps that change nothing.
    sound->setSampleProperty (ids::Volume, -6, true);
    EXPECT_EQ (um->getNumActionsInCurrentTransaction(), 1);

    sound->setSampleProperty (ids::Volume, -3, false);
    EXPECT_EQ (um->getNumActionsInCurrentTransaction(), 1) << "written without undo";

    // The one recorded action added the property, so undoing it removes Volume altogether,
    // although the value was changed to -3 outside the history in between.
    um->undo();
    EXPECT_FALSE (sound->getData().hasProperty (ids::Volume));
}

// updateInternalData applies a value as it comes, so this test can use numbers that
// setSampleProperty would limit.
TEST_F (ModulatorSamplerSoundTest, AppliedPropertiesChangeGainBalancePitchAndRanges)
{
    auto sound = makeDefaultSound();

    // The balance keeps the summed power of both sides the same: fully right gives 0 and the
    // square root of 2, the centre gives 1 and 1, and both pairs have squares that add up to 2.
    sound->updateInternalData (ids::Pan, 100);
    EXPECT_NEAR (sound->getBalance (true), 0.0f, 1.0e-6f);
    EXPECT_NEAR (sound->getBalance (false), std::sqrt (2.0f), 1.0e-6f);

    sound->updateInternalData (ids::Pan, 0);
    EXPECT_EQ (sound->getBalance (true), 1.0f);
    EXPECT_EQ (sound->getBalance (false), 1.0f);

    // -100 dB, the bottom of the range, counts as true silence with a gain of exactly 0. One step
    // above, -99 dB is converted normally and gives about 0.0000112.
    sound->updateInternalData (ids::Volume, -100);
    EXPECT_EQ (sound->getGain(), 0.0f);
    sound->updateInternalData (ids::Volume, -99);
    EXPECT_FLOAT_EQ (sound->getGain(), (float) std::pow (10.0, -99.0 / 20.0));

    // 1200 cents are one octave, hence a factor of 2. The limit of 100 from the range test does
    // not apply on this path.
    sound->updateInternalData (ids::Pitch, 1200);
    EXPECT_DOUBLE_EQ (sound->getPitchFactor(), 2.0);

    // Both ends of the range belong to it: 20 and 90 match, 19 and 91 do not.
    sound->updateInternalData (ids::LoVel, 20);
    sound->updateInternalData (ids::HiVel, 90);
    EXPECT_FALSE (sound->appliesToVelocity (19));
    EXPECT_TRUE (sound->appliesToVelocity (20));
    EXPECT_TRUE (sound->appliesToVelocity (90));
    EXPECT_FALSE (sound->appliesToVelocity (91));

    // The low end now lies above the high end of 90. The range shrinks to the single velocity 100
    // instead of becoming empty or swapping its ends.
    sound->updateInternalData (ids::LoVel, 100);
    EXPECT_TRUE (sound->appliesToVelocity (100));
    EXPECT_FALSE (sound->appliesToVelocity (99));
    EXPECT_FALSE (sound->appliesToVelocity (101));

    sound->updateInternalData (ids::LoKey, 40);
    sound->updateInternalData (ids::HiKey, 50);
    EXPECT_TRUE (sound->appliesToNote (40));
    EXPECT_TRUE (sound->appliesToNote (50));
    EXPECT_FALSE (sound->appliesToNote (51));
    // Numbers outside the MIDI range are answered with false, so a caller may ask without checking
    // the note first.
    EXPECT_FALSE (sound->appliesToNote (-1));
    EXPECT_FALSE (sound->appliesToNote (200));
}

TEST_F (ModulatorSamplerSoundTest, PropertyTexts)
{
    auto sound = makeDefaultSound();
    auto tree = sound->getData();

    struct Case { juce::Identifier id; juce::var value; const char* text; };

    // Negative pan values read as left without a sign, and the note names count MIDI note 60 as
    // C3.
    const Case cases[] = {
        { ids::Volume, -100, "-100.0 dB" },
        { ids::Volume, -6, "-6.0 dB" },
        { ids::Pan, 0, "C" },
        { ids::Pan, 50, "50 R" },
        { ids::Pan, -30, "30 L" },
        { ids::Root, 60, "C3" },
        { ids::HiKey, 61, "C#3" },
        { ids::Pitch, -12, "-12 ct" },
        { ids::Normalized, false, "Disabled" },
        { ids::LoopEnabled, 0, "Disabled" },
        { ids::SampleState, 0, "Normal" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " " + c.value.toString());
        // The tree and the sound's own state are set together, so the text is right whichever of
        // the two a property takes it from.
        tree.setProperty (c.id, c.value, nullptr);
        sound->updateInternalData (c.id, c.value);
        EXPECT_EQ (sound->getPropertyAsText (c.id), juce::String (c.text));
    }

    EXPECT_EQ (sound->getPropertyAsText (ids::FileName), "{PROJECT_FOLDER}a.wav");

    // The test leaves the tree alone here, where the last row stored 0: the text follows the state
    // applied to the sound.
    sound->updateInternalData (ids::SampleState, 1);
    EXPECT_EQ (sound->getPropertyAsText (ids::SampleState), "Purged");
}

TEST_F (ModulatorSamplerSoundTest, DefaultsAndComputedValues)
{
    auto sound = makeDefaultSound();

    // The ID is the position of the sample in its map, so the first sample has 0.
    EXPECT_EQ ((int) sound->getSampleProperty (ids::ID), 0);
    EXPECT_EQ (sound->getPropertyValueWithDefault (ids::LoopEnd), 10000) << "the range default is the file's length";

    micOf (sound).setPreloadSize (4096, true);
    EXPECT_EQ ((int) sound->getSampleProperty (ids::LoopEnd), 10000) << "the loop end defaults to the sample end";
    EXPECT_EQ ((int) sound->getSampleProperty (ids::SampleStart), 0);
    // Pins the size of the list and the place of RRGroup in it, so an id inserted ahead of it
    // shows up here.
    EXPECT_EQ (ModulatorSamplerSound::getPropertyIdList().size(), 25);
    EXPECT_EQ (ModulatorSamplerSound::getPropertyIdList()[7], ids::RRGroup);

    auto loose = makeSound (makeSample (addSampleFile ("b.wav")));
    EXPECT_EQ ((int) loose->getSampleProperty (ids::ID), -1) << "a sample outside a map has no index";

    // The value goes into the tree without passing a limit, so the reading side has to limit it
    // too: 300 comes back as 127.
    sound->getData().setProperty (ids::Root, 300, nullptr);
    EXPECT_EQ ((int) sound->getSampleProperty (ids::Root), 127);
}

// With several microphones the file names sit in child trees, one per position. The sound as a
// whole reports the file of the first child.
TEST_F (ModulatorSamplerSoundTest, TwoMicrophonesGiveTwoStreamingSounds)
{
    juce::ValueTree sample ("sample");
    juce::ValueTree close ("file"), room ("file");
    close.setProperty (ids::FileName, addSampleFile ("close.wav"), nullptr);
    room.setProperty (ids::FileName, addSampleFile ("room.wav"), nullptr);
    sample.appendChild (close, nullptr);
    sample.appendChild (room, nullptr);

    auto sound = makeSound (sample, juce::ValueTree ("samplemap"));

    ASSERT_EQ (sound->getNumMultiMicSamples(), 2);
    EXPECT_TRUE (sound->isMultiMicSound());
    EXPECT_EQ (sound->getSampleProperty (ids::FileName).toString(), "{PROJECT_FOLDER}close.wav");
    EXPECT_NE (sound->getReferenceToSound (0), sound->getReferenceToSound (1));
}

TEST_F (ModulatorSamplerSoundTest, AHighPitchRatioLoadsTheWholeSample)
{
    juce::ValueTree map ("samplemap");
    // The highest key is 96 and the root 48. These 48 semitones are four octaves, so the top key
    // plays the sample 2^4 = 16 times as fast.
    auto sound = makeSound (makeSample (addSampleFile ("high.wav", 50000), 0, 96, 48), map);

    EXPECT_DOUBLE_EQ (sound->getHighestPitchRatio(), 16.0);
    ASSERT_EQ (sound->getNumMultiMicSamples(), 1);
    // -1 stands for the whole sample. At such a speed a short preload would be used up too soon
    // for streaming to follow.
    EXPECT_EQ (micOf (sound).getPreloadSize(), -1);
    EXPECT_TRUE (micOf (sound).isEntireSampleLoaded());

    // Every later change of a light property checks the ratio again, the envelope tables too.
    juce::MemoryOutputStream points;

    for (const float v : { 0.0f, 0.25f, 0.5f, 1.0f, 0.75f, 0.5f })
        points.writeFloat (v);

    const auto curve = points.getMemoryBlock().toBase64Encoding();

    struct Change { const char* id; juce::var value; };
    // The list mixes table changes with a plain volume change, because each of them has to run the
    // ratio check.
    const Change changes[] = { { "GainTable", curve }, { "PitchTable", curve }, { "LowPassTable", curve },
                               { "GainTable", juce::String() }, { "Volume", -6 } };

    for (const auto& c : changes)
    {
        // Goes back to a partial preload before each change. Without this, and the assertion after
        // it, the -1 left by an earlier change would let the next one pass unseen.
        micOf (sound).setPreloadSize (4096, true);
        ASSERT_EQ (micOf (sound).getPreloadSize(), 4096);

        // As the sample map applies a change of its tree (without a sampler the check runs at once).
        sound->getData().setProperty (c.id, c.value, nullptr);
        sound->updateInternalData (c.id, c.value);
        EXPECT_EQ (micOf (sound).getPreloadSize(), -1) << c.id << " = " << c.value.toString();
    }
}

TEST_F (ModulatorSamplerSoundTest, TheVelocityFadeFollowsTheRangeThatTheSoundPlays)
{
    juce::ValueTree map ("samplemap");
    auto sample = makeSample (addSampleFile ("vel.wav"));
    sample.setProperty (ids::LoVel, 20, nullptr);
    sample.setProperty (ids::HiVel, 100, nullptr);
    sample.setProperty (ids::UpperVelocityXFade, 20, nullptr);
    sample.setProperty (ids::LowerVelocityXFade, 10, nullptr);
    auto sound = makeSound (sample, map);

    // A low end set above the high end leaves the range 110 .. 110 (the tree still says 100 on
    // top): the fade runs from 90 up to the range's top, not to the tree's.
    sound->getData().setProperty (ids::LoVel, 110, nullptr);
    sound->updateInternalData (ids::LoVel, 110);
    // The range is a set of bits, one per velocity; equal lowest and highest bits mean that a
    // single velocity is left.
    ASSERT_EQ (sound->getVelocityRange().findNextSetBit (0), 110);
    ASSERT_EQ (sound->getVelocityRange().getHighestBit(), 110);

    struct Case { int velocity; float gain; };
    // The fade has a width of 20 and ends at 110, so 105 gives (110 - 105) / 20 = 0.25 and 109
    // gives 0.05. If it ended at the tree's 100, velocity 85 would give 0.75 instead of 1.
    const Case cases[] = { { 85, 1.0f }, { 90, 1.0f }, { 105, 0.25f }, { 109, 0.05f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ModulatorSamplerVoice::getVelocityXFadeGain (*sound, c.velocity), c.gain) << c.velocity;
}

TEST_F (ModulatorSamplerSoundTest, NormalisationGainFollowsThePeak)
{
    struct Case { float peak; float expectedGain; };

    // The gain is 1 / peak within limits: 0.5 gives 2, a peak above full scale is not turned down,
    // 0.0005 would give 2000 and stops at 1024, and silence gives 0 rather than a division by
    // zero.
    const Case cases[] = { { 0.0f, 0.0f }, { 0.5f, 2.0f }, { 1.5f, 1.0f }, { 0.0005f, 1024.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        juce::ValueTree map ("samplemap");
        auto sample = makeSample (addSampleFile ("norm.wav", 4000, c.peak));
        // Set before the sound is made, so the gain is worked out while it is created, without a
        // later property change.
        sample.setProperty (ids::Normalized, true, nullptr);

        auto sound = makeSound (sample, map);

        // The tolerance is relative, a thousandth of the expected gain, so it suits 1024 as well
        // as 1. For the silent file it is 0 and the gain has to be exactly 0.
        EXPECT_NEAR (sound->getNormalizedPeak(), c.expectedGain, c.expectedGain * 1.0e-3f);
        EXPECT_NEAR ((double) sound->getData()[ids::NormalizedPeak], c.expectedGain, c.expectedGain * 1.0e-3);

        // A stored gain is taken as it is; an unusable one counts as silence.
        sound->getData().setProperty (ids::NormalizedPeak, std::nan (""), nullptr);
        sound->updateInternalData (ids::Normalized, true);
        EXPECT_EQ (sound->getNormalizedPeak(), 0.0f);

        // Switching normalisation off has to give unity gain even while the tree still holds the
        // unusable stored value.
        sound->updateInternalData (ids::Normalized, false);
        EXPECT_EQ (sound->getNormalizedPeak(), 1.0f);
    }
}

TEST_F (ModulatorSamplerSoundTest, PurgingReachesEveryMicrophoneAndSilencesTheSound)
{
    juce::ValueTree sample ("sample");

    for (auto name : { "p1.wav", "p2.wav" })
    {
        juce::ValueTree file ("file");
        file.setProperty (ids::FileName, addSampleFile (name), nullptr);
        sample.appendChild (file, nullptr);
    }

    // The full key range makes the note checks below depend on the purge state alone.
    sample.setProperty (ids::LoKey, 0, nullptr);
    sample.setProperty (ids::HiKey, 127, nullptr);
    auto sound = makeSound (sample, juce::ValueTree ("samplemap"));
    ASSERT_TRUE (sound->appliesToNote (60));

    // One call on the sound has to reach both microphones; the loop below looks at them one by
    // one, because isPurged on the sound alone would not show a position left out.
    sound->applyToStreamingSounds (ids::SampleState, 1);
    EXPECT_TRUE (sound->isPurged());
    EXPECT_FALSE (sound->appliesToNote (60));

    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (micOf (sound, i).isPurged());

    sound->applyToStreamingSounds (ids::SampleState, 0);

    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE (micOf (sound, i).isPurged());

    EXPECT_TRUE (sound->appliesToNote (60));
}

TEST_F (ModulatorSamplerSoundTest, AMissingFileSilencesTheSoundUntilItIsFound)
{
    juce::ValueTree map ("samplemap");
    // The reference names a file that has not been created yet, so the sound starts out with its
    // file missing.
    auto sound = makeSound (makeSample ("{PROJECT_FOLDER}later.wav"), map);

    EXPECT_FALSE (sound->allFilesExist());
    EXPECT_TRUE (sound->appliesToVelocity (64));
    EXPECT_FALSE (sound->appliesToNote (60)) << "key and velocity fit, but the file is missing";
    EXPECT_EQ (sound->getPropertyAsText (ids::SampleState), "Missing");

    // The file has to exist before the recheck, which looks for it again and clears the missing
    // state.
    addSampleFile ("later.wav");
    sound->recheckMissingFiles();

    EXPECT_TRUE (sound->allFilesExist());
    EXPECT_TRUE (sound->appliesToNote (60));
}

TEST_F (ModulatorSamplerSoundTest, RangeChangesReachTheStreamingSound)
{
    auto sound = makeDefaultSound();
    auto& mic = micOf (sound);

    // The sample range goes first because the loop and release positions sent afterwards are
    // limited to it.
    sound->applyToStreamingSounds (ids::SampleStart, 1000);
    sound->applyToStreamingSounds (ids::SampleEnd, 9000);
    EXPECT_EQ (mic.getSampleStart(), 1000);
    EXPECT_EQ (mic.getSampleEnd(), 9000);

    // Both loop positions lie outside the range 1000 to 9000 and are moved to its ends.
    sound->applyToStreamingSounds (ids::LoopStart, 500);
    sound->applyToStreamingSounds (ids::LoopEnd, 9500);
    sound->applyToStreamingSounds (ids::LoopEnabled, 1);
    EXPECT_TRUE (mic.isLoopEnabled());
    EXPECT_EQ (mic.getLoopStart(), 1000) << "the loop starts inside the sample range";
    EXPECT_EQ (mic.getLoopEnd(), 9000);

    // 20000 is past the end of the range, so the release start stops at 9000.
    sound->applyToStreamingSounds (ids::ReleaseStart, 20000);
    EXPECT_EQ (mic.getReleaseStartPosition(), 9000);
}

} // namespace kobu::test
