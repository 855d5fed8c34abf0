/*
 * Divides an area along one axis among tiles and the bars between them. Adding or removing a tile
 * leads to refreshLayout(), unless the parent tile defers its layout; that rebuilds one bar per
 * gap and then calls resized(), where the pixel lengths are worked out. A bar drag sets no bounds
 * itself: it writes new relative sizes into the tiles' layout data and calls resized(). Relative
 * sizes are stored as negative numbers, so the sums and shares here carry a sign that has to be
 * kept in mind.
 */
#include "ui/tiles/ResizableFloatingTileContainer.h"

#include <cmath>

namespace kobu
{

namespace resizableContainerHelpers
{
    /** A length in pixels from a double, at most ResizableFloatingTileContainer::maximumLength;
        values that are no finite number give 0.
    */
    int toLength (double d)
    {
        // The clamp comes before the cast, because converting a double beyond the range of int is
        // undefined. A size of 1e12 gives 1048576, and NaN or infinity gives 0.
        const auto limit = (double) ResizableFloatingTileContainer::maximumLength;
        return std::isfinite (d) ? (int) juce::jlimit (-limit, limit, d) : 0;
    }

    /** The add icon: a plus beside the rows (or columns) it adds to. */
    juce::Path createAddIcon (bool rows)
    {
        // The plus fills the unit square and the two bars stand to its right: rows at y = 0.1 and
        // 0.6, columns at x = 1.3 and 2.1. The units are free, since the button scales the shape
        // to its own size.
        juce::Path p;
        p.addRectangle (0.0f, 0.4f, 1.0f, 0.2f);
        p.addRectangle (0.4f, 0.0f, 0.2f, 1.0f);

        for (int i = 0; i < 2; ++i)
        {
            if (rows)
                p.addRectangle (1.3f, 0.1f + (float) i * 0.5f, 1.5f, 0.3f);
            else
                p.addRectangle (1.3f + (float) i * 0.8f, 0.0f, 0.4f, 1.0f);
        }

        return p;
    }

    /** The grip of a resizer: three dots along the bar. */
    juce::Path createGripIcon()
    {
        juce::Path p;

        for (int i = 0; i < 3; ++i)
            p.addEllipse ((float) i * 0.4f, 0.0f, 0.2f, 0.2f);

        p.setUsingNonZeroWinding (true);
        return p;
    }
}

//==============================================================================
// The resizer

ResizableFloatingTileContainer::InternalResizer::InternalResizer (ResizableFloatingTileContainer& owner, int gapIndex)
    : container (owner),
      index (gapIndex),
      icon (resizableContainerHelpers::createGripIcon ())
{
    // The dots are laid out along x, so the upright bars between side-by-side tiles need a quarter
    // turn.
    if (! container.stacksVertically())
        icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi));
}

bool ResizableFloatingTileContainer::InternalResizer::isDraggable() const
{
    if (prevTiles.isEmpty())
        return false;

    auto* last = prevTiles.getLast().getComponent();

    if (last == nullptr)
        return true;

    // refreshLayout() filtered the list by this same test when it built the bar. Testing again
    // catches a tile that was folded or given a pixel size since then.
    const auto& l = last->getLayoutData();
    return ! (l.getFoldState() > 0 || l.getCurrentSize() > 0.0);
}

void ResizableFloatingTileContainer::InternalResizer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373737));

    const auto w = getWidth(), h = getHeight();

    // The bar reads its direction from its own shape: a tall one gets lines on its left and right
    // edges, a wide one on its top and bottom.
    if (h > w)
    {
        g.setColour (juce::Colour (0xff4c4c4c));

        if (h > 0)
        {
            g.drawVerticalLine (0, 0.0f, (float) h);
            g.drawVerticalLine (w - 1, 0.0f, (float) h);
        }
    }
    else
    {
        g.setColour (juce::Colour (0xff404040));

        if (w > 0)
        {
            g.drawHorizontalLine (0, 0.0f, (float) w);
            g.drawHorizontalLine (h - 1, 0.0f, (float) w);
        }
    }

    if (! isDraggable())
        return;

    if (dragging)
        g.fillAll (juce::Colour (0xff90ffb1).withAlpha (0.8f));
    else if (isMouseOver())
        g.fillAll (juce::Colour (0x3390ffb1));

    if (w >= 18 && h >= 18)
    {
        const juce::Rectangle<float> square ((float) (w / 2) - 12.0f, (float) (h / 2) - 12.0f, 24.0f, 24.0f);
        icon.applyTransform (icon.getTransformToScaleToFit (square, true));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (dragging ? 0xff : 0x33)));
        g.fillPath (icon);
    }
}

// Records the starting position, sizes and shares. Every mouseDrag() computes from this record
// rather than from the previous step, so rounding does not build up and moving the mouse back
// restores the old sizes.
void ResizableFloatingTileContainer::InternalResizer::mouseDown (const juce::MouseEvent& e)
{
    // Measured in the container's coordinates, because the bar itself moves during the drag.
    const auto p = e.getEventRelativeTo (&container).position;
    downPosition = juce::roundToInt (container.stacksVertically() ? p.y : p.x);
    dragging = true;

    prevSizes.clearQuick();
    nextSizes.clearQuick();

    double prevTotal = 0.0, nextTotal = 0.0;

    for (auto& t : prevTiles)
    {
        const auto s = t != nullptr ? t->getLayoutData().getCurrentSize() : 0.0;
        prevSizes.add (s);
        prevTotal += s;
    }

    for (auto& t : nextTiles)
    {
        const auto s = t != nullptr ? t->getLayoutData().getCurrentSize() : 0.0;
        nextSizes.add (s);
        nextTotal += s;
    }

    // Shares of zero size (or none) leave nothing to move.
    const auto total = prevTotal + nextTotal;
    // Both shares are negative fractions that add up to -1. Sizes of -0.2 before and -0.6 after
    // the bar total -0.8 and give shares of -0.25 and -0.75. A share of 0 makes mouseDrag() skip
    // that side, which also avoids dividing by it.
    prevShare = total < 0.0 ? prevTotal / -total : 0.0;
    nextShare = total < 0.0 ? nextTotal / -total : 0.0;

    repaint();
}

void ResizableFloatingTileContainer::InternalResizer::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto area = container.getContainerBounds();
    const bool v = container.stacksVertically();
    const auto length = v ? area.getHeight() : area.getWidth();
    const auto start = v ? area.getY() : area.getX();
    const auto end = start + length;

    // The movement is divided by this length below, so an empty area has to end here.
    if (length <= 0)
        return;

    const auto distance = juce::roundToInt (v ? (float) e.getDistanceFromDragStartY() : (float) e.getDistanceFromDragStartX());
    // Holding the position inside the area keeps the movement within one whole length, even when
    // the mouse leaves the container.
    const auto position = juce::jlimit (start, end, downPosition + distance);
    const auto delta = (double) (position - downPosition) / (double) length;

    // The upper limit stays below 0 because a size above 0 would be read as a length in pixels and
    // turn the relative tile into a fixed one.
    const auto limitShare = [] (double s) { return juce::jlimit (-1.0, -0.001, s); };

    // Each side is scaled as a whole, so its tiles keep their proportions to each other. With one
    // tile of -0.5 on either side, a drag by a quarter of the length gives -0.5 * (-0.5 - 0.25) /
    // -0.5 = -0.75 before the bar and -0.25 after it.
    if (prevShare != 0.0)
        for (int i = 0; i < prevTiles.size(); ++i)
            if (auto* t = prevTiles.getReference (i).getComponent())
                t->getLayoutData().setCurrentSize (limitShare (prevSizes[i] * (prevShare - delta) / prevShare));

    if (nextShare != 0.0)
        for (int i = 0; i < nextTiles.size(); ++i)
            if (auto* t = nextTiles.getReference (i).getComponent())
                t->getLayoutData().setCurrentSize (limitShare (nextSizes[i] * (delta + nextShare) / nextShare));

    // This must not be refreshLayout(), which clears the resizers and would delete this bar in the
    // middle of its own drag.
    container.resized();
}

void ResizableFloatingTileContainer::InternalResizer::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

//==============================================================================
// The container

ResizableFloatingTileContainer::ResizableFloatingTileContainer (FloatingTile* parentTile, bool isVertical)
    : FloatingTileContainer (parentTile),
      vertical (isVertical),
      addButton ("Add Column", juce::Colours::white.withAlpha ((juce::uint8) 0xb2), juce::Colours::white, juce::Colours::white)
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xff373737));
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0xff666666));

    addAndMakeVisible (addButton);
    addButton.setShape (resizableContainerHelpers::createAddIcon (vertical), false, false, true);
    addButton.addListener (this);

    // resized() returns early as long as the panel has no parent component, so this first tile
    // gets its real place only later.
    addNewTile();

    // Clicks reach the tiles, bars and button, but pass through the container's own surface.
    setInterceptsMouseClicks (false, true);
}

ResizableFloatingTileContainer::~ResizableFloatingTileContainer()
{
    // Done while this class's overrides and members still exist. From a base class destructor, a
    // virtual call such as tileRemoved() would no longer arrive here.
    removeAllTiles();
    addButton.removeListener (this);
    resizers.clear();
}

juce::Rectangle<int> ResizableFloatingTileContainer::getContainerBounds() const
{
    // The lower limit matters for very small panels: a height of 12 gives an area of height 0, not
    // -8.
    if (auto* tile = getParentTile(); tile != nullptr && tile->showTitle())
        return { 0, 20, getWidth(), juce::jmax (0, getHeight() - 20) };

    return getLocalBounds();
}

void ResizableFloatingTileContainer::tileAdded (FloatingTile* newTile)
{
    if (newTile == nullptr)
        return;

    addAndMakeVisible (newTile);

    if (vertical)
        newTile->setBounds (0, 0, 0, getHeight());
    else
        newTile->setBounds (0, 0, getWidth(), 0);

    // While the layout is deferred, the new tile has no bar and no place of its own until
    // refreshLayout() runs.
    if (auto* tile = getParentTile(); tile == nullptr || ! tile->isLayoutDeferred())
        refreshLayout();
}

void ResizableFloatingTileContainer::tileRemoved (FloatingTile* removedTile)
{
    removeChildComponent (removedTile);

    if (auto* tile = getParentTile(); tile == nullptr || ! tile->isLayoutDeferred())
        refreshLayout();
}

void ResizableFloatingTileContainer::refreshLayout()
{
    FloatingTileContainer::refreshLayout();

    // The bars hold tile lists chosen when they were built, so a tile that is added, removed,
    // folded or switched between pixel and relative size calls for new bars. Clearing the array
    // deletes the old ones, and pointers from getResizer() end with them.
    resizers.clear();

    if (getNumComponents() >= 2)
    {
        // Bar k lies between tiles k and k + 1. With three relative tiles, bar 1 has tiles 0 and 1
        // before it and tile 2 after it.
        for (int k = 0; k < getNumComponents() - 1; ++k)
        {
            auto* r = new InternalResizer (*this, k);

            for (int j = 0; j < getNumComponents(); ++j)
            {
                auto* t = &getTile (j);
                const auto& l = t->getLayoutData();

                // Folded and pixel-sized tiles have fixed lengths, so a drag must neither count
                // nor change them.
                if (l.getFoldState() > 0 || l.getCurrentSize() > 0.0)
                    continue;

                (j <= k ? r->prevTiles : r->nextTiles).add (t);
            }

            r->setRepaintsOnMouseActivity (true);

            if (r->isDraggable())
                r->setMouseCursor (vertical ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor);

            resizers.add (r);
            addAndMakeVisible (r);
            r->setVisible (! r->prevTiles.isEmpty() && ! r->nextTiles.isEmpty());
        }
    }

    resized();
    // Reset after resized() so that the animation covers this one layout, and later resizes and
    // drags place the tiles at once.
    animateNextLayout = false;
}

void ResizableFloatingTileContainer::placeChild (juce::Component& c, int offset, int length, juce::Rectangle<int> area)
{
    const auto bounds = vertical ? juce::Rectangle<int> (area.getX(), offset, area.getWidth(), length)
                                 : juce::Rectangle<int> (offset, area.getY(), length, area.getHeight());

    // Bars and hidden children jump to their place while visible tiles glide. resized() sets a
    // tile's visibility before placing it, so one that is just being shown glides too. The last
    // two numbers are the start and end speeds: the motion begins fast and ends at rest.
    if (animateNextLayout && dynamic_cast<InternalResizer*> (&c) == nullptr && c.isVisible())
        juce::Desktop::getInstance().getAnimator().animateComponent (&c, bounds, 1.0f, 150, false, 1.3, 0.0);
    else
        c.setBounds (bounds);
}

// Works in two passes when several tiles are visible: the first subtracts all fixed lengths from
// the area and adds up the relative sizes, the second hands out what is left and places the
// children in order.
void ResizableFloatingTileContainer::resized()
{
    auto* tile = getParentTile();

    // A panel that its tile is not currently showing is left as it is.
    if (getParentComponent() == nullptr || tile == nullptr || tile->getCurrentPanelComponent() != this)
        return;

    addButton.setVisible (tile->showTitle() && dynamic);
    // The button moves right to leave room for the fold button when there is one.
    addButton.setBounds (tile->showFoldButton() ? 18 : 1, 1, 30, 15);
    addButton.toFront (false);

    const auto area = getContainerBounds();
    const auto n = getNumComponents();

    int numVisible = 0;

    for (int i = 0; i < n; ++i)
        if (getTile (i).getLayoutData().isVisible())
            ++numVisible;

    // A lone visible tile with a relative size fills the area, whatever its share or fold state.
    if (numVisible == 1)
    {
        for (auto* r : resizers)
            r->setEnabled (false);

        for (int i = 0; i < n; ++i)
        {
            auto* t = &getTile (i);
            const auto& l = t->getLayoutData();
            t->setVisible (l.isVisible());

            const auto size = l.getCurrentSize();

            if (size > 0.0)
                placeChild (*t, vertical ? area.getY() : area.getX(), juce::jmax (minimumLength, resizableContainerHelpers::toLength (size)), area);
            else
                t->setBounds (area);
        }
    }
    else
    {
        // Counted in 64 bits: a thousand tiles at the longest length pass the range of int.
        juce::int64 available = vertical ? area.getHeight() : area.getWidth();
        double relativeTotal = 0.0;

        // In an area 400 high, tiles sized 100, -0.25 and -0.75 leave 400 - 8 - 100 = 292 for the
        // relative ones, with a relativeTotal of 1.
        for (int i = 0; i < n; ++i)
        {
            auto* t = &getTile (i);
            const auto& l = t->getLayoutData();
            t->setVisible (l.isVisible());

            if (! l.isVisible())
                continue;

            if (i < n - 1)
                available -= resizerThickness;

            const auto size = l.getCurrentSize();

            if (l.getFoldState() > 0)
                available -= foldedLength;
            else if (size > 0.0)
                available -= juce::jmax (minimumLength, resizableContainerHelpers::toLength (size));   // the length it is placed with
            else
                relativeTotal -= size;
        }

        juce::int64 offset = vertical ? area.getY() : area.getX();

        // Tiles that start beyond the farthest coordinate lie outside the container anyway.
        const auto place = [this, &area] (juce::Component& c, juce::int64 at, int length)
        {
            placeChild (c, (int) juce::jmin (at, (juce::int64) maximumCoordinate), length, area);
        };

        for (int i = 0; i < n; ++i)
        {
            auto* t = &getTile (i);
            const auto& l = t->getLayoutData();

            if (i > 0)
            {
                // OwnedArray returns null for an index out of range, which happens when tiles were
                // added during a deferred layout and the bars have not been rebuilt.
                if (auto* r = resizers[i - 1])
                {
                    // Bar i - 1 belongs to the tile after it, so a hidden tile and its bar both
                    // leave the offset where it is.
                    if (! l.isVisible())
                    {
                        r->setEnabled (false);
                    }
                    else
                    {
                        place (*r, offset, resizerThickness);
                        offset += resizerThickness;
                    }
                }
            }

            if (! l.isVisible())
                continue;

            const auto size = l.getCurrentSize();
            int length;

            if (l.getFoldState() > 0)
            {
                place (*t, offset, foldedLength);
                offset += foldedLength;
                continue;
            }

            // Continuing the example, the relative tiles get 73 and 219, and 100 + 4 + 73 + 4 +
            // 219 fills the 400. If fixed tiles use more than the area, available is negative and
            // the relative ones still get 16 pixels, running past the end. A relativeTotal of 0
            // would divide by zero, so such tiles get 16 as well.
            if (size > 0.0)
                length = juce::jmax (minimumLength, resizableContainerHelpers::toLength (size));
            else
                length = juce::jmax (minimumLength, relativeTotal > 0.0 ? resizableContainerHelpers::toLength (-size / relativeTotal * (double) available) : 0);

            // A tile no longer than its minimum size is hidden but keeps its space. Each layout
            // decides this anew, so it reappears once there is room.
            t->setVisible (length > l.getMinSize());
            place (*t, offset, length);

            // The offset advances by the placed length, so that a tile placed longer than its
            // stored size (the 16-pixel minimum) does not overlap the next one.
            offset += length;
        }
    }

    for (auto* r : resizers)
        r->setVisible (true);
}

void ResizableFloatingTileContainer::paint (juce::Graphics& g)
{
    g.setColour (getColour (ColourHolder::bgColour));
    g.fillRect (getContainerBounds());
}

void ResizableFloatingTileContainer::mouseDown (const juce::MouseEvent& e)
{
    if (auto* tile = getParentTile())
        tile->mouseDown (e.getEventRelativeTo (tile));
}

void ResizableFloatingTileContainer::buttonClicked (juce::Button* b)
{
    if (b == &addButton)
        addNewTile();
}

} // namespace kobu
