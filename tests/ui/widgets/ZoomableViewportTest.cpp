// The zoomable viewport: fitting an area (the zoom limits, the centring, listeners that are
// gone), the snapshot that stands in for the content while it changes, the panel of a popup
// (its size, content area, resizing and placement, the dark layer behind it) and the
// scrolling of a drag near the edges.

#include "ui/widgets/ZoomableViewport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kobu
{

namespace
{
    // Stands for an outside listener in the zoom tests. The counts let a test require one call for
    // one zoom, and lastZoom shows the value that was passed along with it.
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

// Each case starts with a new 800 by 600 viewport, so the zoom and limit of one case can't affect
// the next.
TEST (ZoomableViewport, ZoomingToAnAreaFitsItWithinTheLimits)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
        // The fit is the smaller of the two ratios of view to area, then limited. 400 by 600 gives
        // min (2, 1) = 1. 8000 by 6000 gives 0.1, which is raised to 0.25. 100 by 100 gives min
        // (8, 6) = 6, which is cut to 3, or to 0.2 in the third case: the upper limit has the last
        // word, even below 0.25.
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
        // The limit has to be in place before zoomToRectangle(), whose result depends on it.
        viewport.maxZoomFactor = c.maxZoom;

        CountingZoomListener listener;
        viewport.addZoomListener (&listener);
        viewport.zoomToRectangle (c.area);

        EXPECT_FLOAT_EQ (viewport.getZoomFactor(), c.expected);
        // The zoom reaches the content as a transform; mat00 is its horizontal scale.
        EXPECT_FLOAT_EQ (viewport.getContentComponent()->getTransform().mat00, c.expected);
        EXPECT_EQ (listener.positions, 1);
        EXPECT_EQ (listener.zooms, 1);
        EXPECT_FLOAT_EQ (listener.lastZoom, c.expected);
    }
}

// The first area runs from -10 to 10 and from -5 to 5, so its centre is the origin. The zoom
// changes, but both scroll bar ranges have to stay equal to those taken before it.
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
    // The listener is destroyed while it is still registered. The next zoom has to pass over it
    // and still reach the one added after it.
    gone = nullptr;

    viewport.zoomToRectangle ({ -10, -5, 20, 10 });
    EXPECT_EQ (viewport.getHorizontalScrollBar().getCurrentRange(), h);
    EXPECT_EQ (viewport.getVerticalScrollBar().getCurrentRange(), v);
    EXPECT_EQ (kept.zooms, 1);

    // An area elsewhere moves them to centre it.
    viewport.zoomToRectangle ({ 600, 600, 200, 200 });
    // This area has its centre at (700, 700), away from the origin, so the horizontal range can't
    // stay as it was.
    EXPECT_NE (viewport.getHorizontalScrollBar().getCurrentRange(), h);
}

// Making the snapshot hides the content and clearing it shows the content again, so the two calls
// belong together: a snapshot left in place would leave the content invisible.
TEST (ZoomableViewport, TheSnapshotStandsInForTheContentUntilCleared)
{
    ZoomableViewport viewport;
    viewport.setSize (400, 300);
    viewport.setContent (sizedComponent (200, 100));

    viewport.makeSwapSnapshot (1.008f);
    EXPECT_TRUE (viewport.hasSwapSnapshot());
    EXPECT_FALSE (viewport.getContentComponent()->isVisible());
    // A new snapshot starts fully opaque, with the scale step kept as it was passed in.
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

    // release() gives the raw pointer away, so the test holds no owner of the component after this
    // call.
    viewport.showModalComponent (sizedComponent (300, 200, "Edit Parameter").release(), { 10, 10, 100, 50 });
    auto* holder = viewport.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr);
    // The panel adds 10 on each side of the content, 42 above it and 10 below it: 300 + 20 = 320
    // and 200 + 52 = 252. In the 800 by 600 view that centres it at ((800 - 320) / 2, (600 - 252)
    // / 2) = (240, 174).
    EXPECT_EQ (holder->getWidth(), 320);
    EXPECT_EQ (holder->getHeight(), 252);
    EXPECT_EQ (holder->getContent()->getBounds(), juce::Rectangle<int> (10, 42, 300, 200));
    EXPECT_EQ (holder->getPosition(), juce::Point<int> (240, 174)) << "centred";
    EXPECT_EQ (viewport.modalWindowBounds, holder->getBounds()) << "the viewport knows where it is";

    // Only the content is resized here; the panel has to follow by itself, to 400 + 20 = 420 by
    // 100 + 52 = 152.
    holder->getContent()->setSize (400, 100);
    EXPECT_EQ (holder->getWidth(), 420);
    EXPECT_EQ (holder->getHeight(), 152);

    // A panel 20 high has no room for the 52 that surround the content. The content's height ends
    // at 0 instead of going negative, and its top is at 30 instead of 42.
    EXPECT_EQ (ZoomableViewport::Holder::getContentBounds (320, 20), juce::Rectangle<int> (10, 30, 300, 0));

    // Another popup replaces it; none closes it.
    viewport.showModalComponent (sizedComponent (10, 10).release(), {});
    EXPECT_NE (viewport.getCurrentModalWindow(), nullptr);
    // A null component closes the panel before the call returns, so no message loop has to run
    // here, unlike after a click on the dark layer.
    viewport.showModalComponent (nullptr, {});
    EXPECT_EQ (viewport.getCurrentModalWindow(), nullptr);
}

} // namespace kobu

namespace kobu
{

namespace
{
    /** A drag event of the component at a point given in the viewport's coordinates. */
    juce::MouseEvent viewportDragEventAt (juce::Component& c, ZoomableViewport& viewport, juce::Point<int> inViewport)
    {
        // Converting from the viewport to the component at the time of the call keeps the event at
        // the wanted place in the view, even after the content has scrolled.
        const auto p = c.getLocalPoint (&viewport, inViewport).toFloat();
        // The position and the mouse-down position are the same point, so the last argument has to
        // say that the mouse was dragged.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, true);
    }
} // namespace

// The steps run in order on one viewport, and each depends on the state the earlier ones left: a
// drag is armed by reaching the inner area, and only an armed drag scrolls.
TEST (ZoomableViewport, ADragScrollsNearTheEdgesOnlyAfterItHasBeenInside)
{
    ZoomableViewport viewport;
    viewport.setSize (600, 300);              // edge zones of min (600, 300) / 6 = 50 pixels
    viewport.setContent (sizedComponent (2000, 2000));

    juce::Component node;
    node.setSize (40, 40);
    // checkDragScroll() is static and is given only the event, so the component has to lie inside
    // the viewport's content for the call to reach this viewport.
    viewport.getContentComponent()->addAndMakeVisible (node);

    const struct
    {
        juce::Point<int> position;
        bool mouseUp;
        // The depth is how far the point lies inside an edge zone, negative at the left and top.
        // With zones of 50 in a 600 by 300 view, x = 20 gives 20 - 50 = -30, x = 590 gives 590 -
        // 550 = 40 and y = 5 gives 5 - 50 = -45. In the inner area, and after mouse up, it is 0.
        juce::Point<int> depth;
        bool armed, scrolling;
    } steps[] = {
        { { 20, 150 }, false, { -30, 0 }, false, false },      // begins in the left zone: no scrolling yet
        { { 10, 150 }, false, { -40, 0 }, false, false },
        { { 300, 150 }, false, { 0, 0 }, true, false },         // the inner area arms it
        { { 590, 290 }, false, { 40, 40 }, true, true },
        { { 300, 5 }, false, { 0, -45 }, true, true },
        { { 300, 150 }, false, { 0, 0 }, true, false },
        { { 0, 0 }, true, { 0, 0 }, false, false },            // mouse up ends it
        { { 590, 150 }, false, { 40, 0 }, false, false },       // and the next drag arms again
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.position.toString().toStdString() + (s.mouseUp ? " up" : ""));
        ZoomableViewport::checkDragScroll (viewportDragEventAt (node, viewport, s.position), s.mouseUp);
        EXPECT_EQ (viewport.getDragScrollDepth(), s.depth);
        EXPECT_EQ (viewport.isDragScrollArmed(), s.armed);
        // No message loop runs between the steps, so the scroll has no speed yet and returning to
        // the inner area stops the timer at once. The next test covers a scroll that is already
        // moving.
        EXPECT_EQ (viewport.isScrollTimerRunning(), s.scrolling);
    }

    // A component inside no viewport changes nothing.
    juce::Component parent, alone;
    parent.setSize (100, 100);
    parent.addAndMakeVisible (alone);
    // The point lies in the inner area, where an event from inside the viewport would arm it, so a
    // drag that stays unarmed shows that the event was ignored.
    ZoomableViewport::checkDragScroll (viewportDragEventAt (alone, viewport, { 300, 150 }), false);
    EXPECT_FALSE (viewport.isDragScrollArmed());
}

TEST (ZoomableViewport, ADragScrollRunsDownAfterThePointerLeavesTheEdgeZone)
{
    ZoomableViewport viewport;
    viewport.setSize (600, 300);
    viewport.setContent (sizedComponent (4000, 4000));

    juce::Component node;
    node.setSize (40, 40);
    viewport.getContentComponent()->addAndMakeVisible (node);

    const auto drag = [&] (juce::Point<int> p) { ZoomableViewport::checkDragScroll (viewportDragEventAt (node, viewport, p), false); };

    // The inner point comes first because a drag that begins in an edge zone doesn't scroll.
    drag ({ 300, 150 });
    drag ({ 595, 150 });
    ASSERT_TRUE (viewport.isScrollTimerRunning());

    const auto start = viewport.getHorizontalScrollBar().getCurrentRangeStart();
    // The speed builds up in timer callbacks, which need the message loop. Waiting for more than
    // 0.01 puts it clearly above the 0.005 checked below, so the return to the inner area finds a
    // scroll that is still fast.
    ASSERT_TRUE (test::runMessageLoopUntil ("the scroll to reach speed", [&] { return viewport.getScrollSpeed().x > 0.01; }));
    EXPECT_GT (viewport.getHorizontalScrollBar().getCurrentRangeStart(), start);
    // y = 150 lies outside the top and bottom zones, so the vertical speed has to remain exactly
    // zero.
    EXPECT_EQ (viewport.getScrollSpeed().y, 0.0);

    // Back in the inner area the scroll goes on while it is fast, and stops once it is slow.
    drag ({ 300, 150 });
    EXPECT_TRUE (viewport.isScrollTimerRunning()) << "stopped at a speed of " << viewport.getScrollSpeed().x;
    ASSERT_TRUE (test::runMessageLoopUntil ("the scroll to run down", [&] { return ! viewport.isScrollTimerRunning(); }));
    EXPECT_LT (std::abs (viewport.getScrollSpeed().x), 0.005);

    // Mouse up stops it at once.
    drag ({ 595, 150 });
    ASSERT_TRUE (test::runMessageLoopUntil ("the scroll to reach speed", [&] { return viewport.getScrollSpeed().x > 0.01; }));
    // The pointer is still in the edge zone, so it is the mouse up alone that ends the scroll. The
    // speed is reset to zero instead of running down.
    ZoomableViewport::checkDragScroll (viewportDragEventAt (node, viewport, { 595, 150 }), true);
    EXPECT_FALSE (viewport.isScrollTimerRunning());
    EXPECT_EQ (viewport.getScrollSpeed(), juce::Point<double>());
}

TEST (ZoomableViewport, ADarkLayerLiesBehindAPopupPanelAndAClickOnItClosesThePanel)
{
    // A plain light grey with a brightness of about 0.75 (192 of 255), so that darkened and
    // untouched pixels are easy to tell apart.
    struct Light : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xffc0c0c0)); }
    };

    ZoomableViewport viewport;
    viewport.setSize (800, 600);
    viewport.setContent (std::make_unique<Light>());
    viewport.getContentComponent()->setBounds (viewport.getLocalBounds());

    auto& dark = viewport.getDarkOverlay();
    // The layer exists from the start but has no parent while no panel is open.
    EXPECT_EQ (dark.getParentComponent(), nullptr);

    const juce::Rectangle<int> target (20, 500, 100, 50);
    viewport.showModalComponent (sizedComponent (300, 200, "Edit").release(), target);
    auto* holder = viewport.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr);
    ASSERT_EQ (dark.getParentComponent(), &viewport);
    EXPECT_TRUE (dark.isVisible());
    EXPECT_EQ (dark.getBounds(), viewport.getLocalBounds());
    EXPECT_EQ (viewport.modalArea, target.toFloat());
    // In JUCE a lower child index lies further back. The parent check above has to come first: the
    // index of a component that is no child is -1, which would pass here too.
    EXPECT_LT (viewport.getIndexOfChildComponent (&dark), viewport.getIndexOfChildComponent (holder));

    const auto picture = viewport.createComponentSnapshot (viewport.getLocalBounds());
    // The panel covers x 240 to 560 and y 174 to 426, so neither sampled point lies under it.
    // (780, 20) is also outside the target, while (70, 525) is the target's centre.
    EXPECT_LT (picture.getPixelAt (780, 20).getBrightness(), 0.4f) << "the view is darkened";
    EXPECT_EQ (picture.getPixelAt (70, 525), juce::Colour (0xffc0c0c0)) << "the target stays clear";

    // The layer follows the view.
    viewport.setSize (900, 700);
    EXPECT_EQ (dark.getBounds(), viewport.getLocalBounds());

    // A click beside the panel closes it, after the click.
    const auto p = juce::Point<float> (880.0f, 20.0f);
    dark.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                      1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dark, &dark, juce::Time::getCurrentTime(), p,
                                      juce::Time::getCurrentTime(), 1, false));
    // The panel outlives the mouse-down call and goes only when the message loop runs, so it isn't
    // destroyed while the click is still being handled.
    EXPECT_NE (viewport.getCurrentModalWindow(), nullptr);
    ASSERT_TRUE (test::runMessageLoopUntil ("the panel to close", [&] { return viewport.getCurrentModalWindow() == nullptr; }));
    EXPECT_EQ (dark.getParentComponent(), nullptr);
    EXPECT_FALSE (dark.isVisible());
}

TEST (ZoomableViewport, APopupPanelGrowsWithTheZoomButNeverShrinksOrLeavesTheView)
{
    // The scale is the zoom to the power of 0.7, held so that the panel keeps 50 of the view free,
    // and at least 1. For zoom 4 the power gives about 2.64, but the height allows only (600 - 50)
    // / 252, about 2.18. A panel of no size gets 1.
    const struct { int viewW, viewH, holderW, holderH; float zoom, expected; } cases[] = {
        { 800, 600, 320, 252, 1.0f, 1.0f },
        { 800, 600, 320, 252, 0.25f, 1.0f },                    // zoomed out: never below 1
        { 1600, 1200, 320, 252, 2.0f, std::pow (2.0f, 0.7f) },
        { 800, 600, 320, 252, 4.0f, 550.0f / 252.0f },         // limited by the view's height
        { 400, 300, 500, 400, 2.0f, 1.0f },                     // larger than the view: left at 1
        { 800, 600, 0, 0, 2.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ZoomableViewport::getModalScale (c.viewW, c.viewH, c.holderW, c.holderH, c.zoom), c.expected)
            << c.viewW << "x" << c.viewH << " " << c.holderW << "x" << c.holderH << " zoom " << c.zoom;

    ZoomableViewport viewport;
    viewport.setSize (1600, 1200);
    viewport.setContent (sizedComponent (4000, 4000));
    viewport.zoomToRectangle ({ 0, 0, 800, 600 });
    const auto zoom = viewport.getZoomFactor();
    // Without a zoom above 1 the expected scale would be 1 as well, and the check below couldn't
    // tell a scaled panel from an unscaled one.
    ASSERT_GT (zoom, 1.0f);

    viewport.showModalComponent (sizedComponent (300, 200, "Edit").release(), { 10, 10, 100, 50 });
    auto* holder = viewport.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr);
    // 320 by 252 is the panel's size before scaling, from the content's 300 by 200. The scale is
    // applied as a transform.
    EXPECT_FLOAT_EQ (holder->getTransform().mat00, ZoomableViewport::getModalScale (1600, 1200, 320, 252, zoom));
    viewport.showModalComponent (nullptr, {});
}

TEST (ZoomableViewport, APopupPanelIsDrawnOverABlurredPictureOfWhatLiesBehindIt)
{
    struct Red : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::red); }
    };

    ZoomableViewport viewport;
    viewport.setSize (800, 600);
    auto content = std::make_unique<Red>();
    viewport.setContent (std::move (content));
    viewport.getContentComponent()->setBounds (viewport.getLocalBounds());   // red behind the whole view

    viewport.showModalComponent (sizedComponent (300, 200, "Edit").release(), { 10, 10, 100, 50 });
    auto* holder = viewport.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr);

    const auto& picture = holder->backgroundImage;
    ASSERT_TRUE (picture.isValid());
    // The picture has half the panel's size in each direction, here 160 by 126 for a panel of 320
    // by 252.
    EXPECT_EQ (picture.getWidth(), holder->getWidth() / 2);
    EXPECT_EQ (picture.getHeight(), holder->getHeight() / 2);

    // The picture is of the content behind the panel, not of the panel.
    const auto centre = picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2);
    // The limits leave room for what the blur and any tint do to the colour; the pixel only has to
    // be clearly red.
    EXPECT_GT (centre.getRed(), 200) << centre.toDisplayString (true);
    EXPECT_LT (centre.getGreen(), 50) << centre.toDisplayString (true);

    viewport.showModalComponent (nullptr, {});
}

} // namespace kobu
