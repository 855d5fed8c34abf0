#pragma once

// A script with a background task "task", whose finish calls collect in "finished" and whose
// program output the function onLog collects in "log", and helpers that read script values.

#include "../api/ScriptApiTestHelpers.h"

#include "scripting/objects/ScriptBackgroundTask.h"

namespace kobu::test
{

using ScriptingObjects::ScriptBackgroundTask;

class ScriptBackgroundTaskTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        setCallback (Callback::onInit, "var log = [];\n"
                                       "var finished = [];\n"
                                       "var task = Engine.createBackgroundTask(\"worker\");\n"
                                       "task.setFinishCallback(function(isFinished, wasCancelled) { finished.push([isFinished, wasCancelled]); });\n"
                                       "function onLog(t, isFinished, data) { log.push([t == task, isFinished, data]); }\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    juce::String json (const juce::String& expression)
    {
        return juce::JSON::toString (eval (expression), true);
    }

    bool waitFor (const juce::String& condition)
    {
        return runMessageLoopUntil (condition.toStdString(), [this, condition]
        {
            waitForScriptThread();
            return (bool) eval (condition);
        });
    }
};

} // namespace kobu::test
