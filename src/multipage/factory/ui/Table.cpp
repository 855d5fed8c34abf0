#include "multipage/factory/ui/Table.h"

#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"
#include "ui/css/StyleSheet.h"

namespace kobu::multipage::factory
{

namespace tableHelpers
{
    /** The lines of a text: every line break ends one, so a final line break leaves one
        empty line after it; an empty text has none.
    */
    juce::StringArray splitLines (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", "");

        for (auto& l : lines)
            l = l.trimCharactersAtEnd ("\r");

        return lines;
    }
}

Table::Table (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info),
      table (info["ID"].toString(), this)
{
    table.addMouseListener (&repainter, true);

    if (auto* obj = info.getDynamicObject(); obj != nullptr && ! obj->hasProperty ("ValueMode"))
        obj->setProperty ("ValueMode", "Row");

    addFlexItem (table);
    setSize (width, 250);
    simple_css::setInlineStyle (&table, "height: 250px; width: 100%;");
    wrapContent();
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.getHeader().setSize (width, 32);
    table.setHeaderHeight (32);
    d.stateWatcher.registerComponent (&table.getHeader());
    table.getViewport()->setScrollBarThickness (13);
}

Table::~Table()
{
    table.removeMouseListener (&repainter);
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

int Table::getRowUnderMouse() const
{
    const auto pos = table.getMouseXYRelative();
    return table.getRowContainingPosition (pos.x, pos.y);
}

void Table::checkHeaderStyle()
{
    auto& header = table.getHeader();

    if (auto sheet = rootDialog.css.getForComponent (&header))
        rootDialog.stateWatcher.checkChanges ({ &header }, sheet, 0);
}

void Table::resetHeaderStyle()
{
    auto& header = table.getHeader();

    for (auto& w : rootDialog.stateWatcher.watchedComponents)
        if (w.component.get() == &header && w.subComponentIndex == -1)
            w.applied = false;

    header.repaint();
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
            for (const auto& cell : juce::StringArray::fromTokens (line, "|", "\"'"))
                cells.add (cell.trim());

        rows.add (cells);
    }

    return rows;
}

void Table::postInit()
{
    checkHeaderStyle();
    init();

    auto& header = table.getHeader();
    header.removeAllColumns();

    const auto lines = tableHelpers::splitLines (infoObject["Columns"].toString());
    // Before its first layout the list takes the element's width.
    const auto listWidth = table.getWidth() > 0 ? table.getWidth() : getWidth();

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto c = parseColumn (lines[i], listWidth);
        header.addColumn (c.name, i + 1, c.width, c.minWidth, c.maxWidth, juce::TableHeaderComponent::visible);
    }

    header.setStretchToFitActive (true);

    // The header skips this while it has no width or a column is being resized or dragged.
    header.resizeAllColumnsToFit (listWidth - table.getViewport()->getScrollBarThickness());

    table.setMultipleSelectionEnabled ((bool) infoObject["Multiline"]);
    resetHeaderStyle();

    if (auto td = rootDialog.css.getForComponentAndSelector (this, simple_css::Selector (simple_css::ElementType::TableCell)))
    {
        const auto rowHeight = juce::jmax (1, (int) td->getPreferredTextBounds ("M", {}).second);
        table.setRowHeight (rowHeight);
        table.getViewport()->setSingleStepSizes (20, rowHeight);
    }

    header.repaint();
    items = parseItems (infoObject["Items"]);
    table.getViewport()->setScrollBarsShown (true, false, false, false);
    applyFilter();

    // The list keeps only selected rows below its row count: it counts the new rows first.
    table.updateContent();
    reselectRememberedRow();
    repaint();
}

void Table::reselectRememberedRow()
{
    if (rememberedRow == -1)
        return;

    int row = hasFilter ? -1 : rememberedRow;

    for (int i = 0; hasFilter && i < filteredItems.size(); ++i)
        if (filteredItems.getReference (i).first == rememberedRow)
            row = i;

    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    // Building the page is no user action: the row is selected again without telling the
    // model, so that no "select" event reaches the element's callback.
    auto rows = (bool) infoObject["Multiline"] ? table.getSelectedRows() : juce::SparseSet<int>();
    rows.addRange ({ row, row + 1 });
    table.setSelectedRows (rows, juce::dontSendNotification);
}

void Table::paint (juce::Graphics& g)
{
    simple_css::FlexboxComponent::paint (g);

    auto sheet = rootDialog.css.getForComponent (&table);
    const auto area = getLocalBounds().toFloat();
    const auto emptyText = infoObject["EmptyText"].toString();
    const auto showEmptyText = getNumRows() == 0 && emptyText.isNotEmpty();

    if (sheet != nullptr)
    {
        simple_css::Renderer r (&table, &rootDialog.stateWatcher);
        rootDialog.stateWatcher.checkChanges ({ &table }, sheet, simple_css::Renderer::getPseudoClassState (&table));
        r.drawBackground (g, area, sheet);

        if (showEmptyText)
            r.renderText (g, area, emptyText, sheet);
    }
    else if (showEmptyText)
    {
        const auto [font, colour] = Dialog::getDefaultFont (*this);
        g.setFont (font);
        g.setColour (colour.withAlpha (0.5f));
        g.drawText (emptyText, getLocalBounds(), juce::Justification::centred);
    }
}

void Table::resized()
{
    Dialog::PageBase::resized();
    table.getVerticalScrollBar().setAutoHide (false);

    if (getParentComponent() == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    if (auto sheet = rootDialog.css.getForComponent (&table))
    {
        auto area = getWrappedContentArea().toFloat();
        area = sheet->getArea (area, { "margin", {} });
        area = sheet->getArea (area, { "padding", {} });

        const auto bounds = area.toNearestInt();

        if (bounds != table.getBounds())
            table.setBounds (bounds);
    }
}

juce::String Table::getCellText (int row, int columnId) const
{
    const auto cells = getShownRow (row);

    if (! cells.isArray() || ! juce::isPositiveAndBelow (columnId - 1, cells.size()))
        return {};

    return cells[columnId - 1].toString();
}

int Table::getRowState (int row) const
{
    int state = 0;

    if (row >= 0 && row == getRowUnderMouse())
    {
        state |= (int) simple_css::PseudoClassType::Hover;

        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            state |= (int) simple_css::PseudoClassType::Active;
    }

    if (table.isRowSelected (row))
        state |= (int) simple_css::PseudoClassType::Focus;

    const auto v = getValueFromGlobalState (juce::var());

    if ((v.isInt() || v.isInt64()) && (juce::int64) v == (juce::int64) row)
        state |= (int) simple_css::PseudoClassType::Checked;

    return state;
}

void Table::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool)
{
    auto sheet = rootDialog.css.getForComponentAndSelector (this, simple_css::Selector (simple_css::ElementType::TableRow));

    if (sheet == nullptr)
        return;

    simple_css::Renderer r (nullptr, &rootDialog.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = getRowState (row);
    r.drawBackground (g, { 0.0f, 0.0f, (float) width, (float) height }, sheet);
}

void Table::paintCell (juce::Graphics&, int, int, int, int, bool)
{
    // The cells are components (CellComponent).
}

juce::Component* Table::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    std::unique_ptr<juce::Component> owned (existing);
    std::unique_ptr<CellComponent> cell;

    if (owned != nullptr)
    {
        if (dynamic_cast<CellComponent*> (owned.get()) == nullptr)
            return nullptr;

        cell.reset (static_cast<CellComponent*> (owned.release()));
    }
    else
    {
        cell = std::make_unique<CellComponent> (*this);
    }

    cell->update (columnId - 1, row, getCellText (row, columnId));
    return cell.release();
}

//==============================================================================================
Table::TableRepainter::TableRepainter (juce::TableListBox& listToRepaint)
    : table (listToRepaint)
{
}

void Table::TableRepainter::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent == lastComponent.get())
        return;

    if (auto* previous = lastComponent.get())
        previous->repaint();

    lastComponent = e.eventComponent;
    table.repaint();

    if (e.eventComponent != nullptr)
        e.eventComponent->repaint();
}

//==============================================================================================
Table::CellComponent::CellComponent (Table& owner)
    : table (owner)
{
    simple_css::setCustomTypeProperty (this, simple_css::Selector (simple_css::ElementType::TableCell));
}

void Table::CellComponent::update (int newColumnIndex, int newRow, const juce::String& newText)
{
    columnIndex = newColumnIndex;
    row = newRow;
    text = newText;

    getProperties().set ("first-child", columnIndex == 0);
    getProperties().set ("last-child", columnIndex == table.table.getHeader().getNumColumns (true) - 1);
    repaint();
}

void Table::CellComponent::mouseDown (const juce::MouseEvent& e)
{
    table.table.selectRowsBasedOnModifierKeys (row, e.mods, false);
}

void Table::CellComponent::mouseUp (const juce::MouseEvent& e)
{
    table.table.selectRowsBasedOnModifierKeys (row, e.mods, true);
}

void Table::CellComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    table.cellDoubleClicked (row, columnIndex, e);
}

void Table::CellComponent::paint (juce::Graphics& g)
{
    auto sheet = table.rootDialog.css.getForComponent (this);

    if (sheet == nullptr)
        return;

    auto state = simple_css::Renderer::getPseudoClassState (this);

    if (table.table.isRowSelected (row))
        state |= (int) simple_css::PseudoClassType::Focus;

    state |= table.getRowState (row) & (int) simple_css::PseudoClassType::Checked;

    simple_css::Renderer r (this, &table.rootDialog.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = state;

    const auto area = getLocalBounds().toFloat();
    r.drawBackground (g, area, sheet);
    r.renderText (g, area, text, sheet);
}

//==============================================================================================
void Table::sendEvent (const juce::String& eventType, int row, int column, bool store)
{
    rememberedRow = (row == -1 && hasFilter) ? 0 : -1;

    const auto mode = infoObject["ValueMode"].toString();

    if (mode != "Row" && mode != "Grid" && mode != "FirstColumnText")
        return;

    if (store)
        writeState (row);

    // Outside the shown rows (a cleared selection) a filtered table reports the first row of
    // "Items", an unfiltered one the row itself.
    const auto originalRow = hasFilter ? juce::jmax (0, getOriginalRow (row)) : row;

    auto* event = new juce::DynamicObject();
    const juce::var eventObject (event);
    event->setProperty ("eventType", eventType);
    event->setProperty ("row", row);
    event->setProperty ("originalRow", originalRow);
    event->setProperty ("column", column);

    // The bound callback of "Code" first (other code is not run), then the listeners that the
    // dialog's script added to the element, each with the event object.
    const juce::WeakReference<PageBase> self (this);

    if (const auto code = infoObject["Code"].toString(); code.startsWith ("{BIND::"))
    {
        const auto name = code.fromFirstOccurrenceOf ("{BIND::", false, false).upToFirstOccurrenceOf ("}", false, false);
        auto& state = rootDialog.getState();
        juce::var args[2] = { infoObject["ID"].toString(), eventObject };
        state.callCustomCallback (name, juce::var::NativeFunctionArgs (state.globalState, args, 2));
    }

    if (self != nullptr && ! eventListeners.isEmpty())
        callEventListeners (eventType, eventObject);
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
