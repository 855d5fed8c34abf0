#include "scripting/processors/ScriptComponent.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/threading/LockHelpers.h"

#include <cmath>

namespace kobu
{

using ScriptComponent = ProcessorWithScriptingContent::ScriptComponent;
using Content = ProcessorWithScriptingContent::Content;

namespace
{
    /** Calls the function with the object as a control; void for any other object. */
    template <typename Fn>
    juce::var onComponent (ApiClass* o, Fn&& fn)
    {
        if (auto* c = dynamic_cast<ScriptComponent*> (o))
            return fn (*c);

        return {};
    }
} // namespace

ScriptComponent::ScriptComponent (ProcessorWithScriptingContent* processor, Content& owner,
                                  const juce::Identifier& componentType, const juce::Identifier& componentName)
    : ConstScriptingObject (processor, 0),
      content (owner),
      type (componentType),
      name (componentName)
{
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

            if (! juce::Identifier::isValidIdentifier (propertyName))
                throw juce::String ("set(): \"" + propertyName + "\" is not a property name");

            c.setProperty (propertyName, v);
            return juce::var();
        });
    });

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
            if (! (f.isVoid() || f.isUndefined()) && f.getObject() == nullptr)
                throw juce::String ("setControlCallback(): the argument is not a function");

            c.setCustomControlCallback (f);
            return juce::var();
        });
    });
}

ScriptComponent::~ScriptComponent() = default;

juce::var ScriptComponent::getValue() const
{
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
    return properties[id];
}

void ScriptComponent::setProperty (const juce::Identifier& id, const juce::var& newValue)
{
    const juce::ScopedLock sl (content.getLock());
    properties.set (id, newValue);

    if (id == juce::Identifier ("processorId") || id == juce::Identifier ("parameterId"))
        connectionResolved = false;
}

ScriptComponent::Connection ScriptComponent::getConnection (Processor* treeRoot, bool mayLookUp)
{
    {
        const juce::ScopedLock sl (content.getLock());

        if (connectionResolved || ! mayLookUp)
            return connection;
    }

    const auto processorId = getProperty ("processorId").toString();
    Connection found;

    if (processorId.isNotEmpty() && treeRoot != nullptr)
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
            found.parameterIndex = ProcessorHelpers::getParameterIndexForId (target, getProperty ("parameterId").toString());
        }
    }

    const juce::ScopedLock sl (content.getLock());
    connection = found;
    connectionResolved = true;
    return connection;
}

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

    const auto f = (float) (double) stored;

    if (std::fpclassify (f) != FP_NORMAL)
        return 0.0;

    return (double) f;
}

} // namespace kobu
