/*
 * Lays out and draws a message box's icon and markdown text. The constructor fixes the style, the
 * icon and the component's size from the look-and-feel it is given, while paint() looks up the
 * enclosing alert window's look-and-feel each time and lets it draw. Both steps fall back to the
 * same default methods when the look-and-feel does not implement LookAndFeelMethods.
 */
#include "ui/widgets/MessageWithIcon.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu
{

namespace messageIconHelpers
{
    // Draws ring and glyph twice, first wider in the dark colour and then narrower in the light
    // one, which leaves a dark rim. The type indexes the glyph table unchecked, so it must be 0 to
    // 3; getDefaultIcon() tests that first.
    static juce::Image drawIcon (int type)
    {
        static const char* glyphs[] = { "i", "!", "?", "X" };

        juce::Image image (juce::Image::ARGB, MessageWithIcon::iconWidth, MessageWithIcon::iconHeight, true);
        juce::Graphics g (image);

        const juce::Colour glyphColour (0xff90ffb1);
        const juce::Colour outline (0xff10281a);
        const juce::Rectangle<float> ring (6.0f, 10.0f, 62.0f, 62.0f);

        g.setColour (outline);
        g.drawEllipse (ring, 8.0f);
        g.setColour (glyphColour);
        // The 4.5 pixel ring over the 8 pixel one leaves 1.75 pixels of outline on either side.
        g.drawEllipse (ring, 4.5f);

        juce::GlyphArrangement glyph;
        glyph.addLineOfText (StaticTypefaces::getDefaultFont (44.0f), glyphs[type], 0.0f, 0.0f);

        juce::Path p;
        glyph.createPath (p);

        const auto bounds = p.getBounds();
        const auto target = ring.getCentre();
        // Centres the glyph by its drawn bounds, not by its font metrics, so that narrow and wide
        // signs both sit in the middle of the ring, at (37, 41).
        p.applyTransform (juce::AffineTransform::translation (target.x - bounds.getCentreX(), target.y - bounds.getCentreY()));

        g.setColour (outline);
        g.strokePath (p, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (glyphColour);
        g.fillPath (p);

        return image;
    }
}

juce::Image MessageWithIcon::getDefaultIcon (int iconType)
{
    if (iconType < 0 || iconType > 3)
        return {};

    // Drawn once, on the first call with a valid type; later calls return images that share the
    // same pixels.
    static const juce::Image icons[] = { messageIconHelpers::drawIcon (0), messageIconHelpers::drawIcon (1),
                                         messageIconHelpers::drawIcon (2), messageIconHelpers::drawIcon (3) };
    return icons[iconType];
}

//==============================================================================
MessageWithIcon::MessageStyle MessageWithIcon::LookAndFeelMethods::getMessageStyle()
{
    MessageStyle s;
    s.regularFont = StaticTypefaces::getRegularFont (14.0f);
    s.boldFont = StaticTypefaces::getDefaultFont (14.0f);
    s.fontSize = 14.0f;
    s.textColour = juce::Colour (0xccffffff);
    return s;
}

juce::Image MessageWithIcon::LookAndFeelMethods::createIcon (int type)
{
    return getDefaultIcon (type);
}

void MessageWithIcon::LookAndFeelMethods::paintMessage (MessageWithIcon& m, juce::Graphics& g)
{
    const auto image = createIcon (m.getIconType());

    if (image.isValid())
        g.drawImageAt (image, 0, 0);

    g.setColour (juce::Colour (0xff999999));

    // The text starts right of the icon. The limit keeps the column's width from going negative
    // when the component is narrower than the icon.
    const auto x = juce::jmin (m.getWidth(), image.isValid() ? image.getWidth() : 0);
    const juce::Rectangle<float> column ((float) x, 0.0f, (float) (m.getWidth() - x), (float) m.getHeight());

    m.getRenderer().draw (g, {}, column);
}

MarkdownLayout::StyleData MessageWithIcon::toMarkdownStyle (const MessageStyle& s)
{
    // Starts from the renderer's defaults, so whatever is not set below keeps its default value.
    MarkdownLayout::StyleData d;
    d.font = s.regularFont;
    d.boldFont = s.boldFont;
    d.useSpecialBoldFont = true;
    d.fontSize = s.fontSize;
    d.textColour = s.textColour;
    d.linkColour = s.linkColour;
    d.codeColour = s.codeColour;
    d.headlineColour = s.headlineColour;
    return d;
}

//==============================================================================
MessageWithIcon::MessageWithIcon (int type, juce::LookAndFeel* laf, const juce::String& text)
    : iconType (type),
      message (text.replace ("\r\n", "\n")),
      renderer (message)
{
    icon = defaultMethods.createIcon (type);
    style = defaultMethods.getMessageStyle();

    if (laf != nullptr)
    {
        if (auto* methods = dynamic_cast<LookAndFeelMethods*> (laf))
        {
            style = methods->getMessageStyle();
            icon = methods->createIcon (type);
        }
        else
        {
            // A plain look-and-feel changes just the two fonts; size, colours and icon stay those
            // of the defaults.
            style.regularFont = laf->getAlertWindowFont();
            style.boldFont = laf->getAlertWindowTitleFont();
        }
    }

    const auto font = style.regularFont.withHeight (style.fontSize);
    // The whole message is measured as one line plus 30 pixels: a 200 pixel text gives a width of
    // 230, a 900 pixel one is cut to 600 and wraps.
    const auto textWidth = juce::jmin ((float) maxTextWidth, font.getStringWidthFloat (message) + 30.0f);
    renderer.setStyleData (toMarkdownStyle (style));
    // Needs the style set before it, since the fonts and the size decide where lines break.
    const auto textHeight = renderer.getHeightForWidth (textWidth);

    const auto iw = icon.isValid() ? icon.getWidth() : 0;
    const auto ih = icon.isValid() ? icon.getHeight() : 0;

    // With a 74 pixel icon and a text width of 230 the component is 304 wide, and never lower than
    // the icon.
    setSize ((int) std::ceil (textWidth) + iw, juce::jmax (ih, (int) std::ceil (textHeight)));
}

void MessageWithIcon::paint (juce::Graphics& g)
{
    juce::LookAndFeel* laf = nullptr;

    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (p))
        {
            laf = &alert->getLookAndFeel();
            break;
        }

    // Without an alert window above, laf is null, the cast gives null too, and the defaults draw.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (laf))
        methods->paintMessage (*this, g);
    else
        defaultMethods.paintMessage (*this, g);
}

} // namespace kobu
