// The "ErrorHandler" object: the overlay states it collects from the main controller, the
// lowest active one and its text reported to the script, custom texts, clearing states, and
// simulated events; and the Engine's overlay messages and website opening.

#include "../api/ScriptApiTestHelpers.h"

#include "scripting/api/engine/EngineMessages.h"
#include "scripting/objects/ScriptErrorHandler.h"
#include "support/FakeOpener.h"
#include "update/SystemOpener.h"

#include <initializer_list>

namespace kobu::test
{

using Overlay = OverlayMessageBroadcaster;

class ScriptErrorHandlerTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        // Every call of the callback is noted as "level|message".
        setCallback (Callback::onInit, "var calls = [];\n"
                                       "const var handler = Engine.createErrorHandler();\n"
                                       "handler.setErrorCallback(function(level, message) { calls.push(level + \"|\" + message); });\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** Sends the state as the plug-in does and lets the message thread deliver it. */
    void report (int state, const juce::String& text = {})
    {
        mc.sendOverlayMessage (state, text);
        dispatchPendingMessages();
        waitForScriptThread();
    }

    juce::StringArray takeCalls()
    {
        waitForScriptThread();
        juce::StringArray lines;

        if (auto* a = eval ("calls").getArray())
            for (const auto& v : *a)
                lines.add (v.toString());

        run ("calls = [];");
        return lines;
    }

    static juce::String call (int state, const juce::String& text)
    {
        return juce::String (state) + "|" + text;
    }

    static juce::StringArray expectedCalls (std::initializer_list<juce::String> lines)
    {
        juce::StringArray a;

        for (const auto& l : lines)
            a.add (l);

        return a;
    }

    static juce::String fixedText (int state)      { return Overlay::getOverlayTextMessage (state); }
};

TEST_F (ScriptErrorHandlerTest, ANewHandlerHasNoErrorAndItsConstantsAreTheOverlayStates)
{
    EXPECT_EQ ((int) eval ("handler.getCurrentErrorLevel()"), -1);
    EXPECT_EQ ((int) eval ("handler.getNumActiveErrors()"), 0);
    EXPECT_EQ (eval ("handler.getErrorMessage()").toString(), "");

    const std::pair<const char*, int> constants[] = {
        { "AppDataDirectoryNotFound", 0 }, { "CriticalCustomErrorMessage", 8 }, { "SamplesNotInstalled", 9 },
        { "SamplesNotFound", 10 }, { "IllegalBufferSize", 11 }, { "CustomErrorMessage", 12 }, { "CustomInformation", 13 }
    };

    for (const auto& [name, value] : constants)
        EXPECT_EQ ((int) eval ("handler." + juce::String (name)), value) << name;

    // Every call makes an independent handler.
    EXPECT_FALSE ((bool) eval ("Engine.createErrorHandler() == handler"));
}

TEST_F (ScriptErrorHandlerTest, TheLowestActiveStateIsReportedWithItsText)
{
    report (Overlay::SamplesNotFound);
    report (Overlay::IllegalBufferSize);

    EXPECT_EQ (takeCalls(), expectedCalls ({ call (10, "The sample directory could not be located. \nClick below to choose the sample folder."),
                                                 call (10, fixedText (10)) }));
    EXPECT_EQ ((int) eval ("handler.getNumActiveErrors()"), 2);

    run ("handler.clearErrorLevel(10);");
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (11, "The audio buffer size should be a multiple of 8. Please adjust your audio settings") }));

    // A lower state reported later wins.
    report (Overlay::SamplesNotInstalled);
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (9, fixedText (9)) }));

    // A state that is not active changes nothing but reports the current one again.
    run ("handler.clearErrorLevel(5); handler.clearErrorLevel(-1); handler.clearErrorLevel(400);");
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (9, fixedText (9)), call (9, fixedText (9)), call (9, fixedText (9)) }));

    // Clearing the last states reports nothing; clearing all is silent.
    run ("handler.clearErrorLevel(9); handler.clearAllErrors();");
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (11, fixedText (11)) }));
    EXPECT_EQ ((int) eval ("handler.getCurrentErrorLevel()"), -1);
    run ("handler.clearErrorLevel(11);");
    EXPECT_TRUE (takeCalls().isEmpty());
}

TEST_F (ScriptErrorHandlerTest, StatesSentTogetherAllReachTheHandler)
{
    // A plug-in that loads with its sample folder missing and an unusable buffer size raises
    // both before the message thread delivers either; a custom error with two texts comes in
    // the same pass. Each state arrives, a repeated one once with its last text.
    mc.sendOverlayMessage (Overlay::SamplesNotFound, {});
    mc.sendOverlayMessage (Overlay::IllegalBufferSize, {});
    mc.sendOverlayMessage (Overlay::CustomErrorMessage, "first");
    mc.sendOverlayMessage (Overlay::CustomErrorMessage, "second");
    dispatchPendingMessages();

    EXPECT_EQ (takeCalls(), expectedCalls ({ call (10, fixedText (10)), call (10, fixedText (10)), call (10, fixedText (10)) }));
    EXPECT_EQ ((int) eval ("handler.getNumActiveErrors()"), 3);

    run ("handler.clearErrorLevel(10); handler.clearErrorLevel(11);");
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (11, fixedText (11)), call (12, "second") }));

    // Nothing further waits: a later delivery has nothing to repeat.
    dispatchPendingMessages();
    EXPECT_TRUE (takeCalls().isEmpty());
}

TEST_F (ScriptErrorHandlerTest, CustomTextsReplaceTheFixedOnes)
{
    struct Case { int state; const char* sentText; const char* customText; juce::String expected; };

    const Case cases[] = {
        { 12, "Bad map", nullptr, "Bad map" },                              // the text comes with the message
        { 13, "Updated", nullptr, "Updated" },
        { 12, "", nullptr, "" },                                            // no text of its own and no fixed one
        { 10, "ignored", nullptr, fixedText (10) },                         // other states keep no sent text
        { 10, "", "Choose a folder", "Choose a folder" },                   // a script's text for the state
        { 10, "", "", fixedText (10) },                                     // an empty one brings the fixed text back
    };

    for (const auto& c : cases)
    {
        if (c.customText != nullptr)
            run ("handler.setCustomMessageToShow(" + juce::String (c.state) + ", \"" + c.customText + "\");");

        report (c.state, c.sentText);
        EXPECT_EQ (takeCalls(), expectedCalls ({ call (c.state, c.expected) })) << c.state << " " << c.sentText;
        EXPECT_EQ (eval ("handler.getErrorMessage()").toString(), c.expected);
        run ("handler.clearAllErrors();");
    }

    // A text for a state beyond the list is appended, never stored at that state.
    run ("handler.setCustomMessageToShow(20, \"far\"); handler.setCustomMessageToShow(-2, \"none\");");
    EXPECT_TRUE (takeCalls().isEmpty());
}

TEST_F (ScriptErrorHandlerTest, SimulatedEventsReachEveryHandlerUntilACriticalErrorIsShown)
{
    run ("var otherCalls = [];\n"
         "const var other = Engine.createErrorHandler();\n"
         "other.setErrorCallback(function(level, message) { otherCalls.push(level); });\n"
         "handler.simulateErrorEvent(handler.SamplesNotInstalled);");
    dispatchPendingMessages();

    EXPECT_EQ (takeCalls(), expectedCalls ({ call (9, fixedText (9)) }));
    EXPECT_EQ (juce::JSON::toString (eval ("otherCalls"), true), "[9]");

    report (Overlay::CriticalCustomErrorMessage, "Broken");
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (8, "Broken") }));

    run ("handler.simulateErrorEvent(11);");
    dispatchPendingMessages();
    EXPECT_TRUE (takeCalls().isEmpty());
    EXPECT_EQ (mc.getCurrentOverlayState(), (int) Overlay::CriticalCustomErrorMessage);
}

TEST_F (ScriptErrorHandlerTest, WithoutACallbackStatesAreCollectedAndNothingIsCalled)
{
    run ("var quiet = Engine.createErrorHandler(); quiet.setErrorCallback(42);");

    report (Overlay::IllegalBufferSize);
    report (Overlay::SamplesNotInstalled);
    takeCalls();

    EXPECT_EQ ((int) eval ("quiet.getCurrentErrorLevel()"), 9);
    EXPECT_EQ ((int) eval ("quiet.getNumActiveErrors()"), 2);
    EXPECT_EQ (eval ("quiet.getErrorMessage()").toString(), fixedText (9));

    // Not a function: the callback of the first handler stays.
    run ("handler.setErrorCallback(\"no\");");
    report (Overlay::SamplesNotFound);
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (9, fixedText (9)) }));
}

//==============================================================================
TEST_F (ScriptErrorHandlerTest, EngineMessagesGoOnTheOverlayAndACriticalErrorStays)
{
    run ("Engine.showMessage(\"first\"); Engine.showMessage(\"second\");");
    EXPECT_EQ (mc.getCurrentOverlayState(), (int) Overlay::CustomInformation);
    EXPECT_EQ (mc.getCurrentOverlayMessage(), "second");

    run ("Engine.showErrorMessage(\"oops\", false);");
    EXPECT_EQ (mc.getCurrentOverlayState(), (int) Overlay::CustomErrorMessage);
    dispatchPendingMessages();

    // The information shown before the error reaches the handler as well, with its last text.
    EXPECT_EQ (takeCalls(), expectedCalls ({ call (13, "second"), call (12, "oops") }));

    run ("Engine.showErrorMessage(\"fatal\", true); Engine.showMessage(\"later\"); Engine.showErrorMessage(\"later\", false);");
    EXPECT_EQ (mc.getCurrentOverlayState(), (int) Overlay::CriticalCustomErrorMessage);
    EXPECT_EQ (mc.getCurrentOverlayMessage(), "fatal");
}

TEST_F (ScriptErrorHandlerTest, WebsitesOpenOnceEachAfterTheScriptCall)
{
    juce::StringArray opened;
    SystemOpener::ScopedLaunch record ([&opened] (const juce::StringArray& argv) { opened.add (argv.joinIntoString ("|")); return true; });
    const auto opener = SystemOpener::getOpenerProgram() + "|";

    run ("Engine.openWebsite(\"\");");
    EXPECT_EQ (lastEngineReport(), "not a valid URL");
    EXPECT_FALSE (takeConsole().contains ("not a valid URL")) << "reported silently";

    run ("Engine.openWebsite(\"https://example.org/a\"); Engine.openWebsite(\"https://example.org/b\");");
    EXPECT_TRUE (opened.isEmpty()) << "opened during the script call";

    EXPECT_TRUE (runMessageLoopUntil ("the websites to open", [&opened] { return opened.size() >= 2; }));
    dispatchPendingMessages();
    EXPECT_EQ (opened, expectedCalls ({ opener + "https://example.org/a", opener + "https://example.org/b" }));
}

TEST_F (ScriptErrorHandlerTest, AWebsiteAddressNeverReachesAShell)
{
    // Each address is a script's string literal, as a script writes it.
    const auto literal = [] (const juce::String& address)
    {
        return "\"" + address.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
    };

    FakeOpener opener;
    expectEveryCaseOpensAsOneArgument (opener, [&] (const juce::String& address)
    {
        run ("Engine.openWebsite(" + literal (address) + ");");
    });

    run ("Engine.openWebsite(\"file:///etc/passwd\");");
    EXPECT_TRUE (lastEngineReport().contains ("Only http, https and mailto addresses can be opened")) << "a refused address is reported";
    EXPECT_FALSE (takeConsole().contains ("Only http, https and mailto addresses")) << "silently";
}

} // namespace kobu::test
