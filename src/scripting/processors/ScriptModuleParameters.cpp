/*
 * Each call is routed by its network pointer: non-null goes to the network, null to the interface
 * content. Callers can pass their network through the forwarding check first, so that a network
 * that keeps its controls to itself falls back to the content. There are two routes to a network
 * value, one through its parameter handler and one straight to the root node's parameters.
 */
#include "scripting/processors/ScriptModuleParameters.h"

#include "nodegraph/Parameter.h"
#include "nodegraph/network/DspNetwork.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

int ScriptModuleParameters::getNumParameters (vantra::DspNetwork* network, ProcessorWithScriptingContent& content)
{
    if (network != nullptr)
        return network->getParameterHandler().getNumParameters();

    return content.getNumScriptParameters();
}

int ScriptModuleParameters::getParameterIndex (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, const juce::String& name)
{
    // Names that cannot form an identifier end here with -1, before either side is searched.
    if (name.isEmpty() || ! juce::Identifier::isValidIdentifier (name))
        return -1;

    if (network != nullptr)
        return network->getParameterHandler().getParameterIndex (name);

    return content.getParameterHandler().findParameterIndex (name);
}

juce::Identifier ScriptModuleParameters::getParameterName (vantra::DspNetwork* network, const ProcessorWithScriptingContent& content, int index)
{
    if (network != nullptr)
        return network->getParameterHandler().getParameterId (index);

    return content.getControlIdentifier (index);
}

vantra::DspNetwork* ScriptModuleParameters::getForwardingNetwork (vantra::DspNetwork* network) noexcept
{
    // The null result is what sends the other functions here to the interface controls.
    return network != nullptr && network->isForwardingControlsToParameters() ? network : nullptr;
}

float ScriptModuleParameters::getAttribute (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index)
{
    if (network != nullptr)
        return network->getParameterHandler().getParameter (index);

    return content.getParameterHandler().getParameterValue (index);
}

void ScriptModuleParameters::setAttribute (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index, float newValue)
{
    if (network != nullptr)
        network->getParameterHandler().setParameter (index, newValue);
    else
        content.getParameterHandler().setParameterValue (index, newValue);
}

namespace
{
    // Null without a root node and for an index outside its parameters: with three of them, 0 to 2
    // find one, while -1 and 3 do not.
    vantra::Parameter* findRootParameter (vantra::DspNetwork& network, int index)
    {
        auto* root = network.getRootNode();
        return root != nullptr && juce::isPositiveAndBelow (index, root->getNumParameters()) ? root->getParameter (index) : nullptr;
    }
} // namespace

float ScriptModuleParameters::getRootParameterValue (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index)
{
    if (network == nullptr)
        return content.getParameterHandler().getParameterValue (index);

    auto* p = findRootParameter (*network, index);
    return p != nullptr ? (float) p->getValue() : 0.0f;
}

void ScriptModuleParameters::setRootParameterValue (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index, float newValue)
{
    if (network == nullptr)
    {
        // Applies the value as a control change, where setAttribute() goes through the content's
        // parameter handler.
        content.applyControlValue (index, newValue);
        return;
    }

    // A parameter without a dynamic parameter has nothing to receive the value, so the call then
    // does nothing.
    if (auto* p = findRootParameter (*network, index); p != nullptr && p->getDynamicParameter() != nullptr)
        p->setValueAsync ((double) newValue);
}

} // namespace kobu
