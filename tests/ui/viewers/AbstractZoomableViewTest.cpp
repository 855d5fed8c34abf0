/*
 * Drives a zoomable view without a window, by handing made-up mouse events, wheel steps and key
 * states straight to its handlers and then comparing the visible range and the zoom factor. The
 * range is a part of 0 to 1 and the zoom is one divided by its length, so the two have to change
 * together. Drag zooms go through an undo manager and are animated, so tests of them must run the
 * message loop until the animation ends before they check the window. Key movement is tested at
 * two levels: the listener that turns held keys into speeds, ticked by hand, and the view that
 * applies those speeds.
 */
#include "ui/viewers/AbstractZoomableView.h"
#include "ui/widgets/MouseNavigationButtons.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using kobu::AbstractZoomableView;
using Movement = AbstractZoomableView::WASDKeyListener::MovementType;

// A view of 1000 values over a 1000-pixel content.
struct TestZoomableView : public AbstractZoomableView
{
    TestZoomableView()
    {
        // The width is set before the content is handed over. At 1000 pixels, pixel positions
        // convert easily: x = 200 is 0.2 of the visible window.
        content.setSize (1000, 100);
        initialiseContent (content);
    }

    juce::String getTextForXValue (float x) const override  { return juce::String (x); }
    double getNumXValues() const override                    { return 1000.0; }
    // Gives the view a history of its own, which the tests read to see whether a drag was
    // recorded.
    juce::UndoManager* getUndoManager() override             { return &undoManager; }

    juce::Component content;
    juce::UndoManager undoManager;
};

// Builds an event at x for a press at downX. The same component serves as event and original
// component, so no coordinates are converted, and the event counts as dragged as soon as the two
// positions differ.
juce::MouseEvent zoomableTestEvent (juce::Component& c, float x, float downX, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 10.0f }, mods,
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { downX, 10.0f }, now, 1, x != downX);
}

// Checks start, end and zoom together, so a zoom factor that no longer fits the range is noticed.
// The tolerance leaves room for positions that pass through float.
void expectWindow (AbstractZoomableView& v, double start, double end, double zoom)
{
    EXPECT_NEAR (v.getVisibleRange().getStart(), start, 1e-4);
    EXPECT_NEAR (v.getVisibleRange().getEnd(), end, 1e-4);
    EXPECT_NEAR (v.getZoomFactor(), zoom, 1e-4);
}

const juce::ModifierKeys zoomableCtrl (juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys zoomableShift (juce::ModifierKeys::shiftModifier);

TEST (AbstractZoomableViewTest, TheWheelScrollsOrZoomsAroundTheMouse)
{
    struct Case { juce::ModifierKeys mods; float x; float deltaY; int times; double start, end, zoom; };
    // One step multiplies the zoom by 1.2 and keeps the value under the mouse in place. With the
    // mouse at 500 of 1000 the window shrinks to 0.8333 and the 0.1667 cut off is split evenly,
    // giving about 0.0833 to 0.9167. With the mouse at 0 everything is cut off at the right. The
    // 200 steps in the last case run into the upper limit.
    const Case cases[] = {
        { {}, 500, 1.0f, 1, 0.0, 1.0, 1.0 },                      // at zoom 1 nothing scrolls
        { zoomableCtrl, 0, 1.0f, 1, 0.0, 1.0 / 1.2, 1.2 },
        { zoomableCtrl, 500, 1.0f, 1, 0.5 * (1.0 - 1.0 / 1.2), 1.0 - 0.5 * (1.0 - 1.0 / 1.2), 1.2 },
        { zoomableCtrl, 500, -1.0f, 1, 0.0, 1.0, 1.0 },          // never below 1
        { zoomableCtrl, 500, 0.0f, 1, 0.0, 1.0, 1.0 },
        { zoomableCtrl, 0, 1.0f, 200, 0.0, 1.0 / AbstractZoomableView::maxZoomFactor, AbstractZoomableView::maxZoomFactor },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + " " + juce::String (c.deltaY));
        // Each case gets a fresh view, since zoom and range would otherwise carry over from the
        // case before.
        TestZoomableView v;

        for (int i = 0; i < c.times; ++i)
            v.handleMouseWheel (c.x, c.mods, c.deltaY);

        expectWindow (v, c.start, c.end, c.zoom);
    }

    // Zoomed in, the plain wheel moves by a third of the window; up goes toward 0.
    TestZoomableView v;

    for (int i = 0; i < 10; ++i)
        v.handleMouseWheel (0, zoomableCtrl, 1.0f);

    // The zoom reached is read back and not assumed, so the scroll checks hold for any zoom above
    // 1.
    const auto zoom = v.getZoomFactor();
    const auto length = v.getVisibleRange().getLength();
    EXPECT_NEAR (length, 1.0 / zoom, 1e-9);
    v.setVisibleRange ({ 0.5, 0.5 + length });
    v.handleMouseWheel (0, {}, 1.0f);
    // The step is rounded to float in the expected value too, because that rounding alone can
    // exceed the tolerance of 1e-9.
    EXPECT_NEAR (v.getVisibleRange().getStart(), 0.5 - (double) (float) (length * 0.33), 1e-9);
    // The first step down returns to 0.5 and the second goes one step beyond it, so the start ends
    // as far above 0.5 as it was below.
    v.handleMouseWheel (0, {}, -1.0f);
    v.handleMouseWheel (0, {}, -1.0f);
    EXPECT_NEAR (v.getVisibleRange().getStart(), 0.5 + (double) (float) (length * 0.33), 1e-6);
    EXPECT_NEAR (v.getVisibleRange().getLength(), length, 1e-6);

    // A content without width does not zoom.
    v.content.setSize (0, 100);
    v.handleMouseWheel (0, zoomableCtrl, 1.0f);
    EXPECT_EQ (v.getZoomFactor(), zoom);
}

TEST (AbstractZoomableViewTest, AShiftDragZoomsToTheSelectionAndUndoes)
{
    TestZoomableView v;
    auto& c = v.content;

    // The last argument tells the phases of the gesture apart: 0 is the press, 2 a drag and 1 the
    // release. The zoom happens at the release, while the selection can already be read during the
    // drag.
    v.handleMouseEvent (zoomableTestEvent (c, 200, 200, zoomableShift), 0);
    v.handleMouseEvent (zoomableTestEvent (c, 400, 200, zoomableShift), 2);
    EXPECT_EQ (v.getDragZoomRange(), juce::Range<int> (200, 400));
    v.handleMouseEvent (zoomableTestEvent (c, 400, 200, zoomableShift), 1);

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the zoom animation", [&] { return ! v.isZoomAnimating(); }));
    // Pixels 200 to 400 of 1000 are 0.2 to 0.4 of the full range, and a window of 0.2 means a zoom
    // of 1 / 0.2 = 5.
    expectWindow (v, 0.2, 0.4, 5.0);

    ASSERT_TRUE (v.undoManager.undo());
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the undo animation", [&] { return ! v.isZoomAnimating(); }));
    expectWindow (v, 0.0, 1.0, 1.0);
    // Empties the history so that the canUndo checks below speak only of the drags that follow.
    v.undoManager.clearUndoHistory();

    // Shift let go before the release: nothing happens and nothing is recorded.
    v.handleMouseEvent (zoomableTestEvent (c, 200, 200, zoomableShift), 0);
    v.handleMouseEvent (zoomableTestEvent (c, 400, 200, zoomableShift), 2);
    v.handleMouseEvent (zoomableTestEvent (c, 400, 200, {}), 1);
    EXPECT_FALSE (v.isZoomAnimating());
    EXPECT_FALSE (v.undoManager.canUndo());

    // A selection without width is ignored instead of dividing the zoom by zero.
    v.handleMouseEvent (zoomableTestEvent (c, 300, 300, zoomableShift), 0);
    v.handleMouseEvent (zoomableTestEvent (c, 300, 300, zoomableShift), 2);
    v.handleMouseEvent (zoomableTestEvent (c, 300, 300, zoomableShift), 1);
    EXPECT_FALSE (v.isZoomAnimating());
    EXPECT_FALSE (v.undoManager.canUndo());
    expectWindow (v, 0.0, 1.0, 1.0);
}

TEST (AbstractZoomableViewTest, TheMousesBackAndForwardButtonsUndoAndRedoADragZoom)
{
    const juce::ModifierKeys back (kobu::MouseNavigationButtons::backButtonModifier);
    const juce::ModifierKeys forward (kobu::MouseNavigationButtons::forwardButtonModifier);

    TestZoomableView v;
    auto& c = v.content;

    v.handleMouseEvent (zoomableTestEvent (c, 200, 200, zoomableShift), 0);
    v.handleMouseEvent (zoomableTestEvent (c, 400, 200, zoomableShift), 2);
    v.handleMouseEvent (zoomableTestEvent (c, 400, 200, zoomableShift), 1);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the zoom animation", [&] { return ! v.isZoomAnimating(); }));
    expectWindow (v, 0.2, 0.4, 5.0);

    struct Step { const char* what; juce::ModifierKeys button; double start, end, zoom; };

    // The order is fixed: forward can redo only what back has just undone. Each step starts from
    // the window the one before it left.
    for (const auto& step : { Step { "back undoes", back, 0.0, 1.0, 1.0 },
                              Step { "forward redoes", forward, 0.2, 0.4, 5.0 } })
    {
        SCOPED_TRACE (step.what);
        // The press alone triggers the action, without a release. It must not start a selection
        // either, which the isDragZooming check confirms.
        v.handleMouseEvent (zoomableTestEvent (c, 500, 500, step.button), 0);
        ASSERT_TRUE (kobu::test::runMessageLoopUntil (step.what, [&] { return ! v.isZoomAnimating(); }));
        expectWindow (v, step.start, step.end, step.zoom);
        EXPECT_FALSE (v.isDragZooming());
    }
}

TEST (AbstractZoomableViewTest, TheSelectionRunsBetweenTheRoundedPixelsOfPressAndDrag)
{
    struct Case { float down, x; juce::Range<int> expected; };

    // Both ends are rounded to the nearest pixel and then sorted. The second case drags to the
    // left: 200.6 becomes 201 and 100.4 becomes 100, giving 100 to 201 and not a reversed or empty
    // range.
    for (const auto& c : { Case { 200.0f, 400.6f, { 200, 401 } },
                           Case { 200.6f, 100.4f, { 100, 201 } },
                           Case { 200.0f, 399.4f, { 200, 399 } } })
    {
        TestZoomableView v;
        v.handleMouseEvent (zoomableTestEvent (v.content, c.down, c.down, zoomableShift), 0);
        v.handleMouseEvent (zoomableTestEvent (v.content, c.x, c.down, zoomableShift), 2);
        EXPECT_EQ (v.getDragZoomRange(), c.expected) << c.down << " to " << c.x;
    }
}

TEST (AbstractZoomableViewTest, DraggingTheContentMovesTheWindowAgainstTheMouse)
{
    TestZoomableView v;
    v.handleMouseWheel (0, zoomableCtrl, 1.0f);
    v.setVisibleRange ({ 0.5, 0.75 });

    auto& c = v.content;
    v.handleMouseEvent (zoomableTestEvent (c, 300, 300, {}), 0);
    v.handleMouseEvent (zoomableTestEvent (c, 400, 300, {}), 2);

    // The mouse moves 100 of 1000 pixels, a tenth of the window. The window is 0.25 long, so it
    // shifts by 0.025, and it shifts toward 0 because the content follows the mouse to the right.
    EXPECT_NEAR (v.getVisibleRange().getStart(), 0.475, 1e-6);
    EXPECT_NEAR (v.getVisibleRange().getEnd(), 0.725, 1e-6);
}

TEST (AbstractZoomableViewTest, HeldKeysRampTheirSpeedsAndCancelEachOther)
{
    juce::Component target;
    std::vector<std::pair<Movement, double>> calls;
    // Every call is recorded, so both the speeds and the number of calls can be checked.
    AbstractZoomableView::WASDKeyListener keys (target, [&] (Movement m, double v) { calls.push_back ({ m, v }); return true; });

    // Sets the complete group of keys that are down, replacing the last one, and returns whether
    // they ask for any movement. An empty string releases all of them.
    auto hold = [&] (const char* letters) { return keys.updateKeyStates ([letters] (char c) { return std::strchr (letters, c) != nullptr; }); };

    // The result tells whether the key was taken: a movement letter is, while any other letter is
    // left for someone else to handle.
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress ('d'), &target));
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress ('x'), &target));

    ASSERT_TRUE (hold ("d"));
    EXPECT_TRUE (keys.isMoving());

    // The ticks are called directly, so the ramp does not depend on timer precision. The speed
    // rises by a seventh per tick, 1/7, 2/7 and so on, reaches 1 at the seventh and stays there
    // for the last two.
    for (int i = 0; i < 9; ++i)
        keys.tick (false);

    ASSERT_EQ (calls.size(), 9u);

    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ (calls[i].first, Movement::horizontal);
        EXPECT_NEAR (calls[i].second, juce::jmin (1.0, (double) (i + 1) / 7.0), 1e-9);
    }

    // Released: the speed falls to 0 over seven ticks, then the timer stops.
    calls.clear();
    EXPECT_FALSE (hold (""));

    for (int i = 0; i < 7; ++i)
        keys.tick (false);

    // Six calls for seven ticks: the speeds are 6/7 down to 1/7, and the seventh tick reaches 0,
    // which makes no call and ends the movement.
    ASSERT_EQ (calls.size(), 6u);
    EXPECT_NEAR (calls.back().second, 1.0 / 7.0, 1e-9);
    EXPECT_FALSE (keys.isMoving());

    // Opposite keys cancel; Shift triples the zoom speed.
    calls.clear();
    EXPECT_FALSE (hold ("ad"));
    EXPECT_TRUE (hold ("ws") == false && hold ("w"));

    // Seven ticks bring the speed to its full 1, and the Shift flag passed to tick multiplies it
    // by three.
    for (int i = 0; i < 7; ++i)
        keys.tick (true);

    EXPECT_EQ (calls.back().first, Movement::zoom);
    EXPECT_NEAR (calls.back().second, 3.0, 1e-9);
}

TEST (AbstractZoomableViewTest, EachLetterDrivesItsMovementWithItsSign)
{
    struct Case { const char* held; Movement movement; double speed; };
    const Case cases[] = {
        { "q", Movement::rotation, 1.0 },
        { "e", Movement::rotation, -1.0 },
        { "a", Movement::horizontal, -1.0 },
        { "d", Movement::horizontal, 1.0 },
        { "w", Movement::zoom, 1.0 },
        { "s", Movement::zoom, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.held);
        juce::Component target;
        std::vector<std::pair<Movement, double>> calls;
        // This callback returns false, unlike the one above. The seven calls counted below show
        // that a refused movement does not stop the ramp.
        AbstractZoomableView::WASDKeyListener keys (target, [&] (Movement m, double v) { calls.push_back ({ m, v }); return false; });

        ASSERT_TRUE (keys.updateKeyStates ([&] (char l) { return l == c.held[0]; }));

        for (int i = 0; i < 7; ++i)
            keys.tick (false);

        ASSERT_EQ (calls.size(), 7u);
        EXPECT_EQ (calls.back().first, c.movement);
        EXPECT_NEAR (calls.back().second, c.speed, 1e-9);
        EXPECT_NEAR (calls.front().second, c.speed / 7.0, 1e-9);
    }
}

TEST (AbstractZoomableViewTest, ReleasingOneOfTwoOppositeKeysMovesTheOtherWay)
{
    juce::Component target;
    std::vector<std::pair<Movement, double>> calls;
    AbstractZoomableView::WASDKeyListener keys (target, [&] (Movement m, double v) { calls.push_back ({ m, v }); return true; });

    EXPECT_FALSE (keys.updateKeyStates ([] (char l) { return l == 'a' || l == 'd'; }));
    EXPECT_FALSE (keys.isMoving());

    // Only d is still down, so what cancelled the movement is gone. The first tick already moves
    // to the right, without a new press of d.
    ASSERT_TRUE (keys.updateKeyStates ([] (char l) { return l == 'd'; }));
    keys.tick (false);

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, Movement::horizontal);
    EXPECT_GT (calls[0].second, 0.0);
}

TEST (AbstractZoomableViewTest, KeyMovementsMoveAndZoomTheView)
{
    TestZoomableView v;

    // The view has nothing to rotate, so it refuses the movement and leaves the window as it was.
    EXPECT_FALSE (v.applyMovement (Movement::rotation, 1.0));
    expectWindow (v, 0.0, 1.0, 1.0);

    EXPECT_TRUE (v.applyMovement (Movement::zoom, 1.0));
    const auto zoom = 1.1;
    EXPECT_NEAR (v.getZoomFactor(), zoom, 1e-9);
    // Key zooms have no mouse position here and keep the middle of the content, pixel 500, in
    // place: half of the 1 - 1 / 1.1 cut off, about 0.045, lies on the left.
    const auto start = 500.0 / 1000.0 * (1.0 - 1.0 / zoom);
    EXPECT_NEAR (v.getVisibleRange().getStart(), start, 1e-9);

    EXPECT_TRUE (v.applyMovement (Movement::horizontal, 1.0));
    // A step at full speed is 0.02 of the window, about 0.018 at this zoom, so movement looks
    // equally fast at each zoom.
    EXPECT_NEAR (v.getVisibleRange().getStart(), start + 0.02 / zoom, 1e-9);

    // Far more steps than needed to get back out, so the zoom has to stop at 1 and the window at
    // exactly the full range.
    for (int i = 0; i < 100; ++i)
        v.applyMovement (Movement::zoom, -3.0);

    expectWindow (v, 0.0, 1.0, 1.0);
}

} // namespace
