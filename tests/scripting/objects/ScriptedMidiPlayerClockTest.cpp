// A script drives the MIDI player in time with the master clock: the sequence starts on the
// clock's first grid line, every note lands where its tick says after that start, and stopping
// the clock in the middle of a held note ends it, for every host block size by every rate.

#include "ScriptedMidiPlayerTestHelpers.h"

#include "frontend/controller/ControllerTestHelpers.h"
#include "frontend/controller/MasterClock.h"

#include <map>
#include <tuple>

namespace kobu::test
{

/** A generator that runs its MIDI chain and records the notes that reach its voices, at their
    place since the engine started.
*/
class ClockTestNoteRecorder : public RampSynth
{
public:
    using RampSynth::RampSynth;

    struct Note
    {
        bool isOn;
        int number;
        juce::int64 position;
    };

    void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& inputEvents) override
    {
        const auto numSamples = output.getNumSamples();
        preprocessEventBuffer (inputEvents, numSamples);

        for (const auto& e : eventBuffer)
            if (e.isNoteOnOrOff() && ! e.isIgnored() && numNotes < (int) std::size (notes))
                notes[numNotes++] = { e.isNoteOn(), e.getNoteNumber(), position + e.getTimestamp() };

        position += numSamples;
    }

    Note notes[256];
    int numNotes = 0;
    juce::int64 position = 0;      // the samples rendered so far
};

using ClockCase = std::tuple<int, double>;

class ScriptedMidiPlayerClockTest : public ScriptedMidiPlayerTest,
                                    public ::testing::WithParamInterface<ClockCase>
{
protected:
    void SetUp() override
    {
        ScriptedMidiPlayerTest::SetUp();

        // The player moves into the recording generator's MIDI chain.
        sine->getMidiProcessorChain()->getHandler()->remove (player, true);
        recorder = new ClockTestNoteRecorder (&mc);
        root->getHandler()->add (recorder, nullptr);

        player = new MidiPlayer (&mc, "Player");
        player->setOwnerSynth (recorder);
        recorder->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        mc.prepareToPlay (44100.0, 512);
        renderBlocks (4);
    }

    ClockTestNoteRecorder* recorder = nullptr;
};

TEST_P (ScriptedMidiPlayerClockTest, PlaysInStepWithTheMasterClockWithoutHangingNotes)
{
    const auto [blockSize, rate] = GetParam();

    // One bar of 2/4 (1,920 ticks, a second at 120 bpm): four eighths, the last one held past
    // the bar's end (it ends on the last tick), and a long note over the second quarter.
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "const var th = Engine.createTransportHandler();\n"
                   "th.setSyncMode(th.InternalOnly);\n"
                   "th.setEnableGrid(true, 5);\n"
                   "inline function note(type, number, tick) {\n"
                   "  local h = Engine.createMessageHolder();\n"
                   "  h.setType(type); h.setChannel(1); h.setNoteNumber(number); h.setVelocity(90);\n"
                   "  h.setTimestamp(tick);\n"
                   "  return h;\n"
                   "}\n"
                   "mp.create(2, 4, 1);\n"
                   "mp.setUseTimestampInTicks(true);\n"
                   "mp.flushMessageList([note(1, 60, 0), note(2, 60, 240), note(1, 62, 480), note(2, 62, 720),\n"
                   "                     note(1, 64, 960), note(2, 64, 1900), note(1, 65, 1440), note(2, 65, 3000)]);\n"
                   "mp.setSyncToMasterClock(true);\n");
    ASSERT_TRUE (player->syncToMasterClock.load());

    mc.prepareToPlay (rate, blockSize);

    const auto samplesPerTick = rate * 0.5 / 960.0;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto renderFor = [&] (double seconds)
    {
        const auto end = recorder->position + (juce::int64) (seconds * rate);

        while (recorder->position < end)
        {
            buffer.clear();
            mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
        }
    };

    renderFor (0.05);
    ASSERT_EQ (recorder->numNotes, 0);

    // The clock starts at the next engine block: the player's first note is there.
    run ("th.startInternalClock(0);");
    const auto clockStart = recorder->position;

    // 1.6 s (or the host block that passes it): once through, then into the second pass, where
    // the long note at tick 960 is held at the stop.
    renderFor (1.6);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Play);

    run ("th.stopInternalClock(0);");
    const auto stopTick = (double) (recorder->position - clockStart) / samplesPerTick;

    // A note held at the stop ends when its note-off, already on its way, is due.
    renderFor (0.4);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);

    // Where every note-on should be: the sequence's ticks, each pass one bar later, up to the
    // stop (a large host block runs past 1.6 s). The engine places events on its raster of 8
    // samples.
    std::vector<std::pair<int, double>> expectedOns;

    for (double bar = 0.0; bar < stopTick; bar += 1920.0)
        for (const auto& [number, tick] : { std::pair<int, double> { 60, 0.0 }, { 62, 480.0 }, { 64, 960.0 }, { 65, 1440.0 } })
            if (bar + tick < stopTick)
                expectedOns.push_back ({ number, bar + tick });

    std::vector<ClockTestNoteRecorder::Note> ons;
    std::map<int, int> held;
    bool doubleStart = false;

    for (int i = 0; i < recorder->numNotes; ++i)
    {
        const auto& n = recorder->notes[i];

        if (n.isOn)
        {
            doubleStart = doubleStart || held[n.number] > 0;
            ++held[n.number];
            ons.push_back (n);
        }
        else if (held[n.number] > 0)
        {
            --held[n.number];
        }
    }

    EXPECT_FALSE (doubleStart);

    for (const auto& [number, count] : held)
        EXPECT_EQ (count, 0) << "note " << number << " hangs";

    ASSERT_EQ (ons.size(), expectedOns.size());

    for (size_t i = 0; i < ons.size(); ++i)
    {
        const auto expected = (double) clockStart + expectedOns[i].second * samplesPerTick;
        EXPECT_EQ (ons[i].number, expectedOns[i].first) << i;
        EXPECT_NEAR ((double) ons[i].position, expected, 8.0) << "note " << i << " at tick " << expectedOns[i].second;
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizesByRates, ScriptedMidiPlayerClockTest,
                          ::testing::Combine (::testing::Values (1, 7, 64, 441, 512, 4096, 8192),
                                              ::testing::Values (22050.0, 44100.0, 48000.0, 96000.0, 192000.0)),
                          [] (const ::testing::TestParamInfo<ClockCase>& info)
                          {
                              return "Block" + std::to_string (std::get<0> (info.param))
                                     + "Rate" + std::to_string ((int) std::get<1> (info.param));
                          });

} // namespace kobu::test
