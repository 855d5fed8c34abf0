/*
 * Loads, clears, swaps and queries the effect of a slot module on behalf of a script. Script calls
 * arrive at the free functions in slotMethods, which convert the arguments and pass them to the
 * ScriptingSlotFX object. Its methods look the module up afresh through getHotswappable() or
 * getNetworkHolder(), so no state about the loaded effect is kept here. For a hot-swappable slot
 * setEffect() picks one of three paths by thread and slot: a hand-over to the loading thread, a
 * direct exchange, or an exchange after waiting for killed voices.
 */
#include "scripting/objects/ScriptingSlotFX.h"

#include "core/modules/Processor.h"
#include "core/synth/HotswappableProcessor.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SuspendHelpers.h"
#include "networks/hosts/HardcodedSwappableEffect.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/objects/ModuleHandler.h"
#include "scripting/objects/ScriptingEffect.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // The cast is unchecked. It holds because these functions are registered only in the
    // ScriptingSlotFX constructor, so the object they are called with is of that class.
    ScriptingSlotFX& slotOf (ApiClass* o) noexcept          { return static_cast<ScriptingSlotFX&> (*o); }

    namespace slotMethods
    {
        using V = const juce::var&;

        // What a script passes for an undefined value is refused, whatever its form.
        juce::String getEffectName (V name)
        {
            // Both empty forms become the text that setEffect() refuses, so a forgotten argument
            // leaves the loaded effect alone. An empty text is not one of them and passes through
            // as a name.
            return name.isUndefined() || name.isVoid() ? juce::String ("undefined") : name.toString();
        }

        juce::var setEffect (ApiClass* o, V name)
        {
            return slotOf (o).setEffect (getEffectName (name));
        }

        /** The values are the properties of an object; anything else gives none. */
        juce::var setEffectWithValues (ApiClass* o, V name, V values)
        {
            // Stays empty when the script passes a number, a text or an array; the call then does
            // the same as setEffect with one argument.
            HotswappableProcessor::StartValues startValues;

            if (auto* object = values.getDynamicObject())
                startValues = object->getProperties();

            return slotOf (o).setEffect (getEffectName (name), startValues);
        }

        juce::var getCurrentEffect (ApiClass* o)            { return slotOf (o).getCurrentEffect(); }
        juce::var clear (ApiClass* o)                       { slotOf (o).clear(); return juce::var::undefined(); }
        juce::var swap (ApiClass* o, V other)               { return slotOf (o).swap (other); }
        juce::var getModuleList (ApiClass* o)               { return slotOf (o).getModuleList(); }
        juce::var getParameterProperties (ApiClass* o)      { return slotOf (o).getParameterProperties(); }
        juce::var getCurrentEffectId (ApiClass* o)          { return slotOf (o).getCurrentEffectId(); }
        juce::var setParameterKnobs (ApiClass* o, V knobs)  { return slotOf (o).setParameterKnobs (knobs); }
        // The casts turn an undefined argument into 0, so a call with two undefined arguments asks
        // for parameter 0 at knob position 0.
        juce::var getParameterValue (ApiClass* o, V i, V k) { return slotOf (o).getParameterValue ((int) i, (double) k); }
        juce::var getKnobValue (ApiClass* o, V i, V v)      { return slotOf (o).getKnobValue ((int) i, (double) v); }
    }

    bool isOnAudioThread (MainController* mc) noexcept
    {
        // Without a controller the answer is false, which sends setEffect() down the paths that
        // run on the calling thread.
        return mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
    }

    /** One object per parameter of a network's root node, in its order. */
    juce::var getNetworkParameterProperties (const vantra::DspNetwork& network)
    {
        juce::Array<juce::var> list;
        const auto tree = network.getValueTree();
        // A missing child gives an invalid tree, which has no children in turn, so a network
        // without "Node" or "Parameters" ends as an empty list.
        auto root = tree.getChildWithName ("Node");
        const auto parameters = root.getChildWithName ("Parameters");
        const auto rangeIds = vantra::RangeHelpers::getRangeIds (vantra::RangeHelpers::IdSet::ScriptComponent);

        for (const auto& p : parameters)
        {
            const auto range = vantra::RangeHelpers::getDoubleRange (p).range;
            // The raw pointer is owned once the var made at the end of the loop body counts a
            // reference to it.
            auto* o = new juce::DynamicObject();

            // The range as a script component names it, then the id and the default.
            if (rangeIds.size() >= 4)
            {
                // The ids are taken by position, so this depends on the order in which
                // getRangeIds() lists them: start, end, step, middle. With fewer than four ids an
                // entry carries just its text and default.
                o->setProperty (rangeIds[0], range.start);
                o->setProperty (rangeIds[1], range.end);
                o->setProperty (rangeIds[2], range.interval);
                // The middle is the value at half the knob's travel, skew included: a range of 0
                // to 100 gives 50 without skew and 25 with a skew factor of 0.5, as 0.5 to the
                // power of 1 / 0.5 is 0.25.
                o->setProperty (rangeIds[3], range.convertFrom0to1 (0.5));
            }

            o->setProperty ("text", p.getProperty ("ID"));
            o->setProperty ("defaultValue", p.getProperty ("DefaultValue"));
            list.add (juce::var (o));
        }

        return list;
    }
}

//==============================================================================
ScriptingSlotFX::ScriptingSlotFX (ProcessorWithScriptingContent* processor, Processor* module)
    : ScriptingModuleHandle (processor, module, "Invalid Effect")
{
    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    useClassMethods (classMethods, [this]
    {
        // The digit in the register call is the number of script arguments; the function takes the
        // object and then that many values. Both must change together when a method gains or loses
        // an argument.
        registerMethod1 ("setEffect", slotMethods::setEffect);
        registerMethod2 ("setEffectWithValues", slotMethods::setEffectWithValues);
        registerMethod0 ("getCurrentEffect", slotMethods::getCurrentEffect);
        registerMethod0 ("clear", slotMethods::clear);
        registerMethod1 ("swap", slotMethods::swap);
        registerMethod0 ("getModuleList", slotMethods::getModuleList);
        registerMethod0 ("getParameterProperties", slotMethods::getParameterProperties);
        registerMethod0 ("getCurrentEffectId", slotMethods::getCurrentEffectId);
        registerMethod1 ("setParameterKnobs", slotMethods::setParameterKnobs);
        registerMethod2 ("getParameterValue", slotMethods::getParameterValue);
        registerMethod2 ("getKnobValue", slotMethods::getKnobValue);
    });
}

ScriptingSlotFX::~ScriptingSlotFX() = default;

juce::Identifier ScriptingSlotFX::getObjectName() const
{
    static const juce::Identifier name ("SlotFX");
    return name;
}

HotswappableProcessor* ScriptingSlotFX::getHotswappable() const noexcept
{
    // dynamic_cast passes null through, so a module that is gone and a module of another kind look
    // the same to the callers. The result may differ from one call to the next.
    return dynamic_cast<HotswappableProcessor*> (getModule());
}

vantra::DspNetwork::Holder* ScriptingSlotFX::getNetworkHolder() const noexcept
{
    return dynamic_cast<vantra::DspNetwork::Holder*> (getModule());
}

juce::var ScriptingSlotFX::makeEffectHandle (Processor* p) const
{
    // Null still gives the script an object, not an undefined value: an "Effect" handle without a
    // module.
    return juce::var (new ScriptingEffect (getScriptProcessor(), p));
}

//==============================================================================
juce::var ScriptingSlotFX::setEffect (const juce::String& effectName, const HotswappableProcessor::StartValues& values)
{
    // Tested before the module is asked, so a refused name neither clears nor changes anything in
    // either kind of slot.
    if (effectName == "undefined")
        return makeEffectHandle (nullptr);

    if (auto* slot = getHotswappable())
    {
        // The loaded network stays as it is: no task, no voice is killed. A slot that fades
        // from one network to the next by itself changes it while the voices play on: killing
        // them would drop every note that comes until the work is done.
        if (effectName != slot->getCurrentEffectId() || effectName.isEmpty())
        {
            // The audio thread is tested first, so even a slot that exchanges while playing is
            // handed over from there. As that exchange may still be pending on return, the handle
            // made below can be to the effect that was loaded before. With "Reverb" loaded, asking
            // for "Reverb" never gets here, and start values passed with it are dropped; an empty
            // name always gets here.
            if (isOnAudioThread (getModuleController()))
                handOverToLoadingThread (effectName, values);
            else if (slot->exchangesWhilePlaying())
                slot->setEffectWithStartValues (effectName, values);
            else
                exchangeWithKilledVoices (*slot, effectName, values);
        }

        // The module may have been removed meanwhile. The handle is to the module that runs
        // the loaded unit: an effect slot's held effect, the module itself for the others.
        if (auto* stillThere = getHotswappable())
            return makeEffectHandle (stillThere->getUnitModule());

        return makeEffectHandle (nullptr);
    }

    // Reached only by modules that are not hot-swappable.
    if (auto* holder = getNetworkHolder())
    {
        // A network that is already active under this name is returned as it is, with its present
        // state, and the holder is not cleared.
        if (auto* active = holder->getActiveNetwork())
            if (active->getValueTree().getProperty ("ID").toString() == effectName)
                return juce::var (active);

        // Clears every network of the holder, not just the active one. It has to come before
        // getOrCreate(), or the new network would be cleared with the old ones.
        holder->clearAllNetworks();
        return juce::var (holder->getOrCreate (effectName));
    }

    return makeEffectHandle (nullptr);
}

void ScriptingSlotFX::exchangeWithKilledVoices (HotswappableProcessor& slot, const juce::String& effectName,
                                                const HotswappableProcessor::StartValues& values)
{
    auto* mc = getModuleController();

    if (mc == nullptr)
    {
        // With no controller there is nothing to take a ticket from or to wait on, so the exchange
        // runs at once. This is the one place that uses the slot reference passed in.
        slot.setEffectWithStartValues (effectName, values);
        return;
    }

    // The ticket lives to the end of the method and so spans both the wait and the exchange.
    const SuspendHelpers::ScopedTicket ticket (mc);

    // Only the loading and the script thread wait; elsewhere the slot's own lock keeps the
    // audio thread out of the exchange. A wait that times out does not stop the exchange.
    ApiHelpers::ModuleHandler::waitForKilledVoices (*mc, dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));

    // Looked up again because the module may have been removed during the wait, which would leave
    // the slot reference dangling.
    if (auto* stillThere = getHotswappable())
        stillThere->setEffectWithStartValues (effectName, values);
}

void ScriptingSlotFX::handOverToLoadingThread (const juce::String& effectName, const HotswappableProcessor::StartValues& values)
{
    auto* mc = getModuleController();

    // The name and the values are captured by copy, since the caller's references end before the
    // task runs. The task works on the processor it is given and does not capture this handle,
    // which a script may have dropped by then.
    mc->getKillStateHandler().deferToThread (getModule(), [effectName, values] (Processor* p)
    {
        if (auto* slot = dynamic_cast<HotswappableProcessor*> (p))
        {
            slot->setEffectWithStartValues (effectName, values);
            return SafeFunctionCall::succeeded;
        }

        // A processor that is null or no longer matches ends the task without an exchange.
        return SafeFunctionCall::aborted;
    }, TargetThread::SampleLoadingThread);
}

//==============================================================================
juce::var ScriptingSlotFX::getCurrentEffect() const
{
    if (auto* slot = getHotswappable())
        if (auto* p = slot->getUnitModule())
            return makeEffectHandle (p);

    if (auto* holder = getNetworkHolder())
        if (auto* active = holder->getActiveNetwork())
            return juce::var (active);

    // An empty slot, a holder without an active network and a missing module give a void value
    // here, whereas setEffect() answers a missing module with an "Effect" handle that has none.
    return {};
}

void ScriptingSlotFX::clear()
{
    if (auto* slot = getHotswappable())
        slot->clearEffect();
    else if (auto* holder = getNetworkHolder())
        holder->clearAllNetworks();
}

bool ScriptingSlotFX::swap (const juce::var& otherSlot)
{
    auto* own = getHotswappable();

    if (own == nullptr)
        return false;

    // getObject() is null for numbers and texts, and the cast is null for other script objects, so
    // a wrong argument ends in false.
    auto* other = dynamic_cast<ScriptingSlotFX*> (otherSlot.getObject());

    if (other == nullptr)
        return false;

    auto* otherModule = other->getHotswappable();

    if (otherModule == nullptr)
        return false;

    // The slot's own answer is passed on, so false can also mean that the slot declined.
    return own->swap (otherModule);
}

juce::var ScriptingSlotFX::getModuleList() const
{
    // Stays an empty array for a network holder, so a script can loop over the result without
    // testing it.
    juce::Array<juce::var> list;

    if (auto* slot = getHotswappable())
        for (const auto& name : slot->getModuleList())
            list.add (name);

    return list;
}

juce::var ScriptingSlotFX::getParameterProperties() const
{
    if (auto* slot = getHotswappable())
        return slot->getParameterProperties();

    if (auto* holder = getNetworkHolder())
        if (auto* active = holder->getActiveNetwork())
            return getNetworkParameterProperties (*active);

    return {};
}

bool ScriptingSlotFX::setParameterKnobs (const juce::var& knobs)
{
    // Narrower than getHotswappable(): a slot that holds an effect module is hot-swappable too,
    // but has no knob texts and gives false.
    auto* slot = dynamic_cast<HardcodedSwappableEffect*> (getHotswappable());
    const auto* list = knobs.getArray();

    if (slot == nullptr || list == nullptr)
        return false;

    const auto texts = slot->getKnobTexts();

    // The position in the list is the parameter index, and skipped entries count: in [knobA, 0,
    // knobB] the second knob shows parameter 2, not 1. A script can thus leave a gap for a
    // parameter without a knob.
    for (int i = 0; i < list->size(); ++i)
        if (auto* knob = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (list->getReference (i).getObject()))
            knob->getValueTextSource()->setConverter (texts->createKnobConverter (i));

    // True says that the slot and the list were usable, even when the list is empty or holds no
    // slider.
    return true;
}

double ScriptingSlotFX::getParameterValue (int parameterIndex, double knobValue) const
{
    // Two things can be missing, the compiled-network slot and its knobs; both end in 0.0, which a
    // script cannot tell from a real value of 0.
    if (auto* slot = dynamic_cast<HardcodedSwappableEffect*> (getHotswappable()))
        if (auto knobs = slot->getKnobTexts()->getKnobs())
            return knobs->getParameterValue (parameterIndex, knobValue);

    return 0.0;
}

// The inverse direction of getParameterValue(), with the same fallback. The index is handed on
// without a range check here.
double ScriptingSlotFX::getKnobValue (int parameterIndex, double parameterValue) const
{
    if (auto* slot = dynamic_cast<HardcodedSwappableEffect*> (getHotswappable()))
        if (auto knobs = slot->getKnobTexts()->getKnobs())
            return knobs->getKnobValue (parameterIndex, parameterValue);

    return 0.0;
}

juce::String ScriptingSlotFX::getCurrentEffectId() const
{
    if (auto* slot = getHotswappable())
        return slot->getCurrentEffectId();

    // Reads the same "ID" property that setEffect() compares, so the text returned here, passed
    // back to setEffect(), keeps the active network.
    if (auto* holder = getNetworkHolder())
        if (auto* active = holder->getActiveNetwork())
            return active->getValueTree().getProperty ("ID").toString();

    return {};
}

} // namespace kobu::ScriptingObjects
