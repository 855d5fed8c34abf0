/*
 * Draws the background and the keys of a keyboard in one of two styles chosen by useFlatStyle.
 * Each method handles the flat style first and returns, so the code after that is the shaded
 * style. Shaded keys are built in layers, from the body up to the state's colour for the note, so
 * the order of the fills decides what stays visible. Hover and the state's colour play no part in
 * the flat style.
 */
#include "frontend/ui/CustomKeyboardLookAndFeel.h"

namespace kobu
{

namespace
{
    /** A key of the flat style: filled, outlined, and covered with the pressed colour while
        it is down.
    */
    void paintFlatKey (juce::Graphics& g, juce::Rectangle<float> key, float corner, juce::Colour fill,
                       juce::Colour outline, juce::Colour pressed, bool isDown)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (key, corner);

        g.setColour (outline);
        g.drawRoundedRectangle (key, corner, 1.0f);

        // The pressed colour covers fill and outline instead of replacing them, so its alpha
        // counts: the default 0x00000000 leaves a pressed key looking unpressed.
        if (isDown)
        {
            g.setColour (pressed);
            g.fillRoundedRectangle (key, corner);
        }
    }
}

void CustomKeyboardState::LookAndFeelBase::paintKeyboardBackground (juce::Graphics& g, juce::Component*, int width, int height)
{
    if (useFlatStyle)
        return;

    const juce::Colour shadow (0x7D000000), clear (0x00008000);

    // The gradient ends at x = 5; beyond that the fill keeps the end colour with alpha 0, so the
    // rest of the strip is unchanged.
    g.setGradientFill (juce::ColourGradient (shadow, 0.0f, 80.0f, clear, 5.0f, 80.0f, false));
    g.fillRect (0, 0, 16, height);

    g.setGradientFill (juce::ColourGradient (shadow, (float) width, 80.0f, clear, (float) (width - 5), 80.0f, false));
    g.fillRect (width - 16, 0, 16, height);
}

void CustomKeyboardState::LookAndFeelBase::paintWhiteKey (const CustomKeyboardState* state, juce::Component*, int midiNoteNumber,
                                                          juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver)
{
    if (useFlatStyle)
    {
        const auto corner = (float) juce::roundToInt (0.05 * w);
        // The clamps keep tiny keys from a negative height: h = 100 gives m = 4 and a height of
        // 94, h = 3 gives m = 1 and a height of 0.
        const auto h1 = juce::jmax (0, h - 2);
        const auto m = juce::jmin (4, h1);
        const auto key = juce::Rectangle<int> (x + 2, y + 1 + m, juce::jmax (0, w - 4), h1 - m).toFloat();

        paintFlatKey (g, key, corner, juce::Colour (flatWhiteKeyColour), juce::Colour (flatOutlineAndHoverColour),
                      juce::Colour (flatPressedKeyColour), isDown);
        return;
    }

    juce::Colour endGrey (0xFFAAAAAA);

    if (! isDown)
    {
        // A key that is up is drawn shorter, so pressing lengthens it: h = 100 gives 95 up and 100
        // down.
        h -= h / 20;
        endGrey = juce::Colour (0xFFCCCCCC);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFEEEEEE), 0.0f, 0.0f, endGrey, 0.0f, (float) (y + h), false));

    const auto k = 0.1f * (float) w;
    // Starts k above y, so the rounding of the upper corners ends at y and the sides are straight
    // from there.
    const juce::Rectangle<float> body ((float) (x + 1), (float) y - k, (float) (w - 2), (float) h + k);

    g.fillRoundedRectangle (body, k);

    if (isOver)
    {
        // The shaded style takes its hover tint from the flat outline colour, so changing that
        // colour affects both.
        g.setColour (juce::Colour (flatOutlineAndHoverColour));
        g.fillRoundedRectangle (body, k);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x33000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f, 8.0f, false));
    g.fillRect (x, y, w, 8);

    g.setColour (juce::Colour (0xFF646464));
    g.drawLine ((float) x, (float) y, (float) (x + w), (float) y, 2.0f);

    if (state != nullptr && state->hasColourForKey (midiNoteNumber))
    {
        g.setColour (state->getColourForKey (midiNoteNumber));
        g.fillRoundedRectangle (body, k);
    }
}

void CustomKeyboardState::LookAndFeelBase::paintBlackKey (const CustomKeyboardState* state, juce::Component*, int midiNoteNumber,
                                                          juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver)
{
    if (useFlatStyle)
    {
        const auto corner = (float) juce::roundToInt (0.09 * w);
        const auto key = juce::Rectangle<int> (x + 1, y + 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2)).toFloat();

        paintFlatKey (g, key, corner, juce::Colour (flatBlackKeyColour), juce::Colour (flatOutlineAndHoverColour),
                      juce::Colour (flatPressedKeyColour), isDown);
        return;
    }

    const auto fx = (float) x, fy = (float) y, fw = (float) w, fh = (float) h;
    const auto k = 0.1f * fw;
    // With w = 20 and h = 100, k is 2, the body is 88.2 high and bottom is y + 86.2.
    const auto bodyHeight = (fh - k) * 0.9f;
    const juce::Rectangle<float> body (fx, fy - k, fw, bodyHeight);
    const auto bottom = fy - k + bodyHeight;

    g.setColour (juce::Colour (0xFF333333));
    g.fillRoundedRectangle (body, k);

    const auto inset = isDown ? 0.05f : 0.18f * fh;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF333333), 0.0f, 0.0f,
                                             juce::Colour (isDown ? 0xFF333333 : 0xFF505050), 0.0f, fh, false));
    g.fillRect (juce::Rectangle<float> (fx + 0.22f * fw, fy - k + inset,
                                        juce::jmax (0.0f, 0.56f * fw), juce::jmax (0.0f, bodyHeight - 2.0f * inset)));

    if (isOver)
    {
        g.setColour (juce::Colour (flatOutlineAndHoverColour));
        g.fillRoundedRectangle (body, k);
    }

    juce::Path bevel;
    // The bevel narrows from the body's full width to the lower edge of the inner face, so both
    // must use the same 0.22 and inset.
    bevel.startNewSubPath (fx, bottom);
    bevel.lineTo (fx + 0.22f * fw, bottom - inset);
    bevel.lineTo (fx + fw - 0.22f * fw, bottom - inset);
    bevel.lineTo (fx + fw, bottom);
    bevel.closeSubPath();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x36FFFFFF), 0.0f, bevel.getBounds().getY(),
                                             juce::Colour (0x00FFFFFF), 0.0f, bottom, false));
    g.fillPath (bevel);

    if (state != nullptr && state->hasColourForKey (midiNoteNumber))
    {
        g.setColour (state->getColourForKey (midiNoteNumber));
        g.fillRoundedRectangle (body, k);
    }
}

} // namespace kobu
