#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContainer.h"

namespace kobu
{

/** A container that splits its tile's area among its tiles along one axis, with a draggable
    4-pixel resizer bar between neighbours.

    With `vertical` (a HorizontalTile) the tiles are stacked from top to bottom and sized by
    their height; otherwise (a VerticalTile) they stand side by side and are sized by their
    width. A tile's "Size" above 0 is a length in pixels, 0 or below a relative share of what
    the absolute and folded tiles leave; a folded tile takes 16 pixels, and no tile is placed
    shorter than 16 (nor longer than 2^20). A resizer drag moves the shares of the relatively sized tiles before the
    bar against those after it, keeping their sum.

    When the tile shows its title bar, the tiles share the area below its top 20 pixels, and
    an add button (dynamic containers) appends an empty tile. A fresh container holds one
    empty tile. Message thread only.
*/
class ResizableFloatingTileContainer : public FloatingTileContainer,
                                       public juce::Component,
                                       private juce::Button::Listener
{
public:
    /** The bar between two tiles: drags the relative shares of the tiles around it. */
    class InternalResizer : public juce::Component
    {
    public:
        InternalResizer (ResizableFloatingTileContainer& owner, int gapIndex);

        /** False when no relatively sized tile lies before the bar. */
        bool isDraggable() const;

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        int getIndex() const noexcept                               { return index; }

        /** The relatively sized, unfolded tiles before and after the bar. */
        juce::Array<juce::Component::SafePointer<FloatingTile>> prevTiles, nextTiles;

    private:
        ResizableFloatingTileContainer& container;
        const int index;

        juce::Array<double> prevSizes, nextSizes;
        double prevShare = 0.0, nextShare = 0.0;
        int downPosition = 0;
        bool dragging = false;
        juce::Path icon;

        JUCE_DECLARE_NON_COPYABLE (InternalResizer)
    };

    /** The thickness of a resizer bar, the length of a folded tile and the shortest length
        a tile is placed with.
    */
    static constexpr int resizerThickness = 4;
    static constexpr int foldedLength = 16;
    static constexpr int minimumLength = 16;

    /** The longest length a tile is placed with, and the farthest coordinate a tile starts
        at: JUCE's renderer works in fixed point and cannot draw much farther out.
    */
    static constexpr int maximumLength = 1 << 20;
    static constexpr int maximumCoordinate = 1 << 22;

    ResizableFloatingTileContainer (FloatingTile* parentTile, bool isVertical);
    ~ResizableFloatingTileContainer() override;

    juce::String getTitle() const override                          { return getTitleProperty(); }

    /** The area below the title bar's 20 pixels when the tile shows it, else the whole panel. */
    juce::Rectangle<int> getContainerBounds() const override;

    /** Lays out the containers below, rebuilds the resizers and lays the tiles out. */
    void refreshLayout() override;

    void tileAdded (FloatingTile* newTile) override;
    void tileRemoved (FloatingTile* removedTile) override;

    /** True for a HorizontalTile (tiles stacked from top to bottom). */
    virtual bool stacksVertically() const                           { return vertical; }

    /** The next layout moves the tiles there over 150 ms (set by a fold). */
    void setAnimateNextLayout (bool shouldAnimate) noexcept         { animateNextLayout = shouldAnimate; }

    int getNumResizers() const noexcept                             { return resizers.size(); }
    InternalResizer* getResizer (int index) const noexcept          { return resizers[index]; }
    juce::Button& getAddButton() noexcept                           { return addButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void buttonClicked (juce::Button* b) override;

    /** Gives a child its place along the axis, animated while a fold's layout runs. */
    void placeChild (juce::Component& c, int offset, int length, juce::Rectangle<int> area);

    const bool vertical;
    juce::ShapeButton addButton;
    juce::OwnedArray<InternalResizer> resizers;
    bool animateNextLayout = false;

    JUCE_DECLARE_NON_COPYABLE (ResizableFloatingTileContainer)
};

//==============================================================================
/** The container "HorizontalTile": its tiles stacked from top to bottom. */
class HorizontalTile : public ResizableFloatingTileContainer
{
public:
    explicit HorizontalTile (FloatingTile* parentTile) : ResizableFloatingTileContainer (parentTile, true) {}

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("HorizontalTile"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }
};

/** The container "VerticalTile": its tiles side by side from left to right. */
class VerticalTile : public ResizableFloatingTileContainer
{
public:
    explicit VerticalTile (FloatingTile* parentTile) : ResizableFloatingTileContainer (parentTile, false) {}

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("VerticalTile"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }
};

} // namespace kobu
