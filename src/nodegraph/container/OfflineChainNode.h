#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.offline": its children are made, prepared and reset with the network like those
    of any chain, and their parameters and connections work, but the audio path never runs
    them: blocks and frames pass unchanged and no event is handed on.
*/
class OfflineChainNode : public SerialNode
{
public:
    OfflineChainNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~OfflineChainNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new OfflineChainNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    bool isProcessingKobuEvent() const override             { return false; }
    void reset() override;

private:
    DynamicSerialProcessor processor;
};

} // namespace vantra
