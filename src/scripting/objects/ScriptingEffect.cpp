/*
 * Exposes an effect module to scripts: the general module methods come from ModuleHandleMethods,
 * and this class adds the suspension state and the draggable filter data. A script call enters a
 * free function, which casts its ApiClass argument back and calls the member. The member then
 * tests by dynamic_cast whether the module supports the feature. If it does not, reads give false
 * or a void var and writes have no effect.
 */
#include "scripting/objects/ScriptingEffect.h"

#include "core/effects/EffectProcessor.h"
#include "core/effects/ProcessorWithCustomFilterStatistics.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // An unchecked cast, valid because these wrappers are registered only for ScriptingEffect
    // objects.
    ScriptingEffect& effectOf (ApiClass* o) noexcept    { return static_cast<ScriptingEffect&> (*o); }

    namespace effectMethods
    {
        juce::var isSuspended (ApiClass* o)             { return effectOf (o).isSuspended(); }
        juce::var getDraggableFilterData (ApiClass* o)  { return effectOf (o).getDraggableFilterData(); }

        juce::var setDraggableFilterData (ApiClass* o, const juce::var& data)
        {
            effectOf (o).setDraggableFilterData (data);
            return juce::var::undefined();
        }
    }
}

ScriptingEffect::ScriptingEffect (ProcessorWithScriptingContent* processor, Processor* module)
    : ScriptingModuleHandle (processor, module, "Invalid Effect")
{
    using namespace ModuleHandleMethods;

    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    // The table is shared by all effect handles, so a function registered here must not capture
    // this. It has to find its object through the ApiClass argument, or it would keep acting on
    // the handle that filled the table.
    useClassMethods (classMethods, [this]
    {
        registerMethod0 ("getId", getId);
        registerMethod2 ("setAttribute", setAttribute);
        registerMethod1 ("setBypassed", setBypassed);
        registerMethod1 ("getAttribute", getAttribute);
        registerMethod1 ("getAttributeId", getAttributeId);
        registerMethod1 ("getAttributeIndex", getAttributeIndex);
        registerMethod0 ("isBypassed", isBypassed);
        // The qualifier is needed: inside the constructor, plain isSuspended would name the member
        // function instead of the wrapper.
        registerMethod0 ("isSuspended", effectMethods::isSuspended);
        registerMethod1 ("getCurrentLevel", getCurrentLevel);
        registerMethod0 ("exportState", exportState);
        registerMethod1 ("restoreState", restoreStateKillingVoices);
        registerMethod1 ("restoreScriptControls", restoreScriptControls);
        registerMethod0 ("exportScriptControls", exportScriptControls);
        registerMethod0 ("getNumAttributes", getNumAttributes);
        registerMethod3 ("addModulator", ModuleHandleMethods::addModulator);
        registerMethod1 ("getModulatorChain", ModuleHandleMethods::getModulatorChain);
        registerMethod3 ("addGlobalModulator", ModuleHandleMethods::addGlobalModulator);
        registerMethod3 ("addStaticGlobalModulator", ModuleHandleMethods::addStaticGlobalModulator);
        registerMethod1 ("setDraggableFilterData", effectMethods::setDraggableFilterData);
        registerMethod0 ("getDraggableFilterData", effectMethods::getDraggableFilterData);
    });
}

ScriptingEffect::~ScriptingEffect() = default;

juce::Identifier ScriptingEffect::getObjectName() const
{
    static const juce::Identifier name ("Effect");
    return name;
}

bool ScriptingEffect::isSuspended() const
{
    // An effect that cannot be suspended reports false whatever its current state says, as the
    // second test is then skipped.
    if (auto* fx = dynamic_cast<EffectProcessor*> (getModule()))
        return fx->canBeSuspended() && fx->isCurrentlySuspended();

    return false;
}

void ScriptingEffect::setDraggableFilterData (const juce::var& filterData)
{
    // The cast also yields null for a null module, so one test covers both a missing module and
    // one without filter statistics.
    if (auto* holder = dynamic_cast<ProcessorWithCustomFilterStatistics*> (getModule()))
        holder->setCustomStatisticsData (filterData);
}

// A void var means the module has no filter statistics to read; otherwise the module's own data is
// returned.
juce::var ScriptingEffect::getDraggableFilterData() const
{
    if (auto* holder = dynamic_cast<ProcessorWithCustomFilterStatistics*> (getModule()))
        return holder->getCustomStatisticsData();

    return {};
}

} // namespace kobu::ScriptingObjects
