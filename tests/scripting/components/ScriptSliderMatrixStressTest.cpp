// A slider's cable connection while everything happens at once: an audio thread sends the
// sources' values (each plotted into its row's ring), the message thread adds and removes rows,
// moves them between time-variant and voice-start sources, gives them auxiliary sources and
// reads their rings while the timers of the voice-start rows tick, and at the end the script
// thread deletes the connection while the values still come: nothing races (ThreadSanitizer),
// and the rows that stay keep their rings.

#include "MatrixConnectionTestHelpers.h"

#include "modules/modulators/VelocityModulator.h"
#include "support/MessageLoop.h"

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

} // namespace kobu::test
