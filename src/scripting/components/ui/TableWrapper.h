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

    While a point is dragged the component's value popup shows the point's text 20 pixels
    above the point: the script's table popup function (setTablePopupFunction(), called with
    x and y) or, without one or when it fails, the table's two value texts joined by " | ".
    Bending a curve with the mouse wheel shows the curve in percent ("12%" for 0.125) at the
    segment's middle.
    The popup goes 200 ms after the gesture.
*/
class TableWrapper : public ScriptCreatedComponentWrapper,
                     public TableEditor::EditListener
{
public:
    using ScriptTable = ScriptingApi::Content::ScriptTable;

    TableWrapper (Holder& holder, int componentIndex);
    ~TableWrapper() override;

    void updateWidget() override                            {}
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    TableEditor* getTableEditor() const noexcept            { return getWidgetAs<TableEditor>(); }

    /** Applies a settings object to the editor (the keys present; "numSteps" also sets the
        snap values).
    */
    void applyMouseHandlingProperties (const juce::var& settings);

    /** The text of a point: the popup function's, else the editor's own. */
    juce::String getTableValueText (float x, float y) const;

    /** The popup's place: the widget's top-left corner moved by the point of the gesture. */
    juce::Point<int> getValuePopupLocation (juce::Rectangle<int> widgetBounds) const override;
    juce::String getValuePopupText() const override         { return popupText; }

    /** The text of a curve in the popup: the curve times 100 (as the float it is) rounded to
        the nearest whole number, halves to the even one, and "%".
    */
    static juce::String getCurveText (float curve);

    //==============================================================================
    void pointDragStarted (juce::Point<int> position, float x, float y) override;
    void pointDragEnded() override;
    void pointDragged (juce::Point<int> position, float x, float y) override;
    void curveChanged (juce::Point<int> position, float curve) override;

private:
    ScriptTable* getScriptTable() const noexcept            { return dynamic_cast<ScriptTable*> (getScriptComponent()); }
    void reloadSnapValues();
    bool editorShowsItsOwnPopup() const;

    juce::String popupText;
    juce::Point<int> popupPoint;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TableWrapper)
    JUCE_DECLARE_NON_COPYABLE (TableWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
