/*
 * Paints a number as a badge over a widget. paint() looks up the current look-and-feel at each
 * call and hands it the tag's colour, bounds and rounded sizes if it implements
 * LookAndFeelMethods; otherwise nothing is drawn.
 */
#include "ui/widgets/NumberTag.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu
{

void NumberTag::LookAndFeelMethods::drawNumberTag (juce::Graphics& g, juce::Component&, juce::Colour& colour,
                                                   juce::Rectangle<int> area, int offset, int size, int number)
{
    if (number <= 0)
        return;

    const auto inner = area.reduced (offset);
    // Keeps the badge square in the top-right corner: an area of 100 x 20 with offset 3 and size
    // 14 gives 14 x 14 at (83, 3).
    const auto r = juce::Rectangle<int> (juce::jmin (size, inner.getWidth()), juce::jmin (size, inner.getHeight()))
                       .withPosition (inner.getRight() - juce::jmin (size, inner.getWidth()), inner.getY());

    juce::DropShadow (colour.withAlpha ((juce::uint8) 0x4c), 2 * offset, {}).drawForRectangle (g, r);

    const juce::Colour white (0xb2ffffff);
    g.setColour (white);
    g.drawRoundedRectangle (r.toFloat().reduced (1.0f), 4.0f, 1.0f);
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (juce::String (number), r, juce::Justification::centred, false);
}

NumberTag::NumberTag()
{
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&defaultLookAndFeel.get());
}

NumberTag::~NumberTag()
{
    // Detached before the shared pointer member lets go of the default look-and-feel.
    setLookAndFeel (nullptr);
}

void NumberTag::paint (juce::Graphics& g)
{
    if (number == 0)
        return;

    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
    {
        // Rounded to the nearest, ties to even.
        const auto roundEven = [] (float v) { return (int) std::nearbyint (v); };
        // For example, 2.5 becomes 2 and 3.5 becomes 4.
        methods->drawNumberTag (g, *this, tagColour, getLocalBounds(), roundEven (offset), roundEven (size), number);
    }
}

} // namespace kobu
