#pragma once

#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

class FloatingTile;

/** The base of the panels that hold further floating tiles: the tab container ("Tabs") and
    the resizable containers ("HorizontalTile", "VerticalTile").

    A container owns its tiles in layout order, adds and removes them, writes them as the
    "Content" array of its JSON (each element the JSON of a tile's panel) and rebuilds them
    from it. "Dynamic" (true by default, written only when false) says whether the user may
    add and close tiles: only tiles of dynamic resizable containers show a close button, and a
    tab container that is not dynamic offers no add button and no tab close buttons.

    It is not a component itself; the concrete containers add the component base and make a
    new tile visible in their own way (tileAdded()). Deleting the container deletes its tiles,
    last first. Message thread only.
*/
class FloatingTileContainer : public FloatingTileContent
{
public:
    enum ContainerPropertyId
    {
        Dynamic = FloatingTileContent::numPropertyIds,   ///< 7
        Content,                                         ///< 8
        numContainerPropertyIds
    };

    explicit FloatingTileContainer (FloatingTile* parentTile);
    ~FloatingTileContainer() override;

    /** The base keys, "Dynamic" (only when false) and "Content". */
    juce::var toDynamicObject() const override;

    /** The base keys, "Dynamic", then the tiles of "Content", replacing all tiles held. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numContainerPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    bool wantsTitleBar() const override                             { return false; }

    //==============================================================================
    /** The area inside the container that its tiles share. */
    virtual juce::Rectangle<int> getContainerBounds() const = 0;

    /** Lays out the containers below this one, each once and before the container that
        holds it; the concrete containers then lay out their own tiles.
    */
    virtual void refreshLayout();

    /** The container shows a tile that was just added, or lets go of one being removed. */
    virtual void tileAdded (FloatingTile* newTile) = 0;
    virtual void tileRemoved (FloatingTile* removedTile) = 0;

    //==============================================================================
    /** Appends the tile (owned), shows it and refreshes the root layout. */
    void addFloatingTile (std::unique_ptr<FloatingTile> newTile);

    /** Appends a new tile with an empty panel. */
    void addNewTile();

    /** Takes the tile out of the container, lets the container and the root's layout know,
        and deletes it. A tile that the container does not hold is ignored.
    */
    void removeFloatingTile (FloatingTile* tile);

    /** Moves a tile within the list: nothing else happens (no layout, no notification). An
        index beyond the list appends the tile; an old index outside the list does nothing.
    */
    void moveTile (int oldIndex, int newIndex);

    int getNumComponents() const noexcept                           { return components.size(); }
    FloatingTile* getComponent (int index) const noexcept           { return components[index]; }

    /** The tile at an index that must be inside the list. */
    FloatingTile& getTile (int index) const noexcept                { jassert (juce::isPositiveAndBelow (index, components.size())); return *components.getUnchecked (index); }
    int indexOf (const FloatingTile* tile) const noexcept           { return components.indexOf (const_cast<FloatingTile*> (tile)); }

    bool isDynamic() const noexcept                                 { return dynamic; }
    void setDynamic (bool shouldBeDynamic) noexcept                 { dynamic = shouldBeDynamic; }

    //==============================================================================
    /** The panels of a kind in the tree of a tile, depth first, a panel before those inside
        it; the start tile's own panel first.
    */
    template <class PanelType>
    static void collectPanelsBelow (FloatingTile* start, juce::Array<PanelType*>& result);

protected:
    /** Deletes every tile, last first (the concrete containers call it in their destructors,
        while their component side still exists).
    */
    void removeAllTiles();

    bool dynamic = true;

private:
    bool refreshedFromAbove = false;

    juce::OwnedArray<FloatingTile> components;

    JUCE_DECLARE_NON_COPYABLE (FloatingTileContainer)
};

} // namespace kobu

#include "ui/tiles/FloatingTile.h"

namespace kobu
{

template <class PanelType>
void FloatingTileContainer::collectPanelsBelow (FloatingTile* start, juce::Array<PanelType*>& result)
{
    if (start == nullptr)
        return;

    auto* panel = start->getCurrentContent();

    if (auto* typed = dynamic_cast<PanelType*> (panel))
        result.add (typed);

    if (auto* c = dynamic_cast<FloatingTileContainer*> (panel))
        for (int i = 0; i < c->getNumComponents(); ++i)
            collectPanelsBelow (c->getComponent (i), result);
}

} // namespace kobu
