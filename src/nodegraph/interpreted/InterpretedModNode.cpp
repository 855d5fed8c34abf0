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
        NodeBase::prepare (specs);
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
}

void InterpretedModNode::processMonoFrame (span<1>& frame)           { processWrappedFrame (frame); }

void InterpretedModNode::processStereoFrame (span<2>& frame)         { processWrappedFrame (frame); }

void InterpretedModNode::connectToRuntimeTargets (bool shouldAdd)    { connectWrappedToRuntimeTargets (*this, shouldAdd); }

bool InterpretedModNode::isProcessingKobuEvent() const               { return obj.getOpaqueNode().processesEvents; }
void InterpretedModNode::handleKobuEvent (kobu::KobuEvent& e)        { obj.obj.handleKobuEvent (e); }

void InterpretedModNode::reset()                                     { resetWrapped(); }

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
