// The arpeggiator in the root's MIDI chain: its step times, the order of its notes and its
// octave range, as the notes reach the sound generator.

#include "HardcodedProcessorTestHelpers.h"

#include "scripting/components/ScriptSliderPack.h"
#include "scripting/hardcoded/Arpeggiator.h"

#include <algorithm>

namespace kobu::test
{

namespace
{
    // The two vectors run in parallel: notes[i] reached the sound generator at samples[i]. A run
    // stays empty when no arpeggiator could be made, so the tests assert a minimum size before
    // they index into it.
    struct ArpRun
    {
        std::vector<int> notes;
        std::vector<juce::int64> samples;
    };

    /** Holds the keys (all at sample 0, in order) with the controls set, and collects the
        generated notes over the seconds.
    */
    ArpRun runArpeggiator (const std::vector<int>& keys, const std::vector<std::pair<const char*, float>>& controls,
                           double seconds, double rate = 44100.0, int blockSize = 64)
    {
        HardcodedInstance instance ("Arpeggiator");
        auto* arp = instance.as<Arpeggiator>();
        EXPECT_NE (arp, nullptr);

        // EXPECT_NE records the failure but does not leave the function, and gtest's ASSERT macros
        // cannot be used in a function that returns a value. This early return keeps the null
        // pointer from being used below.
        if (arp == nullptr)
            return {};

        instance.mc.prepareToPlay (rate, blockSize);

        for (auto& [name, value] : controls)
            arp->setAttribute (arp->getParameterIndex (name), value, dispatch::dontDispatch);

        std::vector<std::pair<juce::MidiMessage, juce::int64>> in;

        for (auto k : keys)
            in.push_back ({ juce::MidiMessage::noteOn (1, k, (juce::uint8) 100), 0 });

        // The length is truncated to whole samples: 1.0 second at 44100 gives 44100 samples, which
        // at 5512.5 samples per step holds the eight steps 0 to 7.
        instance.render (rate, blockSize, in, (juce::int64) (seconds * rate));

        ArpRun run;

        for (auto& p : instance.passedOfType (KobuEvent::Type::NoteOn))
        {
            // A pressed key that came through would show up here as a note-on that is not
            // artificial, so this also proves that the run holds generated notes only.
            EXPECT_TRUE (p.event.isArtificial()) << "the held keys are consumed";
            run.notes.push_back (p.event.getNoteNumber());
            run.samples.push_back (p.sample);
        }

        return run;
    }

    //==============================================================================
    /** A key pressed and, unless off is negative, released (samples of the whole render). */
    struct ArpKey
    {
        // The tests fill this by position, so the order of the fields matters. { 60 } is a key
        // pressed at sample 0 on channel 1 and held to the end of the render.
        int note = 60;
        juce::int64 on = 0, off = -1;
        int channel = 1;
    };

    /** A note that reached the sound generator: its note-on and the sample of its note-off (-1
        when none came).
    */
    struct ArpNote
    {
        int note = 0, channel = 0, velocity = 0;
        juce::int64 on = 0, off = -1;
        bool artificial = true;
    };

    // Filled by position in the case tables: keys, controls, packs, then seconds. A new field in
    // between would shift the values of every table below.
    struct ArpSetup
    {
        std::vector<ArpKey> keys;
        std::vector<std::pair<const char*, float>> controls;
        std::vector<std::pair<const char*, std::vector<float>>> packs;
        double seconds = 1.0;
    };

    // At this rate a sixteenth at 120 bpm is 0.125 * 48000 = 6000 samples, a whole number, where
    // 44100 would give 5512.5. That is why the tables below can list plain sample positions.
    constexpr double arpRate = 48000.0;
    constexpr int arpBlockSize = 64;

    /** Renders the setup through an arpeggiator at 120 bpm, 48 kHz in blocks of 64 (the
        controls set in order, then the slider packs' values from step 0 on), and returns the
        notes that reached the sound generator, in order.
    */
    std::vector<ArpNote> playArpeggio (const ArpSetup& setup, HardcodedInstance& instance)
    {
        // The instance belongs to the caller, so a test can still look at its voices or render
        // further after the notes are returned.
        auto* arp = instance.as<Arpeggiator>();
        EXPECT_NE (arp, nullptr);

        if (arp == nullptr)
            return {};

        instance.mc.prepareToPlay (arpRate, arpBlockSize);

        for (auto& [name, value] : setup.controls)
            arp->setAttribute (arp->getParameterIndex (name), value, dispatch::dontDispatch);

        // The packs are filled after the controls because NumStepSlider resizes them: a case with
        // eight steps needs eight sliders to exist before its eight values are written. Steps
        // beyond the listed values keep what they had.
        for (auto& [name, values] : setup.packs)
        {
            auto* pack = dynamic_cast<ScriptingApi::Content::ScriptSliderPack*> (arp->getScriptingContent()->getComponent (name));
            EXPECT_NE (pack, nullptr) << name;

            // The null check sits in the loop condition, so a wrong pack name is reported once by
            // the line above and its values are skipped.
            for (size_t i = 0; pack != nullptr && i < values.size(); ++i)
                pack->setSliderAtIndex ((int) i, values[i]);
        }

        std::vector<std::pair<juce::MidiMessage, juce::int64>> in;

        // The events are listed key by key, not in time order: two keys from 0 to 9984 give on 0,
        // off 9984, on 0, off 9984.
        for (auto& k : setup.keys)
        {
            in.push_back ({ juce::MidiMessage::noteOn (k.channel, k.note, (juce::uint8) 100), k.on });

            if (k.off >= 0)
                in.push_back ({ juce::MidiMessage::noteOff (k.channel, k.note), k.off });
        }

        instance.render (arpRate, arpBlockSize, in, (juce::int64) (setup.seconds * arpRate));

        const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);
        std::vector<ArpNote> notes;

        for (auto& on : instance.passedOfType (KobuEvent::Type::NoteOn))
        {
            ArpNote n { on.event.getNoteNumber(), on.event.getChannel(), on.event.getVelocity(), on.sample, -1, on.event.isArtificial() };

            // The event id pairs a note-off with its note-on, since the same note number comes
            // back on later steps. The loop has no break, so with several matches the last one
            // counts, and a note-off placed before its note-on is ignored, leaving -1.
            for (auto& off : offs)
                if (off.event.getEventId() == on.event.getEventId() && off.sample >= on.sample)
                    n.off = off.sample;

            notes.push_back (n);
        }

        return notes;
    }

    // Leaving out the notes before from skips the opening steps that sounded before all keys were
    // down. A from beyond the end gives an empty list, which the size assertions of the callers
    // then catch.
    std::vector<int> numbersOf (const std::vector<ArpNote>& notes, size_t from = 0)
    {
        std::vector<int> r;

        for (size_t i = from; i < notes.size(); ++i)
            r.push_back (notes[i].note);

        return r;
    }
}

TEST (Arpeggiator, StepLengthsFollowTheTempoAndSpeedWithAFloor)
{
    struct Case { double bpm; int speed; double expected; };
    // At 120 bpm a quarter is 0.5 s, so speed 11 is a sixteenth (0.125 s) and speed 5 a quarter.
    // Speeds 40 and -1 give that same quarter. Speed 18 stops at the floor of 0.04 s, the length
    // it also has at 120 bpm in the test with silent blocks.
    const Case cases[] = { { 120.0, 11, 0.125 }, { 300.0, 18, 0.04 }, { 120.0, 5, 0.5 }, { 120.0, 40, 0.5 }, { 120.0, -1, 0.5 } };

    for (const auto& c : cases)
        EXPECT_NEAR (Arpeggiator::getStepSeconds (c.bpm, c.speed), c.expected, 1e-6) << c.bpm << " bpm, speed " << c.speed;
}

TEST (Arpeggiator, StepsEveryEighthOfASecondAt120Bpm)
{
    const auto run = runArpeggiator ({ 60 }, { { "SpeedKnob", 11.0f } }, 1.0);
    ASSERT_GE (run.samples.size(), 7u);
    EXPECT_EQ (run.samples[0], 0) << "the first step sounds at the note-on";

    // A step is 5512.5 samples here, and notes can only fall on whole samples, so the distances
    // are compared with a tolerance of 8 samples.
    for (size_t i = 1; i < run.samples.size(); ++i)
        EXPECT_NEAR ((double) (run.samples[i] - run.samples[i - 1]), 0.125 * 44100.0, 8.0) << i;
}

TEST (Arpeggiator, UpPlaysTheKeysInTheirOrderOrSorted)
{
    // Without controls the keys play in the order they were pressed. Six notes are two full rounds
    // of the three keys, which shows the wrap as well as the order.
    const auto unsorted = runArpeggiator ({ 64, 60, 67 }, {}, 0.9);
    ASSERT_GE (unsorted.notes.size(), 6u);
    EXPECT_EQ (std::vector<int> (unsorted.notes.begin(), unsorted.notes.begin() + 6), (std::vector<int> { 64, 60, 67, 64, 60, 67 }));

    // The first step sounds while E4 alone is held; from the fourth step on the sorted order runs.
    const auto sorted = runArpeggiator ({ 64, 60, 67 }, { { "SortKeysButton", 1.0f } }, 1.3);
    // Three steps are skipped and six compared, so at least nine must exist before the iterators
    // are formed.
    ASSERT_GE (sorted.notes.size(), 9u);
    EXPECT_EQ (std::vector<int> (sorted.notes.begin() + 3, sorted.notes.begin() + 9), (std::vector<int> { 60, 64, 67, 60, 64, 67 }));
}

TEST (Arpeggiator, ANegativeOctaveRangeAddsTheOctaveBelow)
{
    // With one key, a range of -1 makes a cycle of two positions: the key itself, then 60 - 12 =
    // 48.
    const auto run = runArpeggiator ({ 60 }, { { "OctaveRange", -1.0f } }, 0.6);
    ASSERT_GE (run.notes.size(), 4u);
    EXPECT_EQ (std::vector<int> (run.notes.begin(), run.notes.begin() + 4), (std::vector<int> { 60, 48, 60, 48 }));
}

TEST (Arpeggiator, ReleasingTheLastKeyStopsTheSequenceAndEndsItsNotes)
{
    HardcodedInstance instance ("Arpeggiator");
    instance.mc.prepareToPlay (44100.0, 64);
    // The third step would fall at about 11025, after the release at 10000. The render goes on to
    // 44100, so steps that wrongly went on would be heard.
    instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                    { juce::MidiMessage::noteOff (1, 60), 10000 } }, 44100);

    const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
    ASSERT_EQ (ons.size(), 2u) << "steps at 0 and 5512, none after the release";

    // Every generated note got its note-off.
    const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);
    // Both generated notes have the number 60, so only the event id can tell which note-on a
    // note-off belongs to.
    int ended = 0;

    for (auto& on : ons)
        for (auto& off : offs)
            if (off.event.getEventId() == on.event.getEventId())
                ++ended;

    EXPECT_EQ (ended, 2);
}

TEST (Arpeggiator, DirectionsStrideAndStepResetChooseTheNotes)
{
    // Step length 6000 samples ("1/16" at 120 bpm); the keys are held from sample 0 on, and the
    // first step sounds with the first key alone. Semitone offsets mark the pack step that played.
    const std::vector<ArpKey> cde { { 60 }, { 62 }, { 64 } };

    // The field from is the index of the first note compared; the notes before it are still
    // covered by the spacing check at the end of the loop.
    struct Case
    {
        const char* name;
        ArpSetup setup;
        size_t from;
        std::vector<int> expected;
    };

    // With stride -1 the four pack steps are visited as 0, 3, 2, 1, 0, hence 60, 63, 62, 61, 60.
    // Step reset 3 with two keys plays 60, 64, 60 and then begins again at 60, not at 64. Octave
    // range 2 spreads two keys over three octaves, a cycle of six that returns to 60 after 88. In
    // the rewind case key 50 sounds alone at step 0 and is released at sample 100, so the three
    // later keys start from step 1; its 48000 samples hold just the eight steps it needs.
    const Case cases[] = {
        { "Up-Down turns at both ends", { cde, { { "SequenceComboBox", 3 } }, {}, 0.9 }, 0, { 60, 62, 64, 62, 60, 62, 64 } },
        { "Down-Up goes on upwards from where it was chosen", { cde, { { "SequenceComboBox", 4 } }, {}, 0.9 }, 0, { 60, 62, 64, 62, 60, 62, 64 } },
        { "Down-Up turns at both ends, downwards after a rewind",
          { { { 50, 0, 100 }, { 60, 6000 }, { 62, 6000 }, { 64, 6000 } }, { { "SequenceComboBox", 4 } }, {}, 1.0 }, 2, { 64, 62, 60, 62, 64, 62 } },
        { "Down from the top", { cde, { { "SequenceComboBox", 2 } }, {}, 0.9 }, 1, { 64, 62, 60, 64, 62, 60 } },
        { "stride -1 walks the packs backwards", { { { 60 } }, { { "StepSkipSlider", -1 } }, { { "SemiToneSliderPack", { 0, 1, 2, 3 } } }, 0.6 },
          0, { 60, 63, 62, 61, 60 } },
        { "stride 2 skips every other step", { { { 60 } }, { { "StepSkipSlider", 2 } }, { { "SemiToneSliderPack", { 0, 1, 2, 3 } } }, 0.6 },
          0, { 60, 62, 60, 62, 60 } },
        { "step reset 3 of 8 steps", { { { 60 } }, { { "NumStepSlider", 8 }, { "StepReset", 3 } }, { { "SemiToneSliderPack", { 0, 1, 2, 3, 4, 5, 6, 7 } } }, 0.9 },
          0, { 60, 61, 62, 60, 61, 62, 60 } },
        { "step reset restarts the note order", { { { 60 }, { 64 } }, { { "StepReset", 3 } }, {}, 0.9 }, 0, { 60, 64, 60, 60, 64, 60, 60 } },
        { "octave range 2", { { { 60 }, { 64 } }, { { "OctaveRange", 2 } }, {}, 0.9 }, 1, { 64, 72, 76, 84, 88, 60 } },
        { "semitones shift each step", { { { 60 } }, {}, { { "SemiToneSliderPack", { 0, 12, -12, 7 } } }, 0.6 }, 0, { 60, 72, 48, 67, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh instance for each case, so that neither the controls, the pack values nor the
        // position in the sequence carry over from the case before.
        HardcodedInstance instance ("Arpeggiator");
        const auto notes = playArpeggio (c.setup, instance);
        auto played = numbersOf (notes, c.from);
        ASSERT_GE (played.size(), c.expected.size());
        // The assertion above guarantees that this only cuts the list. Growing it would add zeros
        // and blur the failure.
        played.resize (c.expected.size());
        EXPECT_EQ (played, c.expected);

        for (size_t i = 1; i < notes.size(); ++i)
            EXPECT_NEAR ((double) (notes[i].on - notes[i - 1].on), 6000.0, 8.0) << "step " << i;
    }
}

TEST (Arpeggiator, RandomNeverRepeatsAPositionWithThreeNotes)
{
    HardcodedInstance instance ("Arpeggiator");
    // Two seconds must give at least 40 notes, so a step at this speed may last no longer than
    // 0.05 s. The many steps make a repeated position likely to show.
    const auto notes = playArpeggio ({ { { 60 }, { 62 }, { 64 } }, { { "SequenceComboBox", 5 }, { "SpeedKnob", 17 } }, {}, 2.0 }, instance);
    ASSERT_GE (notes.size(), 40u);

    // The first step sounds with only key 60 down, so the second may be 60 again; comparing starts
    // with the third note against the second. The three keys have different numbers, so a
    // different number means a different position.
    for (size_t i = 2; i < notes.size(); ++i)
    {
        EXPECT_NE (notes[i].note, notes[i - 1].note) << i;
        EXPECT_TRUE (notes[i].note == 60 || notes[i].note == 62 || notes[i].note == 64) << notes[i].note;
    }
}

TEST (Arpeggiator, ShuffleAlternatesLongAndShortStepsFromEachStart)
{
    // Shuffle 0.5: 1.25 and 0.75 of the 6000-sample step, the long one first after each stop.
    HardcodedInstance instance ("Arpeggiator");
    const auto notes = playArpeggio ({ { { 60, 0, 30000 }, { 64, 33000 } }, { { "Shuffle", 0.5f } }, {}, 1.2 }, instance);

    // Long steps are 1.25 * 6000 = 7500 samples and short ones 0.75 * 6000 = 4500: 0, 7500, 12000,
    // 19500, 24000. The next would be 31500, but the key is released at 30000. The new key at
    // 33000 starts with a long step again, to 40500, and not with the short one that was due.
    const std::vector<juce::int64> expected { 0, 7500, 12000, 19500, 24000, 33000, 40500, 45000, 52500 };
    ASSERT_GE (notes.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR ((double) notes[i].on, (double) expected[i], 24.0) << i;
}

TEST (Arpeggiator, NoteLengthsTiesAndRests)
{
    // Note lengths in samples at a step of 6000: the pack's percentage of the step, at least
    // minNoteLength (48000 / 80 = 600); a tie of 100 % overlaps the next note by minNoteLength, or
    // holds a single note over the steps until a rest or the release. The keys are released at
    // the start of a block: a note-off that is already pending moves to the delay counted from
    // the block's start.
    struct Expected { int note; juce::int64 on, off; };

    // The key times 9984, 19968 and 39936 are 156, 312 and 624 blocks of 64, as the rule above for
    // pending note-offs needs a release at the start of a block.
    struct Case
    {
        const char* name;
        ArpSetup setup;
        std::vector<Expected> expected;
    };

    // A tied note that is followed by another ends at 6000 + 600 = 6600. The single tied note has
    // a delay of 6000 pending when its key goes up at 19968, so it ends at 19968 + 6000 = 25968.
    // With lengths 100, 100, 0, 100 the rest at step 2 ends the first note at 12000; the second
    // starts at step 3 (18000) and is held over steps 4 and 5 until the rest comes round again at
    // step 6 (36000).
    const Case cases[] = {
        { "75 % of the step, the last cut by the release", { { { 60, 0, 9984 } }, {}, {}, 0.5 }, { { 60, 0, 4500 }, { 60, 6000, 9984 } } },
        { "tie off: 100 % ends at the next step", { { { 60, 0, 9984 }, { 64, 0, 9984 } }, { { "EnableTie", 0 } }, { { "LengthSliderPack", { 100, 100, 100, 100 } } }, 0.5 },
          { { 60, 0, 6000 }, { 64, 6000, 9984 } } },
        { "tie with two notes overlaps the next", { { { 60, 0, 19968 }, { 64, 0, 19968 } }, {}, { { "LengthSliderPack", { 100, 100, 100, 100 } } }, 0.6 },
          { { 60, 0, 6600 }, { 64, 6000, 12600 }, { 60, 12000, 18600 }, { 64, 18000, 19968 } } },
        { "a tied single note sounds once until the release", { { { 60, 0, 19968 } }, {}, { { "LengthSliderPack", { 100, 100, 100, 100 } } }, 1.0 },
          { { 60, 0, 25968 } } },
        { "a tied single note ends before a rest", { { { 60, 0, 39936 } }, {}, { { "LengthSliderPack", { 100, 100, 0, 100 } } }, 1.0 },
          { { 60, 0, 12000 }, { 60, 18000, 36000 } } },
        { "a second key ends the tied note after minNoteLength", { { { 60, 0, 9984 }, { 64, 3000, 9984 } }, {}, { { "LengthSliderPack", { 100, 100, 100, 100 } } }, 0.5 },
          { { 60, 0, 6600 }, { 64, 6000, 9984 } } },
        { "rests with two notes", { { { 60, 0, 22000 }, { 64, 0, 22000 } }, {}, { { "LengthSliderPack", { 75, 0, 75, 0 } } }, 0.6 },
          { { 60, 0, 4500 }, { 60, 12000, 16500 } } },
        { "a rest with a single note", { { { 60, 0, 22000 } }, {}, { { "LengthSliderPack", { 75, 0, 75, 0 } } }, 0.6 },
          { { 60, 0, 4500 }, { 60, 12000, 16500 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HardcodedInstance instance ("Arpeggiator");
        const auto notes = playArpeggio (c.setup, instance);
        // The exact count catches a tied note that was struck again or a rest that sounded, and it
        // keeps both lists in range for the loop.
        ASSERT_EQ (notes.size(), c.expected.size());

        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].note, c.expected[i].note) << i;
            EXPECT_NEAR ((double) notes[i].on, (double) c.expected[i].on, 24.0) << i;
            // A note that never ended has off = -1, which is far from every expected position, so
            // this covers missing note-offs too.
            EXPECT_NEAR ((double) notes[i].off, (double) c.expected[i].off, 24.0) << i;
        }

        EXPECT_EQ (instance.sine->getNumActiveVoices(), 0);
    }
}

TEST (Arpeggiator, ChordsTakeTheKeysOfTheirFirstTwentyMilliseconds)
{
    // Keys at 0 and 10 ms join the chord that sounds; one at 30 ms joins from the next step on.
    HardcodedInstance instance ("Arpeggiator");
    // At 48 kHz the 20 ms are 960 samples: the key at 480 sounds at once, while the one at 1440
    // has to wait for the step at 6000. The release at 10000 comes before the step at 12000, so
    // there are two notes in the first chord, three in the second and no more.
    const auto notes = playArpeggio ({ { { 60, 0, 10000 }, { 64, 480, 10000 }, { 67, 1440, 10000 } }, { { "SequenceComboBox", 6 } }, {}, 0.4 }, instance);
    ASSERT_EQ (notes.size(), 5u);

    struct Expected { int note; juce::int64 on; };
    const Expected expected[] = { { 60, 0 }, { 64, 480 }, { 60, 6000 }, { 64, 6000 }, { 67, 6000 } };

    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].note, expected[i].note) << i;
        EXPECT_NEAR ((double) notes[i].on, (double) expected[i].on, 8.0) << i;
        EXPECT_GE (notes[i].off, 0) << "every chord note ends: " << i;
    }

    EXPECT_EQ (instance.sine->getNumActiveVoices(), 0);
}

TEST (Arpeggiator, TheOutputChannelDecidesWhetherTheKeysPassThrough)
{
    // Items: 1 "All Channels" or "Use input channel", n + 1 "Channel n". The keys are swallowed
    // when the arpeggio plays on the channel it reads from.
    struct Case { float inputItem, outputItem; int expectedChannel; bool keysPass; };
    // The key is on channel 2. With input 1 and output 3 the arpeggio plays on channel 2 as well,
    // yet the key passes, because the input is set to all channels and not to that one. Output
    // item 1 follows the key's channel, so there the key is swallowed with either input setting.
    const Case cases[] = { { 1, 1, 2, false }, { 1, 6, 5, true }, { 1, 3, 2, true }, { 3, 3, 2, false }, { 3, 1, 2, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputItem) + " / " + juce::String (c.outputItem));
        HardcodedInstance instance ("Arpeggiator");
        const auto notes = playArpeggio ({ { { 60, 0, 10000, 2 } }, { { "ChannelSelector", c.inputItem }, { "OutputChannelSelector", c.outputItem } }, {}, 0.3 }, instance);

        int generated = 0, passed = 0;

        for (auto& n : notes)
        {
            if (n.artificial)
            {
                ++generated;
                EXPECT_EQ (n.channel, c.expectedChannel);
            }
            else
            {
                ++passed;
                EXPECT_EQ (n.channel, 2);
            }
        }

        // The steps at 0 and 6000 sound, and the release at 10000 stops the sequence before the
        // one at 12000.
        EXPECT_EQ (generated, 2);
        EXPECT_EQ (passed, c.keysPass ? 1 : 0);
    }
}

TEST (Arpeggiator, MpeNotesCarryTheExpressionOfTheirChannel)
{
    // In MPE mode a note held on channel 3, then a pitch bend of 10000 on channel 3: the next
    // step's note comes with the slide (64), that bend and no pressure, at the note's sample.
    HardcodedInstance instance ("Arpeggiator");
    instance.mc.getMidiControllerAutomationHandler().getMPEData().enableMpe (true);
    auto* arp = instance.as<Arpeggiator>();
    ASSERT_NE (arp, nullptr);
    instance.mc.prepareToPlay (arpRate, arpBlockSize);

    // The bend at 3000 lies between the steps at 0 and 6000, so only the second note can carry it.
    // That is why the checks below look at ons[1].
    instance.render (arpRate, arpBlockSize, { { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 0 },
                                              { juce::MidiMessage::pitchWheel (3, 10000), 3000 },
                                              { juce::MidiMessage::noteOff (3, 60), 10000 } }, 12000);

    const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
    ASSERT_EQ (ons.size(), 2u);

    for (const auto& on : ons)
    {
        EXPECT_TRUE (on.event.isArtificial()) << "the key is taken";
        EXPECT_EQ (on.event.getChannel(), 3);
    }

    const auto at = ons[1].sample;
    // Collects the artificial events of one type at the second note's sample on channel 3. The
    // bend sent in at 3000 is left out by its position.
    const auto artificialAt = [&] (KobuEvent::Type t)
    {
        std::vector<KobuEvent> r;

        for (auto& p : instance.passedOfType (t))
            if (p.event.isArtificial() && p.sample == at && p.event.getChannel() == 3)
                r.push_back (p.event);

        return r;
    };

    const auto slides = artificialAt (KobuEvent::Type::Controller);
    ASSERT_EQ (slides.size(), 1u);
    // Controller 74 is the one MPE uses for the slide.
    EXPECT_EQ (slides[0].getControllerNumber(), 74);
    EXPECT_EQ (slides[0].getControllerValue(), 64);

    const auto bends = artificialAt (KobuEvent::Type::PitchBend);
    ASSERT_EQ (bends.size(), 1u);
    // The 14-bit bend is split over two 7-bit fields, the upper part in the value and the lower in
    // the number: 10000 = 78 * 128 + 16.
    EXPECT_EQ (bends[0].getControllerValue() * 128 + bends[0].getControllerNumber(), 10000);

    const auto pressures = artificialAt (KobuEvent::Type::Aftertouch);
    ASSERT_EQ (pressures.size(), 1u);
    EXPECT_EQ (pressures[0].getNumber(), 0);

    // The release ends both notes.
    EXPECT_EQ (instance.passedOfType (KobuEvent::Type::NoteOff).size(), 2u);
    EXPECT_EQ (instance.sine->getNumActiveVoices(), 0);
}

TEST (Arpeggiator, InMpeModeTheMasterAndMemberChannelsAreTaken)
{
    // Member channels 3 to 5 (item n is channel n); "Inactive" on either end gives 2 to 16.
    struct Case { float startItem, endItem; int keyChannel; bool taken; };
    // Channel 1 is the master and is taken although it lies outside 3 to 5, while 2 and 7 are not.
    // With one end inactive the other is disregarded: a key on 9 is taken with the end at 5.
    const Case cases[] = { { 3, 5, 1, true }, { 3, 5, 4, true }, { 3, 5, 7, false }, { 3, 5, 2, false }, { 1, 5, 9, true }, { 3, 1, 16, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.startItem) + ".." + juce::String (c.endItem) + ", key on " + juce::String (c.keyChannel));
        HardcodedInstance instance ("Arpeggiator");
        instance.mc.getMidiControllerAutomationHandler().getMPEData().enableMpe (true);
        const auto notes = playArpeggio ({ { { 60, 0, 9984, c.keyChannel } },
                                           { { "MPEStartChannel", c.startItem }, { "MPEEndChannel", c.endItem } }, {}, 0.3 }, instance);

        ASSERT_FALSE (notes.empty());

        for (const auto& n : notes)
        {
            EXPECT_EQ (n.artificial, c.taken);
            EXPECT_EQ (n.channel, c.keyChannel);
            EXPECT_GE (n.off, 0) << "every note ends";
        }

        // A taken key gives two generated notes, at 0 and 6000, before its release at 9984. A key
        // that is not taken arrives once, as itself.
        EXPECT_EQ (notes.size(), c.taken ? 2u : 1u);
    }
}

TEST (Arpeggiator, ItsBypassButtonLetsTheKeysPassUntouched)
{
    struct Case { float bypass; size_t generated; size_t passed; };
    const Case cases[] = { { 0, 2, 0 }, { 1, 0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bypass);
        HardcodedInstance instance ("Arpeggiator");
        const auto notes = playArpeggio ({ { { 60, 0, 9984 } }, { { "BypassButton", c.bypass } }, {}, 0.3 }, instance);

        const auto generated = (size_t) std::count_if (notes.begin(), notes.end(), [] (const ArpNote& n) { return n.artificial; });
        EXPECT_EQ (generated, c.generated);
        // The generated notes are a subset of the list, so this unsigned difference cannot wrap
        // below zero.
        EXPECT_EQ (notes.size() - generated, c.passed);

        for (const auto& n : notes)
            EXPECT_GE (n.off, 0) << "every note ends";
    }
}

TEST (Arpeggiator, TheStepCountSizesTheThreePacksAndNewStepsTakeTheirDefaults)
{
    // Nothing is prepared or rendered here: the packs must have their new size as soon as
    // setAttribute returns.
    HardcodedInstance instance ("Arpeggiator");
    auto* arp = instance.as<Arpeggiator>();
    ASSERT_NE (arp, nullptr);

    auto pack = [arp] (const char* name)
    {
        auto* p = dynamic_cast<ScriptingApi::Content::ScriptSliderPack*> (arp->getScriptingContent()->getComponent (juce::Identifier (name)));
        return p != nullptr ? p->getSliderPackData() : nullptr;
    };

    const struct { const char* name; float newValue; } packs[] = {
        { "SemiToneSliderPack", 0.0f }, { "VelocitySliderPack", 127.0f }, { "LengthSliderPack", 75.0f },
    };

    // The count is held between 1 and 128, so 0 gives 1 and 200 gives 128. All cases run on the
    // same instance, so the packs shrink from 16 to 1, grow to 128 and shrink to 7.
    const struct { float steps; int sliders; } cases[] = { { 16, 16 }, { 0, 1 }, { 1, 1 }, { 200, 128 }, { 7, 7 } };

    for (const auto& c : cases)
    {
        arp->setAttribute (arp->getParameterIndex ("NumStepSlider"), c.steps, dispatch::dontDispatch);

        for (const auto& p : packs)
        {
            auto* data = pack (p.name);
            ASSERT_NE (data, nullptr) << p.name;
            EXPECT_EQ (data->getNumSliders(), c.sliders) << p.name << " at " << c.steps;
            // Looks at the last slider, which after growing from 1 to 128 is a newly added one and
            // must have the default of its pack.
            EXPECT_FLOAT_EQ (data->getValue (c.sliders - 1), p.newValue) << p.name << " at " << c.steps;
        }

        auto* current = arp->getScriptingContent()->getComponent (juce::Identifier ("CurrentValue"));
        ASSERT_NE (current, nullptr);
        // The step display follows the limited count and not the raw control value: 128 for a
        // setting of 200.
        EXPECT_EQ ((int) current->getPropertyValue ("max"), c.sliders) << c.steps;
    }
}

TEST (Arpeggiator, HoldKeepsReleasedKeysUntilItIsSwitchedOff)
{
    // Two keys pressed and released one after the other while Hold is on both stay in the
    // sequence; switching Hold off removes them and stops it, and its notes end.
    HardcodedInstance instance ("Arpeggiator");
    // Both keys are up by sample 5000, before the second step at 6000, so every note after the
    // first comes from a key that only Hold keeps.
    auto notes = playArpeggio ({ { { 60, 0, 3000 }, { 64, 4000, 5000 } }, { { "Hold", 1 } }, {}, 0.75 }, instance);
    ASSERT_GE (notes.size(), 5u);
    auto played = numbersOf (notes, 1);
    played.resize (4);
    EXPECT_EQ (played, (std::vector<int> { 64, 60, 64, 60 }));

    instance.as<Arpeggiator>()->setAttribute (instance.as<Arpeggiator>()->getParameterIndex ("Hold"), 0.0f, dispatch::dontDispatch);
    // The held notes are gone as soon as the attribute is set, before another block is rendered.
    EXPECT_EQ (instance.as<Arpeggiator>()->getHeldNotes().size, 0);

    // Drops what the first render recorded, so that a note-on found below must come from the 24000
    // samples after the switch, a span of four steps.
    instance.clearPassed();
    instance.render (arpRate, arpBlockSize, {}, (juce::int64) (0.5 * arpRate));
    EXPECT_TRUE (instance.passedOfType (KobuEvent::Type::NoteOn).empty()) << "the sequence stopped";
    EXPECT_EQ (instance.sine->getNumActiveVoices(), 0);
}

TEST (Arpeggiator, EveryNoteOfABigChordEnds)
{
    // Sixteen keys over five octaves: chords of 80 notes, in MPE mode each with three
    // expression events, more than the future-event buffer holds: no note-off is lost.
    for (const bool mpe : { false, true })
    {
        SCOPED_TRACE (mpe ? "MPE" : "no MPE");
        HardcodedInstance instance ("Arpeggiator");

        if (mpe)
            instance.mc.getMidiControllerAutomationHandler().getMPEData().enableMpe (true);

        std::vector<ArpKey> keys;

        // The keys 36 to 51 with octave range 4 make 16 * 5 = 80 notes, the highest 51 + 48 = 99,
        // still a valid note number. They are on channel 2, a member channel in MPE mode, and go
        // up at 24000, which leaves half the render for the notes to end.
        for (int i = 0; i < 16; ++i)
            keys.push_back ({ 36 + i, 0, 24000, 2 });

        const auto notes = playArpeggio ({ keys, { { "SequenceComboBox", 6 }, { "OctaveRange", 4 } }, {}, 1.0 }, instance);
        ASSERT_GE (notes.size(), 80u * 3u) << "three whole chords";

        // Counting first gives one failure with the number of lost note-offs instead of one for
        // each of several hundred notes.
        const auto unended = std::count_if (notes.begin(), notes.end(), [] (const ArpNote& n) { return n.off < 0; });
        EXPECT_EQ (unended, 0);
        EXPECT_EQ (instance.sine->getNumActiveVoices(), 0);
    }
}

TEST (Arpeggiator, StepsGoOnAfterSilentBlocksAndEveryNoteEnds)
{
    // The engine's clock runs on through blocks that are not rendered (here a suspension; in a
    // host, blocks while another thread holds the audio lock). The step that fell due meanwhile
    // sounds at the first rendered block, the next ones a step apart, and the notes end with the
    // keys: none is lost in a burst of overdue steps.
    struct Case { int speed; double stepSeconds; double silentSeconds; };
    const Case cases[] = { { 11, 0.125, 1.0 }, { 18, 0.04, 10.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.silentSeconds);
        constexpr double rate = 48000.0;
        constexpr int blockSize = 64;

        HardcodedInstance instance ("Arpeggiator");
        auto* arp = instance.as<Arpeggiator>();
        ASSERT_NE (arp, nullptr);
        instance.mc.prepareToPlay (rate, blockSize);
        arp->setAttribute (arp->getParameterIndex ("SpeedKnob"), (float) c.speed, dispatch::dontDispatch);

        // 4800 samples are 75 whole blocks. At speed 11 the next step is due at 6000, at speed 18
        // (1920 samples) at 5760, so in both cases it falls into the silence.
        instance.render (rate, blockSize, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                            { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0 } }, 4800);
        instance.mc.setProcessingSuspended (true);
        instance.render (rate, blockSize, {}, (juce::int64) (c.silentSeconds * rate));
        instance.mc.setProcessingSuspended (false);

        // The recorder counts rendered blocks only: the first after the silence starts at 4800.
        instance.clearPassed();
        instance.render (rate, blockSize, {}, (juce::int64) (0.5 * rate));

        const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
        EXPECT_GE (ons.size(), 3u);

        // The EXPECT above does not end the test, so an empty list has to be kept from being
        // indexed here.
        if (! ons.empty())
        {
            EXPECT_EQ (ons[0].sample, 4800) << "the overdue step sounds at once";
        }

        // The distance between the overdue step and the one after it is not compared. From there
        // on the steps must be 6000 or 1920 samples apart; a burst of overdue steps would show as
        // shorter gaps.
        for (size_t i = 2; i < ons.size(); ++i)
            EXPECT_NEAR ((double) (ons[i].sample - ons[i - 1].sample), c.stepSeconds * rate, 16.0) << i;

        // The positions given to render count from the start of this call, unlike the recorder's,
        // which run on over all rendered blocks.
        instance.render (rate, blockSize, { { juce::MidiMessage::noteOff (1, 60), 0 },
                                            { juce::MidiMessage::noteOff (1, 64), 0 } }, (juce::int64) rate);

        const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);

        for (const auto& on : instance.passedOfType (KobuEvent::Type::NoteOn))
        {
            const auto ended = std::count_if (offs.begin(), offs.end(), [&] (const PassedEvent& off)
                                              { return off.event.getEventId() == on.event.getEventId() && off.sample >= on.sample; });
            // Exactly one: zero would be a hanging note, two a note-off sent twice. The notes are
            // those recorded since the silence.
            EXPECT_EQ (ended, 1) << "note " << on.event.getNoteNumber() << " at " << on.sample;
        }

        EXPECT_EQ (instance.sine->getNumActiveVoices(), 0);
    }
}

} // namespace kobu::test
