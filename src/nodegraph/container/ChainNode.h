#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.chain": the plain serial container, and the root of every network. Its
    children process the same block (or frame, or event) in place, in the order of its
    "Nodes"; each sees the output of the ones before it. While the chain is bypassed, nothing
    reaches the children but reset().

    The audio operations allocate and copy nothing: one virtual call per child.
*/
class ChainNode : public SerialNode
{
public:
    ChainNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~ChainNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new ChainNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;

    /** Frames of 1 or 2 values reach every child; other widths are left alone. */
    void processFrame (float* frame, int numChannels) override;
    void processMonoFrame (span<1>& frame) override;
    void processStereoFrame (span<2>& frame) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "A container for serial processing of nodes"; }

private:
    DynamicSerialProcessor processor;
};

} // namespace vantra
