// The deferred playback callback of a "MidiPlayer" object while another thread changes the play
// state as fast as it can: the pooled timer reads the values of the last change while they are
// being written, and the call after the last change carries that change's timestamp and state.

#include "ScriptedMidiPlayerTestHelpers.h"

#include <atomic>
#include <memory>
#include <thread>

namespace kobu::test
{

TEST_F (ScriptedMidiPlayerTest, DeferredPlaybackCallbackStressWithAnotherThreadChangingTheState)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "var calls = 0; var last = '';\n"
                   "mp.setPlaybackCallback(function(timestamp, state) { calls = calls + 1; last = timestamp + ':' + state; }, AsyncNotification);\n");
    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);
    deliver();

    constexpr int numChanges = 4000;
    std::atomic<bool> done { false };

    std::thread changer ([&]
    {
        for (int i = 1; i <= numChanges; ++i)
        {
            if (i % 2 == 1)
                player->play (i);
            else
                player->stop (i);
        }

        done.store (true);
    });

    while (! done.load())
        mc.getGlobalUIUpdater()->timerCallback();

    changer.join();
    deliver();

    // The script thread runs its high-priority tasks first, so the marker that deliver() waits
    // for may run before the queued callbacks: one more marker in their own queue comes after
    // them all.
    auto queuedCallbacksRan = std::make_shared<std::atomic<bool>> (false);
    mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, nullptr,
                                          [queuedCallbacksRan] (Processor*) { queuedCallbacksRan->store (true); return juce::Result::ok(); });
    EXPECT_TRUE (runMessageLoopUntil ("the queued playback callbacks to run", [queuedCallbacksRan] { return queuedCallbacksRan->load(); }));

    EXPECT_GE ((int) eval ("calls"), 1);
    EXPECT_EQ (eval ("last").toString(), juce::String (numChanges) + ":0");
}

} // namespace kobu::test
