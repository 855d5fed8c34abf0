/*
 * Runs a compiled object as a processing node: audio, reset and bypass go through the wrapped
 * helpers, while events, flags and descriptions come straight from the opaque node in obj.obj.
 * createNode has to put the object there before the node is used, as the constructor does not.
 */
#include "nodegraph/interpreted/InterpretedNode.h"

namespace vantra
{

InterpretedNode::InterpretedNode (DspNetwork* network, juce::ValueTree nodeTree)
    : WrapperNode (network, std::move (nodeTree))
{
}

InterpretedNode::~InterpretedNode() = default;

void InterpretedNode::process (ProcessData& data)                 { processWrapped (data); }

void InterpretedNode::prepare (PrepareSpecs specs)
{
    auto* network = getRootNetwork();

    // Old errors go first, so that one raised by the object below remains listed.
    if (network != nullptr)
        network->clearErrors (this, Error::numErrorCodes);

    // Without a prepare function the object's reset is left out as well.
    if (obj.obj.prepareFunc != nullptr)
    {
        try
        {
            obj.obj.prepare (specs);
            obj.obj.reset();
        }
        catch (const Error& e)
        {
            // The error ends here and is not passed on, so NodeBase::prepare still runs, whereas
            // InterpretedCableNode skips it after a failure. Without a network the error is not
            // recorded.
            if (network != nullptr)
                network->addError (this, e);
        }
    }

    // Has to follow the object's reset: it sends the stored parameter values, and a reset after it
    // could put the object back to its start while the controls still show those values.
    NodeBase::prepare (specs);
}

void InterpretedNode::processMonoFrame (span<1>& frame)           { processWrappedFrame (frame); }

void InterpretedNode::processStereoFrame (span<2>& frame)         { processWrappedFrame (frame); }

void InterpretedNode::connectToRuntimeTargets (bool shouldAdd)    { connectWrappedToRuntimeTargets (*this, shouldAdd); }

bool InterpretedNode::isProcessingKobuEvent() const               { return obj.obj.processesEvents; }
void InterpretedNode::handleKobuEvent (kobu::KobuEvent& e)        { obj.obj.handleKobuEvent (e); }

void InterpretedNode::reset()                                     { resetWrapped(); }

juce::String InterpretedNode::getNodeDescription() const          { return obj.obj.description; }

juce::Array<parameter::Definition> InterpretedNode::createInternalParameterList() const
{
    return obj.obj.createParameters();
}

void InterpretedNode::setBypassed (bool shouldBeBypassed)         { setWrappedBypassed (*this, shouldBeBypassed); }

bool InterpretedNode::isPolyphonic() const                        { return obj.obj.isPoly; }

void* InterpretedNode::getObjectPtr()
{
    return externalObjectPtr != nullptr ? externalObjectPtr : obj.obj.getObjectPtr();
}

void InterpretedNode::postInit()
{
    // Without the base's name the call would find only this class's own postInit(), which takes no
    // arguments.
    InterpretedNodeBase::postInit (*this);
}

} // namespace vantra
