#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

/** The panel of a registered type whose panel this program does not build yet, or whose
    creator has not been installed.

    It keeps the type id it was made for and every key of the description it was read from
    beyond the base ones, and writes them back after the base keys, so that a layout that
    names such a panel is written back unchanged. It paints the type id on a dark background.
*/
class PlaceholderPanel : public juce::Component,
                         public FloatingTileContent
{
public:
    PlaceholderPanel (FloatingTile* parentTile, const juce::Identifier& typeIdToKeep);

    juce::Identifier getTypeId() const override                     { return typeId; }

    /** The base keys, then the kept keys in the order they were read. */
    juce::var toDynamicObject() const override;

    /** The base keys; every other key is kept as it is. */
    void fromDynamicObject (const juce::var& object) override;

    /** The keys beyond the base ones that the panel keeps. */
    const juce::NamedValueSet& getKeptProperties() const noexcept   { return keptProperties; }

    void paint (juce::Graphics& g) override;

private:
    juce::Identifier typeId;
    juce::NamedValueSet keptProperties;

    JUCE_DECLARE_NON_COPYABLE (PlaceholderPanel)
};

} // namespace kobu
