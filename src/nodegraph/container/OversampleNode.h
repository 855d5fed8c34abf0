#pragma once

#include "nodegraph/container/SerialNode.h"
#include "nodegraph/wrap/oversample.h"

#include <atomic>
#include <limits>

namespace vantra
{

/** "container.oversample2x", "4x", "8x", "16x" and the variable "container.oversample": a
    serial container whose children run at a multiple of the network's sample rate
    (wrap::oversample: up, the children on the longer block, down). The fixed instances have
    the parameter FilterType ("Polyphase" IIR, the default, or "FIR"); the variable one first
    Oversampling ("None", "2x" ... "16x", default "2x").

    The children are prepared with the rate and block size times the factor. The container
    cannot run per sample (error 5), must run at the network's own rate (error 7: one inside
    another fails) and cannot run in a polyphonic network (error 15, once it is not
    bypassed). Bypassed, the children are prepared for the host rate and run on the host
    blocks; events reach them bypassed or not, with their stamps in host samples.

    A change of the bypass, the factor or the filter prepares the children again under the
    write side of the holder's network lock, so processing skips the network meanwhile and
    never meets a half-replaced oversampler. The parameters may be set on any thread, and
    driven by a modulation source of the network on the audio thread: a thread that cannot
    take the write side at once hands the new factor or design over to the message thread
    (NodeContainer::SetupChange), and the container keeps the oversampler and the children as
    they are prepared until then.
*/
template <int F>
class OversampleNode : public SerialNode
{
public:
    OversampleNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~OversampleNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new OversampleNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Processes the child nodes with a higher samplerate"; }
    juce::Array<parameter::Definition> createInternalParameterList() const override;
    void setBypassed (bool shouldBeBypassed) override;

    bool hasFixedParameters() const override                { return true; }
    int getBlockSizeForChildNodes() const override;
    double getSampleRateForChildNodes() const override;

    /** The parameter callbacks: for the variable instance 0 is Oversampling and 1 FilterType,
        for the fixed ones 0 is FilterType.
    */
    template <int P>
    void setParameter (double value)
    {
        if constexpr (F == -1 && P == 0)
            setOversamplingFactor (value);
        else
            setFilterType (value);
    }

    using Wrapper = wrap::oversample<F, DynamicSerialProcessor>;
    const Wrapper& getWrapper() const noexcept              { return wrapper; }

    /** True while a new factor or design waits for the message thread. */
    bool isWrapperChangePending() const noexcept            { return wrapperChange.isPending(); }
    void applyPendingSetupChanges() override                { wrapperChange.applyIfPending(); }

private:
    void setOversamplingFactor (double value);
    void setFilterType (double value);

    /** After a new factor or filter design: builds the oversampler again (when asked and not
        bypassed) and prepares the children again, under the holder's lock, once the node has
        been prepared; an error is stored for the container.
    */
    void applyWrapperChange (bool rebuildOversampler);

    /** Stores the requested factor and design in the wrapper and applies them. */
    void applyRequestedWrapperChange();

    bool hasValidLastSpecs() const noexcept
    {
        return lastSpecs.numChannels > 0 && lastSpecs.sampleRate > 0.0 && lastSpecs.blockSize > 0;
    }

    int getChildFactor() const noexcept                     { return isBypassed() ? 1 : wrapper.getFactor(); }

    static constexpr int noRequest = std::numeric_limits<int>::min();

    Wrapper wrapper;
    bool isPreparing = false;
    std::atomic<int> requestedFactor { noRequest }, requestedFilterType { noRequest };

    // Last, so that a hand-over is withdrawn before anything it uses goes.
    SetupChange wrapperChange { [this] { applyRequestedWrapperChange(); } };
};

extern template class OversampleNode<2>;
extern template class OversampleNode<4>;
extern template class OversampleNode<8>;
extern template class OversampleNode<16>;
extern template class OversampleNode<-1>;

} // namespace vantra
