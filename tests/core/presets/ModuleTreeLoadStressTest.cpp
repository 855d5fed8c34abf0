// Module-tree loads while audio runs: the load waits for the voices to be killed and runs on
// the sample-loading thread. Runs again under ThreadSanitizer.

#include "ModuleTreeLoadTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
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

/** The preset tests' tree with its interface script, loaded while audio runs. */
class ModuleTreeLoadWithAudioTest : public PresetTest
{
protected:
    void TearDown() override
    {
        stopAudio();
        midiAutomation().clear();
        PresetTest::TearDown();
    }

    void startAudio()
    {
        mc.prepareToPlay (48000.0, 256);

        audio = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            while (! stop.load())
            {
                mc.processAudioBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

        EXPECT_TRUE (runMessageLoopUntil ("the audio to run", [this] { return mc.getKillStateHandler().isAudioRunning(); }));
    }

    void stopAudio()
    {
        stop.store (true);

        if (audio.joinable())
            audio.join();
    }

    /** Waits until the script thread has run what was queued so far. */
    void waitForScriptThread()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, root.get(),
                                              [done] (Processor*) { done->store (true); return juce::Result::ok(); });
        EXPECT_TRUE (runMessageLoopUntil ("the script thread to run its queued tasks", [done] { return done->load(); }));
    }

    std::atomic<bool> stop { false };
    std::thread audio;
};

TEST_F (ModuleTreeLoadWithAudioTest, TheLoadCompilesTheScriptsBeforeItPreparesAndRestoresTheMappings)
{
    midiAutomation().setPendingLearnTarget (interface, interface->getScriptingContent()->getComponentIndex ("Button1"), { 0.0, 1.0, 1.0 });
    ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, 9 }));
    const auto stored = root->storeAsValueTree();
    midiAutomation().clear();

    startAudio();

    // How often the interface of the tree had compiled when each status text was shown (on
    // the loading thread, inside the load).
    struct CompilesAtStatus
    {
        juce::CriticalSection lock;
        std::vector<std::pair<std::string, int>> entries;
        JUCE_DECLARE_WEAK_REFERENCEABLE (CompilesAtStatus)
    } record;

    mc.getLoadingStatusBroadcaster().addListener (record, [this] (CompilesAtStatus& r, const juce::String& text)
    {
        auto* p = dynamic_cast<JavascriptProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Interface"));
        const juce::ScopedLock sl (r.lock);
        r.entries.emplace_back (text.toStdString(), p != nullptr ? p->getNumCompilations() : -1);
    }, false);

    mc.loadPresetInternal (stored);

    EXPECT_TRUE (runMessageLoopUntil ("the load to end", [&]
    {
        const juce::ScopedLock sl (record.lock);
        return record.entries.size() >= 4 && mc.getKillStateHandler().getNumPendingTasks() == 0;
    }));

    waitForScriptThread();
    dispatchPendingMessages();
    mc.getLoadingStatusBroadcaster().removeListener (record);

    {
        const juce::ScopedLock sl (record.lock);
        ASSERT_GE (record.entries.size(), 4u);
        EXPECT_EQ (record.entries[3].first, "Initialising audio...");
        EXPECT_EQ (record.entries[3].second, 1) << "the new interface had compiled before the audio was prepared";
    }

    auto* newInterface = ProcessorHelpers::getFirstProcessorWithId (root.get(), "Interface");
    ASSERT_NE (newInterface, nullptr);
    EXPECT_EQ (midiAutomation().findControllerForParameter (newInterface, 1).controller, 9);
}

} // namespace kobu::test
