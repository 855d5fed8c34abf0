/*
 * Gives scripts a handle to a sound generator: its attributes, modulators, children, sampler view,
 * routing matrix and effect order. The constructor registers the shared functions of
 * ModuleHandleMethods beside those of synthHandleMethods, which convert the arguments and call the
 * methods below. These fetch the module anew on each call and narrow it by dynamic_cast, so a
 * missing module or one of the wrong type makes a setter do nothing. Methods that lead to another
 * object return a newly made one.
 */
#include "scripting/objects/ScriptingSynth.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modules/Chain.h"
#include "core/synth/ModulatorSynth.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/objects/ScriptRoutingMatrix.h"

namespace kobu::ScriptingObjects
{

namespace
{
    namespace synthHandleMethods
    {
        // An index that is undefined or a text without a number converts to 0 and so addresses the
        // first child.
        juce::var setModulationInitialValue (ApiClass* o, const juce::var& index, const juce::var& value)
        {
            static_cast<ScriptingSynth&> (*o).setModulationInitialValue ((int) index, (float) (double) value);
            return juce::var::undefined();
        }

        // Registered with three script arguments, of which the first is accepted but not used: the
        // range is the second and the order the third.
        juce::var setEffectChainOrder (ApiClass* o, const juce::var&, const juce::var& range, const juce::var& order)
        {
            static_cast<ScriptingSynth&> (*o).setEffectChainOrder (range, order);
            return juce::var::undefined();
        }

        juce::var getRoutingMatrix (ApiClass* o)
        {
            auto& h = static_cast<ScriptingSynth&> (*o);
            // The module is passed on untested, so the matrix object is made even when the handle
            // has none.
            return juce::var (new ScriptRoutingMatrix (h.getScriptProcessor(), h.getModule()));
        }

        juce::var asSampler (ApiClass* o)
        {
            return static_cast<ScriptingSynth&> (*o).asSampler();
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

    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    useClassMethods (classMethods, [this]
    {
        // The digit in the register call must match the number of values the function takes after
        // the object.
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
        registerMethod3 ("addGlobalModulator", ModuleHandleMethods::addGlobalModulator);
        registerMethod3 ("addStaticGlobalModulator", ModuleHandleMethods::addStaticGlobalModulator);
        registerMethod0 ("asSampler", synthHandleMethods::asSampler);
        registerMethod0 ("getRoutingMatrix", synthHandleMethods::getRoutingMatrix);
        registerMethod2 ("setModulationInitialValue", synthHandleMethods::setModulationInitialValue);
        registerMethod3 ("setEffectChainOrder", synthHandleMethods::setEffectChainOrder);
    });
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
    // A missing module and a module that is no ModulatorSynth both count as 0. The word does not
    // change with the number, so one voice reads "1 voices".
    return juce::String (s != nullptr ? s->getNumActiveVoices() : 0) + " voices";
}

void ScriptingSynth::setModulationInitialValue (int chainIndex, float value)
{
    auto* p = getModule();

    // With four children the indexes 0 to 3 pass, while -1 and 4 do nothing. The cast then drops
    // children that are no modulator chain.
    if (p != nullptr && juce::isPositiveAndBelow (chainIndex, p->getNumChildProcessors()))
        if (auto* chain = dynamic_cast<ModulatorChain*> (p->getChildProcessor (chainIndex)))
            chain->setInitialValue (value);
}

void ScriptingSynth::setEffectChainOrder (const juce::var& range, const juce::var& order)
{
    // Strict on purpose of the fallback: a bool or a text such as "2" is no number here, although
    // a plain cast would convert it.
    const auto isNumber = [] (const juce::var& v) { return v.isDouble() || v.isInt() || v.isInt64(); };
    // These values stay in force when the range is not an array of exactly two numbers; the order
    // is still passed on with them.
    int start = 0, end = 0;

    if (auto* a = range.getArray(); a != nullptr && a->size() == 2 && isNumber ((*a)[0]) && isNumber ((*a)[1]))
    {
        // The casts cut off fractions, so [1.9, 3.2] becomes 1 and 3. An end below the start is
        // raised to it: [4, 2] becomes 4 and 4.
        start = (int) (*a)[0];
        end = juce::jmax (start, (int) (*a)[1]);
    }

    auto* p = getModule();

    // The effect chain is looked for at child index 3, so at least four children are needed.
    // Moving that child would make this method do nothing, as the cast would fail.
    if (p != nullptr && p->getNumChildProcessors() > 3)
        if (auto* chain = dynamic_cast<EffectProcessorChain*> (p->getChildProcessor (3)))
            chain->setCustomOrder (start, end, order);
}

juce::var ScriptingSynth::asSampler() const
{
    auto* p = getModule();

    // A module that is there but no sampler gives nothing; a handle without a module gives a
    // Sampler without a sampler, whose methods then take their failure paths.
    if (p != nullptr && ! ScriptingApi::Sampler::isSampler (p))
        return {};

    return juce::var (new ScriptingApi::Sampler (getScriptProcessor(), p));
}

juce::var ScriptingSynth::getChildSynthByIndex (int index) const
{
    Processor* child = nullptr;

    // The index counts the processors of the chain's handler, not the child processors that
    // setModulationInitialValue() counts. If one of these tests fails, child stays null.
    if (scriptIsInitialising())
        if (auto* chain = dynamic_cast<Chain*> (getModule()))
            if (auto* handler = chain->getHandler())
                if (juce::isPositiveAndBelow (index, handler->getNumProcessors()))
                    child = dynamic_cast<ModulatorSynth*> (handler->getProcessor (index));

    // The script gets a handle in every case, so a failed lookup shows as a handle without a
    // module and not as an undefined value.
    return juce::var (new ScriptingSynth (getScriptProcessor(), child));
}

} // namespace kobu::ScriptingObjects
