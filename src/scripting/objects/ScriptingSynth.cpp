#include "scripting/objects/ScriptingSynth.h"

#include "core/modulation/ModulatorChain.h"
#include "core/modules/Chain.h"
#include "core/synth/ModulatorSynth.h"
#include "scripting/objects/ScriptRoutingMatrix.h"

namespace kobu::ScriptingObjects
{

namespace
{
    namespace synthHandleMethods
    {
        juce::var setModulationInitialValue (ApiClass* o, const juce::var& index, const juce::var& value)
        {
            static_cast<ScriptingSynth&> (*o).setModulationInitialValue ((int) index, (float) (double) value);
            return juce::var::undefined();
        }

        juce::var getRoutingMatrix (ApiClass* o)
        {
            auto& h = static_cast<ScriptingSynth&> (*o);
            return juce::var (new ScriptRoutingMatrix (h.getScriptProcessor(), h.getModule()));
        }

        juce::var getChildSynthByIndex (ApiClass* o, const juce::var& index)
        {
            return static_cast<ScriptingSynth&> (*o).getChildSynthByIndex ((int) index);
        }
    }
}

ScriptingSynth::ScriptingSynth (ProcessorWithScriptingContent* processor, Processor* module)
    : ScriptingModuleHandle (processor, module, "Invalid ChildSynth")
{
    using namespace ModuleHandleMethods;

    registerMethod0 ("getId", getId);
    registerMethod2 ("setAttribute", setAttribute);
    registerMethod1 ("getAttribute", getAttribute);
    registerMethod1 ("getAttributeId", getAttributeId);
    registerMethod1 ("getAttributeIndex", getAttributeIndex);
    registerMethod1 ("setBypassed", setBypassed);
    registerMethod0 ("isBypassed", isBypassed);
    registerMethod1 ("getChildSynthByIndex", synthHandleMethods::getChildSynthByIndex);
    registerMethod1 ("getCurrentLevel", getCurrentLevel);
    registerMethod0 ("exportState", exportState);
    registerMethod1 ("restoreState", restoreState);
    registerMethod0 ("getNumAttributes", getNumAttributes);
    registerMethod3 ("addModulator", ModuleHandleMethods::addModulator);
    registerMethod1 ("getModulatorChain", ModuleHandleMethods::getModulatorChain);
    addMethodWithoutBody ("addGlobalModulator", 3);
    addMethodWithoutBody ("addStaticGlobalModulator", 3);
    addMethodWithoutBody ("asSampler", 0);
    registerMethod0 ("getRoutingMatrix", synthHandleMethods::getRoutingMatrix);
    registerMethod2 ("setModulationInitialValue", synthHandleMethods::setModulationInitialValue);
    addMethodWithoutBody ("setEffectChainOrder", 3);
}

ScriptingSynth::~ScriptingSynth() = default;

juce::Identifier ScriptingSynth::getObjectName() const
{
    static const juce::Identifier name ("ChildSynth");
    return name;
}

juce::String ScriptingSynth::getValueText() const
{
    auto* s = dynamic_cast<ModulatorSynth*> (getModule());
    return juce::String (s != nullptr ? s->getNumActiveVoices() : 0) + " voices";
}

void ScriptingSynth::setModulationInitialValue (int chainIndex, float value)
{
    auto* p = getModule();

    if (p != nullptr && juce::isPositiveAndBelow (chainIndex, p->getNumChildProcessors()))
        if (auto* chain = dynamic_cast<ModulatorChain*> (p->getChildProcessor (chainIndex)))
            chain->setInitialValue (value);
}

juce::var ScriptingSynth::getChildSynthByIndex (int index) const
{
    Processor* child = nullptr;

    if (scriptIsInitialising())
        if (auto* chain = dynamic_cast<Chain*> (getModule()))
            if (auto* handler = chain->getHandler())
                if (juce::isPositiveAndBelow (index, handler->getNumProcessors()))
                    child = dynamic_cast<ModulatorSynth*> (handler->getProcessor (index));

    return juce::var (new ScriptingSynth (getScriptProcessor(), child));
}

} // namespace kobu::ScriptingObjects
