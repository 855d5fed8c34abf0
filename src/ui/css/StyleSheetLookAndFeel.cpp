/*
 * Replaces the framework's widget drawing with CSS boxes and text, one override per widget kind.
 * An override typically looks up a sheet through the root, falls back to a base class if there is
 * none it can use, turns the widget's condition into pseudo-class bits, and paints through
 * paintWidget or a Renderer of its own. Default colours and variables are written into the sheet
 * itself, so they have to be set before the paint that reads them. Popup menus go through
 * drawPopupItem, and their sizes are worked out separately in
 * getIdealPopupMenuItemSizeWithOptions, which has to agree with what is painted.
 */
#include "ui/css/StyleSheetLookAndFeel.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/ExpressionParser.h"

namespace kobu::simple_css
{

namespace lookAndFeelHelpers
{
    /** The CSS root among the parents of a component (the component itself not counted). */
    CSSRootComponent* findParentRoot (juce::Component& c)
    {
        for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
            if (auto* root = dynamic_cast<CSSRootComponent*> (p))
                return root;

        return nullptr;
    }
} // namespace lookAndFeelHelpers

StyleSheetLookAndFeel::StyleSheetLookAndFeel (CSSRootComponent& rootToUse)
    : root (rootToUse)
{
}

StyleSheetLookAndFeel::~StyleSheetLookAndFeel() = default;

// The parent root is only tested for existence; the sheet itself comes from this object's own
// root. Null covers each reason to fall back, so callers need a single test.
StyleSheet::Ptr StyleSheetLookAndFeel::getSheetUnderParentRoot (juce::Component& c, bool requirePaintProperties)
{
    if (lookAndFeelHelpers::findParentRoot (c) == nullptr)
        return nullptr;

    auto sheet = root.css.getForComponent (&c);

    if (sheet == nullptr || (requirePaintProperties && ! sheet->hasPaintProperties[0]))
        return nullptr;

    return sheet;
}

// The state watcher hears of the state before anything is painted, so a transition started by this
// change already counts in this paint. forceState hands the Renderer exactly stateFlags, which
// callers need when they add or remove bits themselves, as drawComboBox does with Empty. Without
// it, stateFlags reaches only the watcher. The text goes on top of the box; a null text paints the
// box alone.
void StyleSheetLookAndFeel::paintWidget (juce::Graphics& g, juce::Component& c, StyleSheet::Ptr sheet, int stateFlags,
                                         const juce::String* text, bool forceState)
{
    Renderer r (&c, &root.stateWatcher);

    if (forceState)
    {
        r.forcePseudoClassState = true;
        r.pseudoClassState = stateFlags;
    }

    root.stateWatcher.checkChanges ({ &c }, sheet, stateFlags);

    const auto area = c.getLocalBounds().toFloat();
    r.drawBackground (g, area, sheet);

    if (text != nullptr)
        r.renderText (g, area, *text, sheet);
}

//==============================================================================
void StyleSheetLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                           bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                           bool isMouseDown)
{
    const auto length = isVertical ? height : width;
    // Keeps the thumb from starting beyond the end of the track.
    thumbStart = juce::jmin (thumbStart, length);

    const auto thumb = isVertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                                  : juce::Rectangle<int> (thumbStart, y, thumbSize, height);

    int bits = 0;

    if (isMouseDown)
        bits = (int) PseudoClassType::Hover | (int) PseudoClassType::Active;
    else if (isMouseOver)
        bits = (int) PseudoClassType::Hover;

    // The state is forced because it comes from the mouse flags passed in, not from the component.
    // The same bits go to the watcher and the Renderer, so transitions and painting agree.
    if (auto sheet = root.css.getForComponentAndSelector (&bar, Selector (ElementType::Scrollbar)))
    {
        Renderer r (&bar, &root.stateWatcher);
        r.forcePseudoClassState = true;
        r.pseudoClassState = bits;
        root.stateWatcher.checkChanges ({ &bar }, sheet, bits);
        r.drawBackground (g, thumb.toFloat(), sheet);
        return;
    }

    const auto alpha = isMouseDown ? 0.5f : (isMouseOver ? 0.4f : 0.3f);
    // A vertical thumb of 13 x 40 gets an inset of 4, leaving 5 x 32 with a corner radius of 2.5.
    // A thumb 4 wide gets an inset of 2, which leaves nothing to fill.
    const auto inset = (float) (thumb.getWidth() > 10 ? 4 : 2);
    const auto r = thumb.toFloat().reduced (inset);

    if (r.isEmpty())
        return;

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.fillRoundedRectangle (r, juce::jmin (r.getWidth(), r.getHeight()) * 0.5f);
}

int StyleSheetLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // Twice the bar's thickness: a bar of 13 x 200 has a thumb at least 26 long.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

//==============================================================================
void StyleSheetLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& colour,
                                                  bool isMouseOver, bool isButtonDown)
{
    auto sheet = getSheetUnderParentRoot (b, true);

    if (sheet == nullptr)
    {
        AlertWindowLookAndFeel::drawButtonBackground (g, b, colour, isMouseOver, isButtonDown);
        return;
    }

    // A sheet without a background colour paints the button's own one.
    sheet->defaultColours["background-color"] = b.findColour (juce::TextButton::buttonColourId, false);
    // With a sheet, the colour and mouse arguments play no part; the state is read from the
    // button.
    paintWidget (g, b, sheet, Renderer::getPseudoClassState (&b), nullptr, false);
}

void StyleSheetLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isMouseOver, bool isButtonDown)
{
    // With a sheet that paints nothing itself, the whole button is the framework's.
    if (getSheetUnderParentRoot (b, true) == nullptr || ! drawButtonTextFromCSS (g, b))
        AlertWindowLookAndFeel::drawButtonText (g, b, isMouseOver, isButtonDown);
}

// This lookup doesn't ask for paint properties, so a sheet that sets only text properties is
// enough here. drawButtonText makes the stricter test first, which keeps the caption and the
// background on the same side of the fallback.
bool StyleSheetLookAndFeel::drawButtonTextFromCSS (juce::Graphics& g, juce::TextButton& b)
{
    if (lookAndFeelHelpers::findParentRoot (b) == nullptr)
        return false;

    auto sheet = root.css.getForComponent (&b);

    if (sheet == nullptr)
        return false;

    Renderer r (&b, &root.stateWatcher);
    sheet->defaultColours["color"] = b.findColour (juce::TextButton::textColourOffId, false);
    r.renderText (g, b.getLocalBounds().toFloat(), b.getButtonText(), sheet);
    return true;
}

void StyleSheetLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver, bool isButtonDown)
{
    auto sheet = getSheetUnderParentRoot (b, true);

    if (sheet == nullptr)
    {
        GlobalKobuLookAndFeel::drawToggleButton (g, b, isMouseOver, isButtonDown);
        return;
    }

    // The box comes first so that the caption lands on top. drawButtonBackground repeats the
    // lookup above with the same conditions and so takes its sheet branch too, where the empty
    // colour passed here is not used.
    drawButtonBackground (g, b, juce::Colour(), isMouseOver, isButtonDown);

    Renderer r (&b, &root.stateWatcher);
    sheet->defaultColours["color"] = b.findColour (juce::ToggleButton::textColourId, false);
    r.renderText (g, b.getLocalBounds().toFloat(), b.getButtonText(), sheet);
}

//==============================================================================
void StyleSheetLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                             double progress, const juce::String& textToShow)
{
    auto sheet = root.css.getForComponent (&bar);

    if (sheet == nullptr)
    {
        AlertWindowLookAndFeel::drawProgressBar (g, bar, width, height, progress, textToShow);
        return;
    }

    // Has to come before painting, so that rules using the variable see this value: a progress of
    // 0.25 is handed over as 25 percent.
    sheet->setPropertyVariable ("progress", juce::String (progress * 100.0) + "%");
    paintWidget (g, bar, sheet, Renderer::getPseudoClassState (&bar), &textToShow, false);
}

// Without a CSS root above the editor nothing is painted. With a root but no sheet to paint from,
// the plain background and the outline are both drawn here, because this class overrides
// drawTextEditorOutline to do nothing. With a sheet just the box is painted, and the text is left
// to the editor.
void StyleSheetLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& e)
{
    if (lookAndFeelHelpers::findParentRoot (e) == nullptr)
        return;

    auto sheet = getSheetUnderParentRoot (e, true);

    if (sheet == nullptr)
    {
        g.fillAll (e.findColour (juce::TextEditor::backgroundColourId));
        juce::LookAndFeel_V3::drawTextEditorOutline (g, width, height, e);
        return;
    }

    sheet->defaultColours["background-color"] = e.findColour (juce::TextEditor::backgroundColourId, false);
    sheet->defaultColours["color"] = e.findColour (juce::TextEditor::textColourId, false);
    paintWidget (g, e, sheet, Renderer::getPseudoClassState (&e), nullptr, false);
}

//==============================================================================
void StyleSheetLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                const juce::PopupMenu::Options& options)
{
    if (auto sheet = getPopupStyleSheet (&root, false))
    {
        Renderer r (nullptr, &root.stateWatcher);
        r.drawBackground (g, { 0.0f, 0.0f, (float) width, (float) height }, sheet);
        return;
    }

    GlobalKobuLookAndFeel::drawPopupMenuBackgroundWithOptions (g, width, height, options);
}

void StyleSheetLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                          bool isHighlighted, const juce::PopupMenu::Item& item,
                                                          const juce::PopupMenu::Options& options)
{
    // Tested here because drawPopupItem returns without painting when there is no item sheet.
    if (getPopupStyleSheet (&root, true) == nullptr)
    {
        GlobalKobuLookAndFeel::drawPopupMenuItemWithOptions (g, area, isHighlighted, item, options);
        return;
    }

    // Menu conditions are mapped onto pseudo-classes: ticked is Active and having a submenu is
    // Root. The bits add up, so a highlighted, ticked item is Hover and Active at once. Separators
    // and section headers don't take Hover.
    int bits = 0;

    if (isHighlighted && ! item.isSeparator && ! item.isSectionHeader)
        bits |= (int) PseudoClassType::Hover;

    if (item.isTicked)
        bits |= (int) PseudoClassType::Active;

    if (! item.isEnabled)
        bits |= (int) PseudoClassType::Disabled;

    if (item.subMenu != nullptr)
        bits |= (int) PseudoClassType::Root;

    drawPopupItem (g, area.toFloat(), bits, item.text, item.isSeparator);
}

void StyleSheetLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                   const juce::String& sectionName,
                                                                   const juce::PopupMenu::Options&)
{
    // Focus marks section headers, so a sheet can style them apart from items.
    // getIdealPopupMenuItemSizeWithOptions measures with the same bit.
    drawPopupItem (g, area.toFloat(), (int) PseudoClassType::Focus, sectionName, false);
}

juce::Font StyleSheetLookAndFeel::getPopupMenuFont()
{
    if (auto sheet = getPopupStyleSheet (&root, true))
        return sheet->getFont (PseudoState (0), {});

    return AlertWindowLookAndFeel::getPopupMenuFont();
}

// Adds up the text, the pseudo-elements, the padding and the margin, in that order. Text 60 wide
// in a font 14 high, with a Before box 16 wide, padding 4 and no margin, gives 60 + 16 + 8 = 84 by
// 14 + 8 = 22.
void StyleSheetLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                                  int standardMenuItemHeight, int& idealWidth,
                                                                  int& idealHeight, const juce::PopupMenu::Options& options)
{
    auto sheet = getPopupStyleSheet (&root, true);

    if (sheet == nullptr)
    {
        GlobalKobuLookAndFeel::getIdealPopupMenuItemSizeWithOptions (text, isSeparator, standardMenuItemHeight,
                                                                     idealWidth, idealHeight, options);
        return;
    }

    // A standard height of -1 selects the section-header state. It affects the height, the
    // pseudo-elements, the padding and the margin; the font and the shown text are taken in the
    // plain state.
    const PseudoState state (standardMenuItemHeight == -1 ? (int) PseudoClassType::Focus : 0);
    const auto font = getPopupMenuFont();
    const auto shown = sheet->getText (text, PseudoState (0));

    auto width = font.getStringWidthFloat (shown);
    auto height = font.getHeight();

    if (const auto value = sheet->getPropertyValue ({ "height", state }); value.isSet())
    {
        // The font height serves as both the area and the font size, because the item has no box
        // yet that a relative height could refer to.
        ExpressionContext context;
        context.useWidth = false;
        context.area = { 0.0f, 0.0f, height, height };
        context.fontSize = height;
        height = ExpressionParser::evaluate (sheet->getPropertyValueString ({ "height", state }), context);
    }

    juce::Rectangle<float> area (0.0f, 0.0f, width, height);

    // Measured once the height is final, since the pseudo-elements are laid out within this area.
    // Those not shown come back empty and add 0.
    const auto pseudoWidth = sheet->getPseudoArea (area, state.stateFlag, PseudoElementType::Before).getWidth()
                           + sheet->getPseudoArea (area, state.stateFlag, PseudoElementType::After).getWidth();

    if (pseudoWidth != 0.0f)
        area = { -pseudoWidth * 0.5f, 0.0f, width + pseudoWidth, height };

    area = sheet->expandArea (area, { "padding", state });
    area = sheet->expandArea (area, { "margin", state });

    idealWidth = juce::roundToInt (area.getWidth());
    idealHeight = juce::roundToInt (area.getHeight());
}

// Without an item sheet nothing is painted, so a caller that wants a fallback has to test for the
// sheet first. A separator still gets the item's background, then a line instead of text.
void StyleSheetLookAndFeel::drawPopupItem (juce::Graphics& g, juce::Rectangle<float> area, int stateFlags,
                                           const juce::String& text, bool isSeparator)
{
    auto sheet = getPopupStyleSheet (&root, true);

    if (sheet == nullptr)
        return;

    Renderer r (nullptr, &root.stateWatcher);
    r.pseudoClassState = stateFlags;
    r.drawBackground (g, area, sheet);

    if (! isSeparator)
    {
        r.renderText (g, area, text, sheet);
        return;
    }

    const PseudoState state (stateFlags);
    auto a = sheet->getArea (area, { "padding", state });

    // A ruler sheet, if there is one, styles the separator. Its margin and padding are taken off
    // what the item's padding left, and the line is centred in the rest: height 10 at y 0 with a
    // border width of 2 puts it at y 4. Without a border width the line has no height.
    if (auto hr = root.css.getForComponentAndSelector (nullptr, Selector (ElementType::Ruler)))
    {
        a = hr->getArea (a, { "margin", state });
        a = hr->getArea (a, { "padding", state });
        const auto bw = hr->getPixelValue (area, { "border-width", state }, 0.0f);
        const juce::Rectangle<float> line (a.getX(), a.getY() + (a.getHeight() - bw) * 0.5f, a.getWidth(), bw);
        Renderer::setCurrentBrush (g, hr, line, { "border-color", state }, juce::Colours::black);
        g.fillRoundedRectangle (line, hr->getPixelValue (line, { "border-top-left-radius", state }, 0.0f));
        return;
    }

    // With no ruler sheet, a line one unit thick in the item's text colour is used, centred the
    // same way.
    Renderer::setCurrentBrush (g, sheet, a, { "color", state }, juce::Colours::black);
    g.fillRect (juce::Rectangle<float> (a.getX(), a.getY() + (a.getHeight() - 1.0f) * 0.5f, a.getWidth(), 1.0f));
}

//==============================================================================
void StyleSheetLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                          int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    auto sheet = root.css.getForComponent (&box);

    if (sheet == nullptr || ! sheet->hasPaintProperties[0])
    {
        PopupLookAndFeel::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
        return;
    }

    auto bits = Renderer::getPseudoClassState (&box);

    // Empty means that the box has no items, not that none is selected. The state is forced below
    // so that this bit reaches the Renderer.
    if (box.getNumItems() == 0)
        bits |= (int) PseudoClassType::Empty;

    const auto text = box.getText();
    paintWidget (g, box, sheet, bits, &text, true);
}

void StyleSheetLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    PopupLookAndFeel::positionComboBoxText (box, label);

    // drawComboBox paints the text itself under this same condition, so a visible label would show
    // it twice. The two tests have to stay in step.
    if (auto sheet = root.css.getForComponent (&box); sheet != nullptr && sheet->hasPaintProperties[0])
        label.setVisible (false);
}

//==============================================================================
void StyleSheetLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto sheet = root.css.getForComponent (&label);

    if (sheet == nullptr)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    // Focus stands for "being edited" here, so the component's own focus bit is cleared first and
    // set again only while an editor is open.
    auto bits = Renderer::getPseudoClassState (&label) & ~(int) PseudoClassType::Focus;
    const auto editing = label.isBeingEdited();

    if (editing)
        bits |= (int) PseudoClassType::Focus;

    if (label.getText().isEmpty())
        bits |= (int) PseudoClassType::Empty;

    const auto text = label.getText();
    // While editing, the text is left out because the editor shows its own; painting it too would
    // put the old text underneath.
    paintWidget (g, label, sheet, bits, editing ? nullptr : &text, true);
}

juce::Font StyleSheetLookAndFeel::getLabelFont (juce::Label& label)
{
    if (auto sheet = root.css.getForComponent (&label))
        return sheet->getFont (PseudoState (0), label.getLocalBounds().toFloat());

    return label.getFont();
}

//==============================================================================
void StyleSheetLookAndFeel::drawSlider (juce::Graphics& g, juce::Slider& slider, double proportion)
{
    auto sheet = root.css.getForComponent (&slider);
    sheet->setPropertyVariable ("value", juce::String (juce::jlimit (0.0, 1.0, proportion), 4));
    const auto text = slider.getTextFromValue (slider.getValue());
    paintWidget (g, slider, sheet, Renderer::getPseudoClassState (&slider), &text, false);
}

void StyleSheetLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    auto sheet = root.css.getForComponent (&slider);

    if (sheet == nullptr || ! sheet->hasPaintProperties[0])
    {
        GlobalKobuLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // The proportion comes from the slider's value, not from the pixel positions passed in.
    drawSlider (g, slider, slider.valueToProportionOfLength (slider.getValue()));
}

void StyleSheetLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    auto sheet = root.css.getForComponent (&slider);

    if (sheet == nullptr || ! sheet->hasPaintProperties[0])
    {
        GlobalKobuLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    // A plain share of the range: 25 in 0..100 gives 0.25. A range of zero gives 0 instead of a
    // division by zero.
    const auto range = slider.getMaximum() - slider.getMinimum();
    drawSlider (g, slider, range > 0.0 ? (slider.getValue() - slider.getMinimum()) / range : 0.0);
}

//==============================================================================
void StyleSheetLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                                   const juce::String& columnName, int columnId, int width, int height,
                                                   bool isMouseOver, bool isMouseDown, int columnFlags)
{
    auto sheet = root.css.getForComponent (&header);

    if (sheet == nullptr)
    {
        juce::LookAndFeel_V2::drawTableHeaderColumn (g, header, columnName, columnId, width, height, isMouseOver,
                                                     isMouseDown, columnFlags);
        return;
    }

    // Positions are counted among visible columns, so hiding the first column makes the next one
    // First. A single visible column is both First and Last.
    const auto numVisible = header.getNumColumns (true);
    const auto index = header.getIndexOfColumnId (columnId, true);

    int bits = 0;

    if (index == 0)
        bits |= (int) PseudoClassType::First;

    if (index == numVisible - 1)
        bits |= (int) PseudoClassType::Last;

    if (isMouseDown)
        bits |= (int) PseudoClassType::Active;

    if (isMouseOver)
        bits |= (int) PseudoClassType::Hover;

    // The header is one component for all its columns. First and Last depend on the column, so
    // they would flip within one paint and look like state changes; the watcher is therefore not
    // told of them, while the Renderer below gets the full set.
    root.stateWatcher.checkChanges ({ &header }, sheet, bits & ~((int) PseudoClassType::First | (int) PseudoClassType::Last));

    Renderer r (nullptr, &root.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = bits;

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    r.drawBackground (g, area, sheet);
    r.renderText (g, area, columnName, sheet);
}

} // namespace kobu::simple_css
