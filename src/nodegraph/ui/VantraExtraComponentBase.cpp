/*
 * Looks up what an editor takes from its surroundings, the parameter source and the node colour,
 * by walking up its parents, and computes cell positions for drawing. Nothing is cached, so a
 * lookup follows the editor to a new parent.
 */
#include "nodegraph/ui/VantraExtraComponentBase.h"

#include "nodegraph/ParameterSourceObject.h"

namespace vantra
{

ParameterSourceObject* VantraExtraComponentBase::findParameterSource (const juce::Component& c)
{
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* source = dynamic_cast<ParameterSourceObject*> (p))
            return source;

    return nullptr;
}

juce::Colour VantraExtraComponentBase::getNodeColour (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p->isColourSpecified (nodeColourId))
        {
            const auto colour = p->findColour (nodeColourId);
            // The comparison tests just the alpha byte: 0x00ffffff lies below the limit,
            // 0x01000000 does not.
            return colour.getARGB() < 0x01000000u ? juce::Colour (defaultNodeColour) : colour;
        }
    }

    return juce::Colour (defaultNodeColour);
}

juce::Array<juce::Rectangle<float>> VantraExtraComponentBase::createCellLayout (const VantraExtraComponentBase& editor, int numCells,
                                                                               float side, juce::Rectangle<float> area)
{
    juce::Array<juce::Rectangle<float>> cells;

    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        area = editor.getLocalBounds().toFloat();

    if (side <= 0.0f || numCells < 1)
        return cells;

    const auto fullSlice = (float) (editor.getWidth() / numCells);

    for (int i = 0; i < numCells; ++i)
    {
        // A narrow area shortens the last slices: 200 pixels on an editor 256 wide give three
        // cells slices of 85, 85 and 30.
        const auto slice = juce::jmin (fullSlice, area.getWidth());

        cells.add ({ area.getX() + (slice - side) * 0.5f, area.getY() + (area.getHeight() - side) * 0.5f, side, side });
        area.removeFromLeft (slice);
    }

    return cells;
}

} // namespace vantra
