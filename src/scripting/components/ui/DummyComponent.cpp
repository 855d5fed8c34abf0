/*
 * Draws a large translucent placeholder surface whose gradient spans the current bounds, so it
 * stretches if the component is resized.
 */
#include "scripting/components/ui/DummyComponent.h"

namespace kobu
{

DummyComponent::DummyComponent()
{
    setSize (4000, 4000);
}

void DummyComponent::paint (juce::Graphics& g)
{
    // Alpha 0x33 is 51 of 255, or 20 %, so whatever lies behind shows through.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x33), 0.0f, 0.0f,
                                             juce::Colours::black.withAlpha ((juce::uint8) 0x33),
                                             (float) getWidth(), (float) getHeight(), false));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.drawRect (getLocalBounds(), 1);
}

} // namespace kobu
