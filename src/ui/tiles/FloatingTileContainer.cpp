#include "ui/tiles/FloatingTileContainer.h"

#include "ui/tiles/FloatingTile.h"

namespace kobu
{

FloatingTileContainer::FloatingTileContainer (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
}

FloatingTileContainer::~FloatingTileContainer()
{
    removeAllTiles();
}

void FloatingTileContainer::removeAllTiles()
{
    for (int i = components.size(); --i >= 0;)
    {
        std::unique_ptr<FloatingTile> tile (components.removeAndReturn (i));
    }
}

juce::Identifier FloatingTileContainer::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case Dynamic:   return "Dynamic";
        case Content:   return "Content";
        default:        break;
    }

    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultablePropertyId (index)
                                                        : juce::Identifier();
}

juce::var FloatingTileContainer::getDefaultProperty (int index) const
{
    switch (index)
    {
        case Dynamic:   return true;
        case Content:   return juce::var (juce::Array<juce::var>());
        default:        break;
    }

    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultProperty (index) : juce::var();
}

juce::var FloatingTileContainer::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    storePropertyInObject (object, Dynamic, dynamic, true);

    juce::Array<juce::var> children;
    children.ensureStorageAllocated (components.size());

    for (auto* tile : components)
        if (auto* panel = tile->getCurrentContent())
            children.add (panel->toDynamicObject());

    storePropertyInObject (object, Content, juce::var (children));
    return object;
}

void FloatingTileContainer::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    dynamic = (bool) getPropertyWithDefault (object, Dynamic);

    for (int i = components.size(); --i >= 0;)
        removeFloatingTile (components[i]);

    const auto content = getPropertyWithDefault (object, Content);

    if (auto* list = content.getArray())
    {
        // The elements are read from a copy: reading a tile may not change the list it came from.
        const auto elements = *list;

        for (const auto& element : elements)
            addFloatingTile (std::make_unique<FloatingTile> (getMainController(), this, element));
    }
}

void FloatingTileContainer::refreshLayout()
{
    // A container refreshed by one above it lays out its own tiles only: the one above
    // refreshes every container below it itself. So each container of the tree is laid out
    // once per refresh, and a deep tree takes time in proportion to its size.
    if (refreshedFromAbove)
        return;

    auto* tile = getParentTile();

    if (tile == nullptr)
        return;

    juce::Array<FloatingTileContainer*> containers;
    collectPanelsBelow (tile, containers);

    // The first one is this container (when its tile still holds it); the others in
    // reverse, so that every container is laid out before the container that holds it.
    for (int i = containers.size(); --i >= 1;)
    {
        auto* c = containers.getUnchecked (i);
        const juce::ScopedValueSetter<bool> fromAbove (c->refreshedFromAbove, true);
        c->refreshLayout();
    }
}

void FloatingTileContainer::addFloatingTile (std::unique_ptr<FloatingTile> newTile)
{
    if (newTile == nullptr)
        return;

    auto* tile = components.add (newTile.release());
    tileAdded (tile);
    tile->refreshRootLayout();
}

void FloatingTileContainer::addNewTile()
{
    addFloatingTile (std::make_unique<FloatingTile> (getMainController(), this, juce::var()));
}

void FloatingTileContainer::removeFloatingTile (FloatingTile* tile)
{
    const auto index = components.indexOf (tile);

    if (index < 0)
        return;

    // removeAndReturn() shrinks the storage when it is less than half used.
    std::unique_ptr<FloatingTile> removed (components.removeAndReturn (index));

    if (removed == nullptr)
        return;

    tileRemoved (removed.get());

    // The tile still names this container as its parent, so the root of this tree is found.
    removed->refreshRootLayout();
    removed.reset();
}

void FloatingTileContainer::moveTile (int oldIndex, int newIndex)
{
    if (! juce::isPositiveAndBelow (oldIndex, components.size()))
        return;

    auto* tile = components.removeAndReturn (oldIndex);

    if (juce::isPositiveAndBelow (newIndex, components.size() + 1))
        components.insert (newIndex, tile);
    else
        components.add (tile);
}

} // namespace kobu
