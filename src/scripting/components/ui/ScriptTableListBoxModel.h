#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "identifiers/StaticTypefaces.h"
#include "scripting/components/ScriptTableListModel.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"

namespace kobu
{

//==============================================================================
/**
    The widget side of a script table: a juce::TableListBoxModel that shows a
    ScriptTableListModel in a juce::TableListBox and forwards the table's callbacks to it.

    attachTo() builds the header from the model's columns ("ID", "Label", "Width", "MinWidth",
    "MaxWidth", "Visible"; the table's "Sortable", "HeaderHeight", "RowHeight" and
    "MultiSelection"). Cells show their row's value as text; "Button", "Slider" and
    "ComboBox" columns get components whose edits are written into the model's rows and sent
    as "Button", "Slider" and "ComboBox" events. Rows and cells are drawn through
    LookAndFeelMethods (a custom look-and-feel given with setCustomLookAndFeel(), else the
    look-and-feel given to the table or its parent when it implements them, else the default
    one),
    with the look of the table (LookAndFeelData: the colours and font that the wrapper sets,
    the sort state). The table uses the DefaultLookAndFeel, which hands the header's drawing
    to the parent's look-and-feel when that implements LookAndFeelMethods, and draws the
    default header otherwise.

    The hovered cell follows the mouse (the whole row, or the cell in multi-column tables);
    a press anywhere but on a button or slider cell or a scroll bar makes it the clicked cell.
    The left and right arrows move the clicked cell between the columns, the space key sends
    a SpaceKey event when the table asks for it (keys with modifiers are left to the table).
    Message thread only.
*/
class ScriptTableListBoxModel : public juce::TableListBoxModel,
                                public juce::MouseListener,
                                public juce::KeyListener
{
public:
    /** The look of one table, handed to every drawing call. */
    struct LookAndFeelData
    {
        int sortColumnId = 0;
        bool sortForwards = true;
        juce::Font font { StaticTypefaces::getDefaultFont (14.0f) };
        juce::Justification justification { juce::Justification::centredLeft };
        juce::Colour textColour, bgColour, itemColour, itemColour2;
    };

    /** Draws the rows and cells of script tables. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** The background colour; even rows a faint grey over it, selected rows a stronger one. */
        virtual void drawTableRowBackground (juce::Graphics& g, const LookAndFeelData& d, int rowNumber,
                                             int width, int height, bool rowIsSelected, bool rowIsHovered);

        /** The text in the text colour, font and justification, 3 pixels inside the cell. */
        virtual void drawTableCell (juce::Graphics& g, const LookAndFeelData& d, const juce::String& text,
                                    int rowNumber, int columnIndex, int width, int height,
                                    bool rowIsSelected, bool cellIsClicked, bool cellIsHovered);

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (LookAndFeelMethods)
    };

    /** The table's own look: the framework's widgets (the cell components and the scroll
        bars take it from the table), the default row and cell drawing, and the header drawn
        from the look of the header's table.
    */
    struct DefaultLookAndFeel : public GlobalKobuLookAndFeel,
                                public LookAndFeelMethods
    {
        void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override;
        void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                    int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;
    };

    explicit ScriptTableListBoxModel (ScriptTableListModel& model);
    ~ScriptTableListBoxModel() override;

    /** Sets up the table's header, sizes and selection from the model, and shows the model. */
    void attachTo (juce::TableListBox& table);

    ScriptTableListModel& getModel() noexcept                  { return *model; }
    LookAndFeelData& getLookAndFeelData() noexcept             { return lookData; }

    /** The look of the table that the component belongs to (its first juce::TableListBox
        ancestor); the defaults when that table shows no script table.
    */
    static LookAndFeelData getLookAndFeelData (juce::Component& c);

    /** Fills the header with the second item colour of its table's look. */
    static void drawDefaultTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header);

    /** The row and cell drawing of the look-and-feel given to the table (of the component,
        or the one it is in), else of the one its parent has, when that implements
        LookAndFeelMethods; null otherwise.
    */
    static LookAndFeelMethods* findInheritedMethods (juce::Component& c);

    /** Draws one header column: the item colour over all but the rightmost pixel column, the
        name in the text area and, for the sort column, the triangle.
    */
    static void drawDefaultTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                              int columnId, int width, int height);

    /** Where a header column of the size draws its name. */
    static juce::Rectangle<int> getHeaderTextArea (int width, int height);

    /** The sort triangle of a header column of the size (pointing down when forwards). */
    static juce::Path getSortTriangle (int width, int height, bool forwards);

    /** The drawing of rows and cells; null goes back to the default. */
    void setCustomLookAndFeel (LookAndFeelMethods* laf)        { customLookAndFeel = laf; }
    LookAndFeelMethods* getCustomLookAndFeel() const noexcept  { return customLookAndFeel.get(); }
    DefaultLookAndFeel& getDefaultLookAndFeel() noexcept       { return defaultLookAndFeel; }

    /** The hovered cell (column id, 0 outside multi-column tables; row, -1 for none). */
    juce::Point<int> getHoverCell() const noexcept             { return hoverCell; }

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected, juce::Component* existing) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& e) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent& e) override;
    void backgroundClicked (const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;

    /** The model's cell tooltip, for every cell. */
    juce::String getCellTooltip (int rowNumber, int columnId) override;

    /** The arrows and the space key of the table (see the class description). */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    class CellButton;
    class CellSlider;
    class CellComboBox;

    LookAndFeelMethods& getMethods();
    void updateHover (const juce::MouseEvent& e);
    void mouseMove (const juce::MouseEvent& e) override      { updateHover (e); }
    void mouseEnter (const juce::MouseEvent& e) override     { updateHover (e); }
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void repaintRow (int row);

    /** Writes a cell component's value into the row and sends its event. */
    void sendCellEdit (int row, int columnId, const juce::var& value, ScriptTableListModel::EventType type);

    ScriptTableListModel::Ptr model;
    juce::Component::SafePointer<juce::TableListBox> table;
    LookAndFeelData lookData;
    DefaultLookAndFeel defaultLookAndFeel;
    juce::WeakReference<LookAndFeelMethods> customLookAndFeel;
    juce::Point<int> hoverCell { 0, -1 };

    JUCE_DECLARE_NON_COPYABLE (ScriptTableListBoxModel)
};

} // namespace kobu
