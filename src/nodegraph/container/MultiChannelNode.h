#pragma once

#include "nodegraph/container/ParallelNode.h"

#include <array>

namespace vantra
{

/** "container.multi": every child processes its own group of channels. The prepared channel
    count is divided evenly among the children (rounded down, at least one each); child i takes
    the channels after those of the children before it, in blocks and in frames, and channels
    left over pass unchanged. More children than channels is error 9 ("Number of child nodes
    (3) exceed channels (2).").

    Each child gets its own copy of an event, so no child sees another's changes. The
    container's own bypass is not consulted.

    Processing never allocates: the channel pointers handed to a child live in the container.
*/
class MultiChannelNode : public ParallelNode
{
public:
    static constexpr int maxChildren = ProcessData::maxChannels;

    MultiChannelNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~MultiChannelNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new MultiChannelNode (network, std::move (nodeTree)); }

    /** Divides the channels; throws error 9 when there are more children than channels, and
        passes a child's error on (the children are neither reset nor guarded here).
    */
    void prepare (PrepareSpecs specs) override;
    void process (ProcessData& data) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Process every channel with a different child node"; }

    /** The first and end channel of a child's frame values (empty before a prepare). */
    std::pair<int, int> getChannelRange (int childIndex) const noexcept;

private:
    std::array<float*, ProcessData::maxChannels> channelPointers {};
    std::array<std::pair<int, int>, maxChildren> channelRanges {};
};

} // namespace vantra
