/*
 * Hands a script references to the slider packs of one module. The script's call is cast back to
 * the handle, which checks that the module still exists and then that it holds external data, and
 * answers void when either check fails.
 */
#include "scripting/objects/ScriptSliderPackProcessor.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Processor.h"
#include "scripting/objects/ScriptSliderPackData.h"

namespace kobu::ScriptingObjects
{

ScriptSliderPackProcessor::ScriptSliderPackProcessor (ProcessorWithScriptingContent* processor, Processor* m)
    : ConstScriptingObject (processor, 0),
      module (m)
{
    registerMethod1 ("getSliderPack", [] (ApiClass* o, const juce::var& index) -> juce::var
    {
        auto* h = dynamic_cast<ScriptSliderPackProcessor*> (o);
        return h != nullptr ? h->getSliderPack ((int) index) : juce::var();
    });
}

ScriptSliderPackProcessor::~ScriptSliderPackProcessor() = default;

// Each call that succeeds makes a new reference object; the index is passed on without a range
// check.
juce::var ScriptSliderPackProcessor::getSliderPack (int sliderPackIndex)
{
    if (! ensureObjectExists())
        return {};

    // "Not a valid object": the module holds no data.
    if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (module.get()))
        return juce::var (new ScriptSliderPackData (getScriptProcessor(), sliderPackIndex, holder));

    return {};
}

} // namespace kobu::ScriptingObjects
