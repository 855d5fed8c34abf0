/*
 * Holds a script control's value and properties under the content's lock and turns its property
 * texts into the places the value goes. The constructor registers the functions that scripts call;
 * they forward to the C++ methods of the object they are given. setProperty() marks the found
 * targets as stale, and the next getTargets() call that may look up finds them anew and joins or
 * leaves a global cable. sendToCable() depends on such a look-up, because it sends through the
 * connection made there.
 */
#include "scripting/processors/ScriptComponent.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/threading/LockHelpers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <cmath>

namespace kobu
{

using ScriptComponent = ProcessorWithScriptingContent::ScriptComponent;
using Content = ProcessorWithScriptingContent::Content;

using Cable = vantra::routing::GlobalRoutingManager::Cable;

/** The control's end of its global cable: the cable's values from other senders become the
    control's value (without a callback). It leaves the cable when it goes.
*/
class ScriptComponent::GlobalCableConnection : public vantra::routing::GlobalRoutingManager::CableTargetBase
{
public:
    // The cable must not be null, since it is used at once. It keeps a plain pointer to this
    // object, so the connection lives on the heap and stays at one address.
    GlobalCableConnection (ScriptComponent& c, Cable* cableToUse) : parent (c), cable (cableToUse)
    {
        cable->addTarget (this);
    }

    ~GlobalCableConnection() override
    {
        // The cable is still alive here: the counted pointer below is released after the
        // destructor's body has run.
        cable->removeTarget (this);
    }

    juce::String getTargetId() const override       { return "Control " + parent.getName().toString(); }
    // Takes the content's lock on whichever thread sends. It stores the value and does not send
    // on, so a value cannot circle back into the cable.
    void sendValue (double v) override              { parent.setValue (v); }

    Cable& getCable() const noexcept                { return *cable; }

private:
    // A plain reference is enough, because the control owns this connection and drops it in its
    // own destructor.
    ScriptComponent& parent;
    Cable::Ptr cable;
};

namespace
{
    /** Calls the function with the object as a control; void for any other object. */
    template <typename Fn>
    juce::var onComponent (ApiClass* o, Fn&& fn)
    {
        // The cast of a null pointer gives null, so a missing object ends in void as well.
        if (auto* c = dynamic_cast<ScriptComponent*> (o))
            return fn (*c);

        return {};
    }
} // namespace

// The value itself stays void until setValue() or resetValueToDefault() runs; "defaultValue" is
// just a property here.
ScriptComponent::ScriptComponent (ProcessorWithScriptingContent* processor, Content& owner,
                                  const juce::Identifier& componentType, const juce::Identifier& componentName)
    : ConstScriptingObject (processor, 0),
      content (owner),
      type (componentType),
      name (componentName)
{
    // Written straight into the set, without setProperty(): none of these names is a target
    // property, so there is nothing to mark as stale.
    properties.set ("defaultValue", 0.0);
    properties.set ("min", 0.0);
    properties.set ("max", 1.0);
    properties.set ("saveInPreset", true);
    properties.set ("radioGroup", 0);
    properties.set ("deferControlCallback", false);

    registerMethod0 ("getValue", [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return c.getValue(); });
    });

    registerMethod0 ("getId", [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getName().toString()); });
    });

    registerMethod1 ("setValue", [] (ApiClass* o, const juce::var& v)
    {
        // Capturing the argument by reference works because the inner function runs before
        // onComponent() returns.
        return onComponent (o, [&v] (ScriptComponent& c)
        {
            c.setValue (v);
            return juce::var();
        });
    });

    registerMethod1 ("get", [] (ApiClass* o, const juce::var& id)
    {
        return onComponent (o, [&id] (ScriptComponent& c) { return c.getProperty (id.toString()); });
    });

    registerMethod2 ("set", [] (ApiClass* o, const juce::var& id, const juce::var& v)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            const auto propertyName = id.toString();

            // A name such as "" or "my value" is refused, because an Identifier cannot be made
            // from it. A well-formed but unknown name passes and is stored as a new property.
            if (! juce::Identifier::isValidIdentifier (propertyName))
                throw juce::String ("set(): \"" + propertyName + "\" is not a property name");

            c.setProperty (propertyName, v);
            return juce::var();
        });
    });

    // setValue() from a script just stores; this call makes the stored value take effect. Without
    // a processor it does nothing.
    registerMethod0 ("changed", [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c)
        {
            if (auto* p = c.getScriptProcessor())
                p->controlCallback (&c, c.getValue());

            return juce::var();
        });
    });

    registerMethod1 ("setControlCallback", [] (ApiClass* o, const juce::var& f)
    {
        return onComponent (o, [&f] (ScriptComponent& c)
        {
            // Void or undefined takes the callback away. A number or a text is refused before
            // anything is stored, so the earlier callback stays.
            if (! (f.isVoid() || f.isUndefined()) && f.getObject() == nullptr)
                throw juce::String ("setControlCallback(): the argument is not a function");

            c.setCustomControlCallback (f);
            return juce::var();
        });
    });
}

ScriptComponent::~ScriptComponent()
{
    // Leaves the cable first, while the value and the lock that sendValue() needs are still there.
    cableConnection.reset();
}

bool ScriptComponent::sendToCable (double value)
{
    // The counted pointer keeps the cable alive once the lock is released. Sending happens outside
    // the lock because other controls take their own content's lock as they receive the value.
    Cable::Ptr cable;
    vantra::routing::GlobalRoutingManager::CableTargetBase* source = nullptr;

    {
        const juce::ScopedLock sl (content.getLock());

        if (cableConnection == nullptr)
            return false;

        cable = &cableConnection->getCable();
        source = cableConnection.get();
    }

    // The cable stores at most 1 and at least 0, and sends to every target but this control.
    cable->sendValue (source, value);
    return true;
}


juce::var ScriptComponent::getValue() const
{
    // The copy is made before the lock goes. An array or object inside the value is shared with
    // the caller, not cloned.
    const juce::ScopedLock sl (content.getLock());
    return value;
}

void ScriptComponent::setValue (const juce::var& newValue)
{
    const juce::ScopedLock sl (content.getLock());
    value = newValue;
}

void ScriptComponent::resetValueToDefault()
{
    setValue (getProperty ("defaultValue"));
}

juce::var ScriptComponent::getProperty (const juce::Identifier& id) const
{
    const juce::ScopedLock sl (content.getLock());
    // An unknown name gives void.
    return properties[id];
}

void ScriptComponent::setProperty (const juce::Identifier& id, const juce::var& newValue)
{
    const juce::ScopedLock sl (content.getLock());
    properties.set (id, newValue);

    // These are the properties that getTargets() reads. One that is added there has to be added
    // here too, or its change goes unnoticed.
    static const juce::Identifier targetProperties[] = { "processorId", "parameterId", "macroControl", "automationID", "linkedTo" };

    for (const auto& t : targetProperties)
        if (id == t)
            targetsResolved = false;
}

juce::StringArray ScriptComponent::getMacroOptions (MainController* mc)
{
    juce::StringArray options { "No MacroControl" };

    if (auto* macros = mc != nullptr ? mc->getMacroManager() : nullptr)
        for (int i = 0; i < macros->getNumMacroControls(); ++i)
            if (auto* slot = macros->getMacroControlData (i))
                options.add (slot->getMacroName());

    return options;
}

ScriptComponent::Targets ScriptComponent::getTargets (MainController* mc, bool mayLookUp)
{
    {
        // A thread that may not look up gets the last result even when it is stale.
        const juce::ScopedLock sl (content.getLock());

        if (targetsResolved || ! mayLookUp)
            return targets;
    }

    // The search fills a local result without holding the content's lock, which getProperty()
    // takes briefly for each read. Other threads can go on reading values meanwhile.
    Targets found;
    std::unique_ptr<GlobalCableConnection> newCableConnection;

    const auto processorId = getProperty ("processorId").toString();
    const auto parameterId = getProperty ("parameterId").toString();
    auto* treeRoot = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (const auto macroName = getProperty ("macroControl").toString(); macroName.isNotEmpty())
    {
        // Entry 0 is "No MacroControl", so entry 2 gives macro index 1. Entry 0 itself and an
        // unknown name (-1) leave the index at -1.
        const auto j = getMacroOptions (mc).indexOf (macroName);

        if (j >= 1)
            found.macroIndex = j - 1;
    }

    if (processorId == "GlobalCable")
    {
        if (mc != nullptr && parameterId.isNotEmpty())
        {
            auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (*mc);
            auto slot = manager->getSlotBase (parameterId, vantra::routing::GlobalRoutingManager::SlotType::Cable);

            if (auto* cable = dynamic_cast<Cable*> (slot.get()))
                found.cable = cable;
        }
    }
    else if (processorId.isNotEmpty() && treeRoot != nullptr)
    {
        Processor* target = nullptr;

        try
        {
            target = ProcessorHelpers::getFirstProcessorWithId (treeRoot, processorId);
        }
        catch (const LockHelpers::BadLockException&)
        {
            // This thread may not take the iterator lock now: it walks the tree as it is.
            ProcessorHelpers::ProcessorList list;
            ProcessorHelpers::collectAllProcessors (list, treeRoot);

            for (auto& p : list)
                if (p != nullptr && p->getId() == processorId)
                    target = p.get();
        }

        if (target != nullptr)
        {
            found.processor = target;
            found.parameterIndex = ProcessorHelpers::getParameterIndexForId (target, parameterId);
        }
    }

    if (const auto automationId = getProperty ("automationID").toString(); automationId.isNotEmpty() && mc != nullptr)
        found.automation = mc->getUserPresetHandler().getCustomAutomationData (automationId).get();

    // A control that names itself is ignored, as it would be handed its own value again.
    if (const auto linkedName = getProperty ("linkedTo").toString(); linkedName.isNotEmpty() && linkedName != name.toString())
        found.linked = content.getComponent (linkedName);

    // The control joins its (new) cable as a target; the connection to an earlier one goes.
    auto* foundCable = dynamic_cast<Cable*> (found.cable.get());

    // Finding the same cable again keeps the present connection, so the control is not registered
    // twice.
    if (foundCable != nullptr && (cableConnection == nullptr || &cableConnection->getCable() != foundCable))
        newCableConnection = std::make_unique<GlobalCableConnection> (*this, foundCable);

    // Declared outside the locked block so that the old connection is destroyed after the lock is
    // released. Its removeTarget() call then runs without the lock that incoming cable values
    // need.
    std::unique_ptr<GlobalCableConnection> oldCableConnection;

    {
        const juce::ScopedLock sl (content.getLock());

        // A new cable replaces the connection, and no cable leaves it null. With the same cable
        // neither condition holds and the connection stays.
        if (newCableConnection != nullptr || foundCable == nullptr)
        {
            oldCableConnection = std::move (cableConnection);
            cableConnection = std::move (newCableConnection);
        }

        targets = found;
        targetsResolved = true;
    }

    return found;
}

// The order of the checks decides: JSON comes first even for a label, then a label's text, then
// objects and arrays, and the rest is read as a number. A number stored for a label therefore
// stays a number.
juce::var ScriptComponent::convertStoredValue (const juce::var& stored, bool isLabel)
{
    if (stored.isString())
    {
        const auto text = stored.toString();

        if (text.startsWith ("JSON"))
        {
            juce::var parsed;

            if (juce::JSON::parse (text.substring (4), parsed).failed())
                return {};

            return parsed;
        }

        if (isLabel)
            return text;
    }

    if (stored.isObject() || stored.isArray())
        return stored;

    // The value is judged as a float: 1e-40 is a normal double but a subnormal float and becomes
    // 0. A text without digits reads as 0, and 0.1 comes back as about 0.1000000015.
    const auto f = (float) (double) stored;

    if (std::fpclassify (f) != FP_NORMAL)
        return 0.0;

    return (double) f;
}

} // namespace kobu
