/*
 * Turns mouse, wheel and key input into a window on an axis of 0 to 1. The new window goes to the
 * scroll bar, whose synchronous callback repaints the content, so the scroll bar's range is the
 * one store of what is visible. zoomFactor is kept beside it and has to change together with the
 * window's length, because zoomAround() relies on that length being 1 / zoomFactor.
 * initialiseContent() connects the content, the scroll bar, the drag position and the keys, and
 * has to run before input can have an effect.
 */
#include "ui/viewers/AbstractZoomableView.h"

#include "ui/widgets/MouseNavigationButtons.h"

#include <cmath>

namespace kobu
{

namespace
{
    bool zoomableViewHasModifier (juce::ModifierKeys mods)
    {
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    }

    struct ZoomableKeyMovement { char letter; int type; double sign; };

    // The type is both the MovementType value and the index into speeds, fastFactors and targets.
    const ZoomableKeyMovement zoomableKeyMovements[] = {
        { 'q', 0, 1.0 }, { 'e', 0, -1.0 }, { 'd', 1, 1.0 }, { 'a', 1, -1.0 }, { 'w', 2, 1.0 }, { 's', 2, -1.0 },
    };
}

//==============================================================================
AbstractZoomableView::WASDKeyListener::WASDKeyListener (juce::Component& c, Callback cb)
    : callback (std::move (cb)), component (&c)
{
    // A ramp takes seven ticks: from rest to a target of 1 the speed goes 1/7, 2/7 and so on.
    for (auto& s : speeds)
        s.reset (7);

    // The entries made here are the set of handled letters: keyPressed() tests for their presence
    // and updateKeyStates() loops over them.
    for (auto& m : zoomableKeyMovements)
        keyStates[m.letter] = false;

    c.addKeyListener (this);
    c.setWantsKeyboardFocus (true);
}

AbstractZoomableView::WASDKeyListener::~WASDKeyListener()
{
    stopTimer();

    if (component != nullptr)
        component->removeKeyListener (this);
}

bool AbstractZoomableView::WASDKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    // The limit of 128 rejects codes that only match after the cast to char: 369 would be cut to
    // 113, which is 'q'.
    return keyStates.count ((char) code) > 0 && code < 128;
}

bool AbstractZoomableView::WASDKeyListener::keyStateChanged (bool, juce::Component*)
{
    return updateKeyStates ([] (char c)
    {
        return juce::KeyPress::isKeyCurrentlyDown (c) || juce::KeyPress::isKeyCurrentlyDown ((int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c));
    });
}

bool AbstractZoomableView::WASDKeyListener::updateKeyStates (const std::function<bool (char)>& isLetterDown)
{
    // The callback doesn't say which key changed, so every letter is read anew. This also lets A
    // resume when D is released after the two have cancelled each other.
    for (auto& [letter, held] : keyStates)
        held = isLetterDown (letter);

    for (auto [a, b] : { std::pair<char, char> { 'a', 'd' }, { 'w', 's' }, { 'q', 'e' } })
    {
        if (keyStates[a] && keyStates[b])
            keyStates[a] = keyStates[b] = false;
    }

    for (auto& [letter, held] : keyStates)
    {
        if (held)
        {
            // Starting a running timer again would restart its interval and delay the next tick.
            if (! isTimerRunning())
                startTimer (15);

            return true;
        }
    }

    // A running timer is left alone here, so that tick() can ramp the speeds down to 0 and then
    // stop it.
    return false;
}

void AbstractZoomableView::WASDKeyListener::timerCallback()
{
    tick (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown());
}

void AbstractZoomableView::WASDKeyListener::tick (bool shiftDown)
{
    double targets[3] = { 0.0, 0.0, 0.0 };

    for (auto& m : zoomableKeyMovements)
        if (keyStates[m.letter])
            targets[m.type] = m.sign * (shiftDown ? fastFactors[m.type] : 1.0);

    // Setting an unchanged target doesn't restart the ramp, so this can be repeated on each tick.
    for (int i = 0; i < 3; ++i)
        speeds[i].setTargetValue (targets[i]);

    if (! callback)
        return;

    // A held key keeps the timer alive even if the ramp crosses 0, as when D gives way to A. After
    // a release the remaining speed does so, until the seventh tick yields 0.
    bool active = std::abs (targets[0]) > 0.5 || std::abs (targets[1]) > 0.5 || std::abs (targets[2]) > 0.5;

    // Movement comes before zoom, so the zoom works on the window that has already been moved.
    for (int type : { 1, 0, 2 })
    {
        const auto value = speeds[type].getNextValue();

        if (value != 0.0)
        {
            callback ((MovementType) type, value);
            active = active || std::abs (value) > 0.0005;
        }
    }

    if (! active)
        stopTimer();
}

//==============================================================================
bool AbstractZoomableView::DragZoomAction::perform()
{
    // Performing and undoing only start the animation and return at once. The action refers to the
    // view, which therefore has to outlive it.
    view.zoomAnimator.start (newWindow, newZoom);
    return true;
}

bool AbstractZoomableView::DragZoomAction::undo()
{
    view.zoomAnimator.start (oldWindow, oldZoom);
    return true;
}

void AbstractZoomableView::ZoomAnimator::start (juce::Range<double> target, double zoom)
{
    // Starting from what is visible now lets a new target take over in the middle of an animation
    // without a jump.
    startWindow = view.getVisibleRange();
    startZoom = view.zoomFactor;
    targetWindow = target;
    targetZoom = zoom;
    progress = 0.0;
    startTimer (15);
}

void AbstractZoomableView::ZoomAnimator::timerCallback()
{
    // Squaring makes the movement start slowly: half of the progress covers a quarter of the way.
    const auto t = juce::jmin (1.0, progress * progress);
    const auto s = (1.0 - t) * startWindow.getStart() + t * targetWindow.getStart();
    const auto e = juce::jmax ((1.0 - t) * startWindow.getEnd() + t * targetWindow.getEnd(), s);

    // Zoom times length stays constant: from zoom 2 and length 0.5, an interpolated length of 0.25
    // gives zoom 4. An empty window would divide by zero.
    if (e > s)
        view.zoomFactor = startZoom * (startWindow.getLength() / (e - s));

    view.setVisibleRange ({ s, e });
    progress += 0.04;

    if (progress >= 1.0)
    {
        // Interpolation stops short of the target (progress 0.96 gives t of about 0.92), so the
        // last tick sets the exact values.
        view.setVisibleRange (targetWindow);
        view.zoomFactor = targetZoom;
        stopTimer();
    }
}

//==============================================================================
AbstractZoomableView::AbstractZoomableView()
{
    scrollBar.setRangeLimits (0.0, 1.0, juce::dontSendNotification);
    scrollBar.setCurrentRange (0.0, 1.0, juce::dontSendNotification);
    position.setLimits ({ 0.0, 1.0 });
}

AbstractZoomableView::~AbstractZoomableView()
{
    // The fader is declared after the scroll bar and so destroyed before it; the bar must not keep
    // a pointer to it. The key listener's timer calls back into this object, so it goes here too.
    scrollBar.removeListener (this);
    scrollBar.removeListener (&fader);
    scrollBar.setLookAndFeel (nullptr);
    position.removeListener (this);
    keyListener.reset();
}

void AbstractZoomableView::initialiseContent (juce::Component& c)
{
    content = &c;
    // An opaque component has to paint its whole area, so the concrete view must leave no part of
    // the content undrawn.
    c.setOpaque (true);
    keyListener = std::make_unique<WASDKeyListener> (c, [this] (WASDKeyListener::MovementType t, double d) { return applyMovement (t, d); });
    c.addAndMakeVisible (scrollBar);
    scrollBar.addListener (this);
    fader.addScrollBarToFade (scrollBar);
    position.addListener (this);
}

void AbstractZoomableView::scrollBarMoved (juce::ScrollBar*, double)
{
    if (content != nullptr)
        content->repaint();
}

void AbstractZoomableView::positionChanged (Position&, double newPosition)
{
    // The position is the window's start and may reach 1, while the scroll bar keeps the length
    // and stops at the end: with length 0.25, a position of 0.9 shows 0.75 to 1.
    scrollBar.setCurrentRangeStart (newPosition, juce::sendNotificationSync);
}

void AbstractZoomableView::setVisibleRange (juce::Range<double> window)
{
    const auto r = juce::Range<double> (0.0, 1.0).constrainRange (window);

    if (r != scrollBar.getCurrentRange())
        scrollBar.setCurrentRange (r, juce::sendNotificationSync);
}

void AbstractZoomableView::updateMouseCursor (juce::ModifierKeys mods)
{
    if (content == nullptr)
        return;

    if (mods.isShiftDown())
        content->setMouseCursor (juce::MouseCursor::CrosshairCursor);
    else if (getCurrentTooltip().isNotEmpty())
        content->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        content->setMouseCursor (juce::MouseCursor::NormalCursor);
}

void AbstractZoomableView::handleMouseEvent (const juce::MouseEvent& e, int kind)
{
    updateMouseCursor (e.mods);

    const auto window = getVisibleRange();
    const auto width = content != nullptr ? (double) content->getWidth() : 0.0;

    if (kind == 0)
    {
        // The back and forward buttons come as the bits that a peer or host sets for them
        // (JUCE itself has none).
        if (e.mods.testFlags (MouseNavigationButtons::backButtonModifier))
        {
            if (auto* um = getUndoManager())
                um->undo();

            return;
        }

        if (e.mods.testFlags (MouseNavigationButtons::forwardButtonModifier))
        {
            if (auto* um = getUndoManager())
                um->redo();

            return;
        }

        if (e.mods.isShiftDown())
        {
            dragZooming = true;
            return;
        }

        if (! zoomableViewHasModifier (e.mods))
        {
            // The wheel, the keys and the animation move the window without telling position, so
            // it is brought up to date before the drag takes it as its origin.
            position.setPosition (window.getStart());
            position.beginDrag();
            return;
        }

        kind = 1;
    }

    if (kind == 1)
    {
        if (dragZooming)
        {
            dragZooming = false;

            // Letting go of Shift before the mouse button abandons the zoom.
            if (! e.mods.isShiftDown() || width <= 0.0)
                return;

            // The selection's pixels become fractions of the window. With width 800, window 0.2 to
            // 0.6 and pixels 200 to 400, a and b are 0.25, the new window is 0.3 to 0.4 and zoom
            // 2.5 becomes 10.
            const auto s = window.getStart(), length = window.getLength();
            const auto a = (double) (float) (dragZoomRange.getStart() / width);
            const auto b = (double) (float) ((dragZoomRange.getEnd() - dragZoomRange.getStart()) / width);
            const auto newStart = s + a * length;
            const auto newEnd = juce::jmax (newStart + b * length, newStart);

            // A selection without width would divide the zoom by zero.
            if (newEnd <= newStart)
                return;

            const auto newZoom = zoomFactor / ((newEnd - newStart) / length);
            auto action = std::make_unique<DragZoomAction> (*this, window, juce::Range<double> (newStart, newEnd), zoomFactor, newZoom);

            if (auto* um = getUndoManager())
            {
                // A transaction of its own makes each drag zoom a separate undo step. The manager
                // takes ownership of the action and performs it at once.
                um->beginNewTransaction();
                um->perform (action.release());
            }
            else
            {
                action->perform();
            }

            return;
        }

        position.endDrag();
        return;
    }

    if (kind == 2)
    {
        if (dragZooming)
        {
            const auto x = e.x;
            const auto x0 = e.getMouseDownX();
            // Ordered, so that dragging to the left works too: pressed at 300 and dragged to 120
            // gives 120 to 300.
            dragZoomRange = { juce::jmin (x, x0), juce::jmax (x, x0) };

            if (content != nullptr)
                content->repaint();

            return;
        }

        if (width <= 0.0)
            return;

        // The distance counts from the mouse down because drag() expects an offset from
        // beginDrag(). The sign flips so the data follows the mouse: 80 of 800 pixels to the
        // right, with length 0.4, lowers the start by 0.04.
        const auto d = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
        const auto moved = (float) ((double) (float) (d / width) * window.getLength());
        position.drag (-(double) moved);
    }
}

void AbstractZoomableView::zoomAround (double anchorX, double rawZoom)
{
    // Callers make sure that the content exists and has a width, which is a divisor below.
    const auto width = (double) content->getWidth();
    const auto oldZoom = zoomFactor;
    const auto newZoom = juce::jlimit (1.0, maxZoomFactor, rawZoom);
    // Keeps the axis value under the anchor in place. At the middle of window 0.2 to 0.7, going
    // from zoom 2 to 2.4 moves the start to about 0.242 and the length to 0.417, so the middle
    // stays at 0.45.
    const auto wanted = getVisibleRange().getStart() + (anchorX / width) * (1.0 / oldZoom - 1.0 / rawZoom);
    const auto length = 1.0 / newZoom;
    const auto start = juce::jlimit (0.0, juce::jmax (0.0, 1.0 - length), wanted);

    zoomFactor = newZoom;
    setVisibleRange ({ start, juce::jmax (start + length, start) });
}

void AbstractZoomableView::handleMouseWheel (float x, juce::ModifierKeys mods, float deltaY)
{
    if (zoomableViewHasModifier (mods))
    {
        if (content == nullptr || content->getWidth() == 0)
            return;

        const auto f = deltaY > 0.0f ? (double) 1.2f : (double) 0.8f;
        zoomAround ((double) x, zoomFactor * f);
        return;
    }

    const auto window = getVisibleRange();
    // Only the sign of deltaY counts; a step is 33% of the window. Wheeling up from 0.05 to 0.35
    // asks for a start of -0.049, which setVisibleRange() turns into 0 to 0.3.
    const auto shift = (double) (float) (deltaY > 0.0f ? window.getLength() * 0.33 : deltaY < 0.0f ? window.getLength() * -0.33 : 0.0);
    const auto s = window.getStart() - shift;
    setVisibleRange ({ s, juce::jmax (window.getEnd() - shift, s) });
}

bool AbstractZoomableView::applyMovement (WASDKeyListener::MovementType type, double delta)
{
    const auto window = getVisibleRange();

    if (type == WASDKeyListener::MovementType::horizontal)
    {
        const auto length = window.getLength();
        // A tick at speed 1 moves by 2% of the visible length, so the apparent speed is the same
        // at any zoom.
        const auto start = juce::jlimit (0.0, juce::jmax (0.0, 1.0 - length), window.getStart() + delta * length * 0.02);
        setVisibleRange ({ start, juce::jmax (start + length, start) });
        return true;
    }

    if (type == WASDKeyListener::MovementType::zoom)
    {
        if (content == nullptr || content->getWidth() == 0)
            return true;

        const auto anchor = content->isMouseOver() ? (double) content->getMouseXYRelative().x : content->getWidth() / 2.0;
        // Speed 1 multiplies the zoom by 1.1 per tick, and -3 (S with Shift) by 0.7. The factor
        // has to stay above 0, so speeds must stay above -10.
        zoomAround (anchor, (delta * 0.1 + 1.0) * zoomFactor);
        return true;
    }

    return false;
}

} // namespace kobu
