// The arpeggiator in the root's MIDI chain: its step times, the order of its notes and its
// octave range, as the notes reach the sound generator.

#include "HardcodedProcessorTestHelpers.h"

#include "scripting/hardcoded/Arpeggiator.h"

#include <algorithm>

namespace kobu::test
{

namespace
{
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

        if (arp == nullptr)
            return {};

        instance.mc.prepareToPlay (rate, blockSize);

        for (auto& [name, value] : controls)
            arp->setAttribute (arp->getParameterIndex (name), value, dispatch::dontDispatch);

        std::vector<std::pair<juce::MidiMessage, juce::int64>> in;

        for (auto k : keys)
            in.push_back ({ juce::MidiMessage::noteOn (1, k, (juce::uint8) 100), 0 });

        instance.render (rate, blockSize, in, (juce::int64) (seconds * rate));

        ArpRun run;

        for (auto& p : instance.passedOfType (KobuEvent::Type::NoteOn))
        {
            EXPECT_TRUE (p.event.isArtificial()) << "the held keys are consumed";
            run.notes.push_back (p.event.getNoteNumber());
            run.samples.push_back (p.sample);
        }

        return run;
    }
}

TEST (Arpeggiator, StepLengthsFollowTheTempoAndSpeedWithAFloor)
{
    struct Case { double bpm; int speed; double expected; };
    const Case cases[] = { { 120.0, 11, 0.125 }, { 300.0, 18, 0.04 }, { 120.0, 5, 0.5 }, { 120.0, 40, 0.5 }, { 120.0, -1, 0.5 } };

    for (const auto& c : cases)
        EXPECT_NEAR (Arpeggiator::getStepSeconds (c.bpm, c.speed), c.expected, 1e-6) << c.bpm << " bpm, speed " << c.speed;
}

TEST (Arpeggiator, StepsEveryEighthOfASecondAt120Bpm)
{
    const auto run = runArpeggiator ({ 60 }, { { "SpeedKnob", 11.0f } }, 1.0);
    ASSERT_GE (run.samples.size(), 7u);
    EXPECT_EQ (run.samples[0], 0) << "the first step sounds at the note-on";

    for (size_t i = 1; i < run.samples.size(); ++i)
        EXPECT_NEAR ((double) (run.samples[i] - run.samples[i - 1]), 0.125 * 44100.0, 8.0) << i;
}

TEST (Arpeggiator, UpPlaysTheKeysInTheirOrderOrSorted)
{
    const auto unsorted = runArpeggiator ({ 64, 60, 67 }, {}, 0.9);
    ASSERT_GE (unsorted.notes.size(), 6u);
    EXPECT_EQ (std::vector<int> (unsorted.notes.begin(), unsorted.notes.begin() + 6), (std::vector<int> { 64, 60, 67, 64, 60, 67 }));

    // The first step sounds while E4 alone is held; from the fourth step on the sorted order runs.
    const auto sorted = runArpeggiator ({ 64, 60, 67 }, { { "SortKeysButton", 1.0f } }, 1.3);
    ASSERT_GE (sorted.notes.size(), 9u);
    EXPECT_EQ (std::vector<int> (sorted.notes.begin() + 3, sorted.notes.begin() + 9), (std::vector<int> { 60, 64, 67, 60, 64, 67 }));
}

TEST (Arpeggiator, ANegativeOctaveRangeAddsTheOctaveBelow)
{
    const auto run = runArpeggiator ({ 60 }, { { "OctaveRange", -1.0f } }, 0.6);
    ASSERT_GE (run.notes.size(), 4u);
    EXPECT_EQ (std::vector<int> (run.notes.begin(), run.notes.begin() + 4), (std::vector<int> { 60, 48, 60, 48 }));
}

TEST (Arpeggiator, ReleasingTheLastKeyStopsTheSequenceAndEndsItsNotes)
{
    HardcodedInstance instance ("Arpeggiator");
    instance.mc.prepareToPlay (44100.0, 64);
    instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                    { juce::MidiMessage::noteOff (1, 60), 10000 } }, 44100);

    const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
    ASSERT_EQ (ons.size(), 2u) << "steps at 0 and 5512, none after the release";

    // Every generated note got its note-off.
    const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);
    int ended = 0;

    for (auto& on : ons)
        for (auto& off : offs)
            if (off.event.getEventId() == on.event.getEventId())
                ++ended;

    EXPECT_EQ (ended, 2);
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

        if (! ons.empty())
        {
            EXPECT_EQ (ons[0].sample, 4800) << "the overdue step sounds at once";
        }

        for (size_t i = 2; i < ons.size(); ++i)
            EXPECT_NEAR ((double) (ons[i].sample - ons[i - 1].sample), c.stepSeconds * rate, 16.0) << i;

        instance.render (rate, blockSize, { { juce::MidiMessage::noteOff (1, 60), 0 },
                                            { juce::MidiMessage::noteOff (1, 64), 0 } }, (juce::int64) rate);

        const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);

        for (const auto& on : instance.passedOfType (KobuEvent::Type::NoteOn))
        {
            const auto ended = std::count_if (offs.begin(), offs.end(), [&] (const PassedEvent& off)
                                              { return off.event.getEventId() == on.event.getEventId() && off.sample >= on.sample; });
            EXPECT_EQ (ended, 1) << "note " << on.event.getNoteNumber() << " at " << on.sample;
        }

        EXPECT_EQ (instance.sine->getNumActiveVoices(), 0);
    }
}

} // namespace kobu::test
