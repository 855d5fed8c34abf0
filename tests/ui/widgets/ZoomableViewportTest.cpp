// The zoomable viewport: fitting an area (the zoom limits, the centring, listeners that are
// gone), the snapshot that stands in for the content while it changes, and the panel of a
// popup (its size, content area, resizing and placement).

#include "ui/widgets/ZoomableViewport.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu
{

namespace
{
    struct CountingZoomListener : public ZoomableViewport::ZoomListener
    {
        void zoomChanged (float z) override                  { ++zooms; lastZoom = z; }
        void positionChanged (juce::Point<int>) override     { ++positions; }

        int zooms = 0, positions = 0;
        float lastZoom = 0.0f;
    };

    std::unique_ptr<juce::Component> sizedComponent (int w, int h, const juce::String& name = {})
    {
        auto c = std::make_unique<juce::Component> (name);
        c->setSize (w, h);
        return c;
    }
} // namespace

TEST (ZoomableViewport, ZoomingToAnAreaFitsItWithinTheLimits)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
        float maxZoom, expected;
    } cases[] = {
        { "fits exactly", { 0, 0, 400, 600 }, 3.0f, 1.0f },
        { "a fit of 0.1 is raised to 0.25", { 0, 0, 8000, 6000 }, 3.0f, 0.25f },
        { "the largest zoom wins over 0.25", { 0, 0, 100, 100 }, 0.2f, 0.2f },
        { "a small area is limited to the largest zoom", { 0, 0, 100, 100 }, 3.0f, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZoomableViewport viewport;
        viewport.setSize (800, 600);
        viewport.setContent (sizedComponent (1000, 1000));
        viewport.maxZoomFactor = c.maxZoom;

        CountingZoomListener listener;
        viewport.addZoomListener (&listener);
        viewport.zoomToRectangle (c.area);

        EXPECT_FLOAT_EQ (viewport.getZoomFactor(), c.expected);
        EXPECT_FLOAT_EQ (viewport.getContentComponent()->getTransform().mat00, c.expected);
        EXPECT_EQ (listener.positions, 1);
        EXPECT_EQ (listener.zooms, 1);
        EXPECT_FLOAT_EQ (listener.lastZoom, c.expected);
    }
}

TEST (ZoomableViewport, AnAreaCentredOnTheOriginLeavesTheScrollBarsAndGoneListenersAreSkipped)
{
    ZoomableViewport viewport;
    viewport.setSize (800, 600);
    viewport.setContent (sizedComponent (1000, 1000));
    const auto h = viewport.getHorizontalScrollBar().getCurrentRange();
    const auto v = viewport.getVerticalScrollBar().getCurrentRange();

    auto gone = std::make_unique<CountingZoomListener>();
    CountingZoomListener kept;
    viewport.addZoomListener (gone.get());
    viewport.addZoomListener (&kept);
    gone = nullptr;

    viewport.zoomToRectangle ({ -10, -5, 20, 10 });
    EXPECT_EQ (viewport.getHorizontalScrollBar().getCurrentRange(), h);
    EXPECT_EQ (viewport.getVerticalScrollBar().getCurrentRange(), v);
    EXPECT_EQ (kept.zooms, 1);

    // An area elsewhere moves them to centre it.
    viewport.zoomToRectangle ({ 600, 600, 200, 200 });
    EXPECT_NE (viewport.getHorizontalScrollBar().getCurrentRange(), h);
}

TEST (ZoomableViewport, TheSnapshotStandsInForTheContentUntilCleared)
{
    ZoomableViewport viewport;
    viewport.setSize (400, 300);
    viewport.setContent (sizedComponent (200, 100));

    viewport.makeSwapSnapshot (1.008f);
    EXPECT_TRUE (viewport.hasSwapSnapshot());
    EXPECT_FALSE (viewport.getContentComponent()->isVisible());
    EXPECT_FLOAT_EQ (viewport.getSwapAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (viewport.getSwapScaleStep(), 1.008f);

    viewport.clearSwapSnapshot();
    EXPECT_FALSE (viewport.hasSwapSnapshot());
    EXPECT_TRUE (viewport.getContentComponent()->isVisible());
}

TEST (ZoomableViewport, ThePopupPanelFollowsItsContent)
{
    ZoomableViewport viewport;
    viewport.setSize (800, 600);

    viewport.showModalComponent (sizedComponent (300, 200, "Edit Parameter").release(), { 10, 10, 100, 50 });
    auto* holder = viewport.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getWidth(), 320);
    EXPECT_EQ (holder->getHeight(), 252);
    EXPECT_EQ (holder->getContent()->getBounds(), juce::Rectangle<int> (10, 42, 300, 200));
    EXPECT_EQ (holder->getPosition(), juce::Point<int> (240, 174)) << "centred";
    EXPECT_EQ (viewport.modalWindowBounds, holder->getBounds()) << "the viewport knows where it is";

    holder->getContent()->setSize (400, 100);
    EXPECT_EQ (holder->getWidth(), 420);
    EXPECT_EQ (holder->getHeight(), 152);

    EXPECT_EQ (ZoomableViewport::Holder::getContentBounds (320, 20), juce::Rectangle<int> (10, 30, 300, 0));

    // Another popup replaces it; none closes it.
    viewport.showModalComponent (sizedComponent (10, 10).release(), {});
    EXPECT_NE (viewport.getCurrentModalWindow(), nullptr);
    viewport.showModalComponent (nullptr, {});
    EXPECT_EQ (viewport.getCurrentModalWindow(), nullptr);
}

} // namespace kobu
