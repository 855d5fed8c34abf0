// The undo methods of "Engine": script functions as undoable actions in the main controller's
// undo history, on the threads that may run them.

#include "ScriptApiTestHelpers.h"

#include "scripting/api/engine/EngineUndo.h"
#include "scripting/engine/RootObject.h"
#include "support/AllocationCounter.h"

#include <optional>
#include <thread>

namespace kobu::test
{

class EngineUndoTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        // Every call of f notes the this-object's name, the argument and the thread class.
        setCallback (Callback::onInit, "var log = [];\n"
                                       "var obj = { name: \"obj\" };\n"
                                       "var done = false;\n"
                                       "function f(isUndo) { log.push(this.name + (isUndo ? \":undo@\" : \":do@\") + Threads.getCurrentThread()); }\n"
                                       "function broken(isUndo) { undefinedThing.call(); }\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    juce::UndoManager& undoManager()      { return *mc.getControlUndoManager(); }

    /** Runs the code on the script thread and waits until it has ended; the error text. */
    juce::String runOnScriptThread (const juce::String& code)
    {
        auto outcome = std::make_shared<std::optional<juce::String>>();

        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script,
                                              [this, code, outcome] (Processor*)
        {
            const auto r = script->getScriptEngine()->execute (code);
            *outcome = r.getErrorMessage();
            return juce::Result::ok();
        });

        EXPECT_TRUE (runMessageLoopUntil ("the code to run on the script thread", [outcome] { return outcome->has_value(); }));
        return outcome->value_or ("no outcome");
    }

    juce::StringArray log()
    {
        juce::StringArray lines;

        if (auto* a = eval ("log").getArray())
            for (const auto& v : *a)
                lines.add (v.toString());

        return lines;
    }

    /** Waits until the log has that many lines. */
    bool waitForLog (int numLines)
    {
        return runMessageLoopUntil ("the function calls", [this, numLines]
        {
            waitForScriptThread();
            return log().size() >= numLines;
        });
    }
};

TEST_F (EngineUndoTest, OnTheScriptThreadTheFunctionRunsAtOnceAndAnUndoGoesThroughTheMessageThread)
{
    RunningAudio audio (mc);

    EXPECT_EQ (runOnScriptThread ("done = Engine.performUndoAction(obj, f);"), "");
    EXPECT_TRUE ((bool) eval ("done"));
    EXPECT_EQ (log(), juce::StringArray ({ "obj:do@1" }));
    EXPECT_TRUE (undoManager().canUndo());

    // The transaction has no script name: the undo runs on the message thread, which queues
    // the call on the script thread.
    EXPECT_EQ (runOnScriptThread ("Engine.undo();"), "");
    ASSERT_TRUE (waitForLog (2));
    EXPECT_EQ (log()[1], "obj:undo@1");
    EXPECT_FALSE (undoManager().canUndo());

    EXPECT_EQ (runOnScriptThread ("Engine.redo();"), "");
    ASSERT_TRUE (waitForLog (3));
    EXPECT_EQ (log()[2], "obj:do@1");
    EXPECT_TRUE (undoManager().canUndo());

    EXPECT_EQ (runOnScriptThread ("Engine.clearUndoHistory();"), "");
    EXPECT_FALSE (undoManager().canUndo());
    EXPECT_FALSE (undoManager().canRedo());
}

TEST_F (EngineUndoTest, AScriptTransactionIsUndoneAtOnceAndTheHistoryStaysWhileItRuns)
{
    RunningAudio audio (mc);
    run ("function nested(isUndo) {\n"
         "    log.push(isUndo ? \"undo\" : \"do\");\n"
         "    if (isUndo) { Engine.clearUndoHistory(); log.push(\"nested:\" + (Engine.performUndoAction(obj, f) ? \"recorded\" : \"refused\")); }\n"
         "}\n");

    undoManager().beginNewTransaction (ScriptingApi::EngineUndo::scriptTransactionName);
    EXPECT_EQ (runOnScriptThread ("Engine.performUndoAction(obj, nested);"), "");
    takeConsole();

    // The undo and its calls happen before Engine.undo() returns.
    EXPECT_EQ (runOnScriptThread ("Engine.undo(); log.push(\"after\");"), "");
    EXPECT_EQ (log(), juce::StringArray ({ "do", "undo", "nested:refused", "after" }));
    EXPECT_EQ (lastEngineReport(), "You can't clear the undo history while performing an undoable operation");
    EXPECT_FALSE (takeConsole().contains ("You can't clear the undo history")) << "reported silently";

    // The history was kept: the undone transaction can be redone.
    EXPECT_TRUE (undoManager().canRedo());
    EXPECT_EQ (undoManager().getRedoDescription(), ScriptingApi::EngineUndo::scriptTransactionName);
}

TEST_F (EngineUndoTest, AFailingFunctionStopsTheCallerAndIsNotRecorded)
{
    RunningAudio audio (mc);

    const auto error = runOnScriptThread ("done = Engine.performUndoAction(obj, broken); log.push(\"not reached\");");
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_TRUE (log().isEmpty());
    EXPECT_FALSE ((bool) eval ("done"));
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (EngineUndoTest, WithoutAFunctionThatCanRunNothingIsRecorded)
{
    struct Case { const char* call; const char* what; };

    const Case cases[] = {
        { "Engine.performUndoAction(obj, 5)", "a number" },
        { "Engine.performUndoAction(obj, undefined)", "undefined" },
        { "Engine.performUndoAction(obj, \"f\")", "a function name" },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE ((bool) eval (c.call)) << c.what;
        EXPECT_FALSE (undoManager().canUndo()) << c.what;
    }

    // On the message thread the call is queued; without audio the pool runs it at once.
    EXPECT_TRUE ((bool) eval ("Engine.performUndoAction(obj, f)"));
    ASSERT_TRUE (waitForLog (1));
    EXPECT_EQ (log()[0], "obj:do@0");
}

TEST_F (EngineUndoTest, AnAudioThreadCallsNothingAndRecordsNothing)
{
    auto function = eval ("f");
    auto thisObject = eval ("obj");
    auto* api = script->getScriptEngine()->getRootObject()->getApiObject ("Engine");
    ASSERT_NE (api, nullptr);

    juce::var result (true);
    int numHeapCalls = -1;

    std::thread audioThread ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);

        {
            // Refused before anything is made: no action is built only to be dropped.
            ScopedAllocationCounter heapCalls;
            result = ScriptingApi::EngineUndo::performUndoAction (api, thisObject, function);
            numHeapCalls = heapCalls.getCount();
        }

        mc.getEngineLocks().removeAudioThread (id);
    });

    audioThread.join();
    waitForScriptThread();

    EXPECT_FALSE ((bool) result);

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_FALSE (undoManager().canUndo());
    EXPECT_TRUE (log().isEmpty());
}

TEST_F (EngineUndoTest, AnUndoPostedForAProcessorThatIsGoneDoesNothing)
{
    EXPECT_TRUE ((bool) eval ("Engine.performUndoAction(obj, f)"));
    ASSERT_TRUE (waitForLog (1));

    run ("Engine.undo();");

    // The processor goes before the message thread runs the posted undo.
    root->getMidiProcessorChain()->getHandler()->remove (script);
    script = nullptr;
    dispatchPendingMessages();

    EXPECT_TRUE (undoManager().canUndo());
}

} // namespace kobu::test
