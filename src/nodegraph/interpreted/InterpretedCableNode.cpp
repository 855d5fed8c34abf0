/*
 * Runs a compiled control object as a modulation source: calls are forwarded to obj, and the
 * object's output is found through getParameterFunction. prepare readies the object, then the node
 * base, and rebuilds the modulation connections last. The destructor and the connections both
 * depend on getParameterHolder, which may return null.
 */
#include "nodegraph/interpreted/InterpretedCableNode.h"

namespace vantra
{

// The opaque node holds no object yet after construction; createNode creates it and sets
// getParameterFunction before finishCreation.
InterpretedCableNode::InterpretedCableNode (DspNetwork* network, juce::ValueTree nodeTree)
    : ModulationSourceNode (network, std::move (nodeTree))
{
}

InterpretedCableNode::~InterpretedCableNode()
{
    // The output lets go of its target before the object goes.
    if (auto* holder = getParameterHolder())
        holder->setParameter (nullptr);
}

void InterpretedCableNode::process (ProcessData& data)               { obj.obj.process (data); }

void InterpretedCableNode::prepare (PrepareSpecs specs)
{
    auto* network = getRootNetwork();

    // Clearing comes before the try block, so that an error added below stays in the list.
    if (network != nullptr)
        network->clearErrors (this, Error::numErrorCodes);

    try
    {
        // An object without a prepare function gets no reset here either, but the node itself is
        // still prepared and connected.
        if (getOpaqueNode().prepareFunc != nullptr)
        {
            obj.obj.prepare (specs);
            obj.obj.reset();
        }

        // An Error from the object skips these three steps, so prepareWasCalled keeps the value it
        // had and the connections are not rebuilt.
        NodeBase::prepare (specs);
        prepareWasCalled = true;
        rebuildModulationConnections();
    }
    catch (const Error& e)
    {
        if (network != nullptr)
            network->addError (this, e);
    }
}

// Control objects take no part in the audio: a frame of either width reaches the one-channel
// entry, which only needs to know that a frame went by.
void InterpretedCableNode::processMonoFrame (span<1>& frame)         { obj.obj.processFrame (frame); }

void InterpretedCableNode::processStereoFrame (span<2>& frame)
{
    obj.obj.processFrame (*reinterpret_cast<span<1>*> (frame.data()));
}

void InterpretedCableNode::connectToRuntimeTargets (bool shouldAdd)  { connectWrappedToRuntimeTargets (*this, shouldAdd); }

bool InterpretedCableNode::isProcessingKobuEvent() const             { return obj.getOpaqueNode().processesEvents; }
void InterpretedCableNode::handleKobuEvent (kobu::KobuEvent& e)      { obj.obj.handleKobuEvent (e); }

void InterpretedCableNode::reset()                                   {}

juce::String InterpretedCableNode::getNodeDescription() const        { return obj.getOpaqueNode().description; }

juce::Array<parameter::Definition> InterpretedCableNode::createInternalParameterList() const
{
    return obj.getOpaqueNode().createParameters();
}

void InterpretedCableNode::setBypassed (bool shouldBeBypassed)       { setWrappedBypassed (*this, shouldBeBypassed); }

bool InterpretedCableNode::isPolyphonic() const                      { return obj.getOpaqueNode().isPoly; }
bool InterpretedCableNode::isNormalisedModulation() const            { return obj.getOpaqueNode().isNormalised; }

void* InterpretedCableNode::getObjectPtr()
{
    return externalObjectPtr != nullptr ? externalObjectPtr : getOpaqueNode().getObjectPtr();
}

parameter::dynamic_base_holder* InterpretedCableNode::getParameterHolder()
{
    // Asks the opaque node and not getObjectPtr(): getParameterFunction casts the address to the
    // type createNode used, which an externalObjectPtr need not point to.
    auto* object = getOpaqueNode().getObjectPtr();

    // The function stays null for types without an accessor or whose output is not a single
    // holder, so callers must test the result.
    if (getParameterFunction == nullptr || object == nullptr)
        return nullptr;

    return getParameterFunction (object);
}

void InterpretedCableNode::postInit()
{
    // The base is named because this class's postInit() without arguments hides the one that takes
    // the node.
    InterpretedNodeBase::postInit (*this);
}

} // namespace vantra
