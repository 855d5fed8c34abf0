/*
 * Gives the analyser displays their shared base: a fixed size, three default colours and a copy of
 * the ring's samples for painting.
 */
#include "nodegraph/analyse/ui/analyser_display.h"

#include "complexdata/SimpleRingBuffer.h"

namespace vantra::analyse::ui
{

analyser_display::analyser_display (int fixedWidth, int fixedHeight)
    : width (fixedWidth), height (fixedHeight)
{
    setColour (backgroundColourId, juce::Colour (0xff333333));
    setColour (fillColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    setColour (lineColourId, juce::Colours::white);
    setSize (width, height);
}

analyser_display::~analyser_display() = default;

void analyser_display::refreshContent()
{
    auto* rb = getDataAs<kobu::SimpleRingBuffer>();

    // A negative result from read is handled like a missing ring: the copy is emptied, so that old
    // samples are not drawn as if they were current.
    if (rb == nullptr || rb->read (shownValues) < 0)
        shownValues.setSize (0, 0);
}

analyser_display::Colours analyser_display::getColours() const
{
    return { findColour (backgroundColourId), findColour (fillColourId), findColour (lineColourId) };
}

void analyser_display::drawBackground (juce::Graphics& g, juce::Rectangle<int> area, const Colours& colours)
{
    g.setColour (colours.background);
    g.fillRect (area);
}

} // namespace vantra::analyse::ui
