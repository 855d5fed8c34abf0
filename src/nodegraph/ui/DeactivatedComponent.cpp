/*
 * Draws a flat placeholder box: the constructor hides the inherited header, and paint() fills
 * every pixel, as the opaque flag demands.
 */
#include "nodegraph/ui/DeactivatedComponent.h"

namespace vantra
{

DeactivatedComponent::DeactivatedComponent (NodeBase* n)
    : NodeComponent (n, nullptr, false)
{
    getHeader().setVisible (false);
    setOpaque (true);
}

void DeactivatedComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (fillColour));
    g.setColour (juce::Colour (frameColour));
    g.drawRect (getLocalBounds(), 1);
}

} // namespace vantra
