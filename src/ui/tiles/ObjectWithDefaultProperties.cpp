/*
 * Turns a numbered list of properties into a JSON object and back, by looping over the indices and
 * asking virtual methods for the count, identifiers and defaults. A subclass that overrides those
 * three gets the same reading and writing rules without using the lists here. An index outside the
 * lists yields a void value or an empty identifier, which the read and store helpers are built to
 * handle.
 */
#include "ui/tiles/ObjectWithDefaultProperties.h"

namespace kobu
{

ObjectWithDefaultProperties::~ObjectWithDefaultProperties() = default;

juce::var ObjectWithDefaultProperties::toDynamicObject() const
{
    juce::var object (new juce::DynamicObject());

    // An index without an entry in the value list passes void, so its default is written out
    // rather than skipped.
    for (int i = 0; i < getNumDefaultableProperties(); ++i)
        storePropertyInObject (object, i, i < values.size() ? values.getReference (i).getValue() : juce::var(),
                               getDefaultProperty (i));

    return object;
}

void ObjectWithDefaultProperties::fromDynamicObject (const juce::var& object)
{
    for (int i = 0; i < getNumDefaultableProperties(); ++i)
    {
        if (i < values.size())
            values.getReference (i).setValue (getPropertyWithDefault (object, i));
    }
}

juce::var ObjectWithDefaultProperties::getDefaultProperty (int index) const
{
    return juce::isPositiveAndBelow (index, defaultProperties.size()) ? defaultProperties.getReference (index).second
                                                                       : juce::var();
}

int ObjectWithDefaultProperties::getNumDefaultableProperties() const
{
    return defaultProperties.size();
}

juce::Identifier ObjectWithDefaultProperties::getDefaultablePropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, defaultProperties.size()) ? defaultProperties.getReference (index).first
                                                                       : juce::Identifier();
}

juce::var ObjectWithDefaultProperties::getPropertyWithDefault (const juce::var& object, int index) const
{
    if (auto* o = object.getDynamicObject())
    {
        const auto id = getDefaultablePropertyId (index);

        // A key that is present wins even if its value is void; only a missing key falls back to
        // the default.
        if (id.isValid() && o->hasProperty (id))
            return o->getProperty (id);
    }

    return getDefaultProperty (index);
}

// The var is taken by value, but its copy refers to the same DynamicObject, so the caller's object
// is changed.
void ObjectWithDefaultProperties::storePropertyInObject (juce::var object, int index, const juce::var& value,
                                                         const juce::var& defaultValue) const
{
    auto* o = object.getDynamicObject();
    const auto id = getDefaultablePropertyId (index);

    if (o == nullptr || ! id.isValid())
        return;

    if (value.isVoid() || value.isUndefined())
    {
        o->setProperty (id, getDefaultProperty (index));
        return;
    }

    const bool defaultGiven = ! (defaultValue.isVoid() || defaultValue.isUndefined());

    // With value 5 and default 5 no key is written. Reading then yields getDefaultProperty(), so
    // the given default must match it for the value to survive.
    if (defaultGiven && value == defaultValue)
        return;

    o->setProperty (id, value);
}

void ObjectWithDefaultProperties::setDefaultValues (const juce::Array<std::pair<juce::Identifier, juce::var>>& newDefaults)
{
    defaultProperties = newDefaults;
    // Values handed out earlier keep their old source and are no longer connected to this object.
    values.clearQuick();

    for (const auto& d : defaultProperties)
        values.add (juce::Value (d.second));
}

// A copied juce::Value shares its source, so a change made through the result shows up in
// toDynamicObject().
juce::Value ObjectWithDefaultProperties::getValue (int index) const
{
    return juce::isPositiveAndBelow (index, values.size()) ? values.getReference (index) : juce::Value();
}

} // namespace kobu
