#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.no_midi": keeps single events from its children. Blocks reach the children
    unchanged (their events attached), frames too, bypassed or not; an event handed to the
    container goes nowhere. Nodes that process events refuse to be prepared anywhere below it
    (they look for it among their ancestors).
*/
class NoMidiChainNode : public SerialNode
{
public:
    NoMidiChainNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~NoMidiChainNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new NoMidiChainNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    bool isProcessingKobuEvent() const override             { return false; }
    void reset() override;
    juce::String getNodeDescription() const override        { return "Prevents child nodes from processing MIDI events"; }

private:
    DynamicSerialProcessor processor;
};

} // namespace vantra
