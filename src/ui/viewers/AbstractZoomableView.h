#pragma once

#include "ui/widgets/ScrollbarFader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace kobu
{

/** The base of horizontally zoomable data views.

    The data's x axis is normalised to 0 ... 1, of which a window is visible; the window's
    length is 1 / zoom factor. The horizontal scroll bar's current range is the window, and
    every navigation sets it: dragging the content (with momentum), the mouse wheel (scrolling,
    or zooming around the mouse with a modifier key), a Shift-drag that zooms to the selected
    pixels (animated, and undoable when the view has an undo manager) and the keys W, A, S, D
    held down (WASDKeyListener).

    A concrete view owns the content component that shows the data, calls initialiseContent()
    from its constructor, forwards the content's mouse events to handleMouseEvent() and
    handleMouseWheel(), and draws the data of the visible window (and, while isDragZooming(),
    the selection getDragZoomRange()). Message thread only.
*/
class AbstractZoomableView : public juce::ScrollBar::Listener,
                             public juce::AnimatedPosition<juce::AnimatedPositionBehaviours::ContinuousWithMomentum>::Listener
{
public:
    using Position = juce::AnimatedPosition<juce::AnimatedPositionBehaviours::ContinuousWithMomentum>;

    /** Moves and zooms a view while letter keys are held, with a smooth ramp of about 105 ms
        up and down: Q/E give type 0, A/D type 1 (D positive), W/S type 2 (W positive); Shift
        triples the speed. Opposite keys cancel each other.
    */
    class WASDKeyListener : public juce::KeyListener,
                            private juce::Timer
    {
    public:
        enum class MovementType { rotation = 0, horizontal = 1, zoom = 2 };
        using Callback = std::function<bool (MovementType, double)>;

        WASDKeyListener (juce::Component& component, Callback callback);
        ~WASDKeyListener() override;

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        bool keyStateChanged (bool isKeyDown, juce::Component*) override;

        /** Sets the held letters from the function (which answers whether a lower-case letter
            is down) and starts the timer when one is held; keyStateChanged() asks the
            platform. Returns whether a letter is held.
        */
        bool updateKeyStates (const std::function<bool (char)>& isLetterDown);

        /** One tick of the 15 ms timer; the Shift state is passed in. */
        void tick (bool shiftDown);

        bool isMoving() const                                           { return isTimerRunning(); }

    private:
        void timerCallback() override;

        juce::SmoothedValue<double> speeds[3];
        double fastFactors[3] = { 3.0, 3.0, 3.0 };
        std::map<char, bool> keyStates;
        Callback callback;

        // The content usually goes before the view's base (and this listener) does.
        juce::Component::SafePointer<juce::Component> component;

        JUCE_DECLARE_NON_COPYABLE (WASDKeyListener)
    };

    /** A zoom to a window, undone by zooming back. */
    struct DragZoomAction : public juce::UndoableAction
    {
        DragZoomAction (AbstractZoomableView& v, juce::Range<double> oldW, juce::Range<double> newW, double oldZ, double newZ)
            : view (v), oldWindow (oldW), newWindow (newW), oldZoom (oldZ), newZoom (newZ) {}

        bool perform() override;
        bool undo() override;

        AbstractZoomableView& view;
        juce::Range<double> oldWindow, newWindow;
        double oldZoom, newZoom;
    };

    /** Moves the window and the zoom to a target in 25 steps of 15 ms. */
    struct ZoomAnimator : public juce::Timer
    {
        explicit ZoomAnimator (AbstractZoomableView& v) : view (v) {}

        void start (juce::Range<double> target, double targetZoom);
        void timerCallback() override;

        AbstractZoomableView& view;
        juce::Range<double> startWindow, targetWindow;
        double startZoom = 1.0, targetZoom = 1.0, progress = 0.0;
    };

    static constexpr double maxZoomFactor = 80000000.0;

    AbstractZoomableView();
    ~AbstractZoomableView() override;

    //==============================================================================
    /** The text for an x value of the data. */
    virtual juce::String getTextForXValue (float x) const = 0;

    /** The number of x values of the data. */
    virtual double getNumXValues() const = 0;

    /** Records drag zooms, or null (they are then not undoable). */
    virtual juce::UndoManager* getUndoManager() = 0;

    /** The tooltip under the mouse; a view with one shows the pointing hand. */
    virtual juce::String getCurrentTooltip()                            { return {}; }

    /** The key listener's callback: type 1 moves, type 2 zooms; type 0 does nothing. */
    virtual bool applyMovement (WASDKeyListener::MovementType type, double delta);

    //==============================================================================
    /** Mouse down (0), up (1) or drag (2) on the content component. */
    void handleMouseEvent (const juce::MouseEvent& e, int kind);

    /** A wheel movement at x in the content component. */
    void handleMouseWheel (float x, juce::ModifierKeys mods, float deltaY);

    void updateMouseCursor (juce::ModifierKeys mods);

    /** Constrains the window into 0 ... 1 (moved, not shortened) and shows it. */
    void setVisibleRange (juce::Range<double> window);

    juce::Range<double> getVisibleRange() const                        { return scrollBar.getCurrentRange(); }
    double getZoomFactor() const noexcept                               { return zoomFactor; }
    bool isDragZooming() const noexcept                                 { return dragZooming; }
    juce::Range<int> getDragZoomRange() const noexcept                  { return dragZoomRange; }
    bool isZoomAnimating() const                                        { return zoomAnimator.isTimerRunning(); }

    juce::ScrollBar& getScrollBar() noexcept                            { return scrollBar; }
    WASDKeyListener* getKeyListener() noexcept                          { return keyListener.get(); }

    void scrollBarMoved (juce::ScrollBar*, double) override;
    void positionChanged (Position&, double newPosition) override;

protected:
    /** The concrete view's set-up: the content shows the data and hears the keys. */
    void initialiseContent (juce::Component& content);

    juce::Component* getContent() const noexcept                        { return content; }

    /** Sets the zoom factor without moving the window (the caller sets the window too). */
    void setZoomFactor (double newZoom) noexcept                        { zoomFactor = newZoom; }

    /** Zoom 1, the whole axis shown. */
    void resetZoom()                                                    { zoomFactor = 1.0; setVisibleRange ({ 0.0, 1.0 }); }

private:
    void zoomAround (double anchorX, double rawZoom);

    Position position;
    double zoomFactor = 1.0;
    juce::Component* content = nullptr;
    ZoomAnimator zoomAnimator { *this };
    bool dragZooming = false;
    juce::Range<int> dragZoomRange;
    juce::ScrollBar scrollBar { false };
    ScrollbarFader fader;
    std::unique_ptr<WASDKeyListener> keyListener;

    friend struct ZoomAnimator;
    friend struct DragZoomAction;

    JUCE_DECLARE_NON_COPYABLE (AbstractZoomableView)
};

} // namespace kobu
