#pragma once

#include "complexdata/ui/TableEditor.h"
#include "scripting/components/ScriptTable.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script table as a TableEditor of the table that the component shows.

    The editor edits the table itself (undoably, through the control undo manager). The
    wrapper hands the editor a new table when the component's source changes ("processorId",
    "tableIndex", referToData()), the colours ("bgColour" the background, "itemColour" the
    fill, "itemColour2" the line; drawn with "customColours" on), the component's snap values
    (re-read when the component announces them) and every mouse-handling settings object that
    the script gives, also those given before the wrapper was made.
*/
class TableWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptTable = ScriptingApi::Content::ScriptTable;

    TableWrapper (ScriptContentComponent& content, int componentIndex);
    ~TableWrapper() override;

    void updateWidget() override                            {}
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    TableEditor* getTableEditor() const noexcept            { return getWidgetAs<TableEditor>(); }

    /** Applies a settings object to the editor (the keys present; "numSteps" also sets the
        snap values).
    */
    void applyMouseHandlingProperties (const juce::var& settings);

private:
    ScriptTable* getScriptTable() const noexcept            { return dynamic_cast<ScriptTable*> (getScriptComponent()); }
    void reloadSnapValues();

    JUCE_DECLARE_WEAK_REFERENCEABLE (TableWrapper)
    JUCE_DECLARE_NON_COPYABLE (TableWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
