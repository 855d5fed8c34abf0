#pragma once

#include "multipage/ui/DialogPageBase.h"

#include <utility>

namespace kobu::multipage::factory
{

/** Rows of text in columns, in a scrolling list with a header.

    "Columns" holds one column per line as tokens "key:value" separated by ";" (name, width,
    min-width, max-width; a width with "%" is a share of the list's width). "Items" is an array
    of rows or a text with one row per line and cells separated by "|". A double click or
    Return on a row (with "SelectOnClick" also a click or a selection) stores the row number as
    the element's value. Every event goes to the "{BIND::name}" callback of "Code" with the
    element's ID and an event object: "eventType" ("click", "dblclick", "select", "keydown"),
    "row" (the shown row, -1 when a selection was cleared), "originalRow" (its index in "Items")
    and "column" (the column id of a click, -1 for a selection or Return). The listeners that
    the dialog's script adds to the element for that event type ("addEventListener") are then
    called with the same object; other "Code" is not run.
    "FilterFunction" ("{BIND::name}") names a callback of the state that is asked for every row
    (its index and value) whether it is shown; row numbers then count the shown rows.

    The style sheets draw it: the element's "table" rule its background and "EmptyText", "tr"
    the row backgrounds and "td" the cells (one CellComponent each), with the pseudo-classes
    hover and active (the row under the mouse), focus (a selected row), checked (the stored
    row), first-child and last-child (the outer columns). A "td" rule also sets the row height.
*/
class Table : public Dialog::PageBase,
              public juce::TableListBoxModel
{
public:
    static juce::Identifier getStaticId()               { return "Table"; }

    /** The component of one cell: its text drawn by the "td" rule, and mouse clicks that
        select its row as clicks on the list's own rows do.
    */
    class CellComponent : public juce::Component
    {
    public:
        explicit CellComponent (Table& owner);

        /** Stores the position and text and sets "first-child" and "last-child". */
        void update (int columnIndex, int row, const juce::String& text);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        int getColumnIndex() const noexcept             { return columnIndex; }
        int getRow() const noexcept                     { return row; }
        const juce::String& getText() const noexcept    { return text; }

    private:
        int columnIndex = 0;
        int row = 0;
        Table& table;
        juce::String text;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CellComponent)
    };

    /** Repaints the list when the mouse moves from one of its components to another, so that
        the row under the mouse (which the row backgrounds read from the mouse position) is
        drawn with "hover". It listens to the list and to every component nested in it.
    */
    class TableRepainter : public juce::MouseListener
    {
    public:
        explicit TableRepainter (juce::TableListBox& listToRepaint);

        void mouseMove (const juce::MouseEvent& e) override;

        /** The component the mouse last moved over, null when it is gone. */
        juce::Component* getLastComponent() const noexcept   { return lastComponent.get(); }

    private:
        juce::WeakReference<juce::Component> lastComponent;
        juce::TableListBox& table;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableRepainter)
    };

    /** One column as its line of "Columns" gives it. */
    struct Column
    {
        juce::String name;
        int width = 100;
        int minWidth = 30;
        int maxWidth = -1;
    };

    Table (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~Table() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "Text", "### funkyNode" } };
    }

    /** Reads one line of "Columns" for a list of that width. */
    static Column parseColumn (const juce::String& line, int listWidth);

    /** The rows of "Items". */
    static juce::Array<juce::var> parseItems (const juce::var& items);

    /** The rows shown: those that passed the filter (with their index in "Items"), or all. */
    int getNumRows() override                           { return hasFilter ? filteredItems.size() : items.size(); }

    /** The row value shown at a position (void outside the rows). */
    juce::var getShownRow (int row) const;

    /** The index in "Items" of the row shown at a position (-1 outside the rows). */
    int getOriginalRow (int row) const;

    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    void backgroundClicked (const juce::MouseEvent&) override;

    juce::Array<juce::var> items;
    juce::Array<std::pair<int, juce::var>> filteredItems;
    bool hasFilter = false;

    /** The row (an index in "Items") that a rebuild selects again; -1 for none. Every event
        sets it: to 0 when a filtered table's selection was cleared, else to -1.
    */
    int rememberedRow = -1;

    juce::TableListBox table;
    TableRepainter repainter { table };

    /** The text of a cell: the cell of the shown row at the column id, empty when there is none. */
    juce::String getCellText (int row, int columnId) const;

    /** The shown row under the mouse pointer, -1 when the pointer is outside the list's width,
        over its header or past its last row.
    */
    int getRowUnderMouse() const;

    /** The pseudo-class bits of a shown row: hover (and active while a button is down) under
        the mouse, focus when selected, checked when it is the stored row.
    */
    int getRowState (int row) const;

private:
    /** Lets the state watcher style the header from its sheet (state 0), when there is one. */
    void checkHeaderStyle();

    /** Makes the state watcher style the header again at its next paint. */
    void resetHeaderStyle();

    /** Selects the remembered row again after a rebuild (no event is sent). */
    void reselectRememberedRow();

    /** Keeps the rows that the "FilterFunction" callback accepts. */
    void applyFilter();

    /** Stores the row and reports the event, as "ValueMode" allows. */
    void sendEvent (const juce::String& eventType, int row, int column, bool store);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Table)
};

} // namespace kobu::multipage::factory
