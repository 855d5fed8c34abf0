// When a dialog on the screen paints itself as a whole: when its long page scrolls, and when
// a job of its state reports from the "Tasks" thread.

#include "multipage/ui/Dialog.h"
#include "support/MessageLoop.h"
#include "ui/css/FlexboxViewport.h"
#include "update/SafeAsyncCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kobu::multipage::test
{

namespace
{
    /** A dialog that notes the areas it is asked to paint. */
    struct PaintRecordingDialog : public Dialog
    {
        using Dialog::Dialog;

        void paint (juce::Graphics& g) override
        {
            Dialog::paint (g);
            painted = painted.getUnion (g.getClipBounds());
        }

        /** True once a paint covered the header and the footer, not only the scrolled
            content between them.
        */
        bool paintedAsAWhole() const
        {
            return painted.contains (juce::Rectangle<int> (0, 0, getWidth(), 1))
                   && painted.contains (juce::Rectangle<int> (0, getHeight() - 1, getWidth(), 1));
        }

        juce::Rectangle<int> painted;
    };

    /** A dialog whose one page is a list of 80 text inputs, on a window of its own. */
    struct LongPageOnWindow
    {
        LongPageOnWindow()
        {
            juce::String children;

            for (int i = 0; i < 80; ++i)
                children << (i == 0 ? "" : ", ") << R"({"Type": "TextInput", "ID": "v)" << i << R"(", "Text": "Value )" << i << "\"}";

            description = juce::JSON::parse (R"({"LayoutData": {"DialogWidth": 600, "DialogHeight": 400},
                                                 "Children": [{"Type": "List", "Children": [)" + children + "]}]}");
            state = new State (description);
            dialog = std::make_unique<PaintRecordingDialog> (description, *state);
            dialog->loadStyleFromLayoutData();
            dialog->refreshCurrentPage();

            window.setSize (600, 400);
            window.addAndMakeVisible (*dialog);
            dialog->setBounds (window.getLocalBounds());
            window.addToDesktop (0);
            window.setVisible (true);
        }

        ~LongPageOnWindow()
        {
            window.removeFromDesktop();
            dialog.reset();
            state->shutDown();
        }

        /** Runs the message loop until the window has painted what it shows first, and the
            repaints that the first page asks for after it (its layout, the focus) are done:
            until a turn of 100 ms passes without a paint of the whole dialog.
        */
        ::testing::AssertionResult settle()
        {
            if (! kobu::test::runMessageLoopUntil ("the first paint of the dialog", [this] { return dialog->paintedAsAWhole(); }))
                return ::testing::AssertionFailure() << "the dialog was never painted";

            for (int i = 0; i < 100; ++i)
            {
                dialog->painted = {};
                kobu::test::runMessageLoopFor (100);

                if (! dialog->paintedAsAWhole())
                    return ::testing::AssertionSuccess();
            }

            return ::testing::AssertionFailure() << "the dialog kept repainting as a whole";
        }

        juce::ScrollBar& scrollBar()
        {
            return dynamic_cast<simple_css::FlexboxViewport&> (*dialog->content).viewport.getVerticalScrollBar();
        }

        juce::var description;
        State::Ptr state;
        std::unique_ptr<PaintRecordingDialog> dialog;
        juce::Component window;
    };

    /** A job that reports one status text from the "Tasks" thread. */
    struct ReportingJob : public State::Job
    {
        using State::Job::Job;

        juce::Result run() override
        {
            setStatusMessage ("Downloading");
            ran = true;
            return juce::Result::ok();
        }

        std::atomic<bool> ran { false };
    };
}

// Scrolling moves only the content, but the dialog listens to the content's scroll bar and
// repaints as a whole, header and footer included.
TEST (MultipageDialogRepaint, ScrollingALongPageRepaintsTheWholeDialog)
{
    LongPageOnWindow shown;
    ASSERT_TRUE (shown.settle());

    auto& bar = shown.scrollBar();
    ASSERT_GT (bar.getMaximumRangeLimit(), bar.getCurrentRangeSize()) << "the page must be longer than the dialog";

    shown.dialog->painted = {};
    bar.setCurrentRangeStart (bar.getCurrentRangeStart() + 120.0);

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the dialog to repaint as a whole after scrolling",
                                                  [&shown] { return shown.dialog->paintedAsAWhole(); }));
}

// A job's status text, sent from the "Tasks" thread, repaints every dialog of the state as a
// whole once the message thread gets to it.
TEST (MultipageDialogRepaint, AJobsStatusRepaintsTheDialogFromTheJobThread)
{
    LongPageOnWindow shown;
    ASSERT_TRUE (shown.settle());

    shown.dialog->painted = {};
    auto* job = new ReportingJob (*shown.state, {});
    State::Job::Ptr jobPtr (job);
    shown.state->addJob (jobPtr);

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the job to run and the dialog to repaint",
                                                  [&] { return job->ran.load() && shown.dialog->paintedAsAWhole(); }));
}

// The repaint that another thread posts is skipped when the component is gone by the time the
// message thread gets to it; one that is still there is repainted.
TEST (MultipageDialogRepaint, ARepaintPostedFromAnotherThreadSkipsAComponentThatWentMeanwhile)
{
    struct CountingComponent : public juce::Component
    {
        void paint (juce::Graphics&) override   { ++paints; }
        int paints = 0;
    };

    juce::Component window;
    window.setSize (200, 100);
    auto kept = std::make_unique<CountingComponent>();
    auto gone = std::make_unique<CountingComponent>();

    for (auto* c : { kept.get(), gone.get() })
    {
        window.addAndMakeVisible (*c);
        juce::WeakReference<juce::Component> firstReference (c);
    }

    kept->setBounds (0, 0, 100, 100);
    gone->setBounds (100, 0, 100, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the first paint", [&] { return kept->paints > 0; }));

    const auto paintsBefore = kept->paints;

    std::thread worker ([c1 = kept.get(), c2 = gone.get()]
    {
        SafeAsyncCall::repaint (c1);
        SafeAsyncCall::repaint (c2);
    });

    worker.join();
    gone.reset();

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the kept component to repaint", [&] { return kept->paints > paintsBefore; }));
    window.removeFromDesktop();
}

} // namespace kobu::multipage::test
