// Launches reach the system only through their launcher and refuse paths with unknown names;
// Skip moves the dialog after it returned; a lambda task stores its callback's result.

#include "multipage/factory/ui/JavascriptFunction.h"
#include "multipage/factory/ui/LambdaTask.h"
#include "multipage/factory/ui/Launch.h"
#include "multipage/factory/ui/Skip.h"
#include "multipage/ui/Dialog.h"
#include "support/MessageLoop.h"
#include "TaskJobRunner.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace
{
    struct RecordingLauncher : public factory::Launch::Launcher
    {
        void openInBrowser (const juce::URL& url) override          { calls.add ("browser " + url.toString (true)); }
        void revealFolder (const juce::File& f) override             { calls.add ("reveal " + f.getFullPathName()); }
        void openFile (const juce::File& f) override                 { calls.add ("open " + f.getFullPathName()); }
        void startProgram (const juce::File& f, const juce::String& a) override { calls.add ("start " + f.getFullPathName() + " [" + a + "]"); }

        juce::StringArray calls;
    };

    struct LaunchFixture
    {
        LaunchFixture()
            : description (juce::JSON::parse (R"({"GlobalState": {"dir": ")" + folder.getFullPathName() + R"("},
                                                  "Children": [{"Type": "List", "ID": "one"}, {"Type": "List", "ID": "two"}]})")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            factory::Launch::setLauncherForTesting (launcher);
            folder.getChildFile ("tool").create();
        }

        ~LaunchFixture()
        {
            factory::Launch::setLauncherForTesting (nullptr);
            dialog.reset();
            state->shutDown();
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::createTempFile ("launch") };
        std::shared_ptr<RecordingLauncher> launcher { std::make_shared<RecordingLauncher>() };
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };
}

TEST (MultipageLaunch, EachKindOfTargetGoesToItsLauncherCall)
{
    LaunchFixture f;

    struct Case { const char* text; const char* args; const char* error; juce::String call; };

    const auto dir = f.folder.getFullPathName();

    for (const auto& c : { Case { "https://example.com/page", "", "", "browser https://example.com/page" },
                           Case { "$dir", "", "", "reveal " + dir },
                           Case { "$dir/tool", "", "", "open " + dir + "/tool" },
                           Case { "$dir/tool", "  --one two ", "", "start " + dir + "/tool [--one two]" },
                           Case { "/no/such/file", "", "The file does not exist", "" },
                           Case { "$missing/tool", "", "names an unknown value: $missing", "" },
                           Case { "relative/thing", "", "", "" } })
    {
        f.launcher->calls.clear();
        factory::Launch launch (*f.dialog, 300, juce::JSON::parse (juce::String (R"({"Text": ")") + c.text + R"(", "Args": ")" + c.args + "\"}"));
        const auto r = launch.onAction();

        EXPECT_EQ (r.wasOk(), juce::String (c.error).isEmpty()) << c.text;
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << r.getErrorMessage();
        EXPECT_EQ (f.launcher->calls.joinIntoString ("|"), c.call) << c.text;
    }
}

TEST (MultipageSkip, ACallJumpsToThePageAfterTheActionReturned)
{
    LaunchFixture f;
    f.dialog->refreshCurrentPage();

    factory::Skip skip (*f.dialog, 300, juce::JSON::parse (R"({"EventTrigger": "OnCall", "Target": 2})"));
    skip.triggerType = factory::Action::TriggerType::OnCall;
    ASSERT_TRUE (skip.onAction().wasOk());
    EXPECT_EQ (f.state->currentPageIndex, 1);
    EXPECT_NE (f.dialog->findPageBaseForID ("one"), nullptr) << "the dialog moves only in the posted call";

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.dialog->findPageBaseForID ("one"), nullptr);
    EXPECT_NE (f.dialog->findPageBaseForID ("two"), nullptr);

    factory::Skip outOfRange (*f.dialog, 300, juce::JSON::parse (R"({"EventTrigger": "OnCall", "Target": 3})"));
    outOfRange.triggerType = factory::Action::TriggerType::OnCall;
    ASSERT_TRUE (outOfRange.onAction().wasOk());
    EXPECT_EQ (f.state->currentPageIndex, 1) << "a page number beyond the dialog jumps nowhere";
}

TEST (MultipageLambdaTask, TheCallbacksResultGoesIntoTheGlobalState)
{
    LaunchFixture f;
    f.state->bindCallback ("compute", [] (const juce::var::NativeFunctionArgs&) { return juce::var (42); });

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

    f.state->bindCallback ("onSave", [&received] (const juce::var::NativeFunctionArgs& a)
    {
        received.add (a.arguments[0].toString());
        received.add (a.arguments[1].getDynamicObject() != nullptr ? "object" : "no object");
        return juce::var();
    });

    struct Case { const char* info; bool ok; const char* received; };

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

    const juce::ScopedLock sl (f.state->getJavascriptLock());
    EXPECT_EQ ((int) f.state->createJavascriptEngine().evaluate ("fromAction"), 42) << "the state's one engine ran the code";
}

} // namespace kobu::multipage::test
