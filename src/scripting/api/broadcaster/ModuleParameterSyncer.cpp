/*
 * Links a broadcaster to one module attribute: add resolves the module and the attribute's index
 * once, and callSync writes the value of each message there. A failed lookup is reported and adds
 * no target. The module is held weakly, so a message that arrives after its deletion changes
 * nothing.
 */
#include "scripting/api/broadcaster/ModuleParameterSyncer.h"

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::ModuleParameterSyncer::ModuleParameterSyncer (Processor& m, int index, const juce::var& metadataValue)
    : TargetBase ({}, {}, metadataValue), module (&m), parameterIndex (index)
{
}

bool ScriptBroadcaster::ModuleParameterSyncer::add (ScriptBroadcaster& owner, const juce::String& moduleId,
                                                    const juce::var& parameter, const juce::var& metadataValue)
{
    auto* processor = owner.getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* m = mc != nullptr ? ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), moduleId) : nullptr;

    if (m == nullptr)
    {
        owner.reportScriptFailure ("Can't find module with ID " + moduleId);
        return false;
    }

    // An empty name is replaced by "_", because an Identifier must not be made from an empty
    // string. Anything but a string is converted to an index.
    const auto index = parameter.isString() ? m->getAttributeIndex (juce::Identifier (parameter.toString().isEmpty() ? "_" : parameter.toString()))
                                            : (int) parameter;

    if (! juce::isPositiveAndBelow (index, m->getNumAttributes()))
    {
        owner.reportScriptFailure ("Can't find parameter " + parameter.toString());
        return false;
    }

    owner.addTargetWithState (new ModuleParameterSyncer (*m, index, metadataValue));
    owner.setForceSynchronousExecution (true);
    return true;
}

juce::Result ScriptBroadcaster::ModuleParameterSyncer::callSync (const juce::Array<juce::var>& arguments)
{
    // In a message such as [module id, parameter, value] the value comes last; an empty message
    // counts as 0.
    auto value = arguments.isEmpty() ? 0.0f : (float) (double) arguments.getLast();

    if (! std::isnormal (value))
        value = 0.0f;

    if (auto* m = module.get())
        m->setAttribute (parameterIndex, value, dispatch::dispatchAsync);

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
