/*
 * Sends [module id, parameter, value] for watched parameters of modules. attach resolves the
 * script's ids once and makes one ProcessorListener per module, all with the same attribute
 * indexes and special parameter. Changes arrive through separate callbacks for attributes, bypass
 * state and intensity, which end in sendParameterChange and its reused argument array. Initial
 * messages and the state for later targets are read from the modules instead, through
 * getSpecialMessage and getParameterMessage, so both paths have to keep the same message layout.
 */
#include "scripting/api/broadcaster/ModuleParameterListener.h"

#include "core/modulation/Modulation.h"
#include "core/modulation/Modulator.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace moduleParameterSourceIds
{
    // Names that attach takes as the special parameter before it looks for an attribute of that
    // name.
    const juce::Identifier bypassed ("Bypassed");
    const juce::Identifier enabled ("Enabled");
    const juce::Identifier intensity ("Intensity");
} // namespace moduleParameterSourceIds

using ProcessorListener = ScriptBroadcaster::ModuleParameterListener::ProcessorListener;

//==============================================================================
ProcessorListener::ProcessorListener (Processor& m, ScriptBroadcaster& b, const juce::Array<uint16_t>& indexes,
                                      const juce::Identifier& special, bool useNumericIds)
    : Processor::AttributeListener (m.getMainController()->getRootDispatcher()),
      Processor::BypassListener (m.getMainController()->getRootDispatcher()),
      broadcaster (&b), module (&m), parameterIndexes (indexes), specialParameter (special), numericIds (useNumericIds)
{
    // lastValues and parameterNames run parallel to parameterIndexes: a position found in one is
    // used in the others.
    for (auto index : parameterIndexes)
    {
        // An index given as a number can lie past the last attribute. It keeps its place with the
        // value 0, so that the arrays stay parallel.
        const auto inRange = (int) index < m.getNumAttributes();
        lastValues.add (inRange ? m.getAttribute (index) : 0.0f);
        parameterNames.add (numericIds ? juce::var ((int) index) : juce::var (m.getAttributeId (index).toString()));
    }

    // The module id stays in slot 0; sendParameterChange replaces only slots 1 and 2.
    arguments = { m.getId(), 0, 0.0 };

    if (! parameterIndexes.isEmpty())
    {
        // Registered after the values are stored, so that the first callback compares with what
        // the attributes held when the watching began.
        setCallback (m, parameterIndexes, dispatch::dispatchAsyncPriority,
                     [this] (int attributeIndex) { handleAttributeChange (attributeIndex); });
    }

    if (specialParameter == moduleParameterSourceIds::bypassed || specialParameter == moduleParameterSourceIds::enabled)
    {
        // Both names rest on the same bypass state; bypassStateChanged inverts it for "Enabled".
        specialName = specialParameter.toString();
        addBypassListenerTo (m, dispatch::dispatchAsyncPriority);
    }
    else if (specialParameter == moduleParameterSourceIds::intensity)
    {
        // The intensity broadcaster calls the new listener at once with its value: a first
        // message before the source is attached, beside the source's own initial one.
        if (auto* modulation = dynamic_cast<Modulation*> (&m))
            modulation->getIntensityBroadcaster().addListener (*this, &ProcessorListener::handleIntensityChange, true);
    }
}

ProcessorListener::~ProcessorListener()
{
    // The attribute callback captures this, so it has to be removed before the members are
    // destroyed.
    removeCallback();
    removeAllBypassListeners();

    if (auto* modulation = dynamic_cast<Modulation*> (module.get()))
        modulation->getIntensityBroadcaster().removeListener (*this);

    masterReference.clear();
}

void ProcessorListener::handleAttributeChange (int attributeIndex)
{
    auto* m = module.get();
    // The position, not the attribute index, addresses the parallel arrays: with the indexes [4,
    // 7], a change of attribute 7 uses position 1. An index listed twice resolves to its first
    // position and sends one message.
    const auto position = parameterIndexes.indexOf ((uint16_t) attributeIndex);

    if (m == nullptr || position < 0)
        return;

    const auto value = m->getAttribute (attributeIndex);

    // Nothing is sent when the value equals the last one sent or stored, for instance when it was
    // changed and restored before the asynchronous callback ran.
    if (value == lastValues[position])
        return;

    lastValues.set (position, value);
    sendParameterChange (parameterNames[position], value);
}

void ProcessorListener::bypassStateChanged (Processor*, bool isBypassed)
{
    // The comparison inverts the state for "Enabled": a bypassed module gives true != true, so 0,
    // while for "Bypassed" it gives true != false, so 1.
    const auto on = isBypassed != (specialParameter == moduleParameterSourceIds::enabled);
    sendParameterChange (specialName, on ? 1.0f : 0.0f);
}

void ProcessorListener::handleIntensityChange (ProcessorListener& watcher, float value)
{
    watcher.sendParameterChange (moduleParameterSourceIds::intensity.toString(), value);
}

void ProcessorListener::sendParameterChange (const juce::var& parameter, float value)
{
    arguments.set (1, parameter);
    arguments.set (2, (double) value);

    if (auto* b = broadcaster.get())
    {
        try
        {
            b->sendMessageInternal (juce::var (arguments), false);
        }
        catch (const juce::String&)
        {
            // A target's script error stays with the broadcaster; the dispatch flush goes on.
        }
    }
}

juce::Array<juce::var> ProcessorListener::getSpecialMessage() const
{
    auto* m = module.get();

    if (m == nullptr)
        return {};

    if (specialParameter == moduleParameterSourceIds::intensity)
    {
        if (auto* modulation = dynamic_cast<Modulation*> (m))
            return { m->getId(), moduleParameterSourceIds::intensity.toString(), (double) modulation->getIntensity() };

        // A module without modulation has no value to give. sendStateToTarget recognises this
        // short message by its size and does not send it.
        return { m->getId() };
    }

    const auto on = m->isBypassed() != (specialParameter == moduleParameterSourceIds::enabled);
    return { m->getId(), specialName, on ? 1.0 : 0.0 };
}

// With nameByText the parameter is named by its attribute name even if the script gave an index;
// sendStateToTarget asks for that. The initial messages use the stored name, the same one that
// changes are sent with.
juce::Array<juce::var> ProcessorListener::getParameterMessage (int position, bool nameByText) const
{
    auto* m = module.get();

    if (m == nullptr || ! juce::isPositiveAndBelow (position, parameterIndexes.size()))
        return {};

    const auto index = (int) parameterIndexes[position];
    const auto value = index < m->getNumAttributes() ? (double) m->getAttribute (index) : 0.0;
    const auto name = nameByText ? juce::var (m->getAttributeId (index).toString()) : parameterNames[position];
    return { m->getId(), name, value };
}

//==============================================================================
void ScriptBroadcaster::ModuleParameterListener::attach (ScriptBroadcaster& owner, const juce::var& moduleIds,
                                                         const juce::var& parameterIds, const juce::var& metadataValue)
{
    if (owner.getNumArguments() != 3)
        owner.reportScriptFailure ("If you want to attach a broadcaster to module parameters, it needs three parameters (processorId, parameterId, value)");

    auto* processor = owner.getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    juce::Array<juce::WeakReference<Processor>> modules;

    auto addModule = [&] (const juce::var& idValue)
    {
        if (dynamic_cast<ConstScriptingObject*> (idValue.getObject()) != nullptr)
            owner.reportScriptFailure ("The module list parameter must be a list of ID strings, not object references...");

        const auto id = idValue.toString();
        auto* m = root != nullptr ? ProcessorHelpers::getFirstProcessorWithId (root, id) : nullptr;

        if (m == nullptr)
        {
            owner.reportScriptFailure ("Can't find module with ID " + id);
            return;
        }

        // Attribute names are looked up in the first module only and the indexes are given to
        // every watcher, so an index has to mean the same attribute in each module.
        if (auto* first = modules.isEmpty() ? nullptr : modules.getFirst().get(); first != nullptr && first->getType() != m->getType())
            owner.reportScriptFailure ("the modules must have the same type");

        modules.add (m);
    };

    if (auto* a = moduleIds.getArray())
        for (auto& v : *a)
            addModule (v);
    else
        addModule (moduleIds);

    auto* first = modules.isEmpty() ? nullptr : modules.getFirst().get();
    juce::Array<uint16_t> indexes;
    juce::Identifier special;
    bool numericIds = false;

    auto addName = [&] (const juce::String& s)
    {
        // One special parameter is kept per source, and a later one replaces an earlier one:
        // ["Bypassed", "Enabled"] watches "Enabled".
        if (s == moduleParameterSourceIds::bypassed.toString() || s == moduleParameterSourceIds::enabled.toString())
        {
            special = juce::Identifier (s);
            return;
        }

        // For a first module that is no modulator, "Intensity" goes on to the lookup below and is
        // treated like an ordinary attribute name.
        if (s == moduleParameterSourceIds::intensity.toString() && dynamic_cast<Modulator*> (first) != nullptr)
        {
            special = moduleParameterSourceIds::intensity;
            return;
        }

        // An Identifier must not be made from an empty string, so an empty name skips the lookup
        // and is reported as unknown.
        const auto index = first != nullptr && s.isNotEmpty() ? first->getAttributeIndex (juce::Identifier (s)) : -1;

        if (index < 0)
        {
            owner.reportScriptFailure ("unknown parameter ID: " + s);
            return;
        }

        indexes.add ((uint16_t) index);
    };

    auto addEntry = [&] (const juce::var& v)
    {
        // A single number switches the naming for the whole source: if the list holds a name and
        // the number 3, both parameters are sent by index.
        if (v.isInt() || v.isInt64())
        {
            indexes.add ((uint16_t) (int) v);
            numericIds = true;
        }
        else
        {
            addName (v.toString());
        }
    };

    if (auto* a = parameterIds.getArray())
        for (auto& v : *a)
            addEntry (v);
    else
        addEntry (parameterIds);

    auto source = std::make_unique<ModuleParameterListener> (metadataValue);

    for (auto& weak : modules)
        if (auto* m = weak.get())
            source->watchers.add (new ProcessorListener (*m, owner, indexes, special, numericIds));

    // The watchers are made before this point, so the owner takes over a complete source.
    owner.addSource (source.release());
    owner.setEnableQueue (true);
}

juce::Array<juce::var> ScriptBroadcaster::ModuleParameterListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto* w : watchers)
    {
        if (auto* m = w->module.get())
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("processorId", m->getId());
            o->setProperty ("parameterIds", w->parameterNames);
            children.add (juce::var (o));
        }
    }

    return children;
}

int ScriptBroadcaster::ModuleParameterListener::getNumInitialMessages() const
{
    // Watchers whose module is gone are counted too, because getInitialMessageArgs steps over the
    // same positions; their messages come out empty.
    int n = 0;

    for (auto* w : watchers)
        n += (w->specialParameter.isValid() ? 1 : 0) + w->parameterIndexes.size();

    return n;
}

juce::Array<juce::var> ScriptBroadcaster::ModuleParameterListener::getInitialMessageArgs (int index) const
{
    // The index is counted down past each watcher's messages, the special one first. With two
    // watchers that each have a special parameter and two attributes, index 4 becomes 3, then 1
    // after the first watcher, then 0 after the second special message, which selects the second
    // watcher's first attribute.
    for (auto* w : watchers)
    {
        if (w->specialParameter.isValid())
        {
            if (index == 0)
                return w->getSpecialMessage();

            --index;
        }

        if (index < w->parameterIndexes.size())
            return w->getParameterMessage (index, false);

        index -= w->parameterIndexes.size();
    }

    return {};
}

juce::Result ScriptBroadcaster::ModuleParameterListener::sendStateToTarget (TargetBase* target)
{
    // The target is called directly, in the order of the initial messages. The first failed call
    // ends the loop, so the remaining messages are not sent to this target.
    for (auto* w : watchers)
    {
        auto* m = w->module.get();

        if (m == nullptr)
            continue;

        if (w->specialParameter.isValid())
        {
            const auto message = w->getSpecialMessage();

            if (message.size() == 3)
                if (auto r = target->callSync (message); r.failed())
                    return r;
        }

        for (int i = 0; i < w->parameterIndexes.size(); ++i)
            if (auto r = target->callSync (w->getParameterMessage (i, true)); r.failed())
                return r;
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
