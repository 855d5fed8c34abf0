// The viewport that reports its visible area to weakly held listeners.

#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/ViewportWithScrollCallback.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace viewportTests
{
    // Writes one entry per call, the listener's name and the top of the visible area, into a log
    // the test owns. Several recorders share that log, so the order of its entries shows the order
    // in which they were told.
    struct Recorder : public ViewportWithScrollCallback::Listener
    {
        Recorder (juce::StringArray& logToUse, juce::String nameToUse) : log (logToUse), name (nameToUse) {}

        void viewportScrolled (juce::Rectangle<int> area) override  { log.add (name + " " + juce::String (area.getY())); }

        juce::StringArray& log;
        juce::String name;
    };

    /** A viewport of 100 x 100 over content 100 x 1000. */
    struct Scroller
    {
        // Content ten times as high as the view leaves ample room to scroll, so the positions the
        // tests set, 300 at most, are reached without being clamped.
        Scroller()
        {
            content.setSize (100, 1000);
            // Passing false keeps the viewport from deleting the content, which is a member here
            // and not allocated on its own.
            viewport.setViewedComponent (&content, false);
            viewport.setSize (100, 100);
        }

        ViewportWithScrollCallback viewport;
        juce::Component content;
    };
} // namespace viewportTests

TEST (ViewportWithScrollCallback, TellsLiveListenersOnceAndDropsDestroyedOnes)
{
    using viewportTests::Recorder;

    viewportTests::Scroller s;
    juce::StringArray log;
    auto first = std::make_unique<Recorder> (log, "first");
    Recorder second (log, "second");
    Recorder stranger (log, "stranger");

    s.viewport.addScrollListener (first.get());
    // Adding the same listener again must not register it twice: the log below has a single "first
    // 50".
    s.viewport.addScrollListener (first.get());
    s.viewport.addScrollListener (&second);
    // Removing a listener that was never added must leave the others registered.
    s.viewport.removeScrollListener (&stranger);

    s.viewport.setViewPosition (0, 50);
    EXPECT_EQ (log, juce::StringArray ({ "first 50", "second 50" }));

    // Destroyed between two scrolls: skipped, and the next listener is still told.
    first.reset();
    log.clear();
    s.viewport.setViewPosition (0, 120);
    EXPECT_EQ (log, juce::StringArray ("second 120"));
    EXPECT_EQ (s.viewport.getLastVisibleArea().getY(), 120);

    s.viewport.removeScrollListener (&second);
    log.clear();
    s.viewport.setViewPosition (0, 10);
    EXPECT_TRUE (log.isEmpty());
}

TEST (ViewportWithScrollCallback, TheRendererKnowsTheShownPosition)
{
    viewportTests::Scroller s;
    MarkdownRenderer renderer ({});
    // The renderer is declared after the scroller and so is destroyed first, while still
    // registered.
    s.viewport.addScrollListener (&renderer);

    s.viewport.setViewPosition (0, 300);
    EXPECT_EQ (renderer.currentScrollY, 300.0f);
}

} // namespace kobu::test
