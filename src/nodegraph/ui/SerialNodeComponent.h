#pragma once

#include "nodegraph/ui/ContainerComponent.h"

namespace vantra
{

/** The box of a vertical chain: its children stacked top to bottom and centred, the signal
    running down from an input arrow under the header through every child to an output arrow
    above the bottom edge (a modulation chain has no output), one cable per channel, 24 pixels
    apart.

    The body is striped in the outline colour; the stripes keep their place in the graph when
    the box moves. The insert marker and the drop indicator are horizontal bars above the
    child at their index.
*/
class SerialNodeComponent : public ContainerComponent
{
public:
    SerialNodeComponent (NodeContainer* container, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Colour getOutlineColour() const override;

    float getFlowDotSize() const override                   { return 4.0f; }
    int getDropIndexAt (juce::Point<int> position) const override;
    juce::Rectangle<float> getInsertMarkerArea (int index) const override;

    /** The cables of every channel: input arrow positions and cable segments. */
    struct CablePoints
    {
        juce::Array<juce::Point<float>> arrows;
        juce::Array<juce::Line<float>> segments;
    };

    /** Where channel c's arrows and cables lie. */
    CablePoints getCablePoints (int channel) const;

    /** The horizontal offset of channel c of n from the centre (24 apart, centred). */
    static float getChannelOffset (int channel, int numChannels, int width) noexcept;

    /** The arrow that marks the input and output of the signal (pointing down). */
    static juce::Path createSignalArrow();

private:
    JUCE_DECLARE_NON_COPYABLE (SerialNodeComponent)
};

} // namespace vantra
