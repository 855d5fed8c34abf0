/*
 * Supplies a fixed palette looked up by index and the property row that edits such an index. The
 * row's value is bound to the tree property: mouseDown() writes through it and paint() reads it
 * back. Hit testing and painting share one swatch area, and hoverIndex holds numColours while no
 * swatch is under the mouse.
 */
#include "nodegraph/ui/KobuModulationColours.h"

namespace kobu
{

juce::Colour KobuModulationColours::getColour (int index) noexcept
{
    static constexpr juce::uint32 palette[numColours] = { 0xff808080, 0xffc65638, 0xffbe952c, 0xff7559a4, 0xff3a6666,
                                                          0xff4d54b3, 0xff5e8127, 0xff884b29, 0xff880022, 0xff22aa88 };
    return juce::Colour (palette[juce::isPositiveAndBelow (index, numColours) ? index : 0]);
}

KobuModulationColours::Selector::Selector (juce::ValueTree data, const juce::Identifier& property, juce::UndoManager* um)
    : juce::PropertyComponent (property.toString(), 25)
{
    value.referTo (data.getPropertyAsValue (property, um, false));
}

juce::Rectangle<int> KobuModulationColours::Selector::getSwatchArea() const
{
    return getLookAndFeel().getPropertyComponentContentPosition (const_cast<Selector&> (*this));
}

int KobuModulationColours::Selector::getIndexAt (int mouseX) const
{
    const auto area = getSwatchArea();

    // A row with no room for swatches would divide by zero below.
    if (area.getWidth() <= 0)
        return numColours;

    const auto x = (float) (mouseX - area.getX()) / (float) area.getWidth();

    if (x < 0.0f || x >= 1.0f)
        return numColours;

    // With an area 200 pixels wide, a mouse 50 pixels in gives x = 0.25 and index 2; the clamp
    // keeps the result a valid palette index.
    return juce::jlimit (0, numColours - 1, (int) (10.0f * x));
}

void KobuModulationColours::Selector::mouseMove (const juce::MouseEvent& e)
{
    hoverIndex = getIndexAt (e.x);
    repaint();
}

void KobuModulationColours::Selector::mouseDown (const juce::MouseEvent& e)
{
    hoverIndex = getIndexAt (e.x);

    // Beside the swatches there is no colour to store.
    if (hoverIndex < numColours)
        value = hoverIndex;

    repaint();
}

void KobuModulationColours::Selector::paint (juce::Graphics& g)
{
    juce::PropertyComponent::paint (g);

    const auto v = value.getValue();
    // An unset or out-of-range value such as 12 marks swatch 0, the same fallback as in
    // getColour().
    const auto current = (v.isVoid() || v.isUndefined() || ! juce::isPositiveAndBelow ((int) v, numColours)) ? 0 : (int) v;

    const auto area = getSwatchArea().toFloat();
    const auto cellWidth = area.getWidth() / (float) numColours;

    for (int i = 0; i < numColours; ++i)
    {
        const juce::Rectangle<float> cell (area.getX() + (float) i * cellWidth, area.getY(), cellWidth, area.getHeight());
        // Plain swatches get 0.5, hovered 0.7, current 0.8, both 1.0.
        auto alpha = (i == hoverIndex ? 0.7f : 0.5f) + (i == current ? 0.3f : 0.0f);

        g.setColour (getColour (i).withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
        g.fillRoundedRectangle (cell.reduced (1.0f), 3.0f);

        if (i == current)
        {
            g.setColour (juce::Colour (0xb2ffffff));
            g.drawRoundedRectangle (cell.reduced (2.0f), 3.0f, 2.0f);
        }
    }
}

} // namespace kobu
