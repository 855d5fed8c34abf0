// The debugger window of a background task: its look with a progress and a status message,
// and its "Cancel" button, which stops a running program so that the finish call hears the
// cancel; and the popups that the debugger asks a task and a routing manager for.

#include "../../api/ScriptApiTestHelpers.h"

#include "nodegraph/routing/ui/GlobalRoutingViewer.h"
#include "scripting/api/GlobalRoutingManagerReference.h"
#include "scripting/objects/ui/TaskViewer.h"
#include "support/ReferenceImage.h"

namespace kobu::test
{

using ScriptingObjects::ScriptBackgroundTask;

// Drives a script's background task and the viewer built on it, checking what the window shows and
// that its button reaches the script. SetUp compiles a script that makes the task and records the
// finish calls, then fetches the native task object out of the engine and builds a viewer on it.
// The tests steer the task through script code and read the outcome back from the script's array.
// The last test leaves that viewer aside and asks the task and the routing manager for popups of
// their own.
class TaskViewerTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        // Each finish call appends its two flags as a pair, so the array keeps both the number and
        // the order of the calls.
        setCallback (Callback::onInit, "var finished = [];\n"
                                       "var task = Engine.createBackgroundTask(\"Sample import\");\n"
                                       "task.setFinishCallback(function(isFinished, wasCancelled) { finished.push([isFinished, wasCancelled]); });\n");
        ASSERT_TRUE (compile().r.wasOk());

        // The cast gives null if the script value is no such task, and the assertion then returns
        // before the dereference below.
        task = dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject());
        ASSERT_NE (task, nullptr);
        viewer = std::make_unique<ScriptBackgroundTask::TaskViewer> (*task, nullptr);
    }

    void TearDown() override
    {
        // The viewer was built on a reference to the task, so it goes before the fixture drops its
        // own pointer.
        viewer.reset();
        task = nullptr;
        ScriptApiObjectTest::TearDown();
    }

    ScriptBackgroundTask::Ptr task;
    std::unique_ptr<ScriptBackgroundTask::TaskViewer> viewer;
};

TEST_F (TaskViewerTest, ShowsTheProgressNameStateAndMessageAboveTheCancelButton)
{
    EXPECT_EQ (viewer->getName(), "Task Viewer");
    EXPECT_EQ (viewer->getWidth(), 500);
    EXPECT_EQ (viewer->getHeight(), 200);
    EXPECT_EQ (viewer->getCancelButton().getBounds(), juce::Rectangle<int> (0, 176, 500, 24));

    // The progress is not part of the description text, so only the image comparison covers the
    // 0.4.
    run ("task.setProgress(0.4); task.setStatusMessage(\"Unpacking the second archive\");");
    EXPECT_EQ (ScriptBackgroundTask::TaskViewer::makeDescription (*task),
               "**Name: ** Sample import  \n**Active: ** No  \nUnpacking the second archive");
    EXPECT_MATCHES_REFERENCE_IMAGES (*viewer, "task-viewer-progress");
}

TEST_F (TaskViewerTest, CancelStopsTheRunningProgramAndTheFinishCallHearsIt)
{
    run ("task.runProcess(\"/bin/sh\", [\"-c\", \"sleep 30\"], function(t, f, d) {});");
    ASSERT_TRUE (runMessageLoopUntil ("the task to run", [this] { return task->isRunning(); }));
    EXPECT_TRUE (ScriptBackgroundTask::TaskViewer::makeDescription (*task).contains ("**Active: ** Yes"));

    const auto start = juce::Time::getMillisecondCounter();
    // triggerClick() only posts the click; it is handled once the message loop runs in the wait
    // below.
    viewer->getCancelButton().triggerClick();

    ASSERT_TRUE (runMessageLoopUntil ("the finish call", [this]
    {
        // Lets pending script work end before the array is read.
        waitForScriptThread();
        return (int) eval ("finished.length") == 2;
    }));

    // Unsigned subtraction keeps the difference right even if the millisecond counter wraps.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u) << "not the program's 30 s";
    EXPECT_EQ (juce::JSON::toString (eval ("finished"), true), "[[false, false], [true, true]]");
}

TEST_F (TaskViewerTest, TheDebuggerGetsTheViewersOnceTheirCreatorsAreInstalled)
{
    juce::Component requester;
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

    using ScriptingObjects::GlobalRoutingManagerReference;
    juce::ReferenceCountedObjectPtr<GlobalRoutingManagerReference> routing (
        dynamic_cast<GlobalRoutingManagerReference*> (eval ("Engine.getGlobalRoutingManager()").getObject()));
    ASSERT_NE (routing, nullptr);

    // Clearing both creators first makes the null results independent of what ran earlier.
    ScriptBackgroundTask::setViewerCreator (nullptr);
    GlobalRoutingManagerReference::setViewerCreator (nullptr);
    EXPECT_EQ (task->createPopupComponent (click, &requester), nullptr);
    EXPECT_EQ (routing->createPopupComponent (click, &requester), nullptr);

    ScriptBackgroundTask::installViewerCreator();
    GlobalRoutingManagerReference::installViewerCreator();
    std::unique_ptr<juce::Component> taskPopup (task->createPopupComponent (click, &requester));
    std::unique_ptr<juce::Component> routingPopup (routing->createPopupComponent (click, &requester));
    // These checks do not return on failure, so the creators are cleared below either way.
    EXPECT_NE (dynamic_cast<ScriptBackgroundTask::TaskViewer*> (taskPopup.get()), nullptr);
    EXPECT_NE (dynamic_cast<vantra::routing::GlobalRoutingManager::DebugComponent*> (routingPopup.get()), nullptr);

    // Other tests of the process see no creators.
    ScriptBackgroundTask::setViewerCreator (nullptr);
    GlobalRoutingManagerReference::setViewerCreator (nullptr);
}

} // namespace kobu::test
