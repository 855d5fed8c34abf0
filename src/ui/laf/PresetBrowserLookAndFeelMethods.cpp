/*
 * Paints the parts of a preset browser from a handful of shared colours and one font, which each
 * method reads when it runs. Icons are built as paths in arbitrary units and then fitted into
 * their pixel area by scalePathInto, so their own size and position do not matter. Translucent
 * shades come from the same base colours, either with fixed alpha bytes or through
 * withAlphaFraction. Several methods rely on the colour still set on the graphics context by an
 * earlier step, so the order of the drawing calls matters.
 */
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"

#include <cmath>

namespace kobu
{

juce::Colour PresetBrowserLookAndFeelMethods::withAlphaFraction (juce::Colour c, float fraction)
{
    // Both ends are handled before the conversion to a byte, so a fraction outside 0 to 1 is
    // clamped instead of leaving the byte's range. In between, 0.4 becomes 102.
    if (fraction <= 0.0f)
        return c.withAlpha ((juce::uint8) 0);

    if (fraction >= 1.0f)
        return c.withAlpha ((juce::uint8) 0xff);

    return c.withAlpha ((juce::uint8) std::nearbyint (fraction * 255.0f));
}

void PresetBrowserLookAndFeelMethods::scalePathInto (juce::Path& p, juce::Rectangle<float> area)
{
    const auto b = p.getBounds();

    // A path without extent has no finite scale. This also lets the empty path of an unknown icon
    // id pass through unchanged.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;

    p.applyTransform (p.getTransformToScaleToFit (area, true, juce::Justification::centred));
}

juce::Path PresetBrowserLookAndFeelMethods::createDeleteIcon()
{
    juce::Path p;
    // Half the thickness of a bar: each is 0.36 wide and 1.4 long, centred on the origin so that
    // the rotations by 45 degrees either way keep the cross centred.
    const float t = 0.18f;
    p.addRectangle (-t, -0.7f, 2.0f * t, 1.4f);
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.25f));
    juce::Path second;
    second.addRectangle (-t, -0.7f, 2.0f * t, 1.4f);
    second.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi * 0.25f));
    p.addPath (second);
    // With even-odd filling the square where the bars overlap would become a hole.
    p.setUsingNonZeroWinding (true);
    return p;
}

juce::Path PresetBrowserLookAndFeelMethods::createPresetBrowserIcons (const juce::String& id)
{
    juce::Path p;

    if (id == "searchIcon")
    {
        // A ring with a handle leaving it at its top left corner, turned by half a turn: the
        // magnifier's handle points down to the right.
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        // Under the even-odd rule the inner ellipse cuts a hole, which leaves a ring 2 units
        // thick.
        p.addEllipse (2.0f, 2.0f, 6.0f, 6.0f);
        p.setUsingNonZeroWinding (false);
        juce::Path handle;
        handle.addRoundedRectangle (-1.2f, 0.0f, 2.4f, 7.0f, 1.0f);
        // The rotation by 135 degrees takes the far end of the handle from (0, 7) to about (-4.95,
        // -4.95). The shift then starts it just inside the ring's outer edge, which crosses that
        // diagonal at about 1.46.
        handle.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.75f)
                                   .translated (1.7f, 1.7f));
        p.addPath (handle);
        // Turning about the origin moves the shape to other coordinates, which is harmless because
        // scalePathInto works from the path's bounds.
        p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    }
    else if (id == "favorite_on" || id == "favorite_off")
    {
        p.addStar ({ 0.0f, 0.0f }, 5, 0.45f, 1.0f, 0.0f);

        if (id == "favorite_off")
        {
            // The smaller star becomes a hole in the larger one. The bounds stay those of the
            // outer star, so both favourite icons scale to the same size.
            p.addStar ({ 0.0f, 0.0f }, 5, 0.27f, 0.66f, 0.0f);
            p.setUsingNonZeroWinding (false);
        }
    }

    return p;
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser)
{
    if (backgroundColour.getAlpha() == 0)
        return;

    g.setGradientFill (juce::ColourGradient (backgroundColour.withMultipliedBrightness (1.2f), 0.0f, 0.0f,
                                             backgroundColour, 0.0f, (float) browser.getHeight(), false));
    g.fillAll();
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                                                            juce::Rectangle<int> listArea, const juce::String& emptyText)
{
    juce::ignoreUnused (column, columnIndex);

    g.setColour (highlightColour.withAlpha ((juce::uint8) 0x1a));
    // The 2-pixel line is centred on the edge of the area, so half of it lies outside listArea.
    g.drawRoundedRectangle (listArea.toFloat(), 2.0f, 2.0f);

    if (emptyText.isNotEmpty())
    {
        g.setFont (font);
        g.setColour (textColour.withAlpha ((juce::uint8) 0x4c));
        g.drawText (emptyText, listArea, juce::Justification::centred, true);
    }
}

juce::Font PresetBrowserLookAndFeelMethods::getTagFont (juce::Component& tagButton)
{
    juce::ignoreUnused (tagButton);
    // withHeight returns a copy, so the shared font keeps its own height.
    return font.withHeight (14.0f);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                                               bool value, bool selected, const juce::String& name,
                                               juce::Rectangle<int> position)
{
    juce::ignoreUnused (hover);

    const auto r = position.reduced (1).toFloat();
    // Gives 0.1 for an unset tag and 0.4 for a set one, plus 0.2 while blinking: a set, blinking
    // tag is filled at 0.6, an alpha of 153.
    const float f = (value ? 0.4f : 0.1f) + (blinking ? 0.2f : 0.0f);

    g.setColour (withAlphaFraction (highlightColour, f));
    g.fillRoundedRectangle (r, 2.0f);
    g.drawRoundedRectangle (r, 2.0f, 1.0f);

    // Goes through the virtual method, so a derived class that replaces the tag font changes the
    // drawn text too.
    g.setFont (getTagFont (tagButton));
    const auto textCol = juce::Colours::white.withAlpha ((juce::uint8) (selected ? 0xe6 : 0x99));
    g.setColour (textCol);
    // The spelling is changed for display; the name held by the caller stays as it is.
    g.drawText (name == "Agressive" ? juce::String ("Aggressive") : name, r, juce::Justification::centred, true);

    // Uses the text colour set above, not the highlight colour, so this must stay after the text.
    if (selected)
        g.drawRoundedRectangle (r, 2.0f, 2.0f);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog, juce::Rectangle<int> area,
                                                           juce::Rectangle<int> labelArea, const juce::String& title,
                                                           const juce::String& command)
{
    juce::ignoreUnused (dialog);

    g.fillAll (modalBackgroundColour);

    g.setColour (juce::Colour (0xfa212121));
    // The panel reaches 40 pixels beyond the area on each side: an area of 300 x 200 at (100, 100)
    // gives a panel of 380 x 280 at (60, 60).
    g.fillRoundedRectangle (juce::Rectangle<int> (area.getX() - 40, area.getY() - 40,
                                                  juce::jmax (0, area.getWidth() + 80),
                                                  juce::jmax (0, area.getHeight() + 80)).toFloat(), 2.0f);

    if (labelArea.getWidth() > 0 && labelArea.getHeight() > 0)
    {
        g.setColour (juce::Colour (0x228e8e8e));
        g.fillRect (labelArea);
    }

    g.setColour (juce::Colour (0xccffffff));
    g.setFont (font.withHeight (18.0f));
    // The title spans the area horizontally but hangs from the input field vertically: a labelArea
    // starting at y = 200 puts it at y = 120.
    g.drawText (title, area.getX(), labelArea.getY() - 80, area.getWidth(), 30, juce::Justification::centredTop, true);

    g.setFont (font);
    g.drawText (command, area, juce::Justification::centredTop, true);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                                                    const juce::String& itemName, juce::Rectangle<int> position,
                                                    bool rowIsSelected, bool deleteMode, bool hover)
{
    juce::ignoreUnused (list, rowIndex);

    // Hovering strengthens the fill of a selected row, from 0.3 to 0.4 at the top; an unselected
    // row gets no hover effect.
    const float h = hover ? 0.1f : 0.0f;

    if (rowIsSelected)
    {
        // The gradient, like the text below, is placed from 0 and not from the position's origin,
        // so the row is expected to start at (0, 0).
        g.setGradientFill (juce::ColourGradient (withAlphaFraction (highlightColour, 0.3f + h), 0.0f, 0.0f,
                                                 withAlphaFraction (highlightColour, 0.2f + h), 0.0f,
                                                 (float) position.getHeight(), false));
        g.fillRect (position);
    }

    g.setColour (juce::Colour (0xe6ffffff));

    if (deleteMode)
    {
        const int s = juce::jmin (position.getWidth(), position.getHeight());
        // Narrowing comes first, so that getRight() is then the left edge of the icon. A row of
        // 200 x 30 keeps 170 pixels, and the cross gets a 24 x 24 square inside the last 30. The
        // text below is shortened by the same amount.
        position.setWidth (position.getWidth() - s);
        auto iconArea = juce::Rectangle<int> (position.getRight(), position.getY(), s, position.getHeight()).reduced (3);

        auto p = createDeleteIcon();
        scalePathInto (p, iconArea.toFloat());

        if (! p.isEmpty())
            g.fillPath (p);
    }

    g.setColour (textColour);
    g.setFont (font.withHeight (16.0f));

    const int x = columnIndex == 2 ? 36 : 10;
    g.drawText (itemName, x, 0, position.getWidth() - 20, position.getHeight(), juce::Justification::centredLeft, true);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area)
{
    juce::ignoreUnused (editor);

    g.setColour (highlightColour);
    g.drawRoundedRectangle (area.reduced (1).toFloat(), 2.0f, 1.0f);

    auto p = createPresetBrowserIcons ("searchIcon");
    // The icon has a fixed place that does not follow the area. An override may have returned
    // another shape, which is fitted into the same 18 x 18 box.
    scalePathInto (p, { 6.0f, 5.0f, 18.0f, 18.0f });
    g.fillPath (p);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserButtonText (juce::Graphics& g, juce::TextButton& button,
                                                                   bool isHighlighted, bool isDown)
{
    g.setColour (highlightColour.withAlpha ((juce::uint8) (isHighlighted || button.getToggleState() ? 0xff : 0xb2)));
    g.setFont (font);
    g.drawText (button.getButtonText(), 0, isDown ? 1 : 0, button.getWidth(), button.getHeight(),
                juce::Justification::centred, true);

    if (isHighlighted)
    {
        g.setColour (highlightColour.withAlpha ((juce::uint8) 0x1a));
        // Painted after the text, so the faint fill also tints the letters.
        g.fillRoundedRectangle (juce::Rectangle<int> (3, 1, juce::jmax (0, button.getWidth() - 6),
                                                      juce::jmax (0, button.getHeight() - 2)).toFloat(), 2.0f);
    }
}

} // namespace kobu
