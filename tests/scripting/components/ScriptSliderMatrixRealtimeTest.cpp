// A matrix connection fed on the audio thread: each cable value only leaves the modulated
// value for the script thread and plots the row's factor into its ring (no heap call, no lock,
// no script there), and the slider's "onControl" runs on the script thread with the latest
// value.

#include "MatrixConnectionTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

#include <memory>
#include <thread>

namespace kobu::test
{

class ScriptSliderMatrixRealtime : public MatrixConnectionTest {};

TEST_F (ScriptSliderMatrixRealtime, CableValuesOnTheAudioThreadOnlyLeaveTheValueForTheScriptThread)
{
    ThreadRecorder threads (mc);
    setOnControl ("last = value; calls++; Globals.recordThread();");
    runInit ("var last = -1; var calls = 0;\n"
             "const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "knob.set(\"matrixTargetId\", \"Cutoff\");\n");
    ASSERT_TRUE (run ("knob.setValue(0.8);").wasOk());

    ASSERT_NE (connection(), nullptr);
    addRow (0, 0.5);
    auto* cable = cableOf ("LFO1");
    ASSERT_NE (cable, nullptr);

    // A block rendered first: each value the cable sends now stands for a span of 512 samples,
    // which the row plots as 64 values into its ring.
    const auto ring = connection()->getDisplayBuffer (0);
    ASSERT_NE (ring, nullptr);
    renderOnAudioThread (1);
    juce::AudioSampleBuffer plotted;
    ring->read (plotted);

    waitForScriptThread();
    threads.clear();
    ASSERT_TRUE (run ("calls = 0; last = -1;").wasOk());

    // The script thread is held while the values come, as behind a slow callback: whether it
    // would otherwise take each value before the next one comes depends on how the threads are
    // scheduled, and on two busy cores it took every one of them.
    auto held = std::make_shared<juce::WaitableEvent>();
    auto release = std::make_shared<juce::WaitableEvent>();
    const juce::ScopeGuard releaseScriptThread { [release] { release->signal(); } };

    // Queued from a thread that the engine does not know: the message thread would run the
    // task itself while no audio runs.
    std::thread ([this, held, release]
    {
        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                              [held, release] (Processor*)
        {
            held->signal();
            release->wait (60000);
            return juce::Result::ok();
        });
    }).join();

    ASSERT_TRUE (held->wait (10000)) << "the script thread never took the task";

    HostAudioThread host;
    int heapCalls = 0;
    constexpr int numBlocks = 64;

    ASSERT_TRUE (host.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    for (int block = 0; block < numBlocks; ++block)
    {
        ASSERT_TRUE (host.call ([&]
        {
            ScopedAllocationCounter counter;

            {
                const ScopedRealtimeContext realtime;

                // Several values per block, as a container sends one per control span.
                for (int i = 0; i < 8; ++i)
                    cable->sendValue (nullptr, (double) ((block * 8 + i) % 11) / 10.0);
            }

            heapCalls += counter.getCount();
        }));
    }

    // The last value sent was (511 % 11) / 10 = 0.5: the knob's 0.8 scaled by 1 - 0.5 + 0.25.
    const auto expected = 0.8 * (1.0 - 0.5 + 0.5 * (double) ((numBlocks * 8 - 1) % 11) / 10.0);

    EXPECT_EQ (heapCalls, 0);
    EXPECT_GT (ring->read (plotted), 0) << "the values were plotted on the audio thread";
    release->signal();

    EXPECT_TRUE (runMessageLoopUntil ("the modulated value to reach onControl", [&]
    {
        return ! connection()->hasPendingValue() && std::abs ((double) get ("last") - expected) < 1.0e-6;
    }));

    // The script ran on the script thread only, and far fewer times than values came.
    EXPECT_TRUE (threads.getNames().contains ("Javascript Thread")) << threads.getNames().joinIntoString (", ");
    EXPECT_FALSE (threads.getNames().contains ("another thread")) << threads.getNames().joinIntoString (", ");
    EXPECT_LT ((int) get ("calls"), numBlocks * 8);

    ASSERT_TRUE (host.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
}

} // namespace kobu::test
