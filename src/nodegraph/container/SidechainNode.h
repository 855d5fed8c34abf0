#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.sidechain": a serial container whose children see twice the channels of the
    signal, the incoming channels followed by as many silent ones, for sidechain routing: a
    child may write into the extra channels and the children after it read both halves. What
    is left in the extra channels is dropped when the block leaves; they are silent again at
    the start of every block.

    Frames pass unchanged and reach no child. The container's own bypass is not consulted. A
    block with more than 8 channels (16 for the children) or longer than prepared passes
    unchanged.

    The extra channels are allocated in prepare(); processing never allocates.
*/
class SidechainNode : public SerialNode
{
public:
    SidechainNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~SidechainNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new SidechainNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Creates a empty audio by duplicating the channel amount for sidechain routing."; }

    /** Twice the signal's channels (what the editor draws). */
    int getNumChannelsToProcess() const override            { return 2 * lastSpecs.numChannels; }

    /** The number of values the extra channels hold (0 in a frame context). */
    int getBufferCapacity() const noexcept                  { return capacity; }

private:
    DynamicSerialProcessor processor;
    juce::HeapBlock<float> sidechainBuffer;
    int capacity = 0;
};

} // namespace vantra
