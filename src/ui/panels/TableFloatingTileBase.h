#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/ValueToTextConverter.h"
#include "ui/css/Selector.h"
#include "ui/css/StyleSheet.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ui/laf/KoPropertyPanelLookAndFeel.h"
#include "ui/laf/TableHeaderLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/SliderWithShiftTextBox.h"

#include <map>
#include <memory>

namespace kobu
{

/** The base of the panels that list connections between a control source and module
    parameters, one row per connection: the source, the parameter, a toggle that inverts the
    connection and two sliders for the start and end of the part of the parameter's range
    that the source sweeps.

    The panel is the table's model. It paints rows and cells, makes and refreshes the cell
    editors and turns their edits into the operations below, which the subclass maps onto its
    data. A subclass builds its data, registers with its source, calls initialiseTable() at the
    end of its constructor, and refreshes the table (updateContent() and a repaint) when its
    source changes. Its getNumRows() rebuilds its list and stores the count in numRows.

    Inside a CSS root the table draws from the root's style sheets where it finds them: the
    panel's box from "table" (whose margin and padding also inset the table), rows from "tr"
    (hover, active while a button is down, focus when selected), cells and their text from
    "td" (which also gives the row height), the header from "th", the inverted toggles from
    "button" and the range sliders from ".range-slider". Without a root, or for a selector
    without a sheet, the panel's own colours and font are used.

    The Min slider never passes the stored maximum and the Max slider never the stored
    minimum: a value that would cross is refused and the slider snaps back to the other end.

    Message thread only.
*/
class TableFloatingTileBase : public FloatingTileContent,
                              public juce::Component,
                              public juce::TableListBoxModel
{
public:
    enum ColumnId
    {
        IndexColumn = 1,
        ParameterColumn = 3,
        InvertedColumn,
        MinColumn,
        MaxColumn
    };

    explicit TableFloatingTileBase (FloatingTile* parentTile);
    ~TableFloatingTileBase() override;

    //==============================================================================
    // What the subclass maps onto its data

    virtual void removeRow (int row) = 0;

    /** Stores a new swept range; false when the row does not exist. */
    virtual bool setRange (int row, juce::NormalisableRange<double> range) = 0;

    /** The swept range; 0 to 1 when the row does not exist. */
    virtual juce::NormalisableRange<double> getRange (int row) const = 0;

    virtual bool rowExists (int row) const = 0;
    virtual bool isInverted (int row) const = 0;

    /** The parameter's full range; 0 to 1 when the row does not exist. */
    virtual juce::NormalisableRange<double> getFullRange (int row) const = 0;

    virtual ValueToTextConverter getValueToTextConverter (int row) const = 0;
    virtual void setInverted (int row, bool inverted) = 0;

    /** The title of the first column. */
    virtual juce::String getIndexName() const = 0;

    /** The text of a cell (empty for the columns that hold editors). */
    virtual juce::String getCellText (int row, int columnId) const = 0;

    //==============================================================================
    /** Applies a slider value to the row's swept range and returns the value the slider must
        show: the value itself when it was stored, the other end of the range when it would
        have crossed it, the unchanged value when the row is gone (nothing stored then).
    */
    double setRangeValue (int row, int columnId, double newValue);

    /** The colours, the table's background and the header's look from the panel's
        properties.
    */
    void fromDynamicObject (const juce::var& object) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int) override                         {}
    void deleteKeyPressed (int row) override;

    juce::TableListBox& getTable() noexcept                         { return table; }

    /** A column's width limits as the header was last given them by the panel. */
    juce::Range<int> getColumnWidthLimits (int columnId) const;
    const juce::Font& getTableFont() const noexcept                 { return font; }

    //==============================================================================
    /** A Min or Max cell: a bar slider over the parameter's full range. */
    class ValueSliderColumn : public juce::Component,
                              public juce::Slider::Listener
    {
    public:
        /** A bar slider whose clicks go through the modifier actions first. */
        class RangeSlider : public juce::Slider,
                            public SliderWithShiftTextBox
        {
        public:
            RangeSlider() = default;

            void mouseDown (const juce::MouseEvent& e) override;
            void mouseDoubleClick (const juce::MouseEvent& e) override;
        };

        ValueSliderColumn (TableFloatingTileBase& owner, const juce::Font& tableFont);
        ~ValueSliderColumn() override;

        /** Shows the row's value for the column (MinColumn or MaxColumn). */
        void update (int newRow, int newColumnId);

        void sliderValueChanged (juce::Slider* s) override;
        void resized() override;

        RangeSlider& getSlider() noexcept                           { return *slider; }

    private:
        std::unique_ptr<RangeSlider> slider;
        TableFloatingTileBase& parent;
        KoPropertyPanelLookAndFeel laf;
        int row = -1;
        int columnId = MinColumn;

        JUCE_DECLARE_NON_COPYABLE (ValueSliderColumn)
    };

    /** An Inverted cell: a toggle that reads "Inverted" or "Normal". */
    class InvertedButton : public juce::Component,
                           public juce::Button::Listener
    {
    public:
        InvertedButton (TableFloatingTileBase& owner, const juce::Font& tableFont);
        ~InvertedButton() override;

        void update (int newRow);

        void buttonClicked (juce::Button* b) override;
        void resized() override;

        juce::TextButton& getButton() noexcept                      { return *button; }

    private:
        std::unique_ptr<juce::TextButton> button;
        TableFloatingTileBase& parent;
        int row = -1;
        KoPropertyPanelLookAndFeel laf;

        JUCE_DECLARE_NON_COPYABLE (InvertedButton)
    };

protected:
    /** Adds the columns and sets the table up; the subclass calls it at the end of its
        constructor.
    */
    void initialiseTable();

    juce::Colour textColour;
    juce::Colour itemColour1;
    juce::TableListBox table;
    juce::Font font;
    int numRows = 0;
    std::unique_ptr<TableHeaderLookAndFeel> headerLaf;

    /** Bound to the panel's CSS root the first time a cell editor is asked for inside one. */
    std::unique_ptr<simple_css::StyleSheetLookAndFeel> cssLaf;

    /** The root's sheet for a selector; null without a root or a sheet. */
    simple_css::StyleSheet::Ptr getStyleSheet (const simple_css::Selector& selector);

private:
    /** The header's flags of a column as initialiseTable() gave them. */
    static int getColumnFlags (int columnId);

    /** Gives a column one fixed width (width, minimum and maximum alike). JUCE's header has no
        setter for a column's limits, so the column is taken out and added again at its place
        with its name and flags; nothing happens when it already has that fixed width.
    */
    void setFixedColumnWidth (int columnId, int width);

    /** The widths that the style sheets choose for the visible columns, applied to the header. */
    void applyStyleSheetColumnWidths (bool hasHeaderSheet);

    std::map<int, juce::Range<int>> columnLimits;

    JUCE_DECLARE_NON_COPYABLE (TableFloatingTileBase)
};

} // namespace kobu
