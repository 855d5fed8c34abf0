// The queue of progress windows: one shared bar that counts the jobs shown, cancelling the
// queue, and an overlay that is gone.

#include "ui/widgets/ThreadWithQuasiModalProgressWindow.h"

#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace progressQueueHelpers
{
    /** A job whose thread waits until it is asked to exit. */
    struct Job : public ThreadWithQuasiModalProgressWindow
    {
        // The flag is optional; jobs whose deletion is not checked leave it null.
        explicit Job (bool* deletedFlag = nullptr) : ThreadWithQuasiModalProgressWindow ("Job"), deleted (deletedFlag) {}

        ~Job() override
        {
            // A job ends its thread before its own part goes.
            signalThreadShouldExit();
            // run() sleeps without a timeout and would not see the exit flag by itself; this wakes
            // it. Without it the unlimited wait below would never return.
            notify();
            waitForThreadToExit (-1);

            if (deleted != nullptr)
                *deleted = true;
        }

        void run() override
        {
            // The flag is tested again after each wake-up, so a notification without an exit
            // request does not end the job.
            while (! threadShouldExit())
                wait (-1);
        }

        // Belongs to the test and is written in the destructor, so it has to outlive the job.
        bool* deleted;
    };

    // Counts the calls, so that a cancel reported twice would show up as well as one not reported.
    struct Listener : public ThreadWithQuasiModalProgressWindow::Holder::Listener
    {
        void progressWindowsCancelled() override    { ++calls; }
        int calls = 0;
    };
}

using namespace progressQueueHelpers;

TEST (ProgressWindowQueue, TheSharedBarCountsTheJobsShown)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // Declared before the holder and therefore destroyed after it, while the third job is still
    // queued.
    ThreadWithQuasiModalProgressWindow::Overlay overlay;
    overlay.setSize (600, 400);
    ThreadWithQuasiModalProgressWindow::Holder holder;
    holder.setOverlay (&overlay);

    auto* first = new Job();
    auto* second = new Job();
    holder.addJob (first);
    holder.addJob (second);
    holder.addJob (new Job());
    // Adding jobs does not show the window by itself in this test; the messages are dispatched
    // first.
    dispatchPendingMessages();

    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getWindow(), &first->getAlertWindow());
    EXPECT_DOUBLE_EQ (overlay.progress, 0.0);
    // The total covers the waiting jobs too, not just the one whose window is shown.
    EXPECT_EQ (overlay.jobsTotal, 3);
    EXPECT_TRUE (first->isThreadRunning());

    // The bar sits 20 pixels below the window, as wide as it.
    const auto w = first->getAlertWindow().getBounds();
    EXPECT_EQ (overlay.getProgressBar().getBounds(), juce::Rectangle<int> (w.getX(), w.getBottom() + 20, w.getWidth(), 24));

    // The job's thread never finishes on its own, so the test reports the end itself and then asks
    // for the next window. The pointer is not used after this.
    holder.jobFinished (first);
    holder.showNextWindow();
    EXPECT_EQ (overlay.getWindow(), &second->getAlertWindow());
    // One finished job of three. The total stays at 3 as jobs leave the queue, so the bar moves on
    // to 2/3 after the second.
    EXPECT_DOUBLE_EQ (overlay.progress, 1.0 / 3.0);

    holder.jobFinished (second);
    holder.showNextWindow();
    EXPECT_DOUBLE_EQ (overlay.progress, 2.0 / 3.0);
}

TEST (ProgressWindowQueue, CancellingDeletesEveryJobAndHidesTheOverlay)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    ThreadWithQuasiModalProgressWindow::Overlay overlay;
    overlay.setSize (600, 400);
    ThreadWithQuasiModalProgressWindow::Holder holder;
    holder.setOverlay (&overlay);

    Listener kept;
    // Held by pointer so that it can be deleted while it is still registered with the holder.
    auto gone = std::make_unique<Listener>();
    holder.addListener (&kept);
    holder.addListener (gone.get());
    gone.reset();   // deleted meanwhile: skipped

    bool deleted[2] = { false, false };
    holder.addJob (new Job (&deleted[0]));
    holder.addJob (new Job (&deleted[1]));
    dispatchPendingMessages();

    // The window's cancel button cancels the queue.
    juce::TextButton* cancel = nullptr;
    auto* shown = overlay.getWindow();
    ASSERT_NE (shown, nullptr);

    // Keeps the last text button found among the children of the shown window.
    for (auto* c : shown->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
            cancel = b;

    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    dispatchPendingMessages();

    EXPECT_EQ (kept.calls, 1);
    EXPECT_TRUE (deleted[0]);
    // The second job was still waiting behind the first; cancelling deletes it as well.
    EXPECT_TRUE (deleted[1]);
    EXPECT_EQ (holder.getNumJobs(), 0);
    EXPECT_FALSE (overlay.isVisible());
    // Both counts go back to zero, so the next batch does not start with a partly filled bar.
    EXPECT_EQ (overlay.progress, 0.0);
    EXPECT_EQ (overlay.jobsShown, 0);
}

TEST (ProgressWindowQueue, WithoutAnOverlayNothingIsShown)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    ThreadWithQuasiModalProgressWindow::Holder holder;
    auto overlay = std::make_unique<ThreadWithQuasiModalProgressWindow::Overlay>();
    holder.setOverlay (overlay.get());
    // The holder was given a plain pointer and is not told of the deletion; it has to notice that
    // the overlay is gone.
    overlay.reset();

    auto* job = new Job();
    holder.addJob (job);
    // Asked for directly, so the attempt to show a window has been made before the checks.
    holder.showNextWindow();
    EXPECT_FALSE (job->getAlertWindow().isShowing());
    EXPECT_EQ (job->getAlertWindow().getParentComponent(), nullptr);
}

} // namespace kobu::test
