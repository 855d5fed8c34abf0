#pragma once

#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptTableListModel.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The scrolling component of a script interface ("ScriptedViewport", "Content.addViewport").

    It shows a table of script rows once the script called "setTableMode" in onInit (the
    columns, rows, callbacks and sorting live in its ScriptTableListModel), else a list of the
    lines of "items" when "useList" is on, else a plain scrolling area around its child
    component. A new viewport is 200 x 100 with scroll bars of 16 pixels ("scrollBarThickness")
    and the font "Arial" at 13.

    "viewPositionX" and "viewPositionY" are the scroll position as proportions of the range;
    a change reaches the widgets through getPositionBroadcaster(). In table mode a value of
    [column, row] selects that cell: the table callback hears a "SetValue" event (nothing when
    the cell is selected already). With "useUndoManager" the selection is an undoable step
    (UndoableTableSelection) whose undo sends an "Undo" event for the cell selected before.
*/
class Content::ScriptedViewport : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptedViewport>;

    ScriptedViewport (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptedViewport() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptedViewport"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** The table model, or null outside table mode. */
    ScriptTableListModel* getTableModel() const noexcept    { return tableModel.get(); }

    /** The lines of "items" (blank lines included). */
    const juce::StringArray& getListItems() const noexcept  { return listItems; }

    /** The scroll position (x, y proportions) for the widgets; keeps the last pair. */
    LambdaBroadcaster<double, double>& getPositionBroadcaster() noexcept { return positionBroadcaster; }

    /** During onInit: a new table model from the metadata (replacing an earlier one). */
    void setTableMode (const juce::var& metadata);

    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** In table mode an array [column, row] also selects that cell (see the class description). */
    void setValue (juce::var newValue) override;

    void resetValueToDefault() override                     { setValue ((int) getPropertyValue ("defaultValue")); }

    /** "fontName": the framework's three font names, the loaded fonts and the system's families
        (none beginning with a point); "fontStyle": the system's styles of "Arial";
        "alignment": the justification names; the base's choices for the others.
    */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    /** Names the value by the lines of "items", blank lines left out. */
    ValueToTextConverter getValueToTextConverter() const override;

    /** The base's, then "items" and "useList" taken from the source. */
    juce::Array<std::pair<juce::Identifier, juce::var>> getLinkProperties() const override;

protected:
    void deactivateDefaultProperties() override;

private:
    /** The table model of a viewport that a script method was called on; without one the
        call is refused with a silent report ("You need to call setTableMode first").
    */
    static ScriptTableListModel* modelForScriptCall (ApiClass* o);

    /** True during onInit; afterwards the set-up call is refused with the silent report. */
    static bool isSetUpTime (ApiClass* o, const char* refusal);

    ScriptTableListModel::Ptr tableModel;
    juce::StringArray listItems;
    LambdaBroadcaster<double, double> positionBroadcaster;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptedViewport)
    JUCE_DECLARE_NON_COPYABLE (ScriptedViewport)
};

} // namespace kobu::ScriptingApi
