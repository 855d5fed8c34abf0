#pragma once

#include "nodegraph/container/ParallelNode.h"

#include <atomic>

namespace vantra
{

/** "container.branch": runs exactly one of its children, chosen by its fixed parameter
    "Index" (0 to 10 in steps of 1; its "MaxValue" follows the number of children once there
    are two or more). Every child stays prepared and is reset, so switching the index switches
    the signal path at once, without resetting the newly selected child.

    An index outside the children selects nothing: the block passes and no event is given. A
    bypassed branch passes its blocks but still hands frames and events to the selected child.

    Threads: the index is set on any thread and read once per block, frame or event.
*/
class BranchNode : public ParallelNode
{
public:
    BranchNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~BranchNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new BranchNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Processes a single child based on the branch index"; }
    juce::Array<parameter::Definition> createInternalParameterList() const override;
    bool hasFixedParameters() const override                { return true; }

    /** The index callback: the value rounded to the nearest integer, halves to the even one. */
    template <int P>
    void setParameter (double value)                        { currentIndex.store (roundToEven (value)); }

    int getCurrentIndex() const noexcept                    { return currentIndex.load(); }

private:
    /** The selected child, or null when the index selects none. */
    NodeBase* getSelectedChild() const noexcept;

    void updateIndexRange();

    kobu::valuetree::ChildListener indexListener;
    std::atomic<int> currentIndex { 0 };
};

} // namespace vantra
