// A slider's cable connection while everything happens at once: an audio thread sends the
// sources' values (each plotted into its row's ring), the message thread adds and removes rows,
// moves them between time-variant and voice-start sources, gives them auxiliary sources and
// reads their rings while the timers of the voice-start rows tick, and at the end the script
// thread deletes the connection while the values still come: nothing races (ThreadSanitizer),
// and the rows that stay keep their rings. Also the values, the modulated value and the
// display while other threads read the rows (the widget's display queries): readers share
// the rows' lock, so none of them may be lost.

#include "MatrixConnectionTestHelpers.h"

#include "modules/modulators/VelocityModulator.h"
#include "support/MessageLoop.h"
#include "support/ReadersBeside.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class ScriptSliderMatrixStress : public MatrixConnectionTest {};

TEST_F (ScriptSliderMatrixStress, RowsChangeWhileTheAudioThreadPlotsAndTheTimersTick)
{
    container->getModulatorChain()->getHandler()->add (new VelocityModulator (&mc, "Velocity", 8, Modulation::Raw), nullptr);
    buildKnob (0.5);
    ASSERT_NE (connection(), nullptr);

    // A rendered block gives the values a span to plot.
    renderOnAudioThread (1);

    const Cable::Ptr cables[] = { cableOf ("LFO1"), cableOf ("LFO2"), cableOf ("Velocity") };

    for (auto& c : cables)
        ASSERT_NE (c, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread audio ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);

        for (int i = 0; ! stop.load(); ++i)
        {
            for (auto& c : cables)
                c->sendValue (nullptr, (double) (i % 11) / 10.0);

            rounds.fetch_add (1);
        }

        mc.getEngineLocks().removeAudioThread (id);
    });

    const juce::ScopeGuard joinAudio { [&]
    {
        stop.store (true);
        audio.join();
    } };

    juce::AudioSampleBuffer shown;
    juce::Array<juce::ValueTree> kept;

    for (int round = 0; round < 120; ++round)
    {
        // A row of its own each round (the matrix helpers would hand back a row of the same
        // source and target).
        juce::ValueTree row (MatrixIds::Connection);
        row.setProperty (MatrixIds::TargetId, "Cutoff", nullptr);
        row.setProperty (MatrixIds::SourceIndex, round % 3, nullptr);
        row.setProperty (MatrixIds::Intensity, 0.5, nullptr);
        row.setProperty (MatrixIds::Mode, round % 3, nullptr);
        row.setProperty (MatrixIds::AuxIndex, -1, nullptr);
        matrixData().appendChild (row, nullptr);

        row.setProperty (MatrixIds::AuxIndex, (round + 1) % 3, nullptr);
        row.setProperty (MatrixIds::AuxIntensity, 0.5, nullptr);
        row.setProperty (MatrixIds::SourceIndex, (round + 2) % 3, nullptr);

        if (auto ring = connection()->getDisplayBuffer ((round + 2) % 3))
            ring->read (shown);

        // The pooled timers tick, and removed rows are deleted, on the message thread.
        runMessageLoopFor (1);

        if (round % 2 == 0)
            matrixData().removeChild (row, nullptr);
        else
            kept.add (row);
    }

    EXPECT_EQ (connection()->getNumTargets(), kept.size());

    for (const auto& row : kept)
        EXPECT_NE (connection()->getDisplayBuffer ((int) row[MatrixIds::SourceIndex]), nullptr);

    // The connection goes on the script thread while the values still come.
    ASSERT_TRUE (runOnScriptThread ("knob.set(\"matrixTargetId\", \"\");").wasOk());
    EXPECT_EQ (connection(), nullptr);

    const auto roundsBefore = rounds.load();
    ASSERT_TRUE (runMessageLoopUntil ("the audio thread to send after the connection went",
                                      [&] { return rounds.load() > roundsBefore + 10; }));
}

TEST_F (ScriptSliderMatrixStress, NoValueOrDisplayIsLostBesideOtherReadersOfTheRows)
{
    buildKnob (0.8);
    ASSERT_NE (connection(), nullptr);
    addRow (0, 0.5);

    auto query = script->getModulationQueryFunction (content().getComponentIndex ("Knob"));
    ASSERT_NE (query, nullptr);

    auto* cable = cableOf ("LFO1");
    ASSERT_NE (cable, nullptr);

    // A scaling row of intensity 0.5: the source at 1 leaves 0.8, at 0 it halves it.
    auto sourceOf = [] (int round) { return round % 2 == 0 ? 1.0 : 0.0; };
    auto expectedOf = [] (int round) { return round % 2 == 0 ? 0.8 : 0.4; };

    const struct { const char* what; int numRounds; std::function<bool (int)> isLost; } cases[] = {
        { "a value sent to the script", 20000, [&] (int round)
          {
              cable->sendValue (nullptr, sourceOf (round));
              return std::abs ((double) get ("last") - expectedOf (round)) > 1.0e-6;
          } },
        { "the modulated value", 200000, [&] (int round)
          {
              cable->sendValue (nullptr, sourceOf (round));
              return std::abs (connection()->getModulatedValue (0.8) - expectedOf (round)) > 1.0e-6;
          } },
        { "the display", 200000, [&] (int)
          {
              return ! query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.8).modulationActive;
          } },
    };

    // The other readers are the widget's display queries on its timer.
    ReadersBeside displays ([&query, this] { juce::ignoreUnused (query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5)); });

    for (const auto& c : cases)
    {
        const auto losses = displays.countLosses (c.isLost, c.numRounds, 200000);
        ASSERT_TRUE (losses.readersRan) << c.what << ": the display queries did not run";
        EXPECT_EQ (losses.numLost, 0) << c.what << ": " << losses;
    }
}

} // namespace kobu::test
