#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

/** A view that scales its content by a zoom factor and scrolls it with two scroll bars, and
    that shows popups over the content in a draggable panel.

    The scroll bars' starts (0 ... 1) place the content: 0 puts its left (top) edge at three
    quarters of the view, 1 its right (bottom) edge at a quarter. zoomToRectangle() fits an
    area of the content into the view (zoom at least 0.25, at most maxZoomFactor) and centres
    it. makeSwapSnapshot() freezes the picture of the content before the content changes: the
    snapshot grows or shrinks by its step and fades while the content is rebuilt, and
    clearSwapSnapshot() shows the content again.

    showModalComponent() takes a component into a Holder: a panel with the component's name as
    title, placed near the area it belongs to, that the user can drag. While a panel is shown a
    dark layer lies over the view behind it, leaving clear the area the panel belongs to; a
    click on the layer closes the panel.

    checkDragScroll() scrolls the view while a drag nears its edges: the depth of the pointer
    in an edge zone sets a speed that the viewport's timer approaches and applies every 30 ms;
    out of the zones the speed runs down, and the timer stops once both speeds are below
    0.005 (or at mouse up).

    Message thread only.
*/
class ZoomableViewport : public juce::Component,
                         public juce::ScrollBar::Listener,
                         private juce::Timer
{
public:
    /** Told when the viewport zooms. */
    struct ZoomListener
    {
        virtual ~ZoomListener() = default;
        virtual void zoomChanged (float newZoomFactor) = 0;
        virtual void positionChanged (juce::Point<int>) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (ZoomListener)
    };

    /** The panel in which a popup is shown over the content: a 32 pixel title bar with the
        content's name, the content 10 pixels inside, drawn over a picture of what lies behind.
    */
    class Holder : public juce::Component,
                   public juce::ComponentListener
    {
    public:
        Holder (juce::Component* content, juce::Rectangle<int> targetArea);
        ~Holder() override;

        /** Centres the panel in its parent (or puts it beside its target, see the .cpp) and
            tells the viewport where it is.
        */
        void updatePosition();

        /** The content's bounds in a holder of that size. */
        static juce::Rectangle<int> getContentBounds (int width, int height) noexcept;

        juce::Component* getContent() const noexcept    { return content.get(); }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

        juce::Image backgroundImage;

        static constexpr int titleHeight = 32;
        static constexpr int margin = 10;

    private:
        void informViewport();

        juce::Rectangle<int> targetArea;
        std::unique_ptr<juce::Component> content;
        bool placed = false;
        juce::ComponentDragger dragger;

        JUCE_DECLARE_NON_COPYABLE (Holder)
    };

    ZoomableViewport();
    ~ZoomableViewport() override;

    /** Takes the content (null removes it). */
    void setContent (std::unique_ptr<juce::Component> newContent);
    juce::Component* getContentComponent() const noexcept  { return content.get(); }

    /** Fits the area of the content (in unscaled content units) into the view and centres it. */
    void zoomToRectangle (juce::Rectangle<int> area);

    /** Freezes the content's picture and starts its transition (see the class comment). */
    void makeSwapSnapshot (float scaleStep);

    /** Drops the snapshot and shows the content again. */
    void clearSwapSnapshot();

    /** Shows the component in a holder next to the area (in this view's coordinates), taking
        it; the popup shown before is closed. Null closes the popup.
    */
    void showModalComponent (juce::Component* c, juce::Rectangle<int> area);

    Holder* getCurrentModalWindow() const noexcept      { return currentModalWindow.get(); }

    /** The scale of a popup panel: the zoom to the power 0.7, at most what fits the view less
        50 pixels, and never below 1.
    */
    static float getModalScale (int viewWidth, int viewHeight, int holderWidth, int holderHeight, float zoom) noexcept;

    /** Scrolls the viewport that holds the event's component while a drag nears its edges;
        a component inside no viewport has no effect.

        The edge zones are min (width, height) / 6 deep. Scrolling starts only once the drag
        has been in the inner area, so a drag that begins near an edge does not scroll at
        once; mouse up ends it.
    */
    static void checkDragScroll (const juce::MouseEvent& e, bool isMouseUp);

    /** How deep the drag is in the edge zones (negative: left or top), 0 outside them. */
    juce::Point<int> getDragScrollDepth() const noexcept    { return { dragScrollX, dragScrollY }; }
    bool isDragScrollArmed() const noexcept                 { return dragScrollArmed; }

    /** The automatic scroll speeds (scroll bar start per tick of the timer). */
    juce::Point<double> getScrollSpeed() const noexcept     { return { scrollSpeedX, scrollSpeedY }; }

    /** True while the viewport's timer runs (a drag scroll or a snapshot's transition). */
    bool isScrollTimerRunning() const noexcept              { return isTimerRunning(); }

    /** The layer over the view behind a popup panel (shown only with a panel). */
    juce::Component& getDarkOverlay() noexcept              { return dark; }

    void addZoomListener (ZoomListener* l)              { listeners.addIfNotAlreadyThere (l); }
    void removeZoomListener (ZoomListener* l)           { listeners.removeAllInstancesOf (l); }

    float getZoomFactor() const noexcept                { return zoomFactor; }
    bool hasSwapSnapshot() const noexcept               { return swapImage.isValid(); }
    float getSwapAlpha() const noexcept                 { return swapAlpha; }
    float getSwapScaleStep() const noexcept             { return swapScaleStep; }

    juce::ScrollBar& getHorizontalScrollBar() noexcept  { return hBar; }
    juce::ScrollBar& getVerticalScrollBar() noexcept    { return vBar; }

    /** The area the shown panel belongs to (left clear by the dark layer) and where the panel
        is.
    */
    juce::Rectangle<float> modalArea;
    juce::Rectangle<int> modalWindowBounds;

    float maxZoomFactor = 3.0f;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

private:
    void timerCallback() override;
    void updateContentPosition();
    juce::Point<int> getContentPosition() const;

    std::unique_ptr<juce::Component> content;
    float zoomFactor = 1.0f;
    juce::ScrollBar hBar { false }, vBar { true };
    juce::Array<juce::WeakReference<ZoomListener>> listeners;

    juce::Rectangle<float> swapBounds;
    juce::Image swapImage;
    float swapScaleStep = 1.0f;
    float swapAlpha = 0.0f;

    /** Darkens the view behind a popup panel, except for the area the panel belongs to; a
        click on it closes the panel.
    */
    struct DarkOverlay : public juce::Component
    {
        explicit DarkOverlay (ZoomableViewport& v) : viewport (v) {}

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent&) override;

        ZoomableViewport& viewport;
    };

    std::unique_ptr<Holder> currentModalWindow;
    DarkOverlay dark { *this };

    void updateDragScroll (juce::Point<int> position);
    void endDragScroll();
    void stopDragScrollWhenSlow();
    bool stepDragScroll();

    /** The component whose size sets the edge zones and in whose coordinates the pointer is
        measured: the view itself.
    */
    juce::Component* scrollArea = this;

    /** The viewport's own drag of its view (-1: none); drag scrolling runs only without one. */
    int dragState = -1;

    bool dragScrollArmed = false;
    int dragScrollX = 0, dragScrollY = 0;
    double scrollSpeedX = 0.0, scrollSpeedY = 0.0;

    JUCE_DECLARE_NON_COPYABLE (ZoomableViewport)
};

} // namespace kobu
