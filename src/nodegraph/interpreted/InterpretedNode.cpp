#include "nodegraph/interpreted/InterpretedNode.h"

#include "nodegraph/NodeFactory.h"

namespace vantra
{

InterpretedNode::InterpretedNode (DspNetwork* network, juce::ValueTree nodeTree)
    : WrapperNode (network, std::move (nodeTree))
{
}

InterpretedNode::~InterpretedNode() = default;

void InterpretedNode::process (ProcessData& data)
{
    if (! obj.bypassed)
        obj.obj.process (data);
}

void InterpretedNode::prepare (PrepareSpecs specs)
{
    auto* network = getRootNetwork();

    if (network != nullptr)
        network->clearErrors (this, Error::numErrorCodes);

    if (obj.obj.prepareFunc != nullptr)
    {
        try
        {
            obj.obj.prepare (specs);
            obj.obj.reset();
        }
        catch (const Error& e)
        {
            if (network != nullptr)
                network->addError (this, e);
        }
    }

    NodeBase::prepare (specs);
}

void InterpretedNode::processFrame (float* frame, int numChannels)
{
    if (numChannels == 1)
        processMonoFrame (*reinterpret_cast<span<1>*> (frame));
    else if (numChannels == 2)
        processStereoFrame (*reinterpret_cast<span<2>*> (frame));
}

void InterpretedNode::processMonoFrame (span<1>& frame)
{
    if (! obj.bypassed)
        obj.obj.processFrame (frame);
}

void InterpretedNode::processStereoFrame (span<2>& frame)
{
    if (! obj.bypassed)
        obj.obj.processFrame (frame);
}

void InterpretedNode::connectToRuntimeTargets (bool shouldAdd)
{
    if (auto* network = getRootNetwork())
        if (auto* holder = network->getHolder())
            holder->connectToRuntimeTargets (obj.obj, shouldAdd);

    if (! shouldAdd)
        runtimeTargetProcessor = nullptr;
}

bool InterpretedNode::isProcessingKobuEvent() const             { return obj.obj.processesEvents; }
void InterpretedNode::handleKobuEvent (kobu::KobuEvent& e)      { obj.obj.handleKobuEvent (e); }

void InterpretedNode::reset()
{
    if (! obj.bypassed)
        obj.obj.reset();
}

juce::String InterpretedNode::getNodeDescription() const        { return obj.obj.description; }

juce::Array<parameter::Definition> InterpretedNode::createInternalParameterList() const
{
    return obj.obj.createParameters();
}

void InterpretedNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    obj.bypassed = shouldBeBypassed;
}

bool InterpretedNode::isPolyphonic() const                      { return obj.obj.isPoly; }

void* InterpretedNode::getObjectPtr()
{
    return externalObjectPtr != nullptr ? externalObjectPtr : obj.obj.getObjectPtr();
}

void InterpretedNode::postInit()
{
    InterpretedNodeBase::postInit (*this);
}

juce::Identifier InterpretedNode::getTypeId() const
{
    const auto id = NodeFactory::splitPath (getValueTree().getProperty ("FactoryPath").toString()).second;
    return id.isEmpty() ? juce::Identifier() : juce::Identifier (id);
}

void InterpretedNode::connectIfRuntimeTarget()
{
    const auto id = getTypeId();

    if (id.isNull())
        return;

    if (NodePropertyRegistry::hasProperty (id, "IsDynamicRuntimeTarget")
        || NodePropertyRegistry::hasProperty (id, "IsFixRuntimeTarget"))
        connectAndStoreRuntimeTargets (*this);
}

} // namespace vantra
