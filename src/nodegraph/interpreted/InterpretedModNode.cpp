#include "nodegraph/interpreted/InterpretedModNode.h"

#include "nodegraph/NodeFactory.h"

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

void InterpretedModNode::process (ProcessData& data)
{
    if (! obj.bypassed)
        obj.obj.process (data);
}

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

void InterpretedModNode::processFrame (float* frame, int numChannels)
{
    if (numChannels == 1)
        processMonoFrame (*reinterpret_cast<span<1>*> (frame));
    else if (numChannels == 2)
        processStereoFrame (*reinterpret_cast<span<2>*> (frame));
}

void InterpretedModNode::processMonoFrame (span<1>& frame)
{
    if (! obj.bypassed)
        obj.obj.processFrame (frame);
}

void InterpretedModNode::processStereoFrame (span<2>& frame)
{
    if (! obj.bypassed)
        obj.obj.processFrame (frame);
}

void InterpretedModNode::connectToRuntimeTargets (bool shouldAdd)
{
    if (auto* network = getRootNetwork())
        if (auto* holder = network->getHolder())
            holder->connectToRuntimeTargets (getOpaqueNode(), shouldAdd);

    if (! shouldAdd)
        runtimeTargetProcessor = nullptr;
}

bool InterpretedModNode::isProcessingKobuEvent() const          { return obj.getOpaqueNode().processesEvents; }
void InterpretedModNode::handleKobuEvent (kobu::KobuEvent& e)   { obj.obj.handleKobuEvent (e); }

void InterpretedModNode::reset()
{
    if (! obj.bypassed)
        obj.obj.reset();
}

juce::String InterpretedModNode::getNodeDescription() const     { return obj.getOpaqueNode().description; }

juce::Array<parameter::Definition> InterpretedModNode::createInternalParameterList() const
{
    return obj.getOpaqueNode().createParameters();
}

void InterpretedModNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    obj.bypassed = shouldBeBypassed;
}

bool InterpretedModNode::isPolyphonic() const                   { return obj.getOpaqueNode().isPoly; }
bool InterpretedModNode::isNormalisedModulation() const         { return obj.getOpaqueNode().isNormalised; }

void* InterpretedModNode::getObjectPtr()
{
    return externalObjectPtr != nullptr ? externalObjectPtr : getOpaqueNode().getObjectPtr();
}

void InterpretedModNode::postInit()
{
    InterpretedNodeBase::postInit (*this);
}

void InterpretedModNode::connectIfRuntimeTarget()
{
    const auto id = NodeFactory::splitPath (getValueTree().getProperty ("FactoryPath").toString()).second;

    if (id.isEmpty())
        return;

    if (NodePropertyRegistry::hasProperty (id, "IsDynamicRuntimeTarget")
        || NodePropertyRegistry::hasProperty (id, "IsFixRuntimeTarget"))
        connectAndStoreRuntimeTargets (*this);
}

} // namespace vantra
