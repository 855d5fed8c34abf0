#pragma once

#include "complexdata/Table.h"
#include "scripting/components/ComplexDataScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A curve editor of a script interface ("ScriptTable", "Content.addTable"), showing a
    look-up table: its own, a module's ("processorId" and "tableIndex") or a data
    reference's (see ComplexDataScriptComponent).

    Its saved value is the table's points (their Base64 text); a table without a saved value
    returns to the straight line. A new table is 100 x 50. "customColours" makes the editor
    draw with the component's colours.

    The script methods: "reset", "addTablePoint", "setTablePoint", "getTableValue",
    "connectToOtherTable", "setSnapValues", "referToData", "setTablePopupFunction",
    "registerAtParent", "setMouseHandlingProperties". The snap values, the popup function and
    the mouse-handling settings live here; the editors that show the component read them (the
    settings arrive through getMouseHandlingBroadcaster(), on the message thread).
*/
class Content::ScriptTable : public Content::ComplexDataScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptTable>;

    ScriptTable (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptTable() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptTable"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }
    juce::Identifier getIndexPropertyId() const override    { return "tableIndex"; }

    using ComplexDataScriptComponent::getTable;

    /** The table shown; null while the holder has no table at the index. Any thread. */
    Table* getTable() const noexcept;

    /** The table's value at the normalised position (a look-up table reads its 512 values with
        linear interpolation; a negative position reads the first value), and its display ruler
        moved there. 0 for a table that is not a look-up table. Audio thread: no lock, no
        allocation.
    */
    float getTableValue (double position) const noexcept;

    /** Shows the table at the index of the module with the id. */
    void connectToOtherTable (const juce::String& processorId, int index);

    /** The positions that the editors snap to (stored whatever they are). */
    void setSnapValues (const juce::var& values);
    juce::var getSnapValues() const                         { return snapValues; }

    /** The script function that formats the editors' value label. */
    void setTablePopupFunction (const juce::var& function);
    juce::var getTablePopupFunction() const                 { return tablePopupFunction; }

    /** Stores the settings object and hands it to the editors that show the component. */
    void setMouseHandlingProperties (const juce::var& settings);
    LambdaBroadcaster<juce::var>& getMouseHandlingBroadcaster() noexcept { return mouseHandlingBroadcaster; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    void resetValueToDefault() override;

protected:
    void deactivateDefaultProperties() override;

private:
    LambdaBroadcaster<juce::var> mouseHandlingBroadcaster;
    juce::var snapValues, tablePopupFunction;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptTable)
    JUCE_DECLARE_NON_COPYABLE (ScriptTable)
};

} // namespace kobu::ScriptingApi
