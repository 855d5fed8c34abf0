#pragma once

#include "scripting/components/ScriptedViewport.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "scripting/components/ui/ScriptTableListBoxModel.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script viewport in one of three ways, chosen when the wrapper is made:

    - a table (juce::TableListBox through a ScriptTableListBoxModel) when the viewport has a
      table model: its rows follow the model, its selection and cell edits go to the table
      callback, and its "PeriodicRepaint" columns repaint on every tick of the model;
    - a list (juce::ListBox) of the lines of "items" when "useList" is on: a click or the
      return key on a row makes the row the value and runs the control callback; a value
      from the script selects its row;
    - else a plain juce::Viewport around the viewport's child component (a large empty
      content until the content component puts the child there).

    In every mode the scroll position and "viewPositionX" / "viewPositionY" (proportions of
    the scrollable range) stay in step: scrolling stores the proportion without a change
    message, a change from the script scrolls. Colours: "bgColour" the list's background,
    "itemColour" the scroll bar's thumb (and a selected row), "itemColour2" the outline,
    "textColour" the texts; the font from "fontName", "fontStyle", "fontSize" and
    "alignment".
*/
class ViewportWrapper : public ScriptCreatedComponentWrapper,
                        private juce::ScrollBar::Listener
{
public:
    using ScriptedViewport = ScriptingApi::Content::ScriptedViewport;

    enum class Mode { List, Table, Viewport };

    /** The rows of a list-mode viewport.

        Every row has a Repainter as its component. Under a style-sheet look-and-feel a row is
        the rows' sheet ("tr") of its Repainter, in the states ":checked" (the selected row),
        ":hover" (the row under the mouse, which the model follows as a mouse listener of the
        list) and ":focus" (the hovered row of a list with the keyboard focus), with its text;
        otherwise a box in "bgColour" ("itemColour" with an "itemColour2" outline when
        selected) with the text in "textColour".
    */
    class ColumnListBoxModel : public juce::ListBoxModel,
                               public juce::MouseListener
    {
    public:
        /** The component of a row: it takes no clicks and only repaints its row when the
            mouse enters or leaves it.
        */
        class Repainter : public juce::Component
        {
        public:
            explicit Repainter (juce::ListBox& listToRepaint);

            void setRow (int newRow) noexcept               { row = newRow; }
            int getRow() const noexcept                     { return row; }

            void mouseEnter (const juce::MouseEvent&) override  { list.repaintRow (row); }
            void mouseExit (const juce::MouseEvent&) override   { list.repaintRow (row); }

        private:
            juce::ListBox& list;
            int row = -1;
        };

        explicit ColumnListBoxModel (ViewportWrapper& owner);

        int getNumRows() override                           { return items.size(); }
        void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void returnKeyPressed (int lastRowSelected) override;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseMove (const juce::MouseEvent& e) override;

        /** The row under the mouse (-1 for none) and the one before it. */
        int getHoverRow() const noexcept                    { return hoverRow; }

        juce::Justification justification { juce::Justification::centredLeft };
        juce::Colour bgColour, itemColour, itemColour2, textColour;
        juce::Font font;
        juce::StringArray items;

    private:
        void choose (int row);
        void repaintRows (int first, int second);

        /** Draws the row from the rows' sheet; false without a style-sheet look-and-feel,
            a row component or a sheet.
        */
        bool paintStyledRow (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected);

        ViewportWrapper& wrapper;
        int previousHoverRow = -1;
        int hoverRow = -1;
    };

    ViewportWrapper (Holder& holder, int componentIndex);
    ~ViewportWrapper() override;

    void updateWidget() override;
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;
    void updateWidgetValue (const juce::var& newValue) override;

    Mode getMode() const noexcept                           { return mode; }

    /** The viewport that scrolls: the plain one, or the list's or table's own. */
    juce::Viewport* getScrollingViewport() const noexcept   { return scrollingViewport.getComponent(); }

    juce::ListBox* getListBox() const noexcept              { return getWidgetAs<juce::ListBox>(); }
    juce::TableListBox* getTable() const noexcept           { return getWidgetAs<juce::TableListBox>(); }
    ScriptTableListBoxModel* getTableModel() const noexcept { return tableModel.get(); }
    ColumnListBoxModel* getListModel() const noexcept       { return listModel.get(); }

    /** Scrolls to the proportions of the scrollable range. */
    void setViewPosition (double x, double y);

    /** Repaints the cells of one column of the table (what the model asks for on every tick
        for its "PeriodicRepaint" columns); nothing for a hidden or unknown column.
    */
    void repaintColumn (int columnId);

private:
    ScriptedViewport* getScriptViewport() const noexcept    { return dynamic_cast<ScriptedViewport*> (getScriptComponent()); }
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void updateFont();
    void updateColours();
    void updateItems();
    void setScrollBarThickness (const juce::var& value);
    void applyListStyleSheet();
    void followMouseForStyledRows();

    Mode mode = Mode::Viewport;
    std::unique_ptr<ScriptTableListBoxModel> tableModel;
    std::unique_ptr<ColumnListBoxModel> listModel;
    juce::Component::SafePointer<juce::Viewport> scrollingViewport;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ViewportWrapper)
    JUCE_DECLARE_NON_COPYABLE (ViewportWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
