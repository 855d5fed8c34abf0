#include "multipage/factory/ui/Table.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

namespace tableHelpers
{
    juce::StringArray splitLines (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", "");

        for (auto& l : lines)
            l = l.trimCharactersAtEnd ("\r");

        if (text.endsWithChar ('\n'))
            lines.add ({});

        return lines;
    }
}

Table::Table (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info),
      table (info["ID"].toString(), this)
{
    if (auto* obj = info.getDynamicObject(); obj != nullptr && ! obj->hasProperty ("ValueMode"))
        obj->setProperty ("ValueMode", "Row");

    addFlexItem (table);
    setSize (width, 250);
    simple_css::setInlineStyle (&table, "height: 100%; width: 100%;");
    makeInvisibleWrapper();
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.getHeader().setSize (width, 32);
    table.setHeaderHeight (32);
    d.stateWatcher.registerComponent (&table.getHeader());
    table.getViewport()->setScrollBarThickness (13);

    // Rows light up under the mouse: the list's rows report their moves to this element.
    table.addMouseListener (this, true);
}

Table::~Table()
{
    table.removeMouseListener (this);
    removeFlexItem (table);
}

juce::var Table::getShownRow (int row) const
{
    if (hasFilter)
        return juce::isPositiveAndBelow (row, filteredItems.size()) ? filteredItems.getReference (row).second : juce::var();

    return juce::isPositiveAndBelow (row, items.size()) ? items[row] : juce::var();
}

int Table::getOriginalRow (int row) const
{
    if (hasFilter)
        return juce::isPositiveAndBelow (row, filteredItems.size()) ? filteredItems.getReference (row).first : -1;

    return juce::isPositiveAndBelow (row, items.size()) ? row : -1;
}

void Table::applyFilter()
{
    filteredItems.clearQuick();
    hasFilter = false;

    const auto code = infoObject["FilterFunction"].toString();

    if (! code.contains ("{BIND::"))
        return;

    const auto name = code.fromFirstOccurrenceOf ("{BIND::", false, false).upToFirstOccurrenceOf ("}", false, false);

    if (name.isEmpty())
        return;

    hasFilter = true;
    auto& state = rootDialog.getState();
    const bool known = state.hasCustomCallback (name);

    for (int i = 0; i < items.size(); ++i)
    {
        juce::var result;
        bool called = false;

        if (known)
        {
            juce::var args[2] = { i, items[i] };
            called = state.callCustomCallback (name, juce::var::NativeFunctionArgs (juce::var(), args, 2), &result);
        }

        if (! called || (bool) result)
            filteredItems.add ({ i, items[i] });
    }
}

void Table::mouseMove (const juce::MouseEvent& e)
{
    const auto inList = e.getEventRelativeTo (&table);
    setHoverRow (table.getRowContainingPosition (inList.x, inList.y));
}

void Table::mouseExit (const juce::MouseEvent& e)
{
    if (! table.getScreenBounds().contains (e.getScreenPosition()))
        setHoverRow (-1);
}

void Table::setHoverRow (int row)
{
    if (row == hoverRow)
        return;

    if (hoverRow >= 0)
        table.repaintRow (hoverRow);

    hoverRow = row;

    if (hoverRow >= 0)
        table.repaintRow (hoverRow);
}

Table::Column Table::parseColumn (const juce::String& line, int listWidth)
{
    Column c;

    for (const auto& token : juce::StringArray::fromTokens (line, ";", "\"'"))
    {
        if (! token.containsChar (':'))
            continue;

        const auto key = token.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = token.fromFirstOccurrenceOf (":", false, false).trim().unquoted();

        const auto pixels = [&]
        {
            const auto number = value.getIntValue();
            return value.containsChar ('%') ? juce::roundToInt ((double) listWidth * number / 100.0) : number;
        };

        if (key == "name")
            c.name = value;
        else if (key == "min-width")
            c.minWidth = juce::jlimit (0, 1000, pixels());
        else if (key == "max-width")
            c.maxWidth = pixels() > 999 ? 1000 : (pixels() < 0 ? -1 : pixels());
        else if (key == "width")
            c.width = juce::jlimit (10, 1000, pixels());
    }

    return c;
}

juce::Array<juce::var> Table::parseItems (const juce::var& value)
{
    juce::Array<juce::var> rows;

    if (auto* list = value.getArray())
        return *list;

    if (value.isVoid() || value.isUndefined() || value.toString().isEmpty())
        return rows;

    for (const auto& line : tableHelpers::splitLines (value.toString()))
    {
        juce::Array<juce::var> cells;

        if (line.isNotEmpty())
            for (const auto& cell : juce::StringArray::fromTokens (line, "|", "\""))
                cells.add (cell.trim());

        rows.add (cells);
    }

    return rows;
}

void Table::postInit()
{
    init();

    auto& header = table.getHeader();
    header.removeAllColumns();

    const auto lines = tableHelpers::splitLines (infoObject["Columns"].toString());
    const auto listWidth = table.getWidth() > 0 ? table.getWidth() : getWidth();

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto c = parseColumn (lines[i], listWidth);
        header.addColumn (c.name, i + 1, c.width, c.minWidth, c.maxWidth, juce::TableHeaderComponent::visible);
    }

    header.setStretchToFitActive (true);

    if (header.getWidth() > 0)
        header.resizeAllColumnsToFit (listWidth - table.getViewport()->getScrollBarThickness());

    table.setMultipleSelectionEnabled ((bool) infoObject["Multiline"]);
    items = parseItems (infoObject["Items"]);
    applyFilter();
    hoverRow = -1;
    table.updateContent();

    const auto v = getValueFromGlobalState (-1);

    if (v.isInt() || v.isInt64() || v.isDouble())
        table.selectRow ((int) juce::jlimit (-1.0, 1.0e6, (double) v), false, true);

    repaint();
}

void Table::paint (juce::Graphics& g)
{
    simple_css::FlexboxComponent::paint (g);

    if (getNumRows() == 0)
    {
        const auto [font, colour] = Dialog::getDefaultFont (*this);
        g.setFont (font);
        g.setColour (colour.withAlpha (0.5f));
        g.drawText (infoObject["EmptyText"].toString(), getLocalBounds(), juce::Justification::centred);
    }
}

void Table::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (selected)
    {
        g.setColour (rootDialog.getStyleData().headlineColour.withAlpha (0.2f));
        g.fillRect (0, 0, width, height);
    }
    else if (row == hoverRow)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (0, 0, width, height);
    }
}

void Table::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto cells = getShownRow (row);
    const auto text = cells.isArray() && juce::isPositiveAndBelow (columnId - 1, cells.size()) ? cells[columnId - 1].toString()
                                                                                               : juce::String();
    const auto [font, colour] = Dialog::getDefaultFont (*this);
    g.setFont (font.withHeight (juce::jmin (font.getHeight(), 15.0f)));
    g.setColour (colour);
    g.drawText (text, 4, 0, juce::jmax (0, width - 8), height, juce::Justification::centredLeft, true);
}

void Table::sendEvent (const juce::String& eventType, int row, int column, bool store)
{
    const auto mode = infoObject["ValueMode"].toString();

    if (mode != "Row" && mode != "Grid" && mode != "FirstColumnText")
        return;

    if (store)
        writeState (row);

    const auto code = infoObject["Code"].toString();

    if (! code.startsWith ("{BIND::"))
        return;

    const auto name = code.fromFirstOccurrenceOf ("{BIND::", false, false).upToFirstOccurrenceOf ("}", false, false);

    // Outside the shown rows (a cleared selection) a filtered table reports the first row of
    // "Items", an unfiltered one the row itself.
    const auto originalRow = hasFilter ? juce::jmax (0, getOriginalRow (row)) : row;

    auto* event = new juce::DynamicObject();
    event->setProperty ("eventType", eventType);
    event->setProperty ("row", row);
    event->setProperty ("originalRow", originalRow);
    event->setProperty ("column", column);

    auto& state = rootDialog.getState();
    juce::var args[2] = { infoObject["ID"].toString(), juce::var (event) };
    state.callCustomCallback (name, juce::var::NativeFunctionArgs (state.globalState, args, 2));
}

void Table::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    sendEvent ("click", row, columnId, (bool) infoObject["SelectOnClick"]);
}

void Table::cellDoubleClicked (int row, int columnId, const juce::MouseEvent&)
{
    sendEvent ("dblclick", row, columnId, true);
}

void Table::selectedRowsChanged (int lastRowSelected)
{
    sendEvent ("select", lastRowSelected, -1, (bool) infoObject["SelectOnClick"]);
}

void Table::returnKeyPressed (int lastRowSelected)
{
    sendEvent ("keydown", lastRowSelected, -1, true);
}

void Table::backgroundClicked (const juce::MouseEvent&)
{
    // Clearing a selection reports "select" with row -1 (selectedRowsChanged).
    table.deselectAllRows();
}

} // namespace kobu::multipage::factory
