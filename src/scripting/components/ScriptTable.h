#pragma once

#include "complexdata/Table.h"
#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A curve editor of a script interface ("ScriptTable"), showing a look-up table.

    It shows its own table until registerAtParent() connects it to a table of its processor.
    Its saved value is the table's points (their Base64 text); a table without a saved value
    returns to the straight line. A new table is 200 x 50.

    The built-in MIDI processors build it from C++; the script function "addTable" does not
    make one yet.
*/
class Content::ScriptTable : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptTable>;

    ScriptTable (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptTable() override;

    static juce::Identifier getStaticObjectName()           { return "ScriptTable"; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Shows table index of the processor (its complex data). False, and nothing changes,
        when the processor has no such table.
    */
    bool registerAtParent (int index);

    /** The table shown (never null). */
    Table* getTable() const noexcept                        { return table.get(); }

    /** The table's value at the normalised position (0 ... 1; a look-up table reads its 512
        values with linear interpolation), and its display ruler moved there. Audio thread: no
        lock, no allocation.
    */
    float getTableValue (double position) const noexcept;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    void resetValueToDefault() override;

private:
    juce::ReferenceCountedObjectPtr<Table> table;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptTable)
    JUCE_DECLARE_NON_COPYABLE (ScriptTable)
};

} // namespace kobu::ScriptingApi
