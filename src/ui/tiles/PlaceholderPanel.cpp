/*
 * Splits a description on reading into base keys, left to the base class, and all others, held in
 * keptProperties, then merges the two again on writing. Painting needs no parent tile.
 */
#include "ui/tiles/PlaceholderPanel.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu
{

PlaceholderPanel::PlaceholderPanel (FloatingTile* parentTile, const juce::Identifier& typeIdToKeep)
    : FloatingTileContent (parentTile),
      typeId (typeIdToKeep)
{
}

juce::var PlaceholderPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    if (auto* o = object.getDynamicObject())
        for (const auto& p : keptProperties)
            o->setProperty (p.name, p.value);

    return object;
}

void PlaceholderPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    // A second read replaces the kept keys instead of adding to them, and a description that is no
    // object leaves the set empty.
    keptProperties.clear();

    if (auto* o = object.getDynamicObject())
    {
        for (const auto& p : o->getProperties())
        {
            // Base keys are left out because toDynamicObject() writes the kept keys last, so a
            // kept copy would overwrite the current base value.
            bool isBaseKey = false;

            for (int i = 0; i < numPropertyIds; ++i)
                isBaseKey = isBaseKey || p.name == FloatingTileContent::getDefaultablePropertyId (i);

            if (! isBaseKey)
                keptProperties.set (p.name, p.value);
        }
    }
}

void PlaceholderPanel::paint (juce::Graphics& g)
{
    const auto area = getParentTile() != nullptr ? getParentTile()->getContentBounds() : getLocalBounds();

    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (area);
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (typeId.toString(), area, juce::Justification::centred, true);
}

} // namespace kobu
