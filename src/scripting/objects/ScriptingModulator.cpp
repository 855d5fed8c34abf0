/*
 * Gives scripts a handle to a modulator, with its attributes, intensity, polarity, meter value and
 * links to global modulators. The functions in modulatorMethods convert the script values and pass
 * the call to the methods of the class, while attributes and states go through the shared
 * ModuleHandleMethods. The Modulation pointer is found once, in the constructor, and the methods
 * fetch it through getModulation, which tests that the module still lives. The calls for global
 * and matrix modulators cast the module to GlobalModulationLinks when they run, and do nothing or
 * answer false or empty text without it.
 */
#include "scripting/objects/ScriptingModulator.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/Modulation.h"
#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptingTableProcessor.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // An unchecked cast: the functions below may be registered on a ScriptingModulator and on no
    // other class.
    ScriptingModulator& modulatorOf (ApiClass* o) noexcept  { return static_cast<ScriptingModulator&> (*o); }

    juce::var noModulatorResult() noexcept                      { return juce::var::undefined(); }

    namespace modulatorMethods
    {
        juce::var getType (ApiClass* o)                     { return modulatorOf (o).getModuleType(); }
        juce::var setIntensity (ApiClass* o, const juce::var& v) { modulatorOf (o).setIntensity ((float) (double) v); return noModulatorResult(); }
        juce::var getIntensity (ApiClass* o)                { return modulatorOf (o).getIntensity(); }
        juce::var setIsBipolar (ApiClass* o, const juce::var& v) { modulatorOf (o).setIsBipolar ((bool) v); return noModulatorResult(); }
        juce::var isBipolar (ApiClass* o)                   { return modulatorOf (o).isBipolar(); }
        juce::var getCurrentLevel (ApiClass* o)             { return modulatorOf (o).getCurrentLevel(); }

        juce::var connectToGlobalModulator (ApiClass* o, const juce::var& container, const juce::var& source)
        {
            return modulatorOf (o).connectToGlobalModulator (container.toString(), source.toString());
        }

        juce::var getGlobalModulatorId (ApiClass* o)        { return modulatorOf (o).getGlobalModulatorId(); }
        juce::var setMatrixProperties (ApiClass* o, const juce::var& p) { modulatorOf (o).setMatrixProperties (p); return noModulatorResult(); }
    }
}

// The cast to Modulation gives null for a null module or one without a modulation side. Such a
// handle still works for attributes; its intensity and polarity setters then do nothing and the
// getters answer 0 and false.
ScriptingModulator::ScriptingModulator (ProcessorWithScriptingContent* processor, Processor* module)
    : ScriptingModuleHandle (processor, module, "Invalid Modulator"),
      modulation (dynamic_cast<Modulation*> (module))
{
    using namespace ModuleHandleMethods;

    registerMethod0 ("getId", getId);
    registerMethod0 ("getType", modulatorMethods::getType);
    registerMethod2 ("setAttribute", setAttribute);
    registerMethod1 ("setBypassed", setBypassed);
    registerMethod0 ("isBypassed", isBypassed);
    registerMethod1 ("setIntensity", modulatorMethods::setIntensity);
    registerMethod0 ("getIntensity", modulatorMethods::getIntensity);
    registerMethod1 ("setIsBipolar", modulatorMethods::setIsBipolar);
    registerMethod0 ("isBipolar", modulatorMethods::isBipolar);
    registerMethod1 ("getAttribute", getAttribute);
    registerMethod1 ("getAttributeId", getAttributeId);
    registerMethod1 ("getAttributeIndex", getAttributeIndex);
    registerMethod0 ("getCurrentLevel", modulatorMethods::getCurrentLevel);
    registerMethod0 ("exportState", exportState);
    registerMethod1 ("restoreState", restoreState);
    registerMethod0 ("getNumAttributes", getNumAttributes);
    registerMethod1 ("restoreScriptControls", restoreScriptControls);
    registerMethod0 ("exportScriptControls", exportScriptControls);
    registerMethod3 ("addModulator", ModuleHandleMethods::addModulator);
    registerMethod1 ("getModulatorChain", ModuleHandleMethods::getModulatorChain);
    registerMethod3 ("addGlobalModulator", ModuleHandleMethods::addGlobalModulator);
    registerMethod3 ("addStaticGlobalModulator", ModuleHandleMethods::addStaticGlobalModulator);
    registerMethod0 ("asTableProcessor", [] (ApiClass* o) -> juce::var
    {
        // A handle for a module with a table; nothing for one without, and a handle without
        // a module once the module is gone.
        auto* m = dynamic_cast<ScriptingModulator*> (o);

        if (m == nullptr)
            return {};

        auto* p = m->getModule();

        if (p != nullptr && dynamic_cast<LookupTableProcessor*> (p) == nullptr)
            return {};

        return juce::var (new ScriptingTableProcessor (m->getScriptProcessor(), p));
    });
    registerMethod2 ("connectToGlobalModulator", modulatorMethods::connectToGlobalModulator);
    registerMethod0 ("getGlobalModulatorId", modulatorMethods::getGlobalModulatorId);
    registerMethod1 ("setMatrixProperties", modulatorMethods::setMatrixProperties);
}

ScriptingModulator::~ScriptingModulator() = default;

bool ScriptingModulator::connectToGlobalModulator (const juce::String& containerId, const juce::String& sourceId)
{
    auto* links = dynamic_cast<GlobalModulationLinks*> (getModule());
    // The null test has to come first, as the other two calls use the pointer. A module that is
    // itself a global source is refused. The two ids travel as one text, so "Globals" and "LFO 1"
    // become "Globals:LFO 1".
    return links != nullptr && ! links->isGlobalModulationSource()
           && links->connectToGlobalModulator (containerId + ":" + sourceId);
}

void ScriptingModulator::setMatrixProperties (const juce::var& properties)
{
    auto* links = dynamic_cast<GlobalModulationLinks*> (getModule());
    const auto targetId = links != nullptr ? links->getMatrixTargetId() : juce::String();

    // Covers a missing module, a module without links and one without a matrix target. It also
    // protects the next step: a target id that is not empty proves that getModule gave a module,
    // so it can be used there without another test.
    if (targetId.isEmpty())
        return;

    // The search starts at the main synth chain and takes the first container it finds, so with
    // several containers the settings go to that one.
    auto* source = findFirstGlobalModulatorContainer (getModule()->getMainController()->getMainSynthChain());
    auto* settings = source != nullptr ? source->getMatrixTargetProperties() : nullptr;

    if (settings == nullptr)
        return;

    // The data is stored before the change is announced, so whoever reacts to the announcement
    // reads the new settings.
    settings->setTargetData (targetId, MatrixIds::Helpers::TargetData::fromJSON (properties));
    settings->sendTargetChange (targetId);
}

juce::String ScriptingModulator::getGlobalModulatorId() const
{
    auto* p = getModule();

    // The interface alone does not identify a global modulator, since matrix targets are reached
    // through GlobalModulationLinks too. The type name has to start with "Global" as well.
    if (p == nullptr || ! p->getType().toString().startsWith ("Global"))
        return {};

    auto* links = dynamic_cast<GlobalModulationLinks*> (p);
    return links != nullptr ? links->getConnectionText() : juce::String();
}

juce::Identifier ScriptingModulator::getObjectName() const
{
    static const juce::Identifier name ("Modulator");
    return name;
}

juce::String ScriptingModulator::getValueText() const
{
    // A missing module gives one decimal and a living one two, so "0.0" and "0.00" can be told
    // apart.
    if (! ensureObjectExists())
        return "0.0";

    return juce::String (getCurrentLevel(), 2);
}

// The stored pointer is const and cannot be cleared when the module is deleted. It is handed out
// only while getModule still finds the module; using the field directly could reach a deleted
// object.
Modulation* ScriptingModulator::getModulation() const noexcept
{
    return getModule() != nullptr ? modulation : nullptr;
}

//==============================================================================
void ScriptingModulator::assign (int index, juce::var newValue)
{
    if (ensureObjectExists())
        setModuleAttribute (index, (float) (double) newValue);
}

juce::var ScriptingModulator::getAssignedValue (int index) const
{
    return getModuleAttribute (index);
}

int ScriptingModulator::getCachedIndex (const juce::var& indexExpression) const
{
    // Throwing means that no index is returned, so a name used after the module is gone shows up
    // as a script error instead of passing for an unknown attribute.
    if (! ensureObjectExists())
        throw juce::String ("Modulator does not exist");

    return getModuleAttributeIndex (indexExpression.toString());
}

//==============================================================================
juce::String ScriptingModulator::getModuleType() const
{
    if (auto* p = getModule())
        return p->getType().toString();

    return {};
}

void ScriptingModulator::setIntensity (float newIntensity)
{
    if (auto* m = getModulation())
    {
        // Pitch in semitones (an octave each way), gain as a factor, the others as -1 ... 1.
        switch (m->getMode())
        {
            // Semitones are divided by 12 before the limit: 6 is stored as 0.5, while 24 gives 2
            // and ends at 1, which getIntensity reports as 12.
            case Modulation::Pitch: m->setIntensity (juce::jlimit (-1.0f, 1.0f, newIntensity / 12.0f)); break;
            // Gain has no negative side, so -0.5 is stored as 0.
            case Modulation::Gain:  m->setIntensity (juce::jlimit (0.0f, 1.0f, newIntensity)); break;
            default:                m->setIntensity (juce::jlimit (-1.0f, 1.0f, newIntensity)); break;
        }
    }
}

float ScriptingModulator::getIntensity() const
{
    // Undoes the scaling of setIntensity for pitch, so a script reads back the unit it wrote: a
    // stored 0.5 gives 6 semitones. The other modes are stored unscaled. Both methods have to use
    // the same factor.
    if (auto* m = getModulation())
        return m->getMode() == Modulation::Pitch ? m->getIntensity() * 12.0f : m->getIntensity();

    return 0.0f;
}

void ScriptingModulator::setIsBipolar (bool shouldBeBipolar)
{
    if (auto* m = getModulation())
        m->setBipolar (shouldBeBipolar);
}

bool ScriptingModulator::isBipolar() const
{
    // Without a modulation side the answer is false, the same as for a modulator that is not
    // bipolar.
    if (auto* m = getModulation())
        return m->isBipolar();

    return false;
}

float ScriptingModulator::getCurrentLevel() const
{
    // The output value that the module shows on its meter (the left one).
    if (auto* p = getModule())
        return p->getDisplayValue (1);

    return 0.0f;
}

} // namespace kobu::ScriptingObjects
