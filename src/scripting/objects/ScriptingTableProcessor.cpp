/*
 * Exposes a module's look-up tables to scripts. The constructor registers one lambda for each
 * script method; it converts the var arguments and forwards to the member function of the same
 * name. The editing, export and restore functions resolve their table through getTableAt() on each
 * call, so no table pointer is kept that could outlive the module. getTable() takes another path:
 * it wraps the module in a new ScriptTableData and passes the index on unchecked.
 */
#include "scripting/objects/ScriptingTableProcessor.h"

#include "complexdata/Table.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Processor.h"
#include "scripting/objects/ScriptTableData.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // Gives null when the object is of another type. The lambdas test for that and then answer
    // undefined, an empty string or void.
    ScriptingTableProcessor* asTableProcessor (ApiClass* o) noexcept
    {
        return dynamic_cast<ScriptingTableProcessor*> (o);
    }
} // namespace

// The base gets the attribute count, which is an upper limit for the constants added below, since
// attributes without a valid id are skipped.
ScriptingTableProcessor::ScriptingTableProcessor (ProcessorWithScriptingContent* processor, Processor* m)
    : ConstScriptingObject (processor, m != nullptr ? m->getNumAttributes() : 0),
      module (m)
{
    // A juce::Identifier must not be built from empty text, so a module with an empty id gets the
    // same fallback name as a null module.
    setInstanceName (m != nullptr ? juce::Identifier (m->getId().isNotEmpty() ? m->getId() : juce::String ("Invalid Processor"))
                                  : juce::Identifier ("Invalid Processor"));

    if (m != nullptr)
    {
        // The constant's value is the attribute index, not a running count: if attribute 1 of 3
        // has no valid id, the constants are 0 and 2.
        for (int i = 0; i < m->getNumAttributes(); ++i)
            if (const auto id = m->getAttributeId (i); id.isValid())
                addConstant (id.toString(), i);
    }

    registerMethod3 ("addTablePoint", [] (ApiClass* o, const juce::var& t, const juce::var& x, const juce::var& y) -> juce::var
    {
        if (auto* h = asTableProcessor (o)) h->addTablePoint ((int) t, (float) x, (float) y);
        return juce::var::undefined();
    });

    registerMethod1 ("reset", [] (ApiClass* o, const juce::var& t) -> juce::var
    {
        if (auto* h = asTableProcessor (o)) h->reset ((int) t);
        return juce::var::undefined();
    });

    registerMethod5 ("setTablePoint", [] (ApiClass* o, const juce::var& t, const juce::var& i, const juce::var& x,
                                          const juce::var& y, const juce::var& c) -> juce::var
    {
        if (auto* h = asTableProcessor (o)) h->setTablePoint ((int) t, (int) i, (float) x, (float) y, (float) c);
        return juce::var::undefined();
    });

    registerMethod1 ("exportAsBase64", [] (ApiClass* o, const juce::var& t) -> juce::var
    {
        auto* h = asTableProcessor (o);
        return h != nullptr ? h->exportAsBase64 ((int) t) : juce::String();
    });

    registerMethod2 ("restoreFromBase64", [] (ApiClass* o, const juce::var& t, const juce::var& text) -> juce::var
    {
        if (auto* h = asTableProcessor (o)) h->restoreFromBase64 ((int) t, text.toString());
        return juce::var::undefined();
    });

    registerMethod1 ("getTable", [] (ApiClass* o, const juce::var& t) -> juce::var
    {
        auto* h = asTableProcessor (o);
        return h != nullptr ? h->getTable ((int) t) : juce::var();
    });
}

ScriptingTableProcessor::~ScriptingTableProcessor() = default;

// The cast gives null both for a module that is gone and for one that is no data holder. With two
// tables, indexes 0 and 1 pass the range check, while -1 and 2 give null.
Table* ScriptingTableProcessor::getTableAt (int tableIndex) const
{
    // "No table": no module, or none at the index.
    if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (module.get()))
        if (juce::isPositiveAndBelow (tableIndex, holder->getNumDataObjects (brel::ExternalData::DataType::Table)))
            return holder->getTable (tableIndex);

    return nullptr;
}

void ScriptingTableProcessor::addTablePoint (int tableIndex, float x, float y)
{
    if (auto* t = getTableAt (tableIndex))
        t->addTablePoint (x, y);
}

void ScriptingTableProcessor::reset (int tableIndex)
{
    if (auto* t = getTableAt (tableIndex))
        t->reset();
}

void ScriptingTableProcessor::setTablePoint (int tableIndex, int pointIndex, float x, float y, float curve)
{
    if (auto* t = getTableAt (tableIndex))
        t->setTablePoint (pointIndex, x, y, curve);
}

juce::String ScriptingTableProcessor::exportAsBase64 (int tableIndex) const
{
    if (auto* t = getTableAt (tableIndex))
        return t->exportData();

    // A missing module and an index out of range give the same empty string, so the caller cannot
    // tell them apart.
    return {};
}

void ScriptingTableProcessor::restoreFromBase64 (int tableIndex, const juce::String& text)
{
    if (auto* t = getTableAt (tableIndex))
        t->restoreData (text);
}

// Casts to ProcessorWithExternalData, not to the holder type that getTableAt() uses. Each call
// makes a new reference object, which the returned var keeps alive.
juce::var ScriptingTableProcessor::getTable (int tableIndex)
{
    if (! ensureObjectExists())
        return {};

    // "Not a valid object": the module holds no data.
    if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (module.get()))
        return juce::var (new ScriptTableData (getScriptProcessor(), tableIndex, holder));

    return {};
}

} // namespace kobu::ScriptingObjects
