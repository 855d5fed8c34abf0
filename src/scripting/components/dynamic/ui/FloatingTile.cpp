/*
 * Builds a tile from a JSON layout and keeps it at the size and look-and-feel of the widget. The
 * constructor looks up the layout stored under the widget's id and sends it through updateValue(),
 * the same path later values take. Each accepted value replaces the tile, so style properties,
 * look-and-feel and bounds are applied again every time.
 */
#include "scripting/components/dynamic/ui/FloatingTile.h"

#include "identifiers/SharedIdentifiers.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/tiles/FloatingTile.h"

#include <functional>

namespace kobu::dyncomp
{

FloatingTile::FloatingTile (Data::Ptr d, const juce::ValueTree& node)
    : Base (std::move (d), node)
{
    juce::var layout;

    // Without stored layouts the var stays void, which updateValue() treats as "no tile".
    if (data->floatingTileData != nullptr)
        layout = data->floatingTileData->getProperty (juce::Identifier (dataTree[ComponentIds::id].toString()));

    updateValue (layout);
}

FloatingTile::~FloatingTile()
{
    children.clear();
    tile = nullptr;
}

void FloatingTile::updateValue (const juce::var& newValue)
{
    if (newValue.getDynamicObject() == nullptr)
    {
        tile = nullptr;
        return;
    }

    // The old tile goes before the new one is made: both may register with the same panels.
    tile = nullptr;
    tile = std::make_unique<kobu::FloatingTile> (data->getMainController(), nullptr, newValue);
    addAndMakeVisible (*tile);

    getProperties().set (simple_css::ComponentPropertyIds::invisibleParent, true);
    tile->getProperties().set (simple_css::ComponentPropertyIds::id, "#" + dataTree[ComponentIds::id].toString());

    applyLookAndFeelToTile();
    // A new tile has no bounds yet, and the widget's own size has not changed, so no resize
    // callback would come.
    resized();
}

void FloatingTile::resized()
{
    if (tile != nullptr)
        tile->setBounds (getLocalBounds());
}

void FloatingTile::lookAndFeelChanged()
{
    applyLookAndFeelToTile();
}

void FloatingTile::applyLookAndFeelToTile()
{
    if (tile == nullptr)
        return;

    auto& laf = getLookAndFeel();

    // The lambda calls itself through the captured std::function, so it must not outlive this
    // call. Setting every component also replaces a look-and-feel that a nested one had set for
    // itself.
    std::function<void (juce::Component&)> apply = [&] (juce::Component& c)
    {
        c.setLookAndFeel (&laf);

        for (auto* child : c.getChildren())
            apply (*child);
    };

    apply (*tile);
}

} // namespace kobu::dyncomp
