/*
 * Shows a script viewport as a table, a list or a plain scrolling view; the constructor picks the
 * mode and the other methods branch on it. Fonts, colours and items flow from the component's
 * properties into the model that paints the rows, and a chosen list row flows back as the control
 * value. The scroll position travels both ways, as proportions from 0 to 1, between the
 * component's position broadcaster and the scroll bars. The models must outlive the widget, which
 * keeps plain pointers to them.
 */
#include "scripting/components/ui/ViewportWrapper.h"

#include "identifiers/StaticTypefaces.h"

#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ui/DummyComponent.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/StyleSheetLookAndFeel.h"

#include <cmath>

namespace kobu::ScriptCreatedComponentWrappers
{

namespace
{
    juce::Colour viewportColourOf (const ViewportWrapper::ScriptComponent& c, int index)
    {
        return juce::Colour (getColourValueFromVar (c.getPropertyValueByIndex (index)));
    }
} // namespace

//==============================================================================
ViewportWrapper::ColumnListBoxModel::Repainter::Repainter (juce::ListBox& listToRepaint)
    : list (listToRepaint)
{
    // The mouse passes through to the list's own row component, which reports the clicks to the
    // model.
    setInterceptsMouseClicks (false, false);
}

ViewportWrapper::ColumnListBoxModel::ColumnListBoxModel (ViewportWrapper& owner)
    : font (StaticTypefaces::getDefaultFont (14.0f)),
      wrapper (owner)
{
}

// Draws a row from the style sheet's table-row rule and returns true. It returns false, with
// nothing drawn, when the list has no style sheet, the row has no Repainter or no rule matches;
// paintListBoxItem() then draws the plain row.
bool ViewportWrapper::ColumnListBoxModel::paintStyledRow (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected)
{
    using namespace simple_css;

    auto* list = wrapper.getListBox();
    auto* laf = list != nullptr ? dynamic_cast<StyleSheetLookAndFeel*> (&list->getLookAndFeel()) : nullptr;
    // The rule is looked up for the row's own component, so this depends on
    // refreshComponentForRow() having made a Repainter for it.
    auto* row = list != nullptr ? dynamic_cast<Repainter*> (list->getComponentForRowNumber (rowNumber)) : nullptr;

    if (laf == nullptr || row == nullptr)
        return false;

    auto sheet = laf->root.css.getForComponentAndSelector (row, Selector (ElementType::TableRow));

    if (sheet == nullptr)
        return false;

    // The states are bits that add up: a selected row under the mouse, in a list with keyboard
    // focus, is Checked, Hover and Focus at once. Focus shows on the hovered row only, not on the
    // selected one.
    int state = rowIsSelected ? (int) PseudoClassType::Checked : 0;

    if (rowNumber == hoverRow)
    {
        state |= (int) PseudoClassType::Hover;

        if (list->hasKeyboardFocus (true))
            state |= (int) PseudoClassType::Focus;
    }

    Renderer r (row, &laf->root.stateWatcher);
    // The state comes from the model's hoverRow and the selection. The row component takes no
    // mouse events itself, so the renderer is told to use the given state.
    r.forcePseudoClassState = true;
    r.pseudoClassState = state;
    laf->root.stateWatcher.checkChanges ({ row }, sheet, state);

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    r.drawBackground (g, area, sheet);
    r.renderText (g, area, items[rowNumber], sheet);
    return true;
}

void ViewportWrapper::ColumnListBoxModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list can ask for a row past the end of its items, for example between a change of the
    // items and the next updateContent().
    if (! juce::isPositiveAndBelow (rowNumber, items.size()))
        return;

    if (paintStyledRow (g, rowNumber, width, height, rowIsSelected))
        return;

    // One pixel stays free above and below, which leaves two between neighbouring rows: a row 30
    // high is filled from 1 to 29.
    const juce::Rectangle<int> area (0, 1, width, height - 2);
    g.setColour (rowIsSelected ? itemColour : bgColour);
    g.fillRect (area);

    if (rowIsSelected)
    {
        g.setColour (itemColour2);
        g.drawRect (area, 1);
    }

    g.setColour (textColour);
    g.setFont (font);
    // The text keeps 10 pixels from both sides and ends in an ellipsis when it is too long.
    g.drawText (items[rowNumber], 10, 0, width - 20, height, justification, true);
}

// The list hands over the row's existing component, and this method must either return it or
// delete it. A Repainter is used again, anything else is deleted and replaced.
juce::Component* ViewportWrapper::ColumnListBoxModel::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    auto* list = wrapper.getListBox();
    auto* repainter = dynamic_cast<Repainter*> (existing);

    if (repainter == nullptr)
    {
        // Deleting null does nothing, so a row without a component takes the same path.
        delete existing;

        if (list == nullptr)
            return nullptr;

        repainter = new Repainter (*list);
    }

    // Needed for a reused component too, since the list gives its components to other rows while
    // scrolling.
    repainter->setRow (rowNumber);
    return repainter;
}

// Either number can be -1, for no row, and both can be the same.
void ViewportWrapper::ColumnListBoxModel::repaintRows (int first, int second)
{
    if (auto* list = wrapper.getListBox())
    {
        list->repaintRow (first);
        list->repaintRow (second);
    }
}

void ViewportWrapper::ColumnListBoxModel::mouseDown (const juce::MouseEvent&)
{
    // A press can give the list the keyboard focus, which a styled row shows while the mouse is
    // over it.
    if (auto* list = wrapper.getListBox())
        list->repaintRow (hoverRow);
}

void ViewportWrapper::ColumnListBoxModel::mouseExit (const juce::MouseEvent&)
{
    // The rows are marked before hoverRow is reset, since their numbers are lost afterwards.
    // Painting happens later and already sees -1, so the row that was left is drawn without its
    // hover state.
    repaintRows (previousHoverRow, hoverRow);
    previousHoverRow = hoverRow;
    hoverRow = -1;
}

void ViewportWrapper::ColumnListBoxModel::mouseMove (const juce::MouseEvent& e)
{
    auto* list = wrapper.getListBox();

    if (list == nullptr)
        return;

    // Keeps the row that is being left, so that it is repainted together with the new one. Without
    // this it would keep its hover look.
    previousHoverRow = hoverRow;

    // The model listens to the list's nested components as well, so moves over a scroll bar arrive
    // here; they hover no row.
    if (dynamic_cast<juce::ScrollBar*> (e.eventComponent) != nullptr)
    {
        hoverRow = -1;
    }
    else
    {
        // The event's position is relative to the component under the mouse and has to be
        // converted to the list's coordinates first. Outside the list, or below its last row, the
        // result is -1.
        const auto position = e.getEventRelativeTo (list).getPosition();
        hoverRow = list->getLocalBounds().contains (position) ? list->getRowContainingPosition (position.x, position.y) : -1;
    }

    repaintRows (previousHoverRow, hoverRow);
}

void ViewportWrapper::ColumnListBoxModel::choose (int row)
{
    // As a user's edit of any control: the value, then the control callback.
    if (auto* p = dynamic_cast<ProcessorWithScriptingContent*> (wrapper.getProcessor()))
        p->applyControlValue (wrapper.getComponentIndex(), (float) row);
}

void ViewportWrapper::ColumnListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Called for a click on the row that is selected already as well, so the same row can be
    // chosen again.
    choose (row);
}

void ViewportWrapper::ColumnListBoxModel::returnKeyPressed (int lastRowSelected)
{
    choose (lastRowSelected);
}

//==============================================================================
ViewportWrapper::ViewportWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* vp = getScriptViewport();

    // A table model takes precedence over "useList": with both, the component becomes a table.
    if (vp != nullptr && vp->getTableModel() != nullptr)
    {
        mode = Mode::Table;
        // This model is a separate object built from the component's own. The broadcasters used
        // below are those of the component's model, so the destructor unregisters there.
        tableModel = std::make_unique<ScriptTableListBoxModel> (*vp->getTableModel());

        auto t = std::make_unique<juce::TableListBox>();
        tableModel->attachTo (*t);
        // Taken before the move below, after which t is empty.
        scrollingViewport = t->getViewport();
        widget = std::move (t);

        vp->getTableModel()->getRowDataBroadcaster().addListener (*this, [] (ViewportWrapper& w, int)
        {
            // The widget is looked up again on each message instead of being captured.
            if (auto* t = w.getTable())
            {
                t->updateContent();
                t->repaint();
            }
        }, false);

        vp->getTableModel()->getColumnRepaintBroadcaster().addListener (*this, [] (ViewportWrapper& w, int columnId)
        {
            w.repaintColumn (columnId);
        }, false);
    }
    else if (vp != nullptr && (bool) vp->getPropertyValue ("useList"))
    {
        mode = Mode::List;
        // Has to exist before the list, which receives a plain pointer to it.
        listModel = std::make_unique<ColumnListBoxModel> (*this);

        auto list = std::make_unique<juce::ListBox> (juce::String(), listModel.get());
        // This colour, the row height and the step sizes are starting values: updateWidget() sets
        // them again from the component's properties further down.
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x26));
        list->setMultipleSelectionEnabled (false);
        list->setRowHeight (30);
        list->getViewport()->setSingleStepSizes (20, 30);
        list->setWantsKeyboardFocus (true);
        list->getViewport()->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        scrollingViewport = list->getViewport();
        widget = std::move (list);
    }
    else
    {
        mode = Mode::Viewport;
        auto viewport = std::make_unique<juce::Viewport>();

        if (vp != nullptr)
            viewport->setName (vp->getName().toString());

        // The viewport owns this component and deletes it. Without a viewed component
        // setViewPosition() would return early.
        viewport->setViewedComponent (new DummyComponent(), true);
        scrollingViewport = viewport.get();
        widget = std::move (viewport);
    }

    if (scrollingViewport != nullptr)
    {
        scrollingViewport->getVerticalScrollBar().addListener (this);
        scrollingViewport->getHorizontalScrollBar().addListener (this);
    }

    // The position known so far arrives at once, so scrollingViewport has to be set by now.
    if (vp != nullptr)
        vp->getPositionBroadcaster().addListener (*this, [] (ViewportWrapper& w, double x, double y)
        {
            w.setViewPosition (x, y);
        }, true);

    applyAllProperties();
    updateWidget();

    // The value selects a row, and a list accepts only rows that it knows, so the items have to be
    // loaded first.
    if (vp != nullptr)
        updateWidgetValue (vp->getValue());

    // A look-and-feel of the component's own that draws tables draws this one's rows and cells.
    if (mode == Mode::Table && tableModel != nullptr)
        if (auto* methods = dynamic_cast<ScriptTableListBoxModel::LookAndFeelMethods*> (getLocalLookAndFeel()))
            tableModel->setCustomLookAndFeel (methods);

    // Both steps ask the list for its look-and-feel, so they come after the widget and its
    // properties are set up.
    applyListStyleSheet();
    followMouseForStyledRows();
}

void ViewportWrapper::applyListStyleSheet()
{
    // A list drawn from a style sheet takes its row height and scroll bar from the rows' rule.
    auto* list = mode == Mode::List ? getListBox() : nullptr;
    auto* laf = list != nullptr ? dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&list->getLookAndFeel()) : nullptr;

    // Without a style sheet the row height from updateFont() stays.
    if (laf == nullptr)
        return;

    if (auto sheet = laf->root.css.getForComponentAndSelector (list, simple_css::Selector (simple_css::ElementType::TableRow)))
        sheet->applyToComponent (&laf->root, list, 0);
}

void ViewportWrapper::followMouseForStyledRows()
{
    auto* list = mode == Mode::List ? getListBox() : nullptr;

    // The rows' states are the sheet's to show: without one the rows do not follow the mouse.
    if (list != nullptr && listModel != nullptr
        && dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&list->getLookAndFeel()) != nullptr)
        list->addMouseListener (listModel.get(), true);
}

ViewportWrapper::~ViewportWrapper()
{
    if (auto* vp = getScriptViewport())
    {
        // These calls go to objects of the component, which can live on after the wrapper.
        vp->getPositionBroadcaster().removeListener (*this);

        if (auto* m = vp->getTableModel())
        {
            m->getRowDataBroadcaster().removeListener (*this);
            m->getColumnRepaintBroadcaster().removeListener (*this);
        }
    }

    // The widget goes first, with the scroll bars that this listens to, then the models that
    // it showed.
    if (auto* list = getListBox(); list != nullptr && listModel != nullptr)
        list->removeMouseListener (listModel.get());

    widget.reset();
    listModel.reset();
    tableModel.reset();
    masterReference.clear();
}

//==============================================================================
void ViewportWrapper::setScrollBarThickness (const juce::var& value)
{
    if (scrollingViewport == nullptr)
        return;

    // Zero, a negative number or a text that is no number selects the look-and-feel's default
    // width; 12 gives 12 pixels.
    const int thickness = (int) value;
    scrollingViewport->setScrollBarThickness (thickness > 0 ? thickness : scrollingViewport->getLookAndFeel().getDefaultScrollbarWidth());
}

void ViewportWrapper::updateWidget()
{
    auto* vp = getScriptViewport();

    if (vp == nullptr)
        return;

    setScrollBarThickness (vp->getPropertyValue ("scrollBarThickness"));

    // A plain viewport has no rows, so of the colours just the scroll bar's thumb is taken, and
    // font and items are skipped.
    if (mode == Mode::Viewport)
    {
        if (scrollingViewport != nullptr)
            scrollingViewport->setColour (juce::ScrollBar::thumbColourId, viewportColourOf (*vp, ScriptedViewport::itemColour));

        return;
    }

    // Font and colours are in the model before the content is refreshed, so the rows are drawn
    // with the new ones.
    updateFont();
    updateColours();

    if (mode == Mode::List)
    {
        updateItems();
    }
    else if (auto* t = getTable())
    {
        t->updateContent();
        t->repaint();
    }
}

// Thickness, thumb colour and tooltip are taken from newValue. The colour, item and font updates
// read the component's properties again, so the component must hold the new value before this is
// called.
void ViewportWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* vp = getScriptViewport();

    if (vp == nullptr || widget == nullptr)
        return;

    const auto id = vp->getIdFor (index);

    // Handled before the modes part, because each of them has a scrolling viewport.
    if (id == juce::Identifier ("scrollBarThickness"))
    {
        setScrollBarThickness (newValue);
        return;
    }

    if (mode == Mode::Viewport)
    {
        if (index == ScriptedViewport::itemColour && scrollingViewport != nullptr)
            scrollingViewport->setColour (juce::ScrollBar::thumbColourId, juce::Colour (getColourValueFromVar (newValue)));

        return;
    }

    if (index == ScriptedViewport::tooltip)
    {
        // A juce::TableListBox is a juce::ListBox too, so this cast serves both the table and the
        // list.
        if (auto* list = dynamic_cast<juce::ListBox*> (widget.get()))
            list->setTooltip (newValue.toString());
    }
    else if (index == ScriptedViewport::bgColour || index == ScriptedViewport::itemColour
             || index == ScriptedViewport::itemColour2 || index == ScriptedViewport::textColour)
    {
        updateColours();
    }
    else if (id == juce::Identifier ("items"))
    {
        updateItems();
    }
    else if (id == juce::Identifier ("fontName") || id == juce::Identifier ("fontSize")
             || id == juce::Identifier ("fontStyle") || id == juce::Identifier ("alignment"))
    {
        updateFont();
    }
}

void ViewportWrapper::updateWidgetValue (const juce::var& newValue)
{
    // An array names no single row, and a plain viewport has none to select.
    if (mode == Mode::Viewport || newValue.isArray())
        return;

    if (auto* list = dynamic_cast<juce::ListBox*> (widget.get()))
    {
        const int row = (int) newValue;

        // Returning here leaves the other selected rows alone. After a click the list has selected
        // the row itself, and the value that choose() wrote comes back without changing anything.
        if (list->isRowSelected (row))
            return;

        // The row replaces the selection, or joins it in a table that selects several rows;
        // the list does not scroll to it.
        const auto addsToSelection = mode == Mode::Table && tableModel != nullptr
                                      && (bool) tableModel->getModel().getTableMetadata().getProperty ("MultiSelection", false);
        // With row 1 selected, the value 3 leaves rows 1 and 3 selected when "MultiSelection" is
        // on, and row 3 alone otherwise. Selecting a row here does not go through choose(), so no
        // value is written back.
        list->selectRow (row, true, ! addsToSelection);
    }
}

//==============================================================================
void ViewportWrapper::updateFont()
{
    // Builds font and alignment from the properties, with the label component's own helpers, and
    // stores them where the current mode's rows are painted from.
    auto* vp = getScriptViewport();

    if (vp == nullptr)
        return;

    auto* processor = vp->getScriptProcessor();
    const auto font = ScriptingApi::Content::ScriptLabel::createFont (ProcessorWithScriptingContent::getMainControllerOf (processor),
                                                                      vp->getPropertyValue ("fontName").toString(),
                                                                      vp->getPropertyValue ("fontStyle").toString(),
                                                                      (float) (double) vp->getPropertyValue ("fontSize"));
    const auto justification = ScriptingApi::Content::ScriptLabel::getJustificationForName (vp->getPropertyValue ("alignment").toString());

    if (mode == Mode::Table && tableModel != nullptr)
    {
        tableModel->getLookAndFeelData().font = font;
        tableModel->getLookAndFeelData().justification = justification;

        if (auto* t = getTable())
            t->repaint();
    }
    else if (mode == Mode::List && listModel != nullptr)
    {
        listModel->font = font;
        listModel->justification = justification;

        if (auto* list = getListBox())
        {
            // The font's height is cut to a whole number before 15 is added: 14.7 gives rows of 29
            // pixels. The lower limit keeps the height at 1 or more.
            list->setRowHeight (juce::jmax (1, (int) font.getHeight() + 15));
            // One vertical scroll step moves by one row, so this follows the row height.
            list->getViewport()->setSingleStepSizes (20, list->getRowHeight());
            // Runs after the height from the font, so that a row height in the style sheet wins,
            // and before updateContent() lays out the rows.
            applyListStyleSheet();
            list->updateContent();
            list->repaint();
        }
    }
}

void ViewportWrapper::updateColours()
{
    auto* vp = getScriptViewport();
    // Null in viewport mode, whose thumb colour is set by updateWidget() and
    // updateWidgetProperty() instead.
    auto* list = dynamic_cast<juce::ListBox*> (widget.get());

    if (vp == nullptr || list == nullptr)
        return;

    const auto item = viewportColourOf (*vp, ScriptedViewport::itemColour);
    const auto item2 = viewportColourOf (*vp, ScriptedViewport::itemColour2);
    const auto bg = viewportColourOf (*vp, ScriptedViewport::bgColour);
    const auto text = viewportColourOf (*vp, ScriptedViewport::textColour);

    // The rows are painted from the model's colours, while the list's own colours below cover its
    // background, outline and scroll bar. Both have to be set to stay in step.
    if (mode == Mode::List && listModel != nullptr)
    {
        listModel->itemColour = item;
        listModel->itemColour2 = item2;
        listModel->bgColour = bg;
        listModel->textColour = text;
    }
    else if (tableModel != nullptr)
    {
        auto& d = tableModel->getLookAndFeelData();
        d.itemColour = item;
        d.itemColour2 = item2;
        d.bgColour = bg;
        d.textColour = text;
    }

    list->getViewport()->setColour (juce::ScrollBar::thumbColourId, item);
    list->setColour (juce::ListBox::backgroundColourId, bg);
    list->setColour (juce::ListBox::outlineColourId, item2);
    list->repaint();
}

void ViewportWrapper::updateItems()
{
    auto* vp = getScriptViewport();
    auto* list = getListBox();

    if (vp == nullptr || list == nullptr || listModel == nullptr)
        return;

    // An unchanged list of items is not copied or repainted again.
    if (listModel->items != vp->getListItems())
    {
        listModel->items = vp->getListItems();
        list->repaint();
    }

    // The list asks the model for its number of rows here, so the new items must be stored before.
    // Skipping this would leave the old row count in place.
    list->updateContent();
}

//==============================================================================
void ViewportWrapper::repaintColumn (int columnId)
{
    auto* t = getTable();

    // The index is negative for an unknown column and for a hidden one, and neither has anything
    // to repaint.
    if (t == nullptr || t->getHeader().getIndexOfColumnId (columnId, true) < 0)
        return;

    // The strip of the column over the rows (the header stays).
    const auto cell = t->getCellPosition (columnId, 0, true);
    // Row 0 supplies just the horizontal place and width of the strip; its vertical place depends
    // on the scrolling and is not used.
    const auto top = t->getHeader().getBottom();
    // A table 200 high with a header of 28 repaints 172 pixels. The limit of 0 covers a table that
    // is lower than its header.
    t->repaint (cell.getX(), top, cell.getWidth(), juce::jmax (0, t->getHeight() - top));
}

void ViewportWrapper::setViewPosition (double x, double y)
{
    auto* viewport = scrollingViewport.getComponent();

    if (viewport == nullptr || viewport->getViewedComponent() == nullptr)
        return;

    auto* content = viewport->getViewedComponent();
    // The proportion applies to the distance that can be scrolled, not to the content's size:
    // content 1000 wide in a view of 400 has 600 to scroll, so 0.5 gives 300. Content smaller than
    // the view makes the product negative, which becomes 0.
    const auto px = juce::jmax (0, (int) std::lround (x * (double) (content->getWidth() - viewport->getViewWidth())));
    const auto py = juce::jmax (0, (int) std::lround (y * (double) (content->getHeight() - viewport->getViewHeight())));
    viewport->setViewPosition (px, py);
}

void ViewportWrapper::scrollBarMoved (juce::ScrollBar* bar, double)
{
    auto* vp = getScriptViewport();

    if (vp == nullptr || bar == nullptr)
        return;

    const auto range = bar->getRangeLimit();
    const auto visible = bar->getCurrentRange();
    // The reverse of setViewPosition(): a range from 0 to 1000 with 400 visible has its last start
    // at 600, so a bar that starts at 300 gives the proportion 0.5.
    const auto limit = range.getEnd() - visible.getLength();
    const auto scrollable = limit - juce::jmin (limit, range.getStart());

    // When everything is visible there is no distance to divide by, and the stored position stays.
    if (scrollable <= 0.0)
        return;

    const auto proportion = juce::jlimit (0.0, 1.0, visible.getStart() / scrollable);
    const bool vertical = bar->isVertical();
    // A bar knows its own direction only, so the other coordinate is taken from the stored
    // property. Otherwise a vertical scroll would lose the horizontal position.
    const auto x = vertical ? (double) vp->getPropertyValue ("viewPositionX") : proportion;
    const auto y = vertical ? proportion : (double) vp->getPropertyValue ("viewPositionY");

    // The broadcaster receives both coordinates with dontSendNotification, while the property is
    // written for the moved direction alone.
    vp->getPositionBroadcaster().sendMessage (juce::dontSendNotification, x, y);
    vp->setPropertyValueByIndex (vp->getIndexFor (vertical ? "viewPositionY" : "viewPositionX"), proportion, 0);
}

} // namespace kobu::ScriptCreatedComponentWrappers
