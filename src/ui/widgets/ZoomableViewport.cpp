/*
 * Shows one content component that can be zoomed and scrolled, and can lay a panel over it. The
 * scroll bars hold the scroll state: the content's position is computed from their starts, the
 * zoom factor and the view size, so zooming to an area works by moving the bars. A panel sits in a
 * Holder above a dark layer, and the Holder reports its bounds back to the viewport. One timer
 * serves both the fading snapshot shown while content is swapped and the scrolling of a drag near
 * an edge, with the drag going first.
 */
#include "ui/widgets/ZoomableViewport.h"

#include "ui/css/StackBlur.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu
{

//==============================================================================
ZoomableViewport::Holder::Holder (juce::Component* c, juce::Rectangle<int> target)
    : targetArea (target),
      content (c)
{
    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        content->addComponentListener (this);
        // The holder takes its size from the content, with a margin on every side and the title on
        // top; getContentBounds() is the reverse.
        setSize (content->getWidth() + 2 * margin, content->getHeight() + titleHeight + 2 * margin);
    }
}

ZoomableViewport::Holder::~Holder()
{
    if (content != nullptr)
        content->removeComponentListener (this);

    content = nullptr;
}

juce::Rectangle<int> ZoomableViewport::Holder::getContentBounds (int w, int h) noexcept
{
    // In a holder lower than the title the title takes all the height, and the content's size
    // stops at 0 instead of going negative.
    const auto title = juce::jmin (h, titleHeight);
    return { margin, title + margin, juce::jmax (0, w - 2 * margin), juce::jmax (0, h - title - 2 * margin) };
}

void ZoomableViewport::Holder::resized()
{
    if (content != nullptr)
        content->setBounds (getContentBounds (getWidth(), getHeight()));
}

void ZoomableViewport::Holder::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (! wasResized || &c != content.get())
        return;

    const auto w = c.getWidth() + 2 * margin, h = c.getHeight() + titleHeight + 2 * margin;

    // Resizing the holder resizes the content, which calls back here; the sizes then agree and the
    // round ends.
    if (w != getWidth() || h != getHeight())
    {
        setSize (w, h);
        updatePosition();
    }
}

void ZoomableViewport::Holder::updatePosition()
{
    auto* p = getParentComponent();

    if (p == nullptr)
        return;

    const auto pw = p->getWidth(), ph = p->getHeight();
    const auto w = getWidth(), h = getHeight();
    // These bounds include the holder's scale, while w and h are its unscaled size.
    const auto b = getBoundsInParent();

    // The panel goes beside its target only in a parent of the size that fits that layout
    // (see the class comment of the viewport); it is centred everywhere else.
    const auto besideTarget = ph == 150 && pw - 150 <= b.getWidth();

    if (! besideTarget)
    {
        placed = true;
        auto pos = juce::Point<float> ((float) ((pw - b.getWidth()) / 2), (float) ((ph - b.getHeight()) / 2));

        // setBounds() works before the transform, so the wanted position is divided by the scale.
        // In a parent 1000 wide, a panel of 400 at scale 1.25 covers 500 and belongs at 250: it is
        // set to 200, which the scale turns into 250.
        if (isTransformed())
            pos = pos.transformedBy (getTransform().inverted());

        setBounds ((int) pos.x, (int) pos.y, w, h);
    }
    else
    {
        const auto tx = targetArea.getX(), ty = targetArea.getY(), tw = targetArea.getWidth(), th = targetArea.getHeight();
        // Centres the panel on the target horizontally; the branches below push it off to one
        // side, leaving a gap of 20 pixels.
        const auto cx = tx + (tw - w) / 2;

        if (tw > th)
        {
            const auto cy = ty + (th - h) / 2;

            if ((float) ty / (float) ph > 0.5f)
            {
                // Above or to the left of the target, only the first call places the panel, and a
                // later change of size leaves its corner where it is. Below or to the right it is
                // placed again on every call.
                if (! placed)
                {
                    // The panel's bottom ends 20 pixels above the target: for a target at y 100
                    // with height 40 and a panel 80 high, cy is 80 and the result 0, so the panel
                    // ends at 80.
                    setBounds (cx, cy - (h / 2 + th / 2) - 20, w, h);
                    placed = true;
                }
            }
            else
            {
                setBounds (cx, cy + th / 2 + h / 2 + 20, w, h);
            }
        }
        else if ((float) tx / (float) pw > 0.5f)
        {
            if (! placed)
            {
                setBounds (cx - (w / 2 + tw / 2 + 20), ty, w, h);
                placed = true;
            }
        }
        else
        {
            setBounds (cx + w / 2 + tw / 2 + 20, ty, w, h);
        }
    }

    informViewport();
}

void ZoomableViewport::Holder::informViewport()
{
    if (auto* viewport = findParentComponentOfClass<ZoomableViewport>())
    {
        // The viewport's copy of the bounds has to follow each move, so both placing and dragging
        // end here.
        viewport->modalWindowBounds = getBoundsInParent();
        viewport->repaint();
    }
}

void ZoomableViewport::Holder::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void ZoomableViewport::Holder::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, nullptr);
    informViewport();
}

void ZoomableViewport::Holder::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.fillAll (juce::Colour (0xff262626));

    if (backgroundImage.isValid() && backgroundImage.getWidth() > 0 && backgroundImage.getHeight() > 0 && ! g.isClipEmpty())
    {
        const auto iw = (float) backgroundImage.getWidth(), ih = (float) backgroundImage.getHeight();
        // The larger ratio makes the picture cover the whole panel, and the surplus is cut off
        // equally on both sides: 100 by 50 on a panel of 300 by 200 is scaled by 4 to 400 by 200
        // and shifted left by 50.
        const auto scale = juce::jmax (w / iw, h / ih);
        g.drawImageTransformed (backgroundImage, juce::AffineTransform::scale (scale)
                                                     .translated ((w - iw * scale) * 0.5f, (h - ih * scale) * 0.5f));
    }

    g.fillAll (juce::Colour (0xaf2b2b2b));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);

    const juce::Rectangle<float> title (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, juce::jmin (h - 2.0f, 30.0f)));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.fillRect (title);

    if (content != nullptr && content->getName().isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (StaticTypefaces::getDefaultFont (16.0f));
        g.drawText (content->getName(), title, juce::Justification::centred, true);
    }
}

//==============================================================================
ZoomableViewport::ZoomableViewport()
{
    for (auto* bar : { &hBar, &vBar })
    {
        bar->setRangeLimits (0.0, 1.0, juce::dontSendNotification);
        // The thumb fills half of the limits, so a bar's start can run from 0 to 0.5.
        bar->setCurrentRange (0.0, 0.5, juce::dontSendNotification);
        bar->addListener (this);
        addAndMakeVisible (*bar);
    }
}

ZoomableViewport::~ZoomableViewport()
{
    stopTimer();
    currentModalWindow = nullptr;
    removeChildComponent (&dark);
    content = nullptr;
}

//==============================================================================
void ZoomableViewport::DarkOverlay::paint (juce::Graphics& g)
{
    const auto target = viewport.modalArea;

    // The area the panel belongs to stays clear, framed, so that one sees what it edits.
    if (! target.isEmpty())
        g.excludeClipRegion (target.getSmallestIntegerContainer());

    g.fillAll (juce::Colour (0x99000000));

    if (! target.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        // Widened by a pixel, the frame lies just outside the area cut out of the clip region and
        // stays visible.
        g.drawRect (target.expanded (1.0f), 1.0f);
    }
}

void ZoomableViewport::DarkOverlay::mouseDown (const juce::MouseEvent&)
{
    // Closed after the click: the layer is not taken away inside its own mouse handler.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ZoomableViewport> (&viewport)]
    {
        if (safe != nullptr)
            safe->showModalComponent (nullptr, {});
    });
}

void ZoomableViewport::setContent (std::unique_ptr<juce::Component> newContent)
{
    content = std::move (newContent);

    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        // Keeps new content below the scroll bars, and below a panel that is open.
        content->toBack();
        updateContentPosition();
    }
}

juce::Point<int> ZoomableViewport::getContentPosition() const
{
    if (content == nullptr)
        return {};

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cw = (float) content->getWidth() * zoomFactor, ch = (float) content->getHeight() * zoomFactor;

    // Maps a bar's start to the content's edge on one axis. Start 0 puts the near edge at three
    // quarters of the view, and start 1 would put the far edge at one quarter. The result is
    // divided by the zoom because the position is set before the transform. For a view of 800 and
    // content of 1000 at zoom 2, lo is -1800 and hi is 600; start 0.5 gives -600 on screen, so
    // -300 is returned.
    const auto map = [this] (float size, float scaled, double start)
    {
        const auto lo = 0.25f * size - scaled, hi = 0.75f * size;
        return (int) ((lo + (1.0f - (float) start) * (hi - lo)) / zoomFactor);
    };

    return { map (w, cw, hBar.getCurrentRangeStart()), map (h, ch, vBar.getCurrentRangeStart()) };
}

void ZoomableViewport::updateContentPosition()
{
    if (content != nullptr)
        content->setTopLeftPosition (getContentPosition());
}

void ZoomableViewport::scrollBarMoved (juce::ScrollBar*, double)
{
    updateContentPosition();
}

void ZoomableViewport::zoomToRectangle (juce::Rectangle<int> area)
{
    // The area is in the content's unscaled coordinates, and the tighter side decides: 400 by 200
    // in a view of 800 by 600 gives 2, not 3. The result is kept from 0.25 up to maxZoomFactor.
    const auto fit = juce::jmin ((float) getWidth() / (float) area.getWidth(), (float) getHeight() / (float) area.getHeight());
    zoomFactor = juce::jmin (juce::jmax (juce::jmin (maxZoomFactor, fit), 0.25f), maxZoomFactor);

    if (content == nullptr)
        return;

    content->setTransform (juce::AffineTransform::scale (zoomFactor));
    const auto position = getContentPosition();
    content->setTopLeftPosition (position);

    for (const auto& l : listeners)
        if (auto* listener = l.get())
            listener->positionChanged (position);

    const auto centre = area.toFloat().getCentre();

    // An area centred on the origin, such as an empty default rectangle, changes the zoom without
    // scrolling.
    if (! centre.isOrigin())
    {
        const auto scroll = [this] (juce::ScrollBar& bar, int viewSize, float scaledSize, float c)
        {
            // The screen position of the content's edge that brings c to the middle of the view; s
            // is then the reverse of the mapping in getContentPosition(). For a view of 800,
            // content of 1000, zoom 2 and c at 500, p is -600 and s is 0.5.
            const auto p = (float) (viewSize / 2) - c * zoomFactor;
            const auto lo = 0.25f * (float) viewSize - scaledSize, hi = 0.75f * (float) viewSize;
            const auto s = 1.0 - (double) ((p - lo) / (hi - lo));
            const auto length = bar.getCurrentRangeSize();
            const auto limits = bar.getRangeLimit();
            // constrainRange() moves the range inside the limits and keeps its length: a start of
            // 0.7 with length 0.5 becomes 0.5 to 1.
            const auto newRange = length >= limits.getLength() ? limits
                                                               : limits.constrainRange ({ s, s + length });

            // Sent synchronously, so that scrollBarMoved() has moved the content before the
            // listeners hear of the zoom.
            if (newRange != bar.getCurrentRange())
                bar.setCurrentRange (newRange, juce::sendNotificationSync);
        };

        scroll (hBar, getWidth(), (float) content->getWidth() * zoomFactor, centre.x);
        scroll (vBar, getHeight(), (float) content->getHeight() * zoomFactor, centre.y);
    }

    for (const auto& l : listeners)
        if (auto* listener = l.get())
            listener->zoomChanged (zoomFactor);
}

void ZoomableViewport::makeSwapSnapshot (float scaleStep)
{
    if (content == nullptr)
        return;

    // Rendered at the current zoom, so the picture has the content's resolution on screen; its
    // bounds are converted to the viewport's coordinates, where it is painted.
    swapImage = content->createComponentSnapshot (content->getLocalBounds(), true, zoomFactor);
    swapBounds = getLocalArea (content.get(), content->getLocalBounds()).toFloat();
    swapScaleStep = scaleStep;
    swapAlpha = 1.0f;

    // The content stays hidden until clearSwapSnapshot() is called, even when the picture has
    // faded out completely.
    content->setVisible (false);
    repaint();
    startTimer (30);
}

void ZoomableViewport::clearSwapSnapshot()
{
    stopTimer();
    swapImage = {};
    swapAlpha = 0.0f;

    if (content != nullptr)
        content->setVisible (true);

    repaint();
}

void ZoomableViewport::timerCallback()
{
    // While a drag scrolls, a snapshot's transition waits.
    if (stepDragScroll())
        return;

    if (! swapImage.isValid())
    {
        stopTimer();
        return;
    }

    // The snapshot keeps zooming by its step and fades until the rebuilt content replaces it.
    swapBounds = swapBounds.withSizeKeepingCentre (swapBounds.getWidth() * swapScaleStep, swapBounds.getHeight() * swapScaleStep);
    // The picture is gone after about 20 ticks, some 600 ms; the timer keeps running until
    // clearSwapSnapshot() stops it.
    swapAlpha = juce::jmax (0.0f, swapAlpha - 0.05f);
    repaint();
}

bool ZoomableViewport::stepDragScroll()
{
    const bool inZone = dragScrollArmed && (dragScrollX != 0 || dragScrollY != 0);

    // Below this speed the run-down counts as finished. From the full 0.02, losing a fifth each
    // tick, that takes 7 ticks.
    if (! inZone && std::abs (scrollSpeedX) < 0.005 && std::abs (scrollSpeedY) < 0.005)
    {
        scrollSpeedX = scrollSpeedY = 0.0;
        return false;
    }

    // The speed approaches what the depth in the zone asks for (up to 0.02 of the scroll
    // range a tick at the outer edge) and runs down outside the zones.
    const auto zone = (double) juce::jmax (1, juce::jmin (scrollArea->getWidth(), scrollArea->getHeight()) / 6);
    // A depth of 50 in a zone of 100 asks for 0.01 a tick, and from rest the first tick moves by a
    // fifth of that, 0.002. Deeper than the zone, also outside the view, counts as the full speed.
    const auto target = [inZone, zone] (int depth) { return inZone ? juce::jlimit (-1.0, 1.0, (double) depth / zone) * 0.02 : 0.0; };

    scrollSpeedX = 0.8 * scrollSpeedX + 0.2 * target (dragScrollX);
    scrollSpeedY = 0.8 * scrollSpeedY + 0.2 * target (dragScrollY);

    hBar.setCurrentRangeStart (hBar.getCurrentRangeStart() + scrollSpeedX);
    vBar.setCurrentRangeStart (vBar.getCurrentRangeStart() + scrollSpeedY);
    return true;
}

void ZoomableViewport::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d1d1d));
}

void ZoomableViewport::paintOverChildren (juce::Graphics& g)
{
    if (swapImage.isValid())
    {
        // Painted over the children, so the picture also covers the scroll bars.
        g.setOpacity (swapAlpha);
        g.drawImage (swapImage, swapBounds);
    }
}

void ZoomableViewport::resized()
{
    dark.setBounds (getLocalBounds());

    constexpr int barSize = 12;
    hBar.setBounds (0, getHeight() - barSize, juce::jmax (0, getWidth() - barSize), barSize);
    vBar.setBounds (getWidth() - barSize, 0, barSize, juce::jmax (0, getHeight() - barSize));
    // The position depends on the view's size as well as on the bars, so it is computed again.
    updateContentPosition();
}

float ZoomableViewport::getModalScale (int viewWidth, int viewHeight, int holderWidth, int holderHeight, float zoom) noexcept
{
    if (holderWidth <= 0 || holderHeight <= 0)
        return 1.0f;

    // The 0.7th power lets the panel grow more slowly than the graph. In a view of 1000 by 800 a
    // panel of 400 by 300 could grow 2.375 times, but zoom 2 asks only for about 1.62; zoom 0.5
    // gives 0.62, which is raised to 1.
    const auto fit = juce::jmin ((float) (viewWidth - 50) / (float) holderWidth,
                                 (float) (viewHeight - 50) / (float) holderHeight,
                                 std::pow (juce::jmax (zoom, 0.0f), 0.7f));
    return juce::jmax (1.0f, fit);
}

void ZoomableViewport::showModalComponent (juce::Component* c, juce::Rectangle<int> area)
{
    // An open panel goes first in every case, so there is at most one, and a null component just
    // closes it.
    currentModalWindow = nullptr;

    if (c == nullptr)
    {
        removeChildComponent (&dark);
        modalArea = area.toFloat();
        dark.setVisible (false);
        return;
    }

    // The layer goes in first (hidden), so that the panel lies above it.
    dark.setVisible (false);
    dark.setBounds (getLocalBounds());
    addChildComponent (dark);

    currentModalWindow = std::make_unique<Holder> (c, area);

    // The panel grows a little with the zoom, never beyond the view (less 50 pixels), and is
    // never shrunk: a zoomed-out graph keeps a readable panel.
    const auto scale = getModalScale (getWidth(), getHeight(), currentModalWindow->getWidth(),
                                      currentModalWindow->getHeight(), zoomFactor);

    if (scale != 1.0f)
        currentModalWindow->setTransform (juce::AffineTransform::scale (scale));

    addAndMakeVisible (*currentModalWindow);
    // Needs the parent for its size and the transform for the scaled bounds, so it comes after
    // both are set.
    currentModalWindow->updatePosition();

    // The panel is drawn over a blurred picture of what lies behind it: the viewport's area
    // under it, taken with the panel hidden, at half size.
    auto& holder = *currentModalWindow;
    const auto behind = holder.getBoundsInParent().getIntersection (getLocalBounds());

    if (! behind.isEmpty())
    {
        holder.setVisible (false);
        // The dark layer is still hidden here, so the picture shows the graph undimmed.
        const auto snapshot = createComponentSnapshot (behind, true, 1.0f);
        holder.setVisible (true);

        auto half = snapshot.rescaled (juce::jmax (1, snapshot.getWidth() / 2), juce::jmax (1, snapshot.getHeight() / 2));
        half = half.convertedToFormat (juce::Image::ARGB);
        simple_css::StackBlur::apply (half, 20);
        holder.backgroundImage = half;
    }

    modalArea = area.toFloat();
    dark.repaint();
    dark.setVisible (true);
}

void ZoomableViewport::checkDragScroll (const juce::MouseEvent& e, bool isMouseUp)
{
    // The search starts at the parent, so an event of a viewport itself goes to a viewport around
    // it, if there is one.
    auto* start = e.eventComponent != nullptr ? e.eventComponent->getParentComponent() : nullptr;
    ZoomableViewport* viewport = nullptr;

    for (auto* p = start; p != nullptr && viewport == nullptr; p = p->getParentComponent())
        viewport = dynamic_cast<ZoomableViewport*> (p);

    if (viewport == nullptr)
        return;

    if (isMouseUp)
        viewport->endDragScroll();
    else if (viewport->dragState == -1)
        viewport->updateDragScroll (e.getEventRelativeTo (viewport->scrollArea).getPosition());
}

void ZoomableViewport::endDragScroll()
{
    dragScrollArmed = false;
    // Releasing the mouse ends the scrolling at once, without the run-down that follows when a
    // drag only leaves the zone.
    scrollSpeedX = scrollSpeedY = 0.0;

    // The timer also runs a snapshot's transition, which goes on.
    if (dragState == -1 && ! swapImage.isValid())
        stopTimer();
}

void ZoomableViewport::stopDragScrollWhenSlow()
{
    // A speed that has not run down yet keeps the timer going, and so does a snapshot.
    if (isTimerRunning() && std::abs (scrollSpeedX) < 0.005 && std::abs (scrollSpeedY) < 0.005 && ! swapImage.isValid())
        stopTimer();
}

void ZoomableViewport::updateDragScroll (juce::Point<int> position)
{
    const auto w = scrollArea->getWidth(), h = scrollArea->getHeight();
    const auto zone = juce::jmin (w, h) / 6;

    // Signed depth in an edge zone, whose width is a sixth of the shorter side. With a size of 600
    // and a zone of 100, position 550 gives 50, 30 gives -70 and 300 gives 0; the sign becomes the
    // direction of the scroll.
    const auto depth = [zone] (int v, int size)
    {
        if (v > size - zone)
            return v - (size - zone);

        if (v < zone)
            return v - zone;

        return 0;
    };

    dragScrollX = depth (position.x, w);
    dragScrollY = depth (position.y, h);

    // A drag that began in an edge zone scrolls only after it has been in the inner area.
    if (dragScrollX == 0 && dragScrollY == 0)
    {
        // Stays set until endDragScroll(), so the same drag may enter the zones again and again.
        dragScrollArmed = true;
        stopDragScrollWhenSlow();
    }
    else if (dragScrollArmed)
    {
        // Starting a running timer again would restart its countdown, and a steady stream of drag
        // events could then hold back the ticks.
        if (! isTimerRunning())
            startTimer (30);
    }
    else
    {
        stopDragScrollWhenSlow();
    }
}

} // namespace kobu
