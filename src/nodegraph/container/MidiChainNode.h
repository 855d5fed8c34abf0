#pragma once

#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.midichain": delivers a block's events sample-accurately. The block is cut at
    each event's time stamp; the children process the pieces in order (pieces carry no
    events), and each event is handed to every child before the sample it stamps. Events of
    equal stamps follow each other with no audio between them; an ignored event is neither
    handed on nor used as a cut; a stamp past the block's end is delivered after the block.

    A block without events, a bypassed chain, or a block of more than 16 channels reaches the
    children whole, with its events. The chain refuses a per-sample context (error 5) and a
    foreign sample rate (error 7).

    The splitting works on the stack; nothing is allocated.
*/
class MidiChainNode : public SerialNode
{
public:
    MidiChainNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~MidiChainNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new MidiChainNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Sends MIDI events to child nodes"; }

    juce::uint32 getContainerColour() const override        { return 0xffc65638; }

private:
    DynamicSerialProcessor processor;
};

} // namespace vantra
