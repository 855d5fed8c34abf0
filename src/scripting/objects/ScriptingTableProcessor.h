#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{
class Processor;
class Table;
}

namespace kobu::ScriptingObjects
{

/** The script object "TableProcessor": a handle to a module that owns look-up tables.

    It edits the module's tables by index (points, reset, Base64 export and import) and hands
    out a full "Table" reference for one of them. The module is held weakly: once it is gone
    the table methods do nothing, exportAsBase64() answers "" and getTable() void. The
    constants are the module's attribute ids, mapped to their indexes.

    Nothing here raises a script error; the tables lock themselves.
*/
class ScriptingTableProcessor : public ConstScriptingObject
{
public:
    ScriptingTableProcessor (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingTableProcessor() override;

    juce::Identifier getObjectName() const override     { return "TableProcessor"; }

    bool objectDeleted() const override                 { return module.get() == nullptr; }
    bool objectExists() const override                  { return module.get() != nullptr; }

    void addTablePoint (int tableIndex, float x, float y);
    void reset (int tableIndex);
    void setTablePoint (int tableIndex, int pointIndex, float x, float y, float curve);
    juce::String exportAsBase64 (int tableIndex) const;
    void restoreFromBase64 (int tableIndex, const juce::String& text);

    /** A "Table" reference to the table at the index (which resolves the index itself), or
        void once the module is gone or when it holds no data.
    */
    juce::var getTable (int tableIndex);

private:
    /** The module's table at the index, or null. */
    Table* getTableAt (int tableIndex) const;

    juce::WeakReference<Processor> module;

    JUCE_DECLARE_NON_COPYABLE (ScriptingTableProcessor)
};

} // namespace kobu::ScriptingObjects
