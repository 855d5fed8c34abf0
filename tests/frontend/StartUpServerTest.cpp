// The script server during the start-up restore: calls that the interface script queues while
// the instance is made wait until the module tree is restored, then they are served.

#include "ScriptedParameterTestHelpers.h"

#include "scripting/api/engine/GlobalServer.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ScriptEngineGuard.h"
#include "update/threading/LockHelpers.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    juce::var evaluateInServerScript (FrontendProcessor& fp, const juce::String& expression)
    {
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (&fp);

        if (interface == nullptr)
        {
            ADD_FAILURE() << "no interface script";
            return {};
        }

        const LockHelpers::ScopedLock sl (fp.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (interface->getEngineGuard());
        auto r = juce::Result::ok();
        auto result = interface->getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << expression << ": " << r.getErrorMessage();
        return result;
    }
} // namespace

TEST (StartUpServer, CallsQueuedWhileTheTreeIsRestoredWaitForTheEndOfTheRestore)
{
    // Port 1 of the loopback address refuses at once: a served call ends quickly with status 0.
    // The script gives the server thread a second and a half to take the call while onInit
    // still runs; during the restore it must stay queued.
    const juce::String script =
        "Content.makeFrontInterface(900, 600);\n"
        "Server.setBaseURL(\"http://127.0.0.1:1\");\n"
        "var answered = -1;\n"
        "Server.callWithGET(\"probe\", {}, function(status, response) { answered = status; });\n"
        "const var start = Date.getSystemTimeMs();\n"
        "while (Server.getPendingCalls().length > 0 && Date.getSystemTimeMs() - start < 1500) {}\n"
        "const var pendingDuringRestore = Server.getPendingCalls().length;\n"
        "function onNoteOn()\n{\n}\n"
        "function onNoteOff()\n{\n}\n"
        "function onController()\n{\n}\n"
        "function onTimer()\n{\n}\n"
        "function onControl(component, value)\n{\n}\n";

    auto fp = makeProcessor (scriptedParameterTest::makeTree (script));
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    ASSERT_TRUE (interface->isCompiledOK());

    EXPECT_EQ ((int) evaluateInServerScript (*fp, "pendingDuringRestore"), 1)
        << "the server took the call before the start-up restore was done";

    // Once the instance is made the call is served and its function hears that no
    // connection was made.
    EXPECT_TRUE (runMessageLoopUntil ("the call queued at start-up to be served",
                                      [&] { return (int) evaluateInServerScript (*fp, "answered") == 0; }));
}

} // namespace kobu::test
