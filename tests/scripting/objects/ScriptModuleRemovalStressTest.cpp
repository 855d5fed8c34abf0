// Script effects removed while their work waits for the script thread: their compile, the calls
// of their timer and callbacks that other threads keep handing to the pool. The loading thread
// takes each removed effect out of the chain and the message thread deletes it while the script
// thread passes over, or is still running, that work. Runs again under ThreadSanitizer, where a
// touch of a deleted effect (its weak reference read as it is cleared, a callback that runs in
// it) is a race with the deletion.

#include "ModuleHandleTestHelpers.h"

#include "scripting/objects/ModuleHandler.h"
#include "support/RunningAudio.h"

#include <thread>

namespace kobu::test
{

class ScriptModuleRemovalStress : public ModuleHandleTest
{
protected:
    /** The script module of that id, looked up under the IteratorLock as the loading thread
        changes the tree (the message thread, which deletes modules, is the calling thread).
    */
    JavascriptProcessor* find (const juce::String& id)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::IteratorLock);
        return dynamic_cast<JavascriptProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), id));
    }

    /** A top-level value of the module's compiled script, or -1. */
    int valueOf (const juce::String& id, const juce::String& name)
    {
        auto* fx = find (id);
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        auto r = juce::Result::ok();

        if (fx == nullptr || ! fx->isCompiledOK() || fx->getScriptEngine() == nullptr)
            return -1;

        const auto v = fx->getScriptEngine()->evaluate (name, &r);
        return r.wasOk() ? (int) v : -1;
    }

    static juce::String timerScript (int interval, int generation)
    {
        return "var ticks = 0;\n"
               "var generation = " + juce::String (generation) + ";\n"
               "const var t = Engine.createTimerObject();\n"
               "t.setTimerCallback (function() { ticks++; });\n"
               "t.startTimer (" + juce::String (interval) + ");\n";
    }
};

TEST_F (ScriptModuleRemovalStress, EffectsRemovedWhileTheirTasksWaitAreNeverTouchedAfterwards)
{
    constexpr int numEffects = 40;
    constexpr int numCallbacksPerEffect = 20;

    auto* chain = root->getEffectChain();
    auto& pool = mc.getJavascriptThreadPool();
    const auto before = chain->getHandler()->getNumProcessors();
    std::atomic<int> numCallbacksRun { 0 };

    // A callback of the effect reads the effect, as script callbacks do.
    const auto callback = [&numCallbacksRun] (Processor* p)
    {
        if (auto* fx = dynamic_cast<JavascriptProcessor*> (p))
            if (fx->getScriptEngine() != nullptr && p->getId().startsWith ("Added"))
                numCallbacksRun.fetch_add (1);

        return juce::Result::ok();
    };

    {
        RunningAudio audio (mc);
        ApiHelpers::ModuleHandler handler (root.get(), script);

        for (int i = 0; i < numEffects; ++i)
        {
            auto* added = dynamic_cast<JavascriptMasterEffect*> (handler.addModule (chain, "ScriptFX", "Added " + juce::String (i), -1));
            ASSERT_NE (added, nullptr);

            // The loading thread puts it into the chain (and prepares it) first.
            ASSERT_TRUE (runMessageLoopUntil ("the effect to join the chain", [&]
            {
                const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::IteratorLock);
                return chain->getHandler()->getNumProcessors() > 0
                    && chain->getHandler()->getProcessor (chain->getHandler()->getNumProcessors() - 1) == added;
            }));

            // Its script keeps a timer that calls it back on the script thread.
            added->getSnippet (0)->replaceContentWithoutUndo (timerScript (15, 0));
            added->compileScript();

            // Another thread hands it callbacks meanwhile, of both kinds.
            std::thread producer ([&pool, added, &callback]
            {
                for (int n = 0; n < numCallbacksPerEffect; ++n)
                    pool.addTask (n % 2 == 0 ? JavascriptThreadPool::TaskType::HiPriorityCallbackExecution
                                             : JavascriptThreadPool::TaskType::LowPriorityCallbackExecution,
                                  added, callback);
            });

            producer.join();

            // Every other one leaves again at once, while its compile and its callbacks wait;
            // a few only after they ran for a while.
            if (i % 2 == 1)
            {
                if (i % 10 == 9)
                    runMessageLoopFor (20);

                handler.removeModule (added);
            }
        }

        const auto numKept = numEffects / 2;

        ASSERT_TRUE (runMessageLoopUntil ("the kept effects to be the only ones in the chain, compiled", [&]
        {
            const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::IteratorLock);

            if (chain->getHandler()->getNumProcessors() != before + numKept)
                return false;

            for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
                if (auto* fx = dynamic_cast<JavascriptProcessor*> (chain->getHandler()->getProcessor (i)); fx != nullptr && ! fx->isCompiledOK())
                    return false;

            return true;
        }));

        // The removed ones are deleted: the message thread's jobs have run.
        ASSERT_TRUE (runMessageLoopUntil ("the removed effects to be deleted", [&]
        {
            for (int i = 1; i < numEffects; i += 2)
                if (find ("Added " + juce::String (i)) != nullptr)
                    return false;

            return true;
        }));

        // The kept effects' timers go on calling them back after the others left.
        for (int i = 0; i < numEffects; i += 2)
        {
            const auto id = "Added " + juce::String (i);
            const auto start = valueOf (id, "ticks");
            EXPECT_TRUE (runMessageLoopUntil ("a kept effect's timer to call it back", [&] { return valueOf (id, "ticks") > start; })) << id;
        }
    }

    EXPECT_TRUE (runMessageLoopUntil ("the audio to stop", [this] { return ! mc.getKillStateHandler().isAudioRunning(); }));
    waitForScriptThread();

    for (int i = 0; i < numEffects; i += 2)
    {
        auto* fx = find ("Added " + juce::String (i));
        ASSERT_NE (fx, nullptr) << i;
        EXPECT_TRUE (fx->isCompiledOK()) << i;
    }

    // The callbacks handed over after a kept effect's compile ran in it.
    EXPECT_GT (numCallbacksRun.load(), 0);
}

TEST_F (ScriptModuleRemovalStress, TreeLoadsDeleteEffectsWhoseTimerCallbacksWait)
{
    constexpr int numEffects = 8;
    constexpr int numLoads = 4;

    // Effects whose timers keep calling them back on the script thread; each stored tree names
    // its generation in their scripts.
    juce::Array<JavascriptMasterEffect*> effects;

    for (int i = 0; i < numEffects; ++i)
        effects.add (addEffect (new JavascriptMasterEffect (&mc, "Timed " + juce::String (i))));

    std::vector<juce::ValueTree> trees;

    for (int generation = 0; generation <= numLoads; ++generation)
    {
        for (int i = 0; i < numEffects; ++i)
            effects[i]->getSnippet (0)->replaceContentWithoutUndo (timerScript (11 + i, generation));

        trees.push_back (root->storeAsValueTree());
    }

    for (auto* fx : effects)
        fx->compileScript();

    {
        RunningAudio audio (mc);

        for (int generation = 1; generation <= numLoads; ++generation)
        {
            // Each load replaces every effect while their timers' calls wait: the loading
            // thread takes the old tree apart and the message thread deletes its modules.
            // (The new effects are compiled once the load is over: a compile that the load
            // starts reads the modules that the loading thread still prepares.)
            runMessageLoopFor (30);
            mc.setScriptCompilationEnabled (false);
            mc.loadPresetInternal (trees[(size_t) generation]);

            ASSERT_TRUE (runMessageLoopUntil ("the loading thread to finish the load", [this]
            {
                return mc.getSampleManager().getNumPendingFunctions() == 0;
            }));

            mc.setScriptCompilationEnabled (true);

            for (int i = 0; i < numEffects; ++i)
                if (auto* fx = find ("Timed " + juce::String (i)))
                    fx->compileScript();

            for (int i = 0; i < numEffects; ++i)
            {
                const auto id = "Timed " + juce::String (i);
                ASSERT_TRUE (runMessageLoopUntil ("the loaded effect to run its timer", [&]
                {
                    return valueOf (id, "generation") == generation && valueOf (id, "ticks") > 0;
                })) << "load " << generation << ", " << id;
            }
        }
    }

    EXPECT_TRUE (runMessageLoopUntil ("the audio to stop", [this] { return ! mc.getKillStateHandler().isAudioRunning(); }));
    waitForScriptThread();
}

} // namespace kobu::test
