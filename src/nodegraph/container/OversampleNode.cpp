/*
 * Runs a serial chain at a multiple of the host rate and swaps the oversampler while the network
 * is live. In prepare the base sends the parameter values, then the children are prepared, then
 * the wrapper. Later parameter changes are stored in atomics and requested through wrapperChange,
 * whose callback moves them into the wrapper under the write lock and prepares the children again.
 * The bypass state decides both the specs the children get and the path a block takes.
 */
#include "nodegraph/container/OversampleNode.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra
{

template <int F>
OversampleNode<F>::OversampleNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (false);
    initFixedParameters();
    wrapper.obj.initialise (this);
}

template <int F>
OversampleNode<F>::~OversampleNode() = default;

template <int F>
juce::Array<parameter::Definition> OversampleNode<F>::createInternalParameterList() const
{
    juce::Array<parameter::Definition> list;
    parameter::DefinitionBuilder<OversampleNode<F>> b (*const_cast<OversampleNode<F>*> (this), list);

    if constexpr (F == -1)
    {
        juce::StringArray names { "None" };

        // The shifts give 2x, 4x, 8x and 16x at indices 1 to 4, behind "None" at 0, so the default
        // of 1.0 below means "2x".
        for (int i = 1; i <= 4; ++i)
            names.add (juce::String (1 << i) + "x");

        b.template addWithNames<0> ("Oversampling", names, 1.0f);
        b.template addWithNames<1> ("FilterType", { "Polyphase", "FIR" }, 0.0f);
    }
    else
    {
        b.template addWithNames<0> ("FilterType", { "Polyphase", "FIR" }, 0.0f);
    }

    return list;
}

template <int F>
int OversampleNode<F>::getBlockSizeForChildNodes() const
{
    // With a factor of 4, a host block of 512 becomes 2048 here and 48000 Hz becomes 192000 Hz
    // below. Bypassed, the factor counts as 1 and both stay at the host's values.
    return originalBlockSize * getChildFactor();
}

template <int F>
double OversampleNode<F>::getSampleRateForChildNodes() const
{
    return originalSampleRate * (double) getChildFactor();
}

template <int F>
void OversampleNode<F>::prepare (PrepareSpecs specs)
{
    // Thrown before any state changes. This is also why processFrame can be empty.
    if (specs.blockSize == 1)
        Error::throwError (Error::NoFrameProcessing, 0, 0);

    throwIfForeignSampleRate (specs);

    {
        // The parameter values that the node base sends now only set the wrapper's state:
        // the wrapper and the children are prepared below.
        const juce::ScopedValueSetter<bool> svs (isPreparing, true);
        NodeBase::prepare (specs);
    }

    prepareContainer (specs);

    // Skipped while bypassed, since process then never enters the wrapper; setBypassed prepares
    // again when the bypass ends.
    if (! isBypassed())
        wrapper.prepare (specs, isPolyphonicContainer());
}

template <int F>
void OversampleNode<F>::applyWrapperChange (bool rebuildOversampler)
{
    // During prepare the children are about to be prepared anyway, and before the first prepare
    // there are no specs to use.
    if (isPreparing || ! hasValidLastSpecs())
        return;

    auto* network = getRootNetwork();

    {
        const ScopedNetworkWriteLock sl (network);

        try
        {
            if (rebuildOversampler && ! isBypassed())
                wrapper.rebuild (isPolyphonicContainer());

            prepareContainer (lastSpecs);
        }
        catch (const Error& e)
        {
            // The change comes from a parameter, not from a prepare call, so the error is kept
            // with the network instead of being thrown at whoever moved the parameter.
            if (network != nullptr)
                network->addError (this, e);
        }
    }

    if (network != nullptr)
        network->runPendingCallbacks();
}

template <int F>
void OversampleNode<F>::applyRequestedWrapperChange()
{
    // Taking the value and clearing it is one atomic step, so a request stored afterwards is not
    // lost. If a factor is set twice before this runs, only the second is applied.
    const int factor = requestedFactor.exchange (noRequest);
    const int type = requestedFilterType.exchange (noRequest);

    if (factor == noRequest && type == noRequest)
        return;

    // The wrapper takes the new values while the write side keeps processing away.
    const ScopedNetworkWriteLock sl (getRootNetwork());
    bool rebuild = false;

    if (factor != noRequest)
    {
        wrapper.setFactor (factor);
        rebuild = true;
    }

    // setFilterType must stay on the left of the ||: the other way round, a pending factor would
    // short-circuit it and the new filter type would be dropped.
    if (type != noRequest)
        rebuild = wrapper.setFilterType (type) || rebuild;

    applyWrapperChange (rebuild);
}

template <int F>
void OversampleNode<F>::setOversamplingFactor (double value)
{
    // While the node base sends the values and before the first prepare nothing processes
    // the children: the wrapper takes the factor for the preparation that follows.
    if (isPreparing || ! hasValidLastSpecs())
    {
        wrapper.setFactor (truncate (value));
        return;
    }

    // Stored before the request, because the request may apply the change at once and reads the
    // value from here.
    requestedFactor.store (truncate (value));
    wrapperChange.request (getRootNetwork());
}

template <int F>
void OversampleNode<F>::setFilterType (double value)
{
    // Index 0 and below give the polyphase design; any higher index gives FIR.
    const int type = truncate (value) <= 0 ? (int) Wrapper::polyphaseIIR : (int) Wrapper::equirippleFIR;

    if (isPreparing || ! hasValidLastSpecs())
    {
        wrapper.setFilterType (type);
        return;
    }

    requestedFilterType.store (type);
    wrapperChange.request (getRootNetwork());
}

template <int F>
void OversampleNode<F>::setBypassed (bool shouldBeBypassed)
{
    // The new state has to be set first, as the child rate and block size computed in the second
    // call depend on it.
    NodeBase::setBypassed (shouldBeBypassed);
    prepareAgainWithStoredSpecs();
}

template <int F>
void OversampleNode<F>::process (ProcessData& data)
{
    if (isBypassed())
        wrapper.obj.process (data);
    else
        wrapper.process (data);
}

template <int F>
void OversampleNode<F>::processFrame (float*, int)
{
}

template <int F>
void OversampleNode<F>::handleKobuEvent (kobu::KobuEvent& e)
{
    wrapper.obj.handleKobuEvent (e);
}

template <int F>
void OversampleNode<F>::reset()
{
    wrapper.reset();
}

// The member bodies live in this file, so a further factor needs a line here and an extern one in
// the header, or it will not link.
template class OversampleNode<2>;
template class OversampleNode<4>;
template class OversampleNode<8>;
template class OversampleNode<16>;
template class OversampleNode<-1>;

} // namespace vantra
