// Module-tree loads while audio runs: the load waits for the voices to be killed and runs on
// the sample-loading thread. Runs again under ThreadSanitizer.

#include "ModuleTreeLoadTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"

#include <atomic>
#include <memory>
#include <thread>

namespace kobu::test
{

/** While audio runs, the load waits for the voices to be killed and runs on the
    sample-loading thread.
*/
TEST (ModuleTreeLoadStress, LoadRunsOnTheLoadingThreadWithTheVoicesKilled)
{
    MainController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 16);
    mc.setMainSynthChain (&root);
    root.getHandler()->add (new SineSynth (&mc, "Sine", 4), nullptr);
    mc.prepareToPlay (48000.0, 256);

    const auto stored = root.storeAsValueTree();

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            mc.processAudioBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // The callback has run: audio is active (on a loaded machine that may take a while).
    EXPECT_TRUE (runMessageLoopUntil ("the audio to run", [&] { return mc.getKillStateHandler().isAudioRunning(); }));

    {
        StatusRecorder recorder (mc);
        mc.loadPresetInternal (stored);

        EXPECT_TRUE (runMessageLoopUntil ("the load to end", [&]
        {
            return recorder.texts().size() >= 3 && mc.getKillStateHandler().getNumPendingTasks() == 0;
        }));

        const juce::ScopedLock sl (recorder.lock);
        EXPECT_GE (recorder.entries.size(), 3u);

        for (const auto& e : recorder.entries)
        {
            EXPECT_TRUE (e.voicesKilled) << e.text;
            EXPECT_EQ (e.thread, mc.getEngineLocks().getSampleLoadingThread()) << e.text;
        }
    }

    // The load hands the compile of the tree's scripts to the script thread, which reads the
    // tree: a task queued behind that job says when it has run, and only then is the tree
    // deleted.
    auto compiled = std::make_shared<std::atomic<bool>> (false);
    mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, &root,
                                          [compiled] (Processor*) { compiled->store (true); return juce::Result::ok(); });
    EXPECT_TRUE (runMessageLoopUntil ("the script thread to run the load's job", [&] { return compiled->load(); }));

    stop.store (true);
    audio.join();

    EXPECT_EQ (root.getNumChildSynths(), 1);
    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::test
