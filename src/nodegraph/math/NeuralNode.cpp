/*
 * Connects the node's two text properties and its life cycle to the inner processor obj. The
 * constructor hooks the property callbacks: the model text leads to a network that obj connects
 * to, the high-pass text to a mode number. Calls that may replace the model copy also hand obj the
 * network's lock, looked up afresh each time.
 */
#include "nodegraph/math/NeuralNode.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::math
{

template <int NumVoices>
NeuralNode<NumVoices>::NeuralNode (DspNetwork* network, juce::ValueTree tree)
    : NodeBase (network, tree)
{
    NodePropertyRegistry::addNodeWithProperty ("neural", "IsFixRuntimeTarget");

    modelProperty.initialise (this);
    modelProperty.setCallback ([this] (juce::Identifier id, juce::var v) { updateModel (id, v); }, true);

    hpfProperty.initialise (this);
    hpfProperty.setCallback ([this] (juce::Identifier id, juce::var v) { updateHpfFrequency (id, v); }, true);
}

template <int NumVoices>
NeuralNode<NumVoices>::~NeuralNode()
{
    // Both callbacks capture this and reach into obj, so they are removed while the node is still
    // whole.
    hpfProperty.setCallback ({}, false);
    modelProperty.setCallback ({}, false);
}

template <int NumVoices>
void NeuralNode<NumVoices>::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    obj.prepare (specs, getNetworkLock());
}

template <int NumVoices>
void NeuralNode<NumVoices>::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    // The processing calls go straight to obj without asking NodeBase, so obj needs its own flag.
    obj.bypassed = shouldBeBypassed;
}

template <int NumVoices>
kobu::ReadWriteSpinLock* NeuralNode<NumVoices>::getNetworkLock() const
{
    // Null when the node has no root network or that network has no holder; the callers pass it on
    // to obj unchecked.
    if (auto* n = getRootNetwork())
        if (auto* h = n->getHolder())
            return &h->getNetworkLock();

    return nullptr;
}

template <int NumVoices>
int NeuralNode<NumVoices>::parseHpfMode (const juce::String& text)
{
    // " 5 HZ " becomes "5 hz" and gives 5, while "10 Hz" matches no spelling and gives 0.
    const auto t = text.trim().toLowerCase();

    if (t == "1 hz" || t == "1hz" || t == "1")
        return 1;

    if (t == "5 hz" || t == "5hz" || t == "5")
        return 5;

    return 0;
}

template <int NumVoices>
void NeuralNode<NumVoices>::updateModel (const juce::Identifier&, const juce::var& value)
{
    const auto text = value.toString();

    // A juce::Identifier must not be built from empty text, so that case skips to the disconnect
    // at the end.
    if (text.isNotEmpty())
    {
        auto* holder = kobu::NeuralNetwork::Holder::getOrCreate (getMainController());

        // Outside a main controller there are no networks to follow.
        if (holder == nullptr)
            return;

        auto network = holder->getOrCreateNeuralNetwork (juce::Identifier (text));
        obj.wantedHash = network->getRuntimeHash();
        obj.connect (network.get(), getNetworkLock());
        return;
    }

    obj.disconnectKeepingTheCopy (getNetworkLock());
}

template <int NumVoices>
void NeuralNode<NumVoices>::updateHpfFrequency (const juce::Identifier&, const juce::var& value)
{
    obj.setHpfMode (parseHpfMode (value.toString()));
}

// The member bodies are visible only here, so another voice count would need its own instantiation
// to link.
template class NeuralNode<1>;
template class NeuralNode<256>;

} // namespace vantra::math
