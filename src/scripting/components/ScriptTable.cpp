/*
 * Shows a table in a script interface and lets the script edit, look up, link and save it.
 * getTable() resolves the table currently linked and may return null, in which case the edit calls
 * do nothing. Linking goes through the properties processorId and tableIndex, while snap values,
 * popup function and mouse settings belong to the component and leave the table alone. Saving
 * writes the table's exported text; restoring falls back to a reset when that text is absent or
 * refused.
 */
#include "scripting/components/ScriptTable.h"

#include "scripting/objects/ScriptTableData.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingApi
{

using ScriptTable = Content::ScriptTable;

namespace
{
    float tableComponentUnitValue (const juce::var& v) noexcept
    {
        const auto f = (float) (double) v;
        // NaN and infinity become 0, since clipping gives no useful answer for NaN; other values
        // are limited, so 1.5 gives 1 and -0.2 gives 0.
        return std::isfinite (f) ? juce::jlimit (0.0f, 1.0f, f) : 0.0f;
    }

    Table* tableOfComponent (ApiClass* o) noexcept
    {
        // Null covers both a wrong object and a component without a table, so the callers need one
        // check.
        auto* t = dynamic_cast<ScriptTable*> (o);
        return t != nullptr ? t->getTable() : nullptr;
    }
} // namespace

ScriptTable::ScriptTable (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ComplexDataScriptComponent (processor, componentName, DataType::Table)
{
    addPropertyId ("tableIndex");
    addPropertyId ("customColours");

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 100);
    setDefaultValue ("height", 50);
    setDefaultValue ("tableIndex", 0);
    setDefaultValue ("customColours", 0);

    // During construction a virtual call reaches this class's own version, so the extra ids that
    // it deactivates are covered here.
    deactivateDefaultProperties();

    // processorId comes before tableIndex because the index picks a table within the module, and
    // refreshUsedData() follows once both are set.
    initPropertyFromTreeOrDefault (getIndexFor ("processorId"));
    initPropertyFromTreeOrDefault (getIndexFor ("tableIndex"));
    refreshUsedData();

    registerMethod0 ("reset", [] (ApiClass* o) -> juce::var
    {
        if (auto* t = tableOfComponent (o)) t->reset();
        return juce::var::undefined();
    });

    registerMethod2 ("addTablePoint", [] (ApiClass* o, const juce::var& x, const juce::var& y) -> juce::var
    {
        if (auto* t = tableOfComponent (o)) t->addTablePoint (tableComponentUnitValue (x), tableComponentUnitValue (y));
        return juce::var::undefined();
    });

    registerMethod4 ("setTablePoint", [] (ApiClass* o, const juce::var& i, const juce::var& x,
                                          const juce::var& y, const juce::var& c) -> juce::var
    {
        if (auto* t = tableOfComponent (o))
            t->setTablePoint ((int) i, tableComponentUnitValue (x), tableComponentUnitValue (y), tableComponentUnitValue (c));

        return juce::var::undefined();
    });

    registerMethod1 ("getTableValue", [] (ApiClass* o, const juce::var& position) -> juce::var
    {
        auto* t = dynamic_cast<ScriptTable*> (o);
        return t != nullptr ? (double) t->getTableValue ((double) position) : 0.0;
    });

    registerMethod2 ("connectToOtherTable", [] (ApiClass* o, const juce::var& id, const juce::var& index) -> juce::var
    {
        if (auto* t = dynamic_cast<ScriptTable*> (o)) t->connectToOtherTable (id.toString(), (int) index);
        return juce::var::undefined();
    });

    registerMethod1 ("setSnapValues", [] (ApiClass* o, const juce::var& values) -> juce::var
    {
        if (auto* t = dynamic_cast<ScriptTable*> (o)) t->setSnapValues (values);
        return juce::var::undefined();
    });

    registerReferToDataMethod();

    registerMethod1 ("setTablePopupFunction", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* t = dynamic_cast<ScriptTable*> (o)) t->setTablePopupFunction (f);
        return juce::var::undefined();
    });

    registerRegisterAtParentMethod();

    registerMethod1 ("setMouseHandlingProperties", [] (ApiClass* o, const juce::var& settings) -> juce::var
    {
        if (auto* t = dynamic_cast<ScriptTable*> (o)) t->setMouseHandlingProperties (settings);
        return juce::var::undefined();
    });
}

ScriptTable::~ScriptTable()
{
    // Turns outstanding weak references to null before the members are destroyed, so that no
    // holder reaches a half-destroyed component.
    masterReference.clear();
}

void ScriptTable::deactivateDefaultProperties()
{
    ComplexDataScriptComponent::deactivateDefaultProperties();

    for (auto* id : { "max", "min", "defaultValue", "textColour" })
        addDeactivatedProperty (id);
}

Table* ScriptTable::getTable() const noexcept
{
    // The kind getters only ever resolve tables for this component; null while the holder has
    // no table at the index.
    return static_cast<Table*> (getCurrentDataObject());
}

float ScriptTable::getTableValue (double position) const noexcept
{
    return ScriptingObjects::ScriptTableData::lookUp (getTable(), position);
}

void ScriptTable::connectToOtherTable (const juce::String& processorId, int index)
{
    // Through the property setter, which finds the module.
    setScriptObjectPropertyWithChangeMessage ("processorId", processorId, juce::dontSendNotification);
    // The processor was set without a notification, so the one sent here comes when both parts are
    // in place. In the reverse order the index would first apply to the module linked before.
    setScriptObjectPropertyWithChangeMessage ("tableIndex", index, juce::sendNotification);
}

void ScriptTable::setSnapValues (const juce::var& values)
{
    if (! values.isArray())
        reportSilently ("You must call setSnapValues with an array");

    snapValues = values;
    // Snap values are not a property, so the change goes out under "parameterId".
    // setTablePopupFunction() uses the same id: a listener cannot tell the two apart and has to
    // read both again.
    sendPropertyChangeMessage ("parameterId");
}

void ScriptTable::setTablePopupFunction (const juce::var& function)
{
    tablePopupFunction = function;
    sendPropertyChangeMessage ("parameterId");
}

void ScriptTable::setMouseHandlingProperties (const juce::var& settings)
{
    // The settings go to the broadcaster and are not stored in a member here; listeners get them
    // later, since the message is asynchronous.
    mouseHandlingBroadcaster.sendMessage (juce::sendNotificationAsync, settings);
}

juce::ValueTree ScriptTable::exportAsValueTree() const
{
    juce::ValueTree v ("Control");
    v.setProperty ("type", getObjectName().toString(), nullptr);
    v.setProperty ("id", getName().toString(), nullptr);
    v.setProperty ("value", ScriptComponent::getValue(), nullptr);

    if (auto* t = getTable())
        v.setProperty ("data", t->exportData(), nullptr);

    return v;
}

void ScriptTable::restoreFromValueTree (const juce::ValueTree& v)
{
    auto* t = getTable();

    if (t == nullptr)
        return;

    // States written before "data" existed hold the points as "value".
    const auto stored = v.hasProperty ("data") ? v.getProperty ("data") : v.getProperty ("value");
    // A stored value that is not text, such as a number, becomes an empty string and so ends in
    // the default.
    const auto text = stored.isString() ? stored.toString() : juce::String();

    if (text.isEmpty() || ! t->restoreData (text))
        resetValueToDefault();
}

void ScriptTable::resetValueToDefault()
{
    // defaultValue is deactivated for tables, so the default state is whatever the table's own
    // reset() gives.
    if (auto* t = getTable())
        t->reset();
}

} // namespace kobu::ScriptingApi
