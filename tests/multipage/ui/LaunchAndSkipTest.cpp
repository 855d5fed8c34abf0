// Launches reach the desktop only through the system's opener (programs through the process
// launcher), never a shell, and refuse paths with unknown names; Skip moves the dialog after it
// returned; a lambda task stores its callback's result.

#include "multipage/factory/ui/JavascriptFunction.h"
#include "multipage/factory/ui/LambdaTask.h"
#include "multipage/factory/ui/Launch.h"
#include "multipage/factory/ui/Skip.h"
#include "multipage/ui/Dialog.h"
#include "support/FakeOpener.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "update/SystemOpener.h"
#include "TaskJobRunner.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace
{
    // A two-page dialog with the lists "one" and "two", over a state whose "dir" names a temporary
    // folder that holds a file "tool". The members are built in the order of their declaration,
    // and that order matters: the description's JSON contains the folder's path, the state is made
    // from the description, and the dialog from both. Moving folder below description would read
    // it before it exists.
    struct LaunchFixture
    {
        LaunchFixture()
            : description (juce::JSON::parse (R"({"GlobalState": {"dir": ")" + folder.getFullPathName() + R"("},
                                                  "Children": [{"Type": "List", "ID": "one"}, {"Type": "List", "ID": "two"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // createTempFile picks an unused name and makes nothing on disk. Creating "tool" makes
            // the folder around it too, so "$dir" and "$dir/tool" both name something that exists.
            folder.getChildFile ("tool").create();
        }

        ~LaunchFixture()
        {
            // The dialog was built on a reference to the state, so it goes before the state is
            // shut down.
            dialog.reset();
            state->shutDown();
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::createTempFile ("launch") };
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };
}

TEST (MultipageLaunch, EachKindOfTargetOpensThroughTheSystemsOpener)
{
    LaunchFixture f;
    juce::StringArray opened;
    // Joining with "|" keeps the borders between arguments visible: an address handed over whole
    // gives "opener|address", while one split in two would show a further bar.
    kobu::SystemOpener::ScopedLaunch record ([&opened] (const juce::StringArray& argv) { opened.add (argv.joinIntoString ("|")); return true; });

    // An empty error means that the action must succeed, and an empty call that nothing may be
    // opened. The two are independent: "relative/thing" succeeds and still opens nothing.
    struct Case { const char* text; const char* error; juce::String call; };

    const auto dir = f.folder.getFullPathName();
    const auto opener = kobu::SystemOpener::getOpenerProgram() + "|";

    for (const auto& c : { Case { "https://example.com/page", "", opener + "https://example.com/page" },
                           Case { "www.example.com/page", "", opener + "https://www.example.com/page" },
                           Case { "ftp://example.com/file", "Only http, https and mailto addresses can be opened", "" },
                           Case { "$dir", "", opener + dir },
                           Case { "$dir/tool", "", opener + dir + "/tool" },
                           Case { "/no/such/file", "The file does not exist", "" },
                           Case { "$missing/tool", "names an unknown value: $missing", "" },
                           Case { "relative/thing", "", "" } })
    {
        opened.clear();
        factory::Launch launch (*f.dialog, 300, juce::JSON::parse (juce::String (R"({"Text": ")") + c.text + "\"}"));
        const auto r = launch.onAction();

        EXPECT_EQ (r.wasOk(), juce::String (c.error).isEmpty()) << c.text;
        // For a case without an error this holds for whatever message comes back, as a string
        // contains the empty one. The line above decides those cases.
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << r.getErrorMessage();
        // Openings are joined by line breaks, so a target opened twice fails here as well as one
        // not opened at all.
        EXPECT_EQ (opened.joinIntoString ("\n"), c.call) << c.text;
    }
}

TEST (MultipageLaunch, AProgramGetsTheArgumentTextAsOneArgumentWithoutAShell)
{
    LaunchFixture f;
    kobu::test::TemporaryFolder folder;
    // Appears under this name when it is complete, because the script writes to a ".tmp" file and
    // renames it. Waiting for its existence is therefore enough before reading it.
    const auto received = folder.getChildFile ("received");
    // A shell that interpreted the argument text would run one of its two touch commands and leave
    // this file behind.
    const auto marker = folder.getChildFile ("MARKER");

    // The program writes its arguments, each ended by a zero byte, and then names the file.
    const auto program = folder.getChildFile ("program \"x\" 'y'; z");
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + received.getFullPathName() + ".tmp'\n"
                                          "mv '" + received.getFullPathName() + ".tmp' '" + received.getFullPathName() + "'\n",
                                          false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    // The path travels through the state because its file name contains double quotes, which would
    // end the string if pasted into the action's JSON.
    f.state->setGlobalProperty ("program", program.getFullPathName());

    const juce::String args ("--one \"two\"; touch " + marker.getFullPathName() + "; $(touch " + marker.getFullPathName() + ")");
    f.state->setGlobalProperty ("args", args);

    // The spaces around "$args" are not part of the expected text below, so the launch has to trim
    // them.
    factory::Launch launch (*f.dialog, 300, juce::JSON::parse (R"({"Text": "$program", "Args": "  $args "})"));
    ASSERT_TRUE (launch.onAction().wasOk());
    ASSERT_TRUE (kobu::test::waitUntil ("the program to write what it received", [&] { return received.existsAsFile(); }));

    juce::MemoryBlock bytes;
    received.loadFileAsData (bytes);
    // Had the text been split at its first space, the program would have received "--one" first
    // and the comparison would fail. The value has a "$" of its own in "$(touch", so the expected
    // text goes through the same expansion as the action's.
    EXPECT_EQ (bytes.toString(), factory::expandStateVariables (args, f.state.get()) + juce::String::charToString (0))
        << "one argument, as the dialog's state held it";
    EXPECT_FALSE (marker.exists());
}

TEST (MultipageLaunch, AnAddressFromTheDialogsStateNeverReachesAShell)
{
    LaunchFixture f;
    kobu::test::FakeOpener opener;

    kobu::test::expectEveryCaseOpensAsOneArgument (opener, [&f] (const juce::String& address)
    {
        f.state->setGlobalProperty ("address", address);
        factory::Launch launch (*f.dialog, 300, juce::JSON::parse (R"({"Text": "$address"})"));
        // The result is ignored, since some addresses are refused. What counts is what reached the
        // opener.
        launch.onAction();
    },
    [&f] (const kobu::test::InjectionCase& c)
    {
        // A mail address is no web page here and names no file: the launch opens nothing. What
        // opens is the address as the dialog's "$" expansion gives it.
        return c.opens && c.address.startsWithIgnoreCase ("http") ? factory::expandStateVariables (c.address, f.state.get())
                                                                  : juce::String();
    });
}

TEST (MultipageSkip, ACallJumpsToThePageAfterTheActionReturned)
{
    LaunchFixture f;
    // Builds the page "one", whose disappearance the checks below wait for.
    f.dialog->refreshCurrentPage();

    factory::Skip skip (*f.dialog, 300, juce::JSON::parse (R"({"EventTrigger": "OnCall", "Target": 2})"));
    skip.triggerType = factory::Action::TriggerType::OnCall;
    ASSERT_TRUE (skip.onAction().wasOk());
    // Targets count from 1 and page indices from 0, so Target 2 gives index 1. The action sets the
    // index before it returns, while the page on show changes with the posted call.
    EXPECT_EQ (f.state->currentPageIndex, 1);
    EXPECT_NE (f.dialog->findPageBaseForID ("one"), nullptr) << "the dialog moves only in the posted call";

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.dialog->findPageBaseForID ("one"), nullptr);
    EXPECT_NE (f.dialog->findPageBaseForID ("two"), nullptr);

    factory::Skip outOfRange (*f.dialog, 300, juce::JSON::parse (R"({"EventTrigger": "OnCall", "Target": 3})"));
    outOfRange.triggerType = factory::Action::TriggerType::OnCall;
    // Page 3 of two would be index 2, which does not exist. The action still reports success and
    // leaves the index at 1. As the index changes inside onAction, this can be checked without
    // dispatching messages.
    ASSERT_TRUE (outOfRange.onAction().wasOk());
    EXPECT_EQ (f.state->currentPageIndex, 1) << "a page number beyond the dialog jumps nowhere";
}

TEST (MultipageLambdaTask, TheCallbacksResultGoesIntoTheGlobalState)
{
    LaunchFixture f;
    f.state->bindCallback ("compute", [] (const juce::var::NativeFunctionArgs&) { return juce::var (42); });

    // The task finds the callback by "Function" and stores what it returns under "ID", here 42 as
    // "answer".
    const auto r = runTaskJob (*f.state, factory::LambdaTask::performTaskStatic, juce::JSON::parse (R"({"Function": "compute", "ID": "answer"})"));
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ ((int) f.state->getGlobalProperty ("answer"), 42);

    EXPECT_TRUE (runTaskJob (*f.state, factory::LambdaTask::performTaskStatic, juce::JSON::parse (R"({"Function": "unbound", "ID": "other"})")).wasOk());
    EXPECT_TRUE (f.state->getGlobalProperty ("other").isVoid()) << "an unbound name gives nothing to store";
}

TEST (MultipageJavascriptFunction, CodeRunsInTheSharedEngineAndBindCallsTheCallback)
{
    LaunchFixture f;
    juce::StringArray received;

    // The callback gets the action's "ID" as its first argument and an object as its second, so
    // the action with the ID "save" records "save,object".
    f.state->bindCallback ("onSave", [&received] (const juce::var::NativeFunctionArgs& a)
    {
        received.add (a.arguments[0].toString());
        received.add (a.arguments[1].getDynamicObject() != nullptr ? "object" : "no object");
        return juce::var();
    });

    struct Case { const char* info; bool ok; const char* received; };

    // A binding is recognised without its closing brace too, and one to an unbound name succeeds
    // without calling anything. Missing code is no error, but code that does not parse is.
    for (const auto& c : { Case { R"({"ID": "save", "Code": "{BIND::onSave}"})", true, "save,object" },
                           Case { R"({"ID": "open", "Code": "{BIND::onSave"})", true, "open,object" },
                           Case { R"({"ID": "x", "Code": "{BIND::unbound}"})", true, "" },
                           Case { R"({"ID": "js"})", true, "" },
                           Case { R"({"Code": "var fromAction = 41 + 1;"})", true, "" },
                           Case { R"({"Code": "this is no script"})", false, "" } })
    {
        received.clear();
        factory::JavascriptFunction action (*f.dialog, 300, juce::JSON::parse (c.info));
        const auto r = action.onAction();
        EXPECT_EQ (r.wasOk(), c.ok) << c.info << ": " << r.getErrorMessage();
        EXPECT_EQ (received.joinIntoString (","), juce::String (c.received)) << c.info;
    }

    // The lock is held while the test uses the engine itself. The variable was defined by an
    // action that is gone by now, so finding 41 + 1 = 42 shows that the engine belongs to the
    // state and that createJavascriptEngine hands out the one already in use.
    const juce::ScopedLock sl (f.state->getJavascriptLock());
    EXPECT_EQ ((int) f.state->createJavascriptEngine().evaluate ("fromAction"), 42) << "the state's one engine ran the code";
}

} // namespace kobu::multipage::test
