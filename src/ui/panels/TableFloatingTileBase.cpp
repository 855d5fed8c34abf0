/*
 * Runs a table of parameter connections in which each row has an index, a parameter name, an
 * inversion toggle and a slider for each end of its range. The rows' data is reached through
 * functions such as getRange(), setRange(), isInverted() and setInverted(); the cell editors keep
 * only a row and column number and read and write through the panel. Drawing has two modes: style
 * sheets found through a CSS root, or else the panel's cached colours and font. initialiseTable()
 * must run before the table can show anything, and refreshComponentForCell() creates the CSS look
 * and feel on which paint() and new editors depend.
 */
#include "ui/panels/TableFloatingTileBase.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/PseudoState.h"
#include "ui/css/Renderer.h"

#include <limits>
#include <vector>

namespace kobu
{

namespace tableFloatingTileBaseHelpers
{
    constexpr int headerHeight = 22;
    constexpr int fixedColumnWidth = 70;

    /** Fits a cell's only child into its bounds, one pixel in from every edge. */
    juce::Rectangle<int> cellChildBounds (const juce::Component& c)
    {
        // A cell of 70 x 22 gives a child of 68 x 20 at (1, 1); a cell under two pixels gives an
        // empty size instead of a negative one.
        return { 1, 1, juce::jmax (0, c.getWidth() - 2), juce::jmax (0, c.getHeight() - 2) };
    }
}

//==============================================================================
TableFloatingTileBase::TableFloatingTileBase (FloatingTile* parentTile)
    : FloatingTileContent (parentTile),
      table ({}, this),
      font (StaticTypefaces::getRegularFont (13.0f))
{
}

TableFloatingTileBase::~TableFloatingTileBase()
{
    // The cell editors refer to the panel: they go with the table's rows, before the members.
    table.setModel (nullptr);
    // The header points at one of the two look and feels, so it is detached before both are
    // destroyed.
    table.getHeader().setLookAndFeel (nullptr);
    cssLaf.reset();
    headerLaf.reset();
}

// Makes the table visible, sets the default look and adds the columns. To be run once: a second
// run would add the same column ids again.
void TableFloatingTileBase::initialiseTable()
{
    addAndMakeVisible (table);
    table.setModel (this);

    const auto halfWhite = juce::Colours::white.withAlpha ((juce::uint8) 0x80);

    // The defaults go in before getColour() is asked below, so the cached colours start from them.
    setDefaultColour (ColourHolder::textColour, halfWhite);
    setDefaultColour (ColourHolder::itemColour1, halfWhite);
    setDefaultColour (ColourHolder::itemColour2, halfWhite);
    setDefaultColour (ColourHolder::itemColour3, halfWhite);
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0x00000000));

    textColour = getColour (ColourHolder::textColour);
    itemColour1 = getColour (ColourHolder::itemColour1);

    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    table.setOutlineThickness (0);

    headerLaf = std::make_unique<TableHeaderLookAndFeel>();
    headerLaf->headerFont = font;

    auto& header = table.getHeader();
    header.setLookAndFeel (headerLaf.get());
    header.setSize (getWidth(), tableFloatingTileBaseHelpers::headerHeight);
    // The header lets mouse clicks through, so the user cannot sort, drag or resize columns there,
    // whatever their flags say.
    header.setInterceptsMouseClicks (false, false);
    table.setHeaderHeight (tableFloatingTileBaseHelpers::headerHeight);
    table.getViewport()->setScrollBarsShown (true, false, true, false);

    const auto w = tableFloatingTileBaseHelpers::fixedColumnWidth;

    const auto indexName = getIndexName();
    // The title's width plus 20 pixels of room: a title 33 pixels wide starts the column at 53.
    const auto indexWidth = juce::roundToInt (font.getStringWidthFloat (indexName)) + 20;
    header.addColumn (indexName, IndexColumn, indexWidth, 30, -1, getColumnFlags (IndexColumn));
    header.addColumn ("Parameter", ParameterColumn, w, 30, -1, getColumnFlags (ParameterColumn));
    header.addColumn ("Inverted", InvertedColumn, w, w, w, getColumnFlags (InvertedColumn));
    header.addColumn ("Min", MinColumn, w, w, w, getColumnFlags (MinColumn));
    header.addColumn ("Max", MaxColumn, w, w, w, getColumnFlags (MaxColumn));

    // -1 (no maximum) in the header.
    constexpr auto noMaximum = std::numeric_limits<int>::max();
    // Repeats the limits handed to the header above, for getColumnWidthLimits() and
    // setFixedColumnWidth() to compare with. A change to one must be made to the other.
    columnLimits[IndexColumn] = { 30, noMaximum };
    columnLimits[ParameterColumn] = { 30, noMaximum };
    columnLimits[InvertedColumn] = columnLimits[MinColumn] = columnLimits[MaxColumn] = { w, w };

    // The three fixed columns take 3 * 70 = 210 pixels, so in a header 500 wide the index and
    // parameter columns share the other 290.
    header.setStretchToFitActive (true);
}

//==============================================================================
double TableFloatingTileBase::setRangeValue (int row, int columnId, double newValue)
{
    // For a row that is gone or a column without range the value comes back unchanged and nothing
    // is stored.
    if (! rowExists (row) || (columnId != MinColumn && columnId != MaxColumn))
        return newValue;

    auto current = getRange (row);

    // Only a range whose start lies below its end is stored. From 0.2 to 0.8, a new start of 0.5
    // gives 0.5 to 0.8; a start of 0.9 is not stored and 0.8 is returned for the slider to show.
    // The end is tested the same way against the start.
    if (columnId == MinColumn)
    {
        if (newValue >= current.end)
            return current.end;

        current.start = newValue;
    }
    else
    {
        if (current.start >= newValue)
            return current.start;

        current.end = newValue;
    }

    setRange (row, current);
    return newValue;
}

void TableFloatingTileBase::fromDynamicObject (const juce::var& object)
{
    // The base class goes first, since the colours and the font read below come from what it
    // restores.
    FloatingTileContent::fromDynamicObject (object);

    table.setColour (juce::ListBox::backgroundColourId, getColour (ColourHolder::bgColour));

    textColour = getColour (ColourHolder::textColour);
    itemColour1 = getColour (ColourHolder::itemColour1);
    font = getFont();

    // There is no header look and feel until initialiseTable() has run.
    if (headerLaf != nullptr)
    {
        headerLaf->headerFont = font;
        headerLaf->headerBgColour = itemColour1;
        headerLaf->headerTextColour = textColour;
    }

    // Refreshes the visible cells, whose editors take the new colours in their update().
    table.updateContent();
    table.getHeader().repaint();
}

// The switch between the two drawing modes: null, from a missing CSS root or a missing rule, sends
// the caller to its plain drawing or sizes.
simple_css::StyleSheet::Ptr TableFloatingTileBase::getStyleSheet (const simple_css::Selector& selector)
{
    if (auto* root = simple_css::CSSRootComponent::find (this))
        return root->css.getForComponentAndSelector (this, selector);

    return nullptr;
}

void TableFloatingTileBase::paint (juce::Graphics& g)
{
    // Without a "table" sheet the table's background colour shows and the panel draws nothing.
    if (cssLaf == nullptr)
        return;

    if (auto sheet = getStyleSheet (simple_css::Selector (simple_css::ElementType::Table)))
    {
        // Cannot be null here, since the sheet was found through the same root.
        auto* root = simple_css::CSSRootComponent::find (this);
        simple_css::Renderer r (this, &root->stateWatcher);
        root->stateWatcher.checkChanges ({ this }, sheet, r.getStateToPaint());
        r.drawBackground (g, getContentArea().toFloat(), sheet);
    }
}

void TableFloatingTileBase::resized()
{
    using simple_css::ElementType;
    using simple_css::Selector;

    // The table fills the tile's content area: below the title band when the tile shows one.
    const auto area = getContentArea();
    auto* root = simple_css::CSSRootComponent::find (this);

    // Without style sheets the row height and the column widths stay as they are.
    if (root == nullptr)
    {
        table.setBounds (area);
        return;
    }

    const auto hasHeaderSheet = getStyleSheet (Selector (ElementType::TableHeader)) != nullptr;

    if (hasHeaderSheet)
    {
        root->stateWatcher.registerComponent (&table.getHeader());
        table.getHeader().repaint();
    }

    if (auto td = getStyleSheet (Selector (ElementType::TableCell)))
    {
        // One capital letter in the cell style, measured in the normal state, sets the height of
        // all rows; the fraction is dropped and a row is at least one pixel high.
        const auto rowHeight = (int) td->getPreferredTextBounds ("M", simple_css::PseudoState (0)).second;
        table.setRowHeight (juce::jmax (1, rowHeight));
        table.updateContent();
    }

    // Comes before the bounds are set, so the table is laid out with the widths already fixed.
    applyStyleSheetColumnWidths (hasHeaderSheet);

    if (auto sheet = getStyleSheet (Selector (ElementType::Table)))
    {
        // The margin is taken off first and the padding from what remains; paint() hands the
        // renderer the whole content area.
        auto inner = sheet->getArea (area.toFloat(), { "margin", simple_css::PseudoState (0) });
        inner = sheet->getArea (inner, { "padding", simple_css::PseudoState (0) });
        table.setBounds (inner.toNearestInt());
        return;
    }

    table.setBounds (area);
}

int TableFloatingTileBase::getColumnFlags (int columnId)
{
    using Flags = juce::TableHeaderComponent::ColumnPropertyFlags;

    // The index column carries none of the flags for moving, resizing or sorting.
    if (columnId == IndexColumn)
        return Flags::visible;

    return Flags::visible | Flags::resizable | Flags::draggable | Flags::appearsOnColumnMenu | Flags::sortable;
}

juce::Range<int> TableFloatingTileBase::getColumnWidthLimits (int columnId) const
{
    const auto it = columnLimits.find (columnId);
    // An unknown column gives the empty range 0 to 0.
    return it != columnLimits.end() ? it->second : juce::Range<int>();
}

void TableFloatingTileBase::setFixedColumnWidth (int columnId, int width)
{
    auto& header = table.getHeader();
    // The position counts hidden columns too, as addColumn() below expects for its insert
    // position.
    const auto index = header.getIndexOfColumnId (columnId, false);

    if (index < 0 || width < 0)
        return;

    // resized() comes here on every layout, so a column already fixed at this width is left alone.
    // Both tests are needed: a free column can have the right width just by stretching, and would
    // lose it at the next resize.
    if (getColumnWidthLimits (columnId) == juce::Range<int> (width, width) && header.getColumnWidth (columnId) == width)
        return;

    // Removing and adding keeps the column's place, name and flags; the header repaints,
    // lays its columns out again (stretching the free ones) and tells its listeners.
    const auto name = header.getColumnName (columnId);
    header.removeColumn (columnId);
    header.addColumn (name, columnId, width, width, width, getColumnFlags (columnId), index);
    columnLimits[columnId] = { width, width };
}

// Collects the wanted widths first and applies them at the end. Columns are addressed by visible
// position: 0 index, 1 parameter, 2 inverted, 3 and 4 the range sliders. This holds as long as the
// columns of initialiseTable() keep their order and stay visible.
void TableFloatingTileBase::applyStyleSheetColumnWidths (bool hasHeaderSheet)
{
    using simple_css::ElementType;
    using simple_css::PseudoState;
    using simple_css::Selector;

    auto& header = table.getHeader();
    const auto numVisible = header.getNumColumns (true);

    if (numVisible == 0)
        return;

    // The wanted width of each visible column; -1 leaves a column as it is.
    std::vector<int> widths ((size_t) numVisible, -1);
    const auto columnAt = [&] (int visibleIndex) { return header.getColumnIdOfIndex (visibleIndex, true); };
    // Prefers a width chosen earlier in this function to the one on screen, so the button and
    // slider minimums are compared with the title widths just measured.
    const auto currentWidth = [&] (int visibleIndex)
    {
        const auto wanted = widths[(size_t) visibleIndex];
        return wanted >= 0 ? wanted : header.getColumnWidth (columnAt (visibleIndex));
    };

    float titleWidth = 0.0f;

    if (hasHeaderSheet)
    {
        if (auto th = getStyleSheet (Selector (ElementType::TableHeader)))
        {
            // The first title is only kept as a lower bound for the index column; it takes effect
            // when there is a cell sheet as well.
            titleWidth = (float) juce::roundToInt (th->getPreferredTextBounds (header.getColumnName (columnAt (0)), PseudoState (0)).first);

            for (int i = 2; i < numVisible; ++i)
                widths[(size_t) i] = juce::roundToInt (th->getPreferredTextBounds (header.getColumnName (columnAt (i)), PseudoState (0)).first);
        }
    }

    if (auto td = getStyleSheet (Selector (ElementType::TableCell)))
    {
        auto w = titleWidth;

        // Every row is measured, not just the visible ones, so scrolling does not change the
        // width. With a title of 40 and texts of 35 and 62.7 the column gets 62.
        for (int row = 0; row < numRows; ++row)
            w = juce::jmax (w, td->getPreferredTextBounds (getCellText (row, columnAt (0)), PseudoState (0)).first);

        widths[0] = (int) w;
    }

    const auto reference = juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), 10.0f);

    if (auto button = getStyleSheet (Selector (ElementType::Button)); button != nullptr && numVisible > 2)
    {
        const auto b = (int) button->getBounds (reference, PseudoState (0)).getWidth();

        // The button only widens the column: a button of 90 replaces a title width of 55 but
        // leaves one of 120.
        if (currentWidth (2) < b)
            widths[2] = b;
    }

    if (auto slider = getStyleSheet (Selector (simple_css::SelectorType::Class, "range-slider")))
    {
        const auto r = (int) slider->getBounds (reference, PseudoState (0)).getWidth();

        // Stops after position 4 or at the last visible column, so widths is not indexed past its
        // end.
        for (int i = 3; i < juce::jmin (5, numVisible); ++i)
            if (currentWidth (i) < r)
                widths[(size_t) i] = r;
    }

    // The parameter column (visible index 1) is never fixed: it takes what the others leave.
    if (numVisible > 1)
        widths[1] = -1;

    // Each column is put back at its old place, so the positions stay valid while the loop
    // replaces columns.
    for (int i = 0; i < numVisible; ++i)
        if (widths[(size_t) i] >= 0)
            setFixedColumnWidth (columnAt (i), widths[(size_t) i]);
}

//==============================================================================
void TableFloatingTileBase::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (auto sheet = getStyleSheet (simple_css::Selector (simple_css::ElementType::TableRow)))
    {
        const auto mouse = table.getMouseXYRelative();
        // With the mouse outside the table the result is -1, which matches no row.
        const auto hoveredRow = table.getLocalBounds().contains (mouse) ? table.getRowContainingPosition (mouse.x, mouse.y) : -1;

        int state = 0;

        if (row == hoveredRow)
        {
            state |= (int) simple_css::PseudoClassType::Hover;

            // Reads the mouse buttons as they are now instead of as of the last event. Only the
            // row under the mouse can become active.
            if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
                state |= (int) simple_css::PseudoClassType::Active;
        }

        // A selected row or cell is styled by the sheet's focus state.
        if (selected)
            state |= (int) simple_css::PseudoClassType::Focus;

        // The row is painted without a component of its own to ask for its state, so the renderer
        // gets null and the state worked out above is forced on it.
        simple_css::Renderer r (nullptr, &simple_css::CSSRootComponent::find (this)->stateWatcher);
        r.forcePseudoClassState = true;
        r.pseudoClassState = state;
        r.drawBackground (g, { 0.0f, 0.0f, (float) width, (float) height }, sheet);
        return;
    }

    // White at alpha 0x33, a fifth of full opacity, marks the selection when there is no row
    // sheet.
    if (selected)
        g.fillAll (juce::Colour (0x33FFFFFF));
}

void TableFloatingTileBase::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto text = getCellText (row, columnId);

    if (auto sheet = getStyleSheet (simple_css::Selector (simple_css::ElementType::TableCell)))
    {
        // The state is asked of the whole panel, not of the single cell; the selection is added
        // per row.
        auto state = simple_css::Renderer::getPseudoClassState (this);

        if (selected)
            state |= (int) simple_css::PseudoClassType::Focus;

        simple_css::Renderer r (nullptr, &simple_css::CSSRootComponent::find (this)->stateWatcher);
        r.forcePseudoClassState = true;
        r.pseudoClassState = state;

        const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
        r.drawBackground (g, area, sheet);
        r.renderText (g, area, text, sheet);
        return;
    }

    g.setColour (textColour);
    g.setFont (font);
    // Leaves two pixels free on each side; text that is too long ends in an ellipsis.
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

// The table passes in the component it has for this cell and drops its claim to it: the component
// must be returned, or deleted and replaced. Rows reuse components while scrolling, so update()
// runs on old ones too.
juce::Component* TableFloatingTileBase::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // Happens before any editor is made below, since the slider's constructor looks at cssLaf.
    // While no CSS root is found, each further call tries again.
    if (cssLaf == nullptr)
    {
        if (auto* root = simple_css::CSSRootComponent::find (this))
        {
            cssLaf = std::make_unique<simple_css::StyleSheetLookAndFeel> (*root);

            const auto th = getStyleSheet (simple_css::Selector (simple_css::ElementType::TableHeader));
            // A header without a sheet of its own keeps the plain look, even when other parts of
            // the table are styled.
            table.getHeader().setLookAndFeel (th != nullptr ? static_cast<juce::LookAndFeel*> (cssLaf.get())
                                                            : static_cast<juce::LookAndFeel*> (headerLaf.get()));
        }
    }

    if (columnId == MinColumn || columnId == MaxColumn)
    {
        // The cast fails for null and for an editor of another kind; both lead to a new slider,
        // and deleting null does nothing.
        auto* column = dynamic_cast<ValueSliderColumn*> (existing);

        if (column == nullptr)
        {
            delete existing;
            column = new ValueSliderColumn (*this, font);
        }

        column->update (row, columnId);
        return column;
    }

    if (columnId == InvertedColumn)
    {
        auto* button = dynamic_cast<InvertedButton*> (existing);

        if (button == nullptr)
        {
            delete existing;
            button = new InvertedButton (*this, font);
        }

        // Set on reused buttons as well as new ones, in place of the look and feel from the
        // button's constructor.
        if (cssLaf != nullptr && getStyleSheet (simple_css::Selector (simple_css::ElementType::Button)) != nullptr)
            button->getButton().setLookAndFeel (cssLaf.get());

        button->update (row);
        return button;
    }

    // The index and parameter columns have no editor; paintCell() draws their text.
    delete existing;
    return nullptr;
}

void TableFloatingTileBase::deleteKeyPressed (int row)
{
    // The key can arrive with no row selected; nothing is removed then, but the table is still
    // refreshed.
    if (rowExists (row))
        removeRow (row);

    table.updateContent();
    repaint();
}

//==============================================================================
void TableFloatingTileBase::ValueSliderColumn::RangeSlider::mouseDown (const juce::MouseEvent& e)
{
    // When the modifier action takes the click, the slider does not see it and no drag begins.
    if (performModifierAction (e, false, true))
        return;

    juce::Slider::mouseDown (e);
}

void TableFloatingTileBase::ValueSliderColumn::RangeSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (performModifierAction (e, true, true))
        return;

    // A disabled component anywhere above the slider makes the double click do nothing.
    for (juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;

    juce::Slider::mouseDoubleClick (e);
}

TableFloatingTileBase::ValueSliderColumn::ValueSliderColumn (TableFloatingTileBase& owner, const juce::Font& tableFont)
    : slider (std::make_unique<RangeSlider>()),
      parent (owner)
{
    // The plain look uses the table's font, so the slider's text matches the painted cells.
    laf.setAllFonts (tableFont);

    addAndMakeVisible (*slider);
    slider->setLookAndFeel (&laf);
    slider->setSliderStyle (juce::Slider::LinearBar);
    slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);

    slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0x38FFFFFF));
    slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xFF90FFB1));
    slider->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFF000000));
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x38FFFFFF));
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF000000));

    slider->addListener (this);

    // The class is set before the style sheet look and feel, which then replaces the plain one.
    // The text box is removed in this mode.
    if (parent.cssLaf != nullptr
        && parent.getStyleSheet (simple_css::Selector (simple_css::SelectorType::Class, "range-slider")) != nullptr)
    {
        simple_css::setComponentClasses (slider.get(), { simple_css::Selector (simple_css::SelectorType::Class, "range-slider") }, false);
        slider->setLookAndFeel (parent.cssLaf.get());
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
}

TableFloatingTileBase::ValueSliderColumn::~ValueSliderColumn()
{
    slider->removeListener (this);
    // The slider must forget its look and feel before either that object or the slider goes.
    slider->setLookAndFeel (nullptr);
    slider.reset();
}

void TableFloatingTileBase::ValueSliderColumn::update (int newRow, int newColumnId)
{
    const auto current = parent.getRange (newRow);
    const auto full = parent.getFullRange (newRow);
    const auto isMin = newColumnId == MinColumn;

    // A double click, or a click with Alt, resets to the outer limit. For a full range of 20 to
    // 20000 that is 20 in the Min column and 20000 in the Max column.
    slider->setDoubleClickReturnValue (true, isMin ? full.start : full.end, juce::ModifierKeys::altModifier);

    slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
    slider->setColour (juce::Slider::thumbColourId, parent.itemColour1);
    slider->setColour (juce::Slider::textBoxTextColourId, parent.textColour);

    // sliderValueChanged() writes to this cell, so a reused editor has to be moved to its new row
    // before the user can touch it.
    row = newRow;
    columnId = newColumnId;

    // A degenerate full range (end not above start) would leave JUCE's slider without a range.
    if (full.end > full.start)
        slider->setNormalisableRange ({ full.start, full.end, full.interval, full.skew });

    // Silent, since filling the slider from the model must not write back through setRangeValue().
    slider->setValue (isMin ? current.start : current.end, juce::dontSendNotification);

    const auto converter = parent.getValueToTextConverter (newRow);
    // The lambdas hold their own copies of the converter, because the local one ends with this
    // call.
    slider->textFromValueFunction = [converter] (double v) { return converter (v); };
    slider->valueFromTextFunction = [converter] (const juce::String& t) { return converter.textToValue (t); };
    // The value was set while the old text functions were in place, so the text is made again with
    // the new ones.
    slider->updateText();
}

void TableFloatingTileBase::ValueSliderColumn::sliderValueChanged (juce::Slider*)
{
    const auto v = slider->getValue();
    const auto shown = parent.setRangeValue (row, columnId, v);

    // Shows the value that setRangeValue() returned; without a notification, or the change would
    // call this function again.
    if (shown != v)
        slider->setValue (shown, juce::dontSendNotification);
}

void TableFloatingTileBase::ValueSliderColumn::resized()
{
    slider->setBounds (tableFloatingTileBaseHelpers::cellChildBounds (*this));
}

//==============================================================================
TableFloatingTileBase::InvertedButton::InvertedButton (TableFloatingTileBase& owner, const juce::Font& tableFont)
    : button (std::make_unique<juce::TextButton> ("Inverted")),
      parent (owner)
{
    laf.setAllFonts (tableFont);

    button->setButtonText ("Inverted");
    addAndMakeVisible (*button);
    button->setLookAndFeel (&laf);
    button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    button->addListener (this);
    button->setTooltip ("Invert the range of the macro control for this parameter.");
    // The button flips its state before it reports the click, so buttonClicked() reads the new
    // state.
    button->setClickingTogglesState (true);

    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x88000000));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x88FFFFFF));
    button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xAA000000));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0x99FFFFFF));
}

TableFloatingTileBase::InvertedButton::~InvertedButton()
{
    button->removeListener (this);
    // Detached for the same reason as the slider: the button only points at its look and feel.
    button->setLookAndFeel (nullptr);
    button.reset();
}

void TableFloatingTileBase::InvertedButton::update (int newRow)
{
    // These replace the constructor's colours on each refresh, so a change of the panel's colours
    // reaches existing buttons.
    button->setColour (juce::TextButton::buttonOnColourId, parent.itemColour1);
    button->setColour (juce::TextButton::textColourOnId, parent.textColour);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    button->setColour (juce::TextButton::textColourOffId, parent.textColour);

    row = newRow;

    const auto on = parent.isInverted (row);
    // Silent, so that showing the stored state does not count as a click and write it back.
    button->setToggleState (on, juce::dontSendNotification);
    button->setButtonText (on ? "Inverted" : "Normal");
}

void TableFloatingTileBase::InvertedButton::buttonClicked (juce::Button*)
{
    const auto on = button->getToggleState();
    const juce::String text (on ? "Inverted" : "Normal");

    // The caption follows the click at once, without waiting for the next refresh of the table.
    if (button->getButtonText() != text)
        button->setButtonText (text);

    parent.setInverted (row, on);
}

void TableFloatingTileBase::InvertedButton::resized()
{
    button->setBounds (tableFloatingTileBaseHelpers::cellChildBounds (*this));
}

} // namespace kobu
