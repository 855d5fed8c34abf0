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

    /** The cables of every channel: input arrow positions and cable segments, and the same
        cables in the direction of the signal with the level of the signal on each (the
        container's input level for the input cable, the output level of the child above for
        the others, the container's own output level below an empty chain).
    */
    struct CablePoints
    {
        juce::Array<juce::Point<float>> arrows;
        juce::Array<juce::Line<float>> segments;
        juce::Array<juce::Line<float>> flows;
        juce::Array<float> flowLevels;
    };

    /** Where channel c's arrows and cables lie. */
    CablePoints getCablePoints (int channel) const;

    /** The moving markers on channel c's cables while the network's signal display is on
        (empty while it is off), at the flow time of the last paint: the signal arrows of
        each cable (SignalArrows, with the flow time as their phase), getFlowDotSize() *
        f (level) thick, f (level) = level below 0.001, else 0.25 + 0.75 * level (the level
        clamped to 0 ... 1).
    */
    juce::Path createFlowMarkers (int channel) const;

    /** The marker size of a signal level: dotSize * f (level) as above. */
    static float getFlowMarkerSize (float dotSize, float level) noexcept;

    /** The flow time that container boxes paint with: the millisecond counter in seconds, or
        the time that setFixedFlowTime() fixed. Message thread.
    */
    static float getCurrentFlowTime();

    /** Fixes the flow time (a negative time lets it run again), so that a painted image of
        the markers is the same every time. Message thread.
    */
    static void setFixedFlowTime (float seconds);

    /** The horizontal offset of channel c of n from the centre (24 apart, centred). */
    static float getChannelOffset (int channel, int numChannels, int width) noexcept;

    /** The arrow that marks the input and output of the signal (pointing down). */
    static juce::Path createSignalArrow();

private:
    JUCE_DECLARE_NON_COPYABLE (SerialNodeComponent)
};

} // namespace vantra
