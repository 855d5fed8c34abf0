#include "scripting/processors/ScriptModuleParameters.h"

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

} // namespace kobu
