#include "nodegraph/interpreted/InterpretedModNode.h"

namespace vantra
{

InterpretedModNode::InterpretedModNode (DspNetwork* network, juce::ValueTree nodeTree)
    : ModulationSourceNode (network, std::move (nodeTree))
{
}

InterpretedModNode::~InterpretedModNode()
{
    // The output lets go of its target before the object goes.
    obj.obj.p.setParameter (nullptr);
}

void InterpretedModNode::process (ProcessData& data)                 { processWrapped (data); }

void InterpretedModNode::prepare (PrepareSpecs specs)
{
    auto* network = getRootNetwork();

    if (network != nullptr)
        network->clearErrors (this, Error::numErrorCodes);

    try
    {
        prepareWasCalled = true;
        rebuildModulationConnections();

        if (getOpaqueNode().prepareFunc != nullptr)
        {
            obj.obj.prepare (specs);
            obj.obj.reset();
        }
    }
    catch (const Error& e)
    {
        if (network != nullptr)
            network->addError (this, e);
    }

    // The stored values go to the object after its reset, as a plain node sends them: a reset
    // closes an envelope's gate and puts a control back to its start, so values sent before it
    // would be lost while the controls still show them. The output is connected by now, so a
    // value that the object passes on reaches its targets.
    NodeBase::prepare (specs);
}

void InterpretedModNode::processMonoFrame (span<1>& frame)           { processWrappedFrame (frame); }

void InterpretedModNode::processStereoFrame (span<2>& frame)         { processWrappedFrame (frame); }

void InterpretedModNode::connectToRuntimeTargets (bool shouldAdd)    { connectWrappedToRuntimeTargets (*this, shouldAdd); }

bool InterpretedModNode::isProcessingKobuEvent() const               { return obj.getOpaqueNode().processesEvents; }
void InterpretedModNode::handleKobuEvent (kobu::KobuEvent& e)        { obj.obj.handleKobuEvent (e); }

void InterpretedModNode::reset()
{
    resetWrapped();

    if (isWrappedBypassed())
        return;

    // A reset puts the object at rest, and for some that is a parameter's state as well (an
    // envelope closes the gate that its Gate control holds open). The object gets the values
    // of its parameters again, as the parameters still show them; the dynamic parameters hold
    // the latest values, so this reads no tree and stays safe on the audio thread.
    for (int i = 0; i < getNumParameters(); ++i)
        if (auto* p = getParameter (i))
            if (auto* d = p->getDynamicParameter())
                d->call (d->getDisplayValue());
}

juce::String InterpretedModNode::getNodeDescription() const          { return obj.getOpaqueNode().description; }

juce::Array<parameter::Definition> InterpretedModNode::createInternalParameterList() const
{
    return obj.getOpaqueNode().createParameters();
}

void InterpretedModNode::setBypassed (bool shouldBeBypassed)         { setWrappedBypassed (*this, shouldBeBypassed); }

bool InterpretedModNode::isPolyphonic() const                        { return obj.getOpaqueNode().isPoly; }
bool InterpretedModNode::isNormalisedModulation() const              { return obj.getOpaqueNode().isNormalised; }

void* InterpretedModNode::getObjectPtr()
{
    return externalObjectPtr != nullptr ? externalObjectPtr : getOpaqueNode().getObjectPtr();
}

void InterpretedModNode::postInit()
{
    InterpretedNodeBase::postInit (*this);
}

} // namespace vantra
