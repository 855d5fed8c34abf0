// A script MIDI processor that joins a MIDI processor chain compiles its script, whoever adds
// it; the children that the restore of a chain adds compile once, with their stored scripts.

#include "../../scripting/processors/ScriptProcessorTestHelpers.h"

#include "scripting/objects/ModuleHandler.h"

#include <functional>

namespace kobu::test
{

// Puts script processors into MIDI chains by five routes and checks that each one ends up compiled
// without error and exactly once. The test first prepares a stored chain and a stored script, then
// runs a table of cases in a loop: join, dispatch the pending messages, find the processor by its
// id, check it. The cases share one processor tree, so their order matters: the last one stores
// and reloads the tree as the earlier ones left it.
class MidiChainScriptCompile : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        mc.prepareToPlay (44100.0, 512);
    }

    void compileOnInit (const juce::String& code)
    {
        setCallback (Callback::onInit, code);
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }
};

TEST_F (MidiChainScriptCompile, AScriptProcessorCompilesOnceHoweverItJoinsAMidiChain)
{
    // A processor of the root's chain and one of the sine generator's chain with their scripts,
    // for the restored chain and the loaded tree.
    auto* stored = addScriptProcessor ("Stored");
    setCallback (Callback::onInit, "const var restored = 1;\n", stored);

    {
        ApiHelpers::ModuleHandler handler (root.get(), script);
        handler.addModule (sine->getMidiProcessorChain(), "ScriptProcessor", "ForStorage", -1);
    }

    // Taken before any case runs, so it holds ForStorage but none of the processors that the cases
    // add.
    const auto chainWithScript = sine->getMidiProcessorChain()->storeAsValueTree();

    struct Case
    {
        const char* name;
        const char* id;
        // A failed ASSERT inside a join returns from the lambda only; the loop goes on to the
        // lookup by id.
        std::function<void()> join;
    };

    const Case cases[] = {
        { "Builder", "Built", [this]
            {
                compileOnInit ("const var b = Synth.createBuilder();\n"
                               "b.create('ScriptProcessor', 'Built', b.getExisting('Sine'), b.ChainIndexes.Midi);\n"
                               "b.flush();\n");
            } },
        { "Handler", "Handled", [this]
            {
                ApiHelpers::ModuleHandler handler (root.get(), script);
                ASSERT_NE (handler.addModule (sine->getMidiProcessorChain(), "ScriptProcessor", "Handled", -1), nullptr);
            } },
        { "HandlerWhileAudioRuns", "Deferred", [this]
            {
                {
                    // Lives until the inner scope closes, so the compile has to finish before this
                    // object is destroyed and the wait for the audio to stop begins.
                    RunningAudio audio (mc);
                    ApiHelpers::ModuleHandler handler (root.get(), script);
                    auto* added = dynamic_cast<JavascriptProcessor*> (handler.addModule (sine->getMidiProcessorChain(), "ScriptProcessor", "Deferred", -1));
                    ASSERT_NE (added, nullptr);
                    EXPECT_TRUE (runMessageLoopUntil ("the added processor to compile", [added] { return added->isCompiledOK(); }));
                }

                EXPECT_TRUE (runMessageLoopUntil ("the audio to stop", [this] { return ! mc.getKillStateHandler().isAudioRunning(); }));
            } },
        { "RestoredChain", "ForStorage", [this, chainWithScript]
            {
                sine->getMidiProcessorChain()->restoreFromValueTree (chainWithScript);
            } },
        { "LoadedTree", "Stored", [this]
            {
                mc.loadPresetInternal (root->storeAsValueTree());
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.join();
        // Runs before the count is read, so that a second compile still waiting in the message
        // queue would show up in it.
        dispatchPendingMessages();

        auto* p = dynamic_cast<JavascriptProcessor*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), c.id));
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (p->isCompiledOK()) << p->getLastResult().getErrorMessage();
        // 0 would mean that the join never compiled the script, 2 that adding and restoring each
        // did.
        EXPECT_EQ (p->getNumCompilations(), 1);
    }
}

} // namespace kobu::test
