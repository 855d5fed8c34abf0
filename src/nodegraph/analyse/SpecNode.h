#pragma once

#include "nodegraph/NodeBase.h"

#include <array>
#include <atomic>

namespace vantra::analyse
{

/** The "specs" node: shows the processing context at its place in the network (channel
    count, sample rate, block size, whether MIDI events reach it, polyphony) and the last value
    of each channel. The audio passes unchanged; it has no parameters and no modulation.

    After a block each channel's value is its peak with the sign kept (the maximum, or the
    minimum when its magnitude is larger); after a frame the frame's raw values. Values are
    kept for up to maxChannels channels; further channels are not looked at. A reset clears
    them, a prepare does not.

    The node cannot be compiled: its type is listed under "UncompileableNode".

    Threads: processing, prepare and reset belong to the audio thread and never allocate; the
    display reads the values on the message thread (each one an atomic float, so a paint may
    show values of different blocks but never a torn one).
*/
class SpecNode : public NodeBase
{
public:
    static constexpr int maxChannels = 16;

    SpecNode (DspNetwork* network, juce::ValueTree tree);

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree tree);

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void reset() override;

    /** The graph shows the node's panel in a box of 256 x 150. */
    juce::Point<int> getEditorAreaSize() const override { return { 256, 150 }; }

    //==============================================================================
    /** The processing context of the last prepare (all zero before it). */
    const PrepareSpecs& getSpecs() const noexcept       { return specs; }

    /** The sample rate of the last prepare, rounded to whole Hz as the display shows it. */
    int getDisplaySampleRate() const noexcept           { return juce::roundToInt (specs.sampleRate); }

    /** True when MIDI events reached the node's position at the last prepare. */
    bool isMidiAvailable() const noexcept               { return midiAvailable.load (std::memory_order_relaxed); }

    /** The last value of a channel (0 for a channel outside the kept ones). */
    float getLastValue (int channel) const noexcept;

private:
    PrepareSpecs specs;
    std::atomic<bool> midiAvailable { false };
    std::array<std::atomic<float>, maxChannels> lastValues {};

};

} // namespace vantra::analyse
