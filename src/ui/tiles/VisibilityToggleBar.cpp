/*
 * Shows a row or column of icon buttons that each flip the visibility of one tile and ask its
 * container for a new layout. The icons stand for controlledTiles when that list has entries, else
 * for the tiles of the parent container. Reading a description only notes the wanted ids, because
 * the tiles they name may not be built yet; siblingsChanged() later looks them up and rebuilds the
 * icons. Tile pointers are tested for null before use, as tiles can go away while the bar remains.
 */
#include "ui/tiles/VisibilityToggleBar.h"

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/SpacerPanel.h"

namespace kobu
{

//==============================================================================
// An icon

VisibilityToggleBar::Icon::Icon (FloatingTile* tileToControl)
    : tile (tileToControl)
{
    button = std::make_unique<juce::ShapeButton> ("button", offColours[0], offColours[1], offColours[2]);
    addAndMakeVisible (*button);

    if (auto* t = getTile())
    {
        const auto& layout = t->getLayoutData();
        // Read from the layout data, not from the component, because a container also hides tiles
        // that come out too short.
        shown = (bool) layout.getProperty (FloatingTile::LayoutData::Visible);
        button->setShape (getIconPath (t), false, true, true);
    }

    refreshColours();
    button->addListener (this);
}

VisibilityToggleBar::Icon::~Icon()
{
    button->removeListener (this);
    button.reset();
}

FloatingTile* VisibilityToggleBar::Icon::getTile() const noexcept
{
    // The cast is not checked at run time. It holds because the constructor takes a FloatingTile,
    // so no other kind of component may be stored here.
    return static_cast<FloatingTile*> (tile.getComponent());
}

void VisibilityToggleBar::Icon::refreshColours()
{
    // The tooltip names what a click will do, so a shown tile reads "Hide".
    if (auto* t = getTile())
        if (auto* panel = t->getCurrentContent())
            button->setTooltip ((shown ? "Hide " : "Show ") + panel->getDisplayTitle());

    // Each array holds three colours: normal, mouse over and pressed.
    const auto* c = shown ? onColours : offColours;
    button->setColours (c[0], c[1], c[2]);
    button->repaint();
}

void VisibilityToggleBar::Icon::buttonClicked (juce::Button*)
{
    auto* t = getTile();

    if (t == nullptr)
        return;

    // The state is read afresh rather than taken from shown, since other code may have changed it
    // after the icon was built.
    const auto wasVisible = (bool) t->getLayoutData().getProperty (FloatingTile::LayoutData::Visible);
    shown = ! wasVisible;
    t->getLayoutData().setVisible (shown);

    if (auto* c = t->getParentContainer())
        c->refreshLayout();

    refreshColours();
}

void VisibilityToggleBar::Icon::resized()
{
    button->setBounds (3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, getHeight() - 6));
}

//==============================================================================
// The bar

VisibilityToggleBar::VisibilityToggleBar (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xff515151));

    if (parentTile != nullptr)
        if (auto* c = dynamic_cast<juce::Component*> (parentTile->getParentContainer()))
            parentContainer = c;

    rebuildIcons();
}

VisibilityToggleBar::~VisibilityToggleBar()
{
    for (int i = icons.size(); --i >= 0;)
        icons.remove (i);
}

juce::Identifier VisibilityToggleBar::getDefaultablePropertyId (int index) const
{
    // The bar's own ids come first, other indices below the base count go to the base class, and
    // the rest give a null identifier.
    switch (index)
    {
        case Alignment: return "Alignment";
        case IconIds:   return "IconIds";
        default:        break;
    }

    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultablePropertyId (index)
                                                        : juce::Identifier();
}

juce::var VisibilityToggleBar::getDefaultProperty (int index) const
{
    switch (index)
    {
        // resized() compares with this value: 36 centres the icons, and any other value starts
        // them at 0.
        case Alignment: return 36;
        case IconIds:   return juce::var (juce::Array<juce::var>());
        default:        break;
    }

    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultProperty (index) : juce::var();
}

juce::var VisibilityToggleBar::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    // A bar that shows its siblings has no controlled tiles and hands over an empty list; tiles
    // that have gone are left out.
    juce::Array<juce::var> ids;

    for (auto& ref : controlledTiles)
        if (auto* t = static_cast<FloatingTile*> (ref.getComponent()))
            ids.add (t->getLayoutData().getIdOrAnonymous());

    storePropertyInObject (object, IconIds, juce::var (ids));
    storePropertyInObject (object, Alignment, alignment);
    return object;
}

void VisibilityToggleBar::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    const auto a = getPropertyWithDefault (object, Alignment);
    // Text goes through getIntValue(), so "36" works as well as 36. Doubles of 1e9 and above, and
    // NaN, take that way too, because casting them straight to int could be undefined.
    alignment = (a.isInt() || a.isInt64() || a.isBool() || (a.isDouble() && std::abs ((double) a) < 1.0e9)) ? (int) a
                                                                                                            : a.toString().getIntValue();

    const auto ids = getPropertyWithDefault (object, IconIds);

    if (auto* list = ids.getArray())
        for (const auto& id : *list)
            pendingIconIds.add (id.toString());
}

void VisibilityToggleBar::siblingsChanged()
{
    if (pendingIconIds.isEmpty())
    {
        rebuildIcons();
        return;
    }

    controlledTiles.clear();

    // The candidates: the tree of the tile that holds the container of the bar's tile.
    juce::Array<FloatingTile*> candidates;

    // Collects depth first, each tile before its children. A tile without content is skipped. The
    // lambda is a std::function so that it can call itself through the captured reference.
    const std::function<void (FloatingTile*)> collect = [&] (FloatingTile* t)
    {
        if (t == nullptr || t->getCurrentContent() == nullptr)
            return;

        candidates.add (t);

        if (auto* c = dynamic_cast<FloatingTileContainer*> (t->getCurrentContent()))
            for (int i = 0; i < c->getNumComponents(); ++i)
                collect (c->getComponent (i));
    };

    auto* ownTile = getParentTile();

    if (auto* container = ownTile != nullptr ? ownTile->getParentContainer() : nullptr)
        collect (container->getParentTile());

    for (const auto& id : pendingIconIds)
    {
        // An Identifier must not be made from an empty string, so an empty id is looked up as
        // "anonymous".
        const juce::Identifier wanted (id.isNotEmpty() ? id : juce::String ("anonymous"));
        FloatingTile* found = nullptr;

        for (auto* t : candidates)
        {
            // If several tiles share an id, the first in tree order wins.
            if (t->getLayoutData().getIdOrAnonymous() == wanted.toString())
            {
                found = t;
                break;
            }
        }

        if (found == nullptr)
        {
            // The ids stay pending until all of them are there.
            controlledTiles.clear();
            // With controlledTiles empty, this shows the siblings for the time being.
            rebuildIcons();
            return;
        }

        controlledTiles.add (found);
    }

    pendingIconIds.clear();
    rebuildIcons();
}

void VisibilityToggleBar::rebuildIcons()
{
    for (int i = icons.size(); --i >= 0;)
        icons.remove (i);

    if (! controlledTiles.isEmpty())
    {
        // The index advances only when an entry stays, because a removal moves the next entry into
        // the same place.
        for (int i = 0; i < controlledTiles.size();)
        {
            if (auto* t = static_cast<FloatingTile*> (controlledTiles.getReference (i).getComponent()))
            {
                addIcon (t);
                ++i;
            }
            else
            {
                controlledTiles.remove (i);
            }
        }

        controlledTiles.minimiseStorageOverheads();
    }
    else
    {
        auto* container = dynamic_cast<FloatingTileContainer*> (parentContainer.getComponent());

        if (container == nullptr)
            return;

        auto* ownTile = getParentTile();

        for (int i = 0; i < container->getNumComponents(); ++i)
        {
            auto* t = &container->getTile (i);

            // A container that holds the bar's own tile is the bar's neighbourhood, not a sibling.
            if (auto* c = dynamic_cast<FloatingTileContainer*> (t->getCurrentContent()); c != nullptr && c->indexOf (ownTile) >= 0)
                continue;

            addIcon (t);
        }
    }

    resized();
}

void VisibilityToggleBar::addIcon (FloatingTile* tile)
{
    // The bar gets no icon for its own tile, so it cannot hide itself.
    if (tile == nullptr || tile == getParentTile())
        return;

    auto* panel = tile->getCurrentContent();

    // Empty tiles and spacers have nothing worth toggling. A tile without a panel passes this
    // test, since a dynamic_cast of null gives null.
    if (dynamic_cast<EmptyComponent*> (panel) != nullptr || dynamic_cast<SpacerPanel*> (panel) != nullptr)
        return;

    auto* icon = icons.add (new Icon (tile));
    addAndMakeVisible (icon);
}

juce::Path VisibilityToggleBar::getIconPath (const FloatingTile* tile)
{
    return tile != nullptr ? tile->getIcon() : juce::Path();
}

void VisibilityToggleBar::paint (juce::Graphics& g)
{
    g.fillAll (getColour (ColourHolder::bgColour));
}

void VisibilityToggleBar::resized()
{
    auto* c = parentContainer.getComponent();
    const auto n = icons.size();

    // A HorizontalTile stacks its tiles, so the bar is wide and the icons form a row; in a
    // VerticalTile they form a column. Under any other container they are not placed.
    if (dynamic_cast<HorizontalTile*> (c) != nullptr)
    {
        const auto s = juce::jmin (getHeight(), 40);
        // A bar 300 wide and 30 high with four icons gives s = 30 and x0 = (300 - 120) / 2 = 90,
        // so they start at 90, 125, 160 and 195.
        const auto x0 = alignment == 36 ? (getWidth() - s * n) / 2 : 0;

        for (int i = 0; i < n; ++i)
            icons[i]->setBounds (x0 + i * (s + 5), 0, s, s);
    }
    else if (dynamic_cast<VerticalTile*> (c) != nullptr)
    {
        // The same steps with the axes swapped: the width sets the icon size, up to 40 pixels.
        const auto s = juce::jmin (getWidth(), 40);
        const auto y0 = alignment == 36 ? (getHeight() - s * n) / 2 : 0;

        for (int i = 0; i < n; ++i)
            icons[i]->setBounds (0, y0 + i * (s + 5), s, s);
    }
}

} // namespace kobu
