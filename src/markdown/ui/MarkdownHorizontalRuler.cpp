/*
 * Draws the ruler as a one-pixel strip near the top of its area.
 */
#include "markdown/ui/MarkdownHorizontalRuler.h"

namespace kobu
{

//==============================================================================
void MarkdownParser::HorizontalRuler::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (style().tableLineColour);

    // Truncation puts the strip on a whole pixel: y 10.6 gives 11.
    if (area.getRight() > area.getX())
        g.fillRect (juce::Rectangle<float> (area.getX(), (float) (int) (area.getY() + 1.0f), area.getWidth(), 1.0f));
}

} // namespace kobu
