/*
 * Connects a script's table model to a juce::TableListBox. attachTo builds the columns from the
 * model's metadata and then sets this object as the table's model; from there juce asks it for
 * rows, painted cells and cell components. Text cells are drawn through the look-and-feel that
 * getMethods picks, while button, slider and combo box cells are real components that
 * refreshComponentForCell creates, fills and reuses. Their edits go through sendCellEdit, which
 * stores the value and then notifies the script. lookData carries colours, font and sort state to
 * the drawing code, and hoverCell the cell under the mouse. Column ids count from 1 in juce, while
 * the model's cell values and column data count from 0.
 */
#include "scripting/components/ui/ScriptTableListBoxModel.h"

#include "complexdata/ui/DefaultCellColours.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "ui/widgets/MomentaryToggleButton.h"
#include "ui/widgets/SliderWithShiftTextBox.h"

#include <cmath>

namespace kobu
{

using EventType = ScriptTableListModel::EventType;
using CellType = ScriptTableListModel::CellType;

namespace
{
    const juce::Identifier tableListRowIndexId ("RowIndex");

    /** An object's "Value" in place of the object (the cell values of sliders and boxes). */
    juce::var tableListPlainValue (juce::var v)
    {
        // Objects are unwrapped until a plain value is left, so { Value: { Value: 3 } } gives 3.
        // An object without "Value" gives undefined, which the callers treat as no value.
        while (v.isObject())
            v = v.getProperty ("Value", juce::var::undefined());

        return v;
    }

    // Only a missing value counts as empty: 0, false and an empty text are real cell values and
    // keep their cell.
    bool tableListIsEmpty (const juce::var& v) noexcept     { return v.isVoid() || v.isUndefined(); }

    // The row is read from the component when an event fires, not stored when the cell is made,
    // because a cell component is reused for other rows and refreshComponentForCell then writes
    // the new number.
    int tableListRowOf (const juce::Component& c)            { return (int) c.getProperties()[tableListRowIndexId]; }
} // namespace

//==============================================================================
void ScriptTableListBoxModel::LookAndFeelMethods::drawTableRowBackground (juce::Graphics& g, const LookAndFeelData& d, int rowNumber,
                                                                          int, int, bool rowIsSelected, bool)
{
    g.fillAll (d.bgColour);

    // Rows 0, 2, 4 and so on get a grey layer of about 5 percent (13 of 255), and a selected row
    // one of about 10 percent on top. The cast picks the withAlpha that takes 0 to 255, not the
    // one that takes a fraction.
    if (rowNumber % 2 == 0)
        g.fillAll (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x0d));

    if (rowIsSelected)
        g.fillAll (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x1a));
}

void ScriptTableListBoxModel::LookAndFeelMethods::drawTableCell (juce::Graphics& g, const LookAndFeelData& d, const juce::String& text,
                                                                 int, int, int width, int height, bool, bool, bool)
{
    g.setColour (d.textColour);
    g.setFont (d.font);
    // The text is inset by 3 pixels on each side, so a cell 100 wide leaves 94 for it. The limit
    // to 0 keeps a very small cell from giving a negative size.
    g.drawText (text, 3, 3, juce::jmax (0, width - 6), juce::jmax (0, height - 6), d.justification, true);
}

void ScriptTableListBoxModel::DefaultLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // The inherited methods are an interface of their own, so a cast finds out whether the same
    // object is also a juce look-and-feel that can draw headers. The test against this keeps the
    // call from coming back here without end.
    if (auto* inherited = findInheritedMethods (header))
        if (auto* laf = dynamic_cast<juce::LookAndFeel*> (inherited); laf != nullptr && laf != this)
            return laf->drawTableHeaderBackground (g, header);

    drawDefaultTableHeaderBackground (g, header);
}

void ScriptTableListBoxModel::DefaultLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                                                         int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                                                         int columnFlags)
{
    if (auto* inherited = findInheritedMethods (header))
        if (auto* laf = dynamic_cast<juce::LookAndFeel*> (inherited); laf != nullptr && laf != this)
            return laf->drawTableHeaderColumn (g, header, columnName, columnId, width, height, isMouseOver, isMouseDown, columnFlags);

    drawDefaultTableHeaderColumn (g, header, columnName, columnId, width, height);
}

void ScriptTableListBoxModel::drawDefaultTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll (getLookAndFeelData (header).itemColour2);
}

// Accepts the table itself or a component inside it, such as its header. Null means that no
// look-and-feel from outside applies and the caller should use the default drawing; this is also
// the result when the parent's look is itself a default one, as for a table inside another table.
ScriptTableListBoxModel::LookAndFeelMethods* ScriptTableListBoxModel::findInheritedMethods (juce::Component& c)
{
    auto* tableBox = dynamic_cast<juce::TableListBox*> (&c);

    if (tableBox == nullptr)
        tableBox = c.findParentComponentOfClass<juce::TableListBox>();

    if (tableBox == nullptr)
        return nullptr;

    // A look-and-feel given to the table itself, else the one the table's default look
    // stands in front of (its parent's); the default look is no inherited one.
    auto* m = dynamic_cast<LookAndFeelMethods*> (&tableBox->getLookAndFeel());

    if (dynamic_cast<DefaultLookAndFeel*> (m) != nullptr)
    {
        auto* parent = tableBox->getParentComponent();
        m = parent != nullptr ? dynamic_cast<LookAndFeelMethods*> (&parent->getLookAndFeel()) : nullptr;
    }

    return dynamic_cast<DefaultLookAndFeel*> (m) != nullptr ? nullptr : m;
}

//==============================================================================
ScriptTableListBoxModel::LookAndFeelData ScriptTableListBoxModel::getLookAndFeelData (juce::Component& c)
{
    // The search starts at the parent of the component, so this works for the header and for
    // cells, not for the table itself. Without a table, or with a table that has another kind of
    // model, the caller gets default data.
    if (auto* tableBox = c.findParentComponentOfClass<juce::TableListBox>())
        if (auto* m = dynamic_cast<ScriptTableListBoxModel*> (tableBox->getModel()))
            return m->lookData;

    return {};
}

juce::Rectangle<int> ScriptTableListBoxModel::getHeaderTextArea (int width, int height)
{
    // The last pixel column is left out because the header column isn't filled there. A column of
    // 100 x 24 gives a text area of 93 x 18 at (3, 3).
    const int w = width - 1;
    return { 3, 3, juce::jmax (w - 6, 0), juce::jmax (height - 6, 0) };
}

juce::Path ScriptTableListBoxModel::getSortTriangle (int width, int height, bool forwards)
{
    // The triangle sits in a square at the right end, 8 pixels in from its edges. For 100 x 24, w
    // is 99, m is 24, both sides are 8 and x0 is 83, so it spans x 83 to 91 and y 8 to 16. It
    // points down when sorted forwards and up otherwise. At a height of 16 or less the sides
    // become 0 and nothing shows.
    const int w = width - 1;
    const int m = juce::jmin (w, height);
    const auto s = (float) juce::jmax (m - 16, 0);
    const auto h = (float) juce::jmax (height - 16, 0);
    const auto x0 = (float) (w - m + 8);

    juce::Path p;

    if (forwards)
        p.addTriangle (x0, 8.0f, x0 + s / 2.0f, 8.0f + h, x0 + s, 8.0f);
    else
        p.addTriangle (x0, 8.0f + h, x0 + s / 2.0f, 8.0f, x0 + s, 8.0f + h);

    return p;
}

void ScriptTableListBoxModel::drawDefaultTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                                            int columnId, int width, int height)
{
    const auto d = getLookAndFeelData (header);

    g.setFont (d.font);
    g.setColour (d.itemColour);
    // One pixel at the right stays unfilled, so that the header's background shows through as a
    // line between the columns.
    g.fillRect (0, 0, width - 1, height);

    g.setColour (d.textColour);
    g.drawText (columnName, getHeaderTextArea (width, height), d.justification, true);

    if (columnId == d.sortColumnId)
        g.fillPath (getSortTriangle (width, height, d.sortForwards));
}

//==============================================================================
/** A button cell: a toggle button of the framework (drawn as its look-and-feel draws toggle
    buttons), momentary (on while pressed) unless its column says "Toggle". Either way every
    change of its state is a Button event with the new state.
*/
class ScriptTableListBoxModel::CellButton : public MomentaryToggleButton
{
public:
    CellButton (ScriptTableListBoxModel& o, int column, const juce::var& columnData)
        : MomentaryToggleButton (columnData.getProperty ("Text", "Button").toString()),
          owner (o), columnId (column), toggle ((bool) columnData.getProperty ("Toggle", false))
    {
        setDefaultCellColours (*this);
        // A momentary button reports both the press and the release, a toggle button each switch.
        isMomentary = ! toggle;

        onClick = [this] { owner.sendCellEdit (tableListRowOf (*this), columnId, getToggleState(), EventType::Button); };
    }

    ScriptTableListBoxModel& owner;
    const int columnId;
    const bool toggle;
};

/** A slider cell: its range from the cell value, the row or the column, by the names of the
    model's range id set; the wheel scrolls the table, and a click with modifiers is first
    offered to the framework's modifier actions (typed entry, reset).
*/
class ScriptTableListBoxModel::CellSlider : public juce::Slider,
                                            public SliderWithShiftTextBox
{
public:
    CellSlider (ScriptTableListBoxModel& o, int column) : owner (o), columnId (column)
    {
        setDefaultCellColours (*this);

        // A bar, as the style "Horizontal" gives: the framework's look draws a plain linear
        // slider as its background alone, so a cell in it would show no value.
        setSliderStyle (juce::Slider::LinearBar);
        setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        setScrollWheelEnabled (false);
        onValueChange = [this] { owner.sendCellEdit (tableListRowOf (*this), columnId, getValue(), EventType::Slider); };
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! performModifierAction (e, false, true))
            juce::Slider::mouseDown (e);
    }

    /** Range, suffix, default and style from the object; false when it is none. */
    bool setUp (const juce::var& source)
    {
        if (! source.isObject())
            return false;

        const auto set = (vantra::RangeHelpers::IdSet) owner.model->getSliderRangeIdSet();
        const auto r = vantra::RangeHelpers::getDoubleRangeFromObject (source, set).range;
        const auto start = r.start;
        // An end below the start is raised to the start, and the test below then fails: 10 to 5
        // becomes 10 to 10 and the slider keeps the range it had. juce needs an end above the
        // start, so an empty or infinite range is never passed on.
        const auto end = juce::jmax (r.end, r.start);

        if (std::isfinite (start) && std::isfinite (end) && end > start)
        {
            juce::NormalisableRange<double> range (start, end, juce::jmax (0.0, r.interval));

            if (std::isfinite (r.skew) && r.skew > 0.0)
                range.skew = r.skew;

            setNormalisableRange (range);
        }

        setTextValueSuffix (source.getProperty ("suffix", "").toString());

        if (source.hasProperty ("defaultValue"))
            setDoubleClickReturnValue (true, (double) source.getProperty ("defaultValue", 0.0));

        // By default the script hears of each change during a drag; with "CallbackOnSliderDrag"
        // off it hears of the final value on release.
        setChangeNotificationOnlyOnRelease (! (bool) owner.model->getTableMetadata().getProperty ("CallbackOnSliderDrag", true));
        setTextInputEnabled ((bool) source.getProperty ("showTextBox", true));

        // An empty or unknown style name leaves the slider's present style as it is.
        const auto style = source.getProperty ("style", "").toString();

        if (style == "Knob")
            setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        else if (style == "Horizontal")
            setSliderStyle (juce::Slider::LinearBar);
        else if (style == "Vertical")
            setSliderStyle (juce::Slider::LinearBarVertical);

        return true;
    }

    void showValue (const juce::var& v)
    {
        const auto plain = tableListPlainValue (v);

        // An undefined value leaves the slider where it is. The value is set without a
        // notification, as otherwise a mere refresh would come back to the script as an edit.
        if (! plain.isUndefined())
            setValue ((double) plain, juce::dontSendNotification);
    }

    ScriptTableListBoxModel& owner;
    const int columnId;
};

/** A combo box cell: its value an id, an index or a text ("ValueMode"). */
class ScriptTableListBoxModel::CellComboBox : public juce::ComboBox
{
public:
    CellComboBox (ScriptTableListBoxModel& o, int column, const juce::var& columnData)
        : owner (o), columnId (column)
    {
        setDefaultCellColours (*this);
        setTextWhenNothingSelected (columnData.getProperty ("Text", "No selection").toString());
        // The mode is the position in this list: 0 for an id, 1 for an index, 2 for a text.
        // Another name gives -1, with which a choice is sent as undefined and showValue selects
        // nothing.
        mode = juce::StringArray { "ID", "Index", "Text" }.indexOf (columnData.getProperty ("ValueMode", "ID").toString());
        setItems (columnData);

        onChange = [this]
        {
            juce::var v;

            switch (mode)
            {
                case 0:  v = getSelectedId(); break;
                case 1:  v = getSelectedItemIndex(); break;
                case 2:  v = getText(); break;
                default: v = juce::var::undefined(); break;
            }

            owner.sendCellEdit (tableListRowOf (*this), columnId, v, EventType::ComboBox);
        };
    }

    void setItems (const juce::var& source)
    {
        if (auto* items = source.getProperty ("items", {}).getArray())
        {
            clear (juce::dontSendNotification);

            // Ids start at 1 because juce keeps 0 for "nothing selected". With the items A, B and
            // C, choosing B sends 2 as an ID, 1 as an index and "B" as a text. A source without an
            // "items" array keeps the present list.
            for (int i = 0; i < items->size(); ++i)
                addItem (items->getReference (i).toString(), i + 1);
        }
    }

    void showValue (const juce::var& v)
    {
        const auto plain = tableListPlainValue (v);

        if (plain.isUndefined())
        {
            // Id 0 clears the selection, so the box shows its text for no selection.
            setSelectedId (0, juce::dontSendNotification);
            return;
        }

        const int n = (int) plain;

        // Ids and indexes are checked against the item list, so the items must be set before the
        // value. With three items, the id 3 and the index 2 both select the last one.
        if (mode == 2)
            setText (plain.toString(), juce::dontSendNotification);
        else if (mode == 1 && n != -1 && n < getNumItems())
            setSelectedItemIndex (n, juce::dontSendNotification);
        else if (mode == 0 && n > 0 && n <= getNumItems())
            setSelectedId (n, juce::dontSendNotification);
    }

    ScriptTableListBoxModel& owner;
    const int columnId;
    int mode = 0;
};

//==============================================================================
ScriptTableListBoxModel::ScriptTableListBoxModel (ScriptTableListModel& m)
    : model (&m)
{
}

ScriptTableListBoxModel::~ScriptTableListBoxModel()
{
    // The table may already be gone. If it isn't, it must let go of this object in all four roles:
    // mouse listener, key listener, model and, through the member defaultLookAndFeel, its
    // look-and-feel. Otherwise it would go on using a destroyed object.
    if (table != nullptr)
    {
        table->removeMouseListener (this);
        table->removeKeyListener (this);
        table->setModel (nullptr);
        table->setLookAndFeel (nullptr);
    }
}

void ScriptTableListBoxModel::attachTo (juce::TableListBox& t)
{
    table = &t;
    t.setLookAndFeel (&defaultLookAndFeel);

    const auto metadata = model->getTableMetadata();
    auto& header = t.getHeader();
    // The old columns are removed first, so that attaching again doesn't add the same column ids a
    // second time.
    header.removeAllColumns();

    // Starting from visible alone leaves out juce's flags for resizing and dragging, so the user
    // can't change the widths or the order of the columns.
    int flags = juce::TableHeaderComponent::visible;

    if ((bool) metadata.getProperty ("Sortable", false))
        flags |= juce::TableHeaderComponent::sortable;

    if (auto* columns = model->getColumnMetadata().getArray())
    {
        for (int i = 0; i < columns->size(); ++i)
        {
            const auto& c = columns->getReference (i);
            const auto idText = c.getProperty ("ID", "").toString();
            const auto label = c.getProperty ("Label", idText).toString();
            // juce needs a width above 0, hence the lower limit of 1; a maximum of -1 means no
            // limit.
            const int minimum = juce::jmax (1, (int) c.getProperty ("MinWidth", 1));
            const int maximum = (int) c.getProperty ("MaxWidth", -1);
            auto columnFlags = flags;

            if (! (bool) c.getProperty ("Visible", true))
                columnFlags &= ~juce::TableHeaderComponent::visible;

            // The id is the column's place in the metadata plus 1, because juce doesn't allow an
            // id of 0. The rest of the class relies on this when it takes columnId - 1 as the
            // index. Hidden columns are added too, so that the numbers stay in step.
            header.addColumn (label, i + 1, ScriptTableListModel::getColumnWidth (c), minimum, maximum, columnFlags);
        }
    }

    header.setPopupMenuActive (false);
    t.setHeaderHeight ((int) metadata.getProperty ("HeaderHeight", 24));
    t.setRowHeight (juce::jmax (1, (int) metadata.getProperty ("RowHeight", 20)));
    // Comes after setRowHeight, as it reads the row height back to make one vertical scroll step a
    // row high.
    t.getViewport()->setSingleStepSizes (20, t.getRowHeight());
    t.setMultipleSelectionEnabled ((bool) metadata.getProperty ("MultiSelection", false));
    t.getViewport()->setScrollOnDragMode ((bool) metadata.getProperty ("ScrollOnDrag", false)
                                              ? juce::Viewport::ScrollOnDragMode::all
                                              : juce::Viewport::ScrollOnDragMode::never);
    // The second argument also brings in the events of the child components. Without it, presses
    // and moves over rows and cells would not arrive here.
    t.addMouseListener (this, true);
    t.addKeyListener (this);
    // The model is set last because juce then asks for the rows at once, and by now the columns,
    // the sizes and the selection mode are in place.
    t.setModel (this);
}

bool ScriptTableListBoxModel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys with a modifier, and all keys not handled below, return false and so go on to the
    // table's own key handling, such as moving the selection up and down.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey))
    {
        const int previousRow = model->getClickedCell().y;
        model->moveClickedColumn (key.isKeyCode (juce::KeyPress::leftKey) ? -1 : 1);
        repaintRow (previousRow);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::spaceKey))
        return model->spaceKeyPressed();

    return false;
}

ScriptTableListBoxModel::LookAndFeelMethods& ScriptTableListBoxModel::getMethods()
{
    // The custom look-and-feel comes first, then one found on the table or its parent, and last
    // the default, so the caller always gets something to draw with.
    if (auto* custom = customLookAndFeel.get())
        return *custom;

    if (table != nullptr)
        if (auto* inherited = findInheritedMethods (*table))
            return *inherited;

    return defaultLookAndFeel;
}

//==============================================================================
int ScriptTableListBoxModel::getNumRows()
{
    return model->getNumRows();
}

void ScriptTableListBoxModel::paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected)
{
    // The sort state is copied from the model before the drawing, so that the methods get the
    // current one in lookData.
    lookData.sortColumnId = model->getSortColumnId();
    lookData.sortForwards = model->isSortedForwards();
    getMethods().drawTableRowBackground (g, lookData, rowNumber, width, height, rowIsSelected, rowNumber == hoverCell.y);
}

void ScriptTableListBoxModel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    const auto value = model->getCellValue (rowNumber, columnId - 1);

    if (tableListIsEmpty (value))
        return;

    // Component cells draw themselves.
    const auto& types = model->getCellTypes();
    const int type = types[columnId - 1];

    if (type == (int) CellType::Button || type == (int) CellType::Slider || type == (int) CellType::ComboBox)
        return;

    // Clicked and hovered cells are kept as (column id, row), so the third column of row 5 is (3,
    // 5). The drawing method gets the column counted from 0. Without multi-column mode hoverCell.x
    // stays 0, and each cell of the hovered row counts as hovered.
    const auto clicked = model->getClickedCell() == juce::Point<int> (columnId, rowNumber);
    const auto hovered = rowNumber == hoverCell.y && (columnId == hoverCell.x || ! model->isMultiColumn());

    getMethods().drawTableCell (g, lookData, value.toString(), rowNumber, columnId - 1, width, height,
                                rowIsSelected, clicked, hovered);
}

// juce hands over the component that the cell had before, and this method must return it or delete
// it; what it returns belongs to the table. A component of the wrong kind fails the cast and is
// replaced, and a null one passes through the same path, since deleting null does nothing.
juce::Component* ScriptTableListBoxModel::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    const int c = columnId - 1;
    const auto& types = model->getCellTypes();

    if (! juce::isPositiveAndBelow (c, types.size()))
        return existing;

    const int type = types[c];

    if (type != (int) CellType::Button && type != (int) CellType::Slider && type != (int) CellType::ComboBox)
        return existing;

    const auto value = model->getCellValue (rowNumber, c);

    if (tableListIsEmpty (value))
    {
        delete existing;
        return nullptr;
    }

    const auto columnData = model->getColumnMetadata()[c];

    // The first id set names the range in the cell's value, every other one in the row.
    const auto rangeSource = model->getSliderRangeIdSet() == 0 ? value : model->getRowObject (rowNumber);

    if (type == (int) CellType::Button)
    {
        auto* b = dynamic_cast<CellButton*> (existing);

        if (b == nullptr)
        {
            delete existing;
            b = new CellButton (*this, columnId, columnData);
        }

        b->getProperties().set (tableListRowIndexId, rowNumber);

        // The state of a momentary button says only whether it is pressed, so the cell value is
        // written to toggle buttons alone.
        if (b->toggle)
            b->setToggleState ((bool) tableListPlainValue (value), juce::dontSendNotification);

        return b;
    }

    if (type == (int) CellType::Slider)
    {
        auto* s = dynamic_cast<CellSlider*> (existing);

        if (s == nullptr)
        {
            delete existing;
            s = new CellSlider (*this, columnId);
            s->setName (columnData.getProperty ("ID", "").toString() + juce::String (rowNumber));

            // A new slider takes its settings from the value or the row, and from the column only
            // when that source is no object.
            if (! s->setUp (rangeSource))
                s->setUp (columnData);
        }
        else
        {
            // A reused slider may now stand for another row, so its settings are read again. If
            // the source is no object, setUp changes nothing.
            s->setUp (rangeSource);
        }

        s->getProperties().set (tableListRowIndexId, rowNumber);
        // Must follow setUp, because juce limits a value to the slider's current range: 50 would
        // be cut to 10 in a slider still at juce's initial range of 0 to 10.
        s->showValue (value);
        return s;
    }

    auto* box = dynamic_cast<CellComboBox*> (existing);

    if (box == nullptr)
    {
        delete existing;
        box = new CellComboBox (*this, columnId, columnData);
        box->setName (columnData.getProperty ("ID", "").toString() + juce::String (rowNumber));
    }

    box->getProperties().set (tableListRowIndexId, rowNumber);

    // A cell value may bring its own items, as in { Value: 2, items: [...] }. They are set before
    // the value because filling the list clears the selection.
    if (value.isObject())
        box->setItems (value);

    box->showValue (value);
    return box;
}

void ScriptTableListBoxModel::sendCellEdit (int row, int columnId, const juce::var& value, EventType type)
{
    // The value is stored before the callback runs, so that a script reading the table in its
    // callback finds the new value. The store takes the column from 0, the callback gets the id
    // from 1.
    model->setCellValue (row, columnId - 1, value);
    model->sendCallback (row, columnId, value, type);
}

void ScriptTableListBoxModel::cellClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    model->cellClicked (rowNumber, columnId);
    // The clicked cell is drawn differently, so its row has to be painted again.
    repaintRow (rowNumber);
}

void ScriptTableListBoxModel::cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    model->cellDoubleClicked (rowNumber, columnId);
}

void ScriptTableListBoxModel::backgroundClicked (const juce::MouseEvent&)
{
    model->backgroundClicked();

    // If rows were selected, juce reports the cleared selection through selectedRowsChanged, so
    // the model hears of the background click first and of the selection after it.
    if (table != nullptr)
        table->deselectAllRows();
}

void ScriptTableListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    model->selectedRowsChanged (lastRowSelected);
}

void ScriptTableListBoxModel::deleteKeyPressed (int lastRowSelected)
{
    model->deleteKeyPressed (lastRowSelected);
}

void ScriptTableListBoxModel::returnKeyPressed (int lastRowSelected)
{
    model->returnKeyPressed (lastRowSelected);
}

void ScriptTableListBoxModel::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    model->sortOrderChanged (newSortColumnId, isForwards);
    lookData.sortColumnId = newSortColumnId;
    lookData.sortForwards = isForwards;

    if (table != nullptr)
    {
        // The model has sorted by now. updateContent makes the table refresh its cell components
        // for the new row order, which repaint alone wouldn't do, and the repaint redraws the text
        // cells and the header's triangle.
        table->updateContent();
        table->repaint();
    }
}

int ScriptTableListBoxModel::getColumnAutoSizeWidth (int columnId)
{
    return model->getColumnAutoSizeWidth (columnId);
}

juce::String ScriptTableListBoxModel::getCellTooltip (int, int)
{
    return model->getCellTooltip();
}

//==============================================================================
void ScriptTableListBoxModel::repaintRow (int row)
{
    // Row -1 stands for no row, as in hoverCell when the mouse is outside, so callers can pass it
    // without a check.
    if (table != nullptr && row >= 0)
        table->repaintRow (row);
}

void ScriptTableListBoxModel::updateHover (const juce::MouseEvent& e)
{
    if (table == nullptr)
        return;

    // The event may come from a child component, so its position is first converted to the table's
    // coordinates.
    const auto pos = e.getEventRelativeTo (table.getComponent()).getPosition();
    const int row = table->getRowContainingPosition (pos.x, pos.y);
    int column = 0;

    if (model->isMultiColumn() && row >= 0)
    {
        // The column ids are tried in turn until a cell contains the mouse. Over the second column
        // of row 4 the result is (2, 4); in a table without multi-column mode it is (0, 4), and
        // below the last row it is (0, -1).
        for (int id = 1; id <= model->getNumColumns(); ++id)
        {
            if (table->getCellPosition (id, row, true).contains (pos))
            {
                column = id;
                break;
            }
        }
    }

    const juce::Point<int> cell (column, row);

    if (cell == hoverCell)
        return;

    // Both rows need painting: the old one to lose its highlight and the new one to gain it. Moves
    // within one cell have returned above and cost no repaint.
    repaintRow (hoverCell.y);
    hoverCell = cell;
    repaintRow (hoverCell.y);
}

void ScriptTableListBoxModel::mouseExit (const juce::MouseEvent&)
{
    // The row is marked before hoverCell forgets it. repaint only schedules the painting, so the
    // row is drawn later, without the hover.
    repaintRow (hoverCell.y);
    hoverCell = { 0, -1 };
}

void ScriptTableListBoxModel::mouseDown (const juce::MouseEvent& e)
{
    bool onScrollBar = false;

    // A button or slider cell handles its own press; one on a scroll bar keeps the clicked cell.
    for (auto* c = e.originalComponent; c != nullptr && c != table.getComponent(); c = c->getParentComponent())
    {
        if (dynamic_cast<juce::Button*> (c) != nullptr || dynamic_cast<juce::Slider*> (c) != nullptr)
            return;

        onScrollBar = onScrollBar || dynamic_cast<juce::ScrollBar*> (c) != nullptr;
    }

    if (! onScrollBar)
        model->setClickedCell (hoverCell);

    repaintRow (hoverCell.y);
}

} // namespace kobu
