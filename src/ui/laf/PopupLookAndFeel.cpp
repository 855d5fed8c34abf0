/*
 * Draws popup menus, menu bars, combo boxes and tooltips, and measures menu items and combo box
 * text. comboBoxFont is the state they share: getPopupMenuFont() derives the menu font from it,
 * and item painting, item measuring, section headers and the menu bar all go through that method.
 * Measuring and painting are separate calls that apply the same factor of 1.3 between font and row
 * height, so the two must change together. Menu colours come from the ids set in the constructor,
 * while combo boxes look theirs up on the component.
 */
#include "ui/laf/PopupLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

// Without a component, fixed fallback colours apply; with one, the lookup also climbs to its
// parents, so a colour set on a panel reaches the boxes inside it.
void fillComponentBackground (juce::Graphics& g, int x, int y, int width, int height,
                              juce::Component* component, bool isDown)
{
    auto top = component != nullptr ? component->findColour (KobuColourIds::itemColour1, true) : juce::Colour (0x66333333);
    auto bottom = component != nullptr ? component->findColour (KobuColourIds::itemColour2, true) : juce::Colour (0xfb111111);

    top = top.withMultipliedBrightness (isDown ? 1.6f : 1.1f);
    bottom = bottom.withMultipliedBrightness (isDown ? 1.9f : 1.0f);

    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);

    // Both points share the same x, so the gradient is vertical. It ends 32 pixels below the
    // height, so the bottom colour is never fully reached: at a height of 28 it runs from 8 to 60,
    // and the lower edge is about 38% of the way.
    g.setGradientFill (juce::ColourGradient (top, 64.0f, 8.0f, bottom, 64.0f, (float) height + 32.0f, false));
    g.fillRect (area);

    const auto outline = component != nullptr ? component->findColour (KobuColourIds::outlineColour, true)
                                              : juce::Colour (0x4cffffff);

    if (width > 0 && height > 0)
    {
        g.setColour (outline);
        g.drawRect (area, 1.0f);
    }
}

//==============================================================================
PopupLookAndFeel::PopupLookAndFeel()
    : comboBoxFont (StaticTypefaces::getDefaultFont (14.0f))
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff333333));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff333333));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffaaaaaa));
}

void PopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto c = findColour (juce::PopupMenu::backgroundColourId);

    g.setGradientFill (juce::ColourGradient (c.withMultipliedBrightness (1.1f), 0.0f, 0.0f,
                                             c.withMultipliedBrightness (0.9f), 0.0f, (float) height, false));
    g.fillRect (0, 0, width, height);

    g.setColour (juce::Colour (0xff555555));
    g.drawRect (0, 0, width, height, 1);
}

void PopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                          bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // The line is one pixel high just above the middle: in a separator 10 high, k is 4.
        const auto h = juce::jmax (area.getHeight(), 0);
        const auto k = juce::jmin (h, h / 2 - 1);
        g.setColour (juce::Colour (0x55999999));
        g.fillRect (area.getX(), area.getY() + k, juce::jmax (area.getWidth(), 0), juce::jmin (h - k, 1));
        return;
    }

    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    // An inactive item is dimmed as a whole, its highlight included.
    if (! isActive)
        g.beginTransparencyLayer (0.3f);

    if (isHighlighted)
    {
        const auto c = findColour (juce::PopupMenu::highlightedBackgroundColourId);
        g.setGradientFill (juce::ColourGradient (c.withMultipliedBrightness (1.4f), 0.0f, 0.0f,
                                                 c.withMultipliedBrightness (1.1f), 0.0f, (float) r.getHeight(), false));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour);
    }

    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    // Shrinks a font that is too tall for the row: one 26 high allows 20 pixels. The font is a
    // local copy, so the shared one keeps its size.
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // Cuts the icon column off r, so whatever is drawn later starts to its right. It is reserved
    // even without icon or tick, which keeps the texts of all items aligned. In a row 26 high, r
    // is 24 high, the column is 30 wide and the icon area is 24 by 18.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() * 5 / 4)).reduced (3).toFloat();

    // An icon takes precedence over the tick, so a ticked item with an icon shows the icon alone.
    if (icon != nullptr)
    {
        if (auto* drawablePath = dynamic_cast<const juce::DrawablePath*> (icon))
        {
            // Works on a copy, since the drawable is const. A path is filled with the current text
            // colour and follows the highlight; other drawables keep their own colours and are
            // only ever shrunk.
            auto p = drawablePath->getPath();

            // The fit divides by the size of the path, so an empty path or area skips it.
            if (! iconArea.isEmpty() && ! p.getBounds().isEmpty())
                p.applyTransform (p.getTransformToScaleToFit (iconArea, true));

            g.fillPath (p);
        }
        else
        {
            icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }
    else if (isTicked)
    {
        auto tick = getTickShape (1.0f);

        if (! iconArea.isEmpty())
            tick.applyTransform (tick.getTransformToScaleToFit (iconArea, true));

        g.fillPath (tick);
    }

    if (hasSubMenu)
    {
        // The arrow's column is taken from the right of r before the texts are drawn, so neither
        // runs under it. An ascent of 10 gives a triangle 6 high and 3.6 wide.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowArea = r.removeFromRight (juce::jmin (r.getWidth(), (int) arrowH));
        const auto x = (float) arrowArea.getX();
        const auto c = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, c - arrowH * 0.5f, x, c + arrowH * 0.5f, x + 0.6f * arrowH, c);
        g.fillPath (arrow);
    }

    r.removeFromRight (juce::jmin (r.getWidth(), 3));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    // The shortcut shares r with the item's text, one aligned right and the other left; only the
    // width that the menu was given keeps them apart.
    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font.withHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }

    // Closes the layer opened for an inactive item. A return added between the two would leave the
    // graphics context unbalanced; the separator's early return comes before the layer is opened.
    if (! isActive)
        g.endTransparencyLayer();
}

void PopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    // The text sits at the bottom of the upper 80% of the row: in one 100 wide and 30 high it
    // spans x from 12 to 96 and ends at y = 24.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font PopupLookAndFeel::getPopupMenuFont()
{
    // This typeface is shown at 16 in menus whatever height comboBoxFont has; other fonts keep
    // their own.
    if (comboBoxFont.getTypefaceName() == "Oxygen")
        return comboBoxFont.withHeight (16.0f);

    return comboBoxFont;
}

void PopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                  int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    int h;

    // A height below 1 means that the menu sets no standard, so the row follows the font: 16 gives
    // 20.8, rounded to 21. A given height works the other way round and limits the font.
    if (standardMenuItemHeight < 1)
    {
        h = juce::roundToInt (font.getHeight() * 1.3f);
    }
    else
    {
        h = standardMenuItemHeight;

        if (font.getHeight() > (float) h / 1.3f)
            font.setHeight ((float) h / 1.3f);
    }

    // Rows are at least 18 high, even when the standard height is smaller. The width uses this
    // final height: a text 50 wide in a row 21 high asks for 92.
    idealHeight = juce::jmax (h, 18);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void PopupLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    // The edge lines are limited to the height that is left, so they never overlap: a bar 24 high
    // has two lines and 22 rows of gradient, one 1 high has only the top line.
    const auto topLine = juce::jmin (height, 1);
    const auto bottomLine = juce::jmin (height - topLine, 1);

    g.setColour (juce::Colour (0xff282828));
    g.fillRect (0, 0, width, topLine);
    g.fillRect (0, height - bottomLine, width, bottomLine);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff282828), 0.0f, 0.0f,
                                             juce::Colour (0xff232323), 0.0f, (float) height, false));
    g.fillRect (0, topLine, width, height - topLine - bottomLine);

    g.setColour (juce::Colour (0xff959595));
    g.drawLine (0.0f, (float) height, (float) width, (float) height, 1.0f);
}

void PopupLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                        bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    // Checked first, so a disabled bar shows no highlight under the mouse.
    if (! menuBar.isEnabled())
    {
        g.setColour (menuBar.findColour (juce::PopupMenu::textColourId));
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        const auto c = findColour (juce::PopupMenu::highlightedBackgroundColourId);
        g.setGradientFill (juce::ColourGradient (c.withMultipliedBrightness (1.4f), 0.0f, 0.0f,
                                                 c.withMultipliedBrightness (1.1f), 0.0f, (float) height, false));
        g.fillRect (0, 0, width, height);
        g.setColour (juce::Colour (0xff444444));
    }
    else
    {
        g.setColour (juce::Colour (0xffbdbdbd));
    }

    g.setFont (getPopupMenuFont());
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

juce::Component* PopupLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Null when the options name no parent; the menu then opens in a desktop window of its own.
    return options.getParentComponent();
}

void PopupLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                     int, int, int, int, juce::ComboBox& box)
{
    const auto textColour = box.findColour (KobuColourIds::textColour, true);
    // JUCE colours the box's text from this id, so the framework's colour is copied to it on each
    // paint. Storing an unchanged colour sends no change message, so this does not keep causing
    // repaints.
    box.setColour (juce::ComboBox::textColourId, textColour);

    fillComponentBackground (g, 0, 0, width, height - 2, &box, isButtonDown);

    juce::Path arrows;
    arrows.setUsingNonZeroWinding (true);
    // Only the proportions of these coordinates matter, since the pair is scaled into the square
    // below. It is 20 wide and 25 high, so it ends up 9.6 by 12.
    arrows.addTriangle (260.0f, 387.3622f, 280.0f, 387.3622f, 270.0f, 397.3622f);
    arrows.addTriangle (260.0f, 382.3622f, 280.0f, 382.3622f, 270.0f, 372.3622f);

    const juce::Rectangle<float> square ((float) width - 20.0f, ((float) height - 12.0f) / 2.0f, 12.0f, 12.0f);
    arrows.applyTransform (arrows.getTransformToScaleToFit (square, true));

    g.setColour (textColour);
    g.fillPath (arrows);
}

// The 25 pixels taken off the width keep the text clear of the arrows: in a box 100 wide it ends
// at x = 80, where their square starts. Boxes under 20 high get smaller vertical margins, so that
// some height remains for the text.
juce::Rectangle<int> PopupLookAndFeel::getComboBoxTextArea (juce::ComboBox& box)
{
    if (box.getHeight() >= 20)
        return { 5, 5, box.getWidth() - 25, box.getHeight() - 10 };

    return { 5, 2, box.getWidth() - 25, box.getHeight() - 4 };
}

void PopupLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (getComboBoxTextArea (box));
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options PopupLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label);
    const auto alignment = box.getProperties()["popupAlignment"].toString();

    if (alignment.isEmpty())
        return options;

    auto scale = 1.0f;

    // The target area is in screen coordinates but the box's size is in its own, so the scales of
    // the box and its parents are multiplied together. A box of 100 by 28 inside a parent scaled
    // by 2 gives offsets of 200 and 56.
    for (auto* c = static_cast<juce::Component*> (&box); c != nullptr; c = c->getParentComponent())
    {
        const auto t = c->getTransform();
        scale *= (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;
    }

    auto area = options.getTargetScreenArea().toFloat();
    const auto w = scale * (float) box.getWidth();
    const auto h = scale * (float) box.getHeight();

    // An unknown alignment moves nothing, so the menu opens at its usual place.
    if (alignment == "topRight")
        area = area.translated (w, -h);
    else if (alignment == "bottomRight")
        area = area.translated (w, 0.0f);
    else if (alignment == "top")
        area = area.translated (0.0f, -h);

    return options.withTargetScreenArea ({ juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                           juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()) });
}

void PopupLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (box.findColour (KobuColourIds::textColour, false).withMultipliedAlpha (0.5f));
    g.setFont (comboBoxFont);
    // Uses the same area as the label, so the placeholder stands where a selected text would.
    g.drawFittedText (box.getTextWhenNothingSelected(), getComboBoxTextArea (box), label.getJustificationType(), 1);
}

void PopupLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colour (0xff444444));
    g.setColour (juce::Colour (0xccffffff));
    g.drawRect (0, 0, width, height, 1);
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}

juce::Rectangle<int> PopupLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    const auto w = component.getWidth();
    const auto h = component.getHeight();
    // Leaves a strip of the row's height plus 2 free at the right: a row of 400 by 25 has its
    // content from 133 to 373. The name column stops growing at 200.
    const auto t = juce::jmin (w / 3, 200);
    return { t, 1, w - t - h - 2, h - 3 };
}

} // namespace kobu
