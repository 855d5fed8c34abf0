#pragma once

#include "scripting/components/dynamic/ui/Base.h"

#include <memory>

namespace kobu
{
class FloatingTile;
}

namespace kobu::dyncomp
{

/** A holder of a floating-tile layout ("FloatingTile"). Its value is the JSON object of a tile
    layout; every new object rebuilds the whole tile, filling the widget and drawn with the
    widget's look-and-feel, and a value that is no object removes it.
*/
class FloatingTile : public Base
{
public:
    FloatingTile (Data::Ptr data, const juce::ValueTree& node);
    ~FloatingTile() override;

    void updateValue (const juce::var& newValue) override;
    bool isWrapper() const override                     { return true; }
    void resized() override;
    void lookAndFeelChanged() override;

    /** The tile of the current layout, or null. */
    kobu::FloatingTile* getTile() const noexcept        { return tile.get(); }

private:
    void applyLookAndFeelToTile();

    std::unique_ptr<kobu::FloatingTile> tile;

    JUCE_DECLARE_NON_COPYABLE (FloatingTile)
};

} // namespace kobu::dyncomp
