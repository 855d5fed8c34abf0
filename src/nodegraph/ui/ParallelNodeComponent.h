#pragma once

#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DspNetworkPathFactory.h"

namespace vantra
{

/** The box of a container whose children sit side by side: the parallel containers (split,
    branch, multi-channel) and the chains that are not vertical (a horizontal chain, a clone
    container that does not split).

    The signal runs from a top input point to the children and from them to a bottom output
    point, one line per channel 24 pixels apart: a split to every child (to the outer two
    only, with a straight line between the points, past 7 children), a branch to its current
    child, a chain from its first child through neighbour to neighbour to its last, a
    multi-channel container per channel to the child that owns the channel. A bypassed
    container draws no lines. A chain shows the toolbar's "swap-orientation" icon in its top
    left corner (faint white; the toolbar's factory draws that icon empty). The insert marker and the drop indicator are vertical bars left
    of the child at their index.
*/
class ParallelNodeComponent : public ContainerComponent
{
public:
    ParallelNodeComponent (NodeContainer* container, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Colour getOutlineColour() const override;

    float getFlowDotSize() const override                   { return 6.0f; }
    int getDropIndexAt (juce::Point<int> position) const override;
    juce::Rectangle<float> getInsertMarkerArea (int index) const override;

    /** The top and bottom point of channel i (the cables' ends). */
    std::pair<juce::Point<float>, juce::Point<float>> getChannelPoints (int channel) const;

    /** The cable segments of channel i, in the direction of the signal. With a list for the
        levels, it gets one entry per segment: the level of the signal on it (the container's
        input level from the top point, the child's output level to the bottom point of a
        split, the container's output level to it in a multi-channel container), or -1 where
        no markers move (branches, serial rows, a split of more than 7).
    */
    juce::Array<juce::Line<float>> getCableSegments (int channel, juce::Array<float>* levels = nullptr) const;

    /** The moving markers on channel i's cables while the network's signal display is on
        (empty while it is off), at the flow time of the last paint: the signal arrows of each
        cable (SignalArrows, with the flow time as their phase), 6 * (0.25 + 0.75 * level)
        thick (the level clamped to 0 ... 1), none on a silent cable (level below 0.001).
    */
    juce::Path createFlowMarkers (int channel) const;

    /** The factory of the chain's orientation icon (the network toolbar's). */
    const DspNetworkPathFactory& getIconFactory() const noexcept { return iconFactory; }

private:
    DspNetworkPathFactory iconFactory;

    bool isHorizontalChain() const;

    JUCE_DECLARE_NON_COPYABLE (ParallelNodeComponent)
};

} // namespace vantra
