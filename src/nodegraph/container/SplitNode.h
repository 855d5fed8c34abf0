#pragma once

#include "nodegraph/container/ParallelNode.h"
#include "nodegraph/container/SplitBuffer.h"

namespace vantra
{

/** "container.split": every child processes its own copy of the input and the outputs are
    added up (no scaling), as the compile-time container::split does, through the same code.

    In blocks, a child whose own bypass is set is skipped (the first active child works in
    place); in frames every child takes part, bypassed or not. A bypassed split, or one never
    prepared, passes its blocks and frames and forwards no event.

    The work buffers are sized in prepare(); processing never allocates.
*/
class SplitNode : public ParallelNode
{
public:
    SplitNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~SplitNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new SplitNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void processMonoFrame (span<1>& frame) override;
    void processStereoFrame (span<2>& frame) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Processes each node independently and sums up the output."; }

    /** The number of values each of the two buffers holds (0 before a prepare). */
    size_t getBufferCapacity() const noexcept               { return buffer.getCapacity(); }

private:
    template <size_t C>
    void processSplitFrame (std::array<float, C>& frame);

    container::SplitBuffer buffer;
};

} // namespace vantra
