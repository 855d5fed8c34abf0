#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{

ConstScriptingObject::ConstScriptingObject (ProcessorWithScriptingContent* processor, int numConstants)
    : ScriptingObject (processor), ApiClass (numConstants)
{
}

ConstScriptingObject::~ConstScriptingObject()
{
    masterReference.clear();
    instanceName = {};
}

juce::Identifier ConstScriptingObject::getInstanceName() const
{
    return instanceName.isNull() ? getObjectName() : instanceName;
}

} // namespace kobu
