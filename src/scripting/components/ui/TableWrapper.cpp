/*
 * Builds the table editor for a script table and turns the editor's gesture callbacks into the
 * component's value popup. The component pushes its properties, snap values and mouse-handling
 * settings into the editor, which works directly on the table. Drag and curve callbacks store the
 * popup's text and place in two shared fields, from which the popup's getters answer. The
 * constructor's registrations are undone in the destructor, since the widget is held by the base
 * class.
 */
#include "scripting/components/ui/TableWrapper.h"

#include "frontend/controller/MainController.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptCreatedComponentWrappers
{

TableWrapper::TableWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* st = getScriptTable();
    auto* module = getProcessor();
    // The undo manager stays null without a processor or main controller, and the editor is then
    // made without one.
    auto* undoManager = module != nullptr && module->getMainController() != nullptr
                            ? module->getMainController()->getControlUndoManager() : nullptr;

    auto editor = std::make_unique<TableEditor> (undoManager, st != nullptr ? st->getTable() : nullptr);
    // With the label off, editorShowsItsOwnPopup() is false and the drag callbacks open the
    // component's popup.
    editor->showValueLabel = false;

    if (st != nullptr)
        editor->setName (st->getName().toString());

    // The function captures this, so the destructor has to clear it before the base class lets go
    // of the editor.
    editor->popupTextFunction = [this] (float x, float y) { return getTableValueText (x, y); };
    editor->addEditListener (this);
    // The widget must be in place before the listener below is added: that one runs at once and
    // reaches the editor through getTableEditor().
    widget = std::move (editor);

    // The settings given so far arrive at once.
    if (st != nullptr)
        st->getMouseHandlingBroadcaster().addListener (*this, [] (TableWrapper& w, const juce::var& settings)
        {
            w.applyMouseHandlingProperties (settings);
        }, true);

    applyAllProperties();
    // Comes after the settings, so an array of snap values in the component replaces the ones that
    // "numSteps" filled in.
    reloadSnapValues();
}

TableWrapper::~TableWrapper()
{
    if (auto* st = getScriptTable())
        st->getMouseHandlingBroadcaster().removeListener (*this);

    if (auto* editor = getTableEditor())
    {
        editor->removeEditListener (this);
        editor->popupTextFunction = nullptr;
    }

    masterReference.clear();
}

void TableWrapper::applyMouseHandlingProperties (const juce::var& settings)
{
    auto* editor = getTableEditor();

    if (editor == nullptr)
        return;

    // Something that is no object changes no setting; the stored ones still apply below.
    editor->settings.applyJSON (settings, editor->snapValues);

    // Fixed edges hold the end points at their values: the first one with a plain curve, the
    // last one keeping its own. With both fixed the table keeps the pair, so that its ends
    // stay there whatever changes its points later.
    if (auto* table = editor->getEditedTable())
    {
        // An edge value above -0.5 fixes the edge, anything lower leaves it free. With left 0.2
        // and right -1 the first point goes to (0, 0.2), the last one stays, and the table gets
        // the pair -1, -1.
        const auto left = editor->settings.fixLeftEdge;
        const auto right = editor->settings.fixRightEdge;
        const auto points = table->getGraphPoints();

        if (left > -0.5f && ! points.isEmpty())
            table->setTablePoint (0, 0.0f, left, 0.5f);

        // A single point is the first one already, so the right edge needs a second point to act
        // on.
        if (right > -0.5f && points.size() > 1)
            table->setTablePoint (points.size() - 1, 1.0f, right, points.getLast().curve);

        // The pair is raised to at least 0, because a negative number stands for "not fixed" here:
        // a left edge of -0.2 counts as fixed and is passed as 0.
        const bool bothFixed = left > -0.5f && right > -0.5f;
        table->setFixedStartAndEnd (bothFixed ? juce::jmax (0.0f, left) : -1.0f, bothFixed ? juce::jmax (0.0f, right) : -1.0f);

        if (bothFixed)
            table->fillLookupTable();
    }

    editor->repaint();
}

//==============================================================================
juce::String TableWrapper::getTableValueText (float x, float y) const
{
    if (auto* st = getScriptTable())
    {
        const juce::var arguments[] = { x, y };
        const auto answer = callPopupTextFunction (st->getTablePopupFunction(), arguments, 2);

        // An empty text from a function that ran is still its answer; the editor's text is used
        // only when the call did not happen or failed.
        if (answer.called)
            return answer.text;
    }

    auto* editor = getTableEditor();
    return editor != nullptr ? editor->getPointValueText (x, y) : juce::String();
}

// For example 0.375 gives 37.5 and so "38%", while 0.125 gives 12.5 and so "12%".
juce::String TableWrapper::getCurveText (float curve)
{
    // The default rounding of std::lrint: halves go to the even neighbour.
    return juce::String ((int) std::lrint (curve * 100.0f)) + "%";
}

juce::Point<int> TableWrapper::getValuePopupLocation (juce::Rectangle<int> widgetBounds) const
{
    return widgetBounds.getTopLeft() + popupPoint;
}

bool TableWrapper::editorShowsItsOwnPopup() const
{
    auto* editor = getTableEditor();
    return editor != nullptr && editor->showValueLabel;
}

void TableWrapper::pointDragStarted (juce::Point<int> position, float x, float y)
{
    // Text and place are stored before the popup opens, because it asks this wrapper for both.
    popupPoint = position.translated (0, -20);
    popupText = getTableValueText (x, y);

    if (editorShowsItsOwnPopup())
        return;

    // A gesture that begins before the last one's popup went keeps its popup.
    getValuePopupHandler().stopTimer();
    openValuePopup();
}

void TableWrapper::pointDragged (juce::Point<int> position, float x, float y)
{
    if (! editorShowsItsOwnPopup())
    {
        // The new text has to be stored before refreshText(). A popup that is gone in the middle
        // of a drag is opened again.
        popupText = getTableValueText (x, y);

        if (auto* popup = getValuePopup())
            popup->refreshText();
        else
            openValuePopup();
    }

    popupPoint = position.translated (0, -20);
    moveValuePopup();
}

void TableWrapper::pointDragEnded()
{
    // The popup stays for 200 ms, during which a new drag or curve change stops the timer and
    // takes it over.
    if (! editorShowsItsOwnPopup())
        getValuePopupHandler().startTimer (200);
}

void TableWrapper::curveChanged (juce::Point<int> position, float curve)
{
    popupPoint = position;
    popupText = getCurveText (curve);

    // A wheel step has no end callback, so each one restarts the 200 ms. The popup stays open as
    // long as the steps follow each other faster than that.
    getValuePopupHandler().stopTimer();

    if (auto* popup = getValuePopup())
    {
        popup->refreshText();
        moveValuePopup();
    }
    else
    {
        openValuePopup();
    }

    getValuePopupHandler().startTimer (200);
}

void TableWrapper::reloadSnapValues()
{
    auto* st = getScriptTable();
    auto* editor = getTableEditor();

    if (st == nullptr || editor == nullptr)
        return;

    // Anything but an array leaves the editor's snap values as they are, while an empty array
    // clears them.
    if (auto* values = st->getSnapValues().getArray())
    {
        editor->snapValues.clearQuick();

        for (const auto& v : *values)
            editor->snapValues.add ((float) (double) v);
    }
}

void TableWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* st = getScriptTable();
    auto* editor = getTableEditor();

    if (st == nullptr || editor == nullptr)
        return;

    // Converted on demand, so that newValue is read as a colour in the colour branches alone.
    const auto colour = [&newValue] { return juce::Colour (getColourValueFromVar (newValue)); };

    // No table at the index: the editor lets go of the one it showed.
    if (index == ScriptTable::processorId || st->getIdFor (index) == st->getIndexPropertyId())
        editor->setEditedTable (st->getTable());
    else if (index == ScriptTable::tooltip)
        editor->setTooltip (newValue.toString());
    else if (index == ScriptTable::parameterId)
        reloadSnapValues();
    else if (index == ScriptTable::bgColour)
        editor->setColour (TableEditor::backgroundColourId, colour());
    else if (index == ScriptTable::itemColour)
        editor->setColour (TableEditor::fillColourId, colour());
    else if (index == ScriptTable::itemColour2)
        editor->setColour (TableEditor::lineColourId, colour());
    else if (st->getIdFor (index) == juce::Identifier ("customColours"))
        editor->customColours = (bool) newValue;

    editor->repaint();
}

} // namespace kobu::ScriptCreatedComponentWrappers
