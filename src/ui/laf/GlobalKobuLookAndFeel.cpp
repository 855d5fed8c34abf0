/*
 * Draws toggle buttons, bars, the two-value range and a vector knob. For a knob,
 * drawRotarySlider() reads the modulation values from the slider's properties, or takes the
 * slider's own position when no modulation is active, and hands them to paintModulationKnob().
 * That method builds its arcs in a unit square, fits them to the knob and strokes them into member
 * paths, so the steps of a paint depend on what the previous step left in those members. Texts get
 * their font from getTextFont(), where a font given to setGlobalFont() takes precedence over the
 * framework's own.
 */
#include "ui/laf/GlobalKobuLookAndFeel.h"

#include "ui/laf/ExplicitColours.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/laf/ModulationDisplayProperties.h"
#include "ui/laf/PathFactory.h"

#include <cmath>

namespace kobu
{

namespace globalLafHelpers
{
    // 135 degrees in radians, the same limit that getKnobAngle() reaches at position 1; the two
    // have to change together.
    constexpr float knobEndAngle = 2.356194490192345f;

    /** An alpha of 0 ... 1 as a byte, rounded to the nearest (ties to even). */
    static juce::uint32 alphaByte (float alpha) noexcept
    {
        // The result must fit one byte, since callers shift it into the top 8 bits of an ARGB
        // value; limiting it first lets them pass sums above 1. An alpha of 0.5 gives 127.5, which
        // becomes 128.
        if (alpha <= 0.0f)
            return 0;

        if (alpha >= 1.0f)
            return 255;

        return (juce::uint32) juce::roundToInt (alpha * 255.0f);
    }

    static juce::PathStrokeType stroke (float thickness)
    {
        // Butt ends stop a stroke exactly at the angle of its arc; rounded or square ends would
        // make a value look larger than it is.
        return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    }

    /** The position of the slider's value in 0 ... 1, raised to its skew. */
    static double getSkewedPosition (juce::Slider& s, bool clamp)
    {
        const auto range = s.getRange();
        auto p = (s.getValue() - range.getStart()) / range.getLength();

        // Limiting comes before the power, because a negative base with a fractional exponent
        // gives NaN. A value of 25 in 0 ... 100 with a skew of 0.5 ends up at 0.5.
        if (clamp)
            p = juce::jlimit (0.0, 1.0, p);

        return std::pow (p, s.getSkewFactor());
    }

    /** The ring-shaped knob pointer with its notch at 135 degrees. */
    static juce::Path createKnobPointer()
    {
        juce::Path p;
        p.setUsingNonZeroWinding (true);
        p.startNewSubPath (30.454f, 30.001f);
        p.cubicTo (23.737f, 36.973f, 12.652f, 37.307f, 5.587f, 30.701f);
        p.cubicTo (-1.543f, 24.034f, -1.896f, 12.807f, 4.8f, 5.645f);
        p.cubicTo (11.496f, -1.516f, 22.722f, -1.918f, 29.852f, 4.749f);
        p.cubicTo (36.983f, 11.416f, 37.336f, 22.643f, 30.64f, 29.805f);
        p.cubicTo (30.625f, 29.821f, 30.61f, 29.836f, 30.596f, 29.851f);
        p.lineTo (29.223f, 23.206f);
        p.cubicTo (31.57f, 18.312f, 30.613f, 12.27f, 26.455f, 8.382f);
        p.cubicTo (21.321f, 3.582f, 13.239f, 3.871f, 8.418f, 9.028f);
        p.cubicTo (3.597f, 14.184f, 3.851f, 22.267f, 8.985f, 27.068f);
        p.cubicTo (13.025f, 30.846f, 18.892f, 31.471f, 23.558f, 29.053f);
        p.lineTo (30.454f, 30.001f);
        p.closeSubPath();
        return p;
    }

    /** Starts an arc path with two one-point sub-paths, so that its bounds are the unit
        square whatever arc it holds.
    */
    static void resetArc (juce::Path& p)
    {
        p.clear();
        // These two corners span the square that the circle of addArc(), with radius 0.5 around
        // (0.5, 0.5), just touches.
        p.startNewSubPath (0.0f, 0.0f);
        p.startNewSubPath (1.0f, 1.0f);
    }

    static void addArc (juce::Path& p, float from, float to)
    {
        // The last argument starts a new sub-path; without it a line would join the arc to the
        // corner point left by resetArc().
        p.addCentredArc (0.5f, 0.5f, 0.5f, 0.5f, 0.0f, from, to, true);
    }
}

GlobalKobuLookAndFeel::GlobalKobuLookAndFeel()
{
    using namespace globalLafHelpers;

    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff252525));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff999999));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff999999));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff252525));

    comboBoxFont = StaticTypefaces::getRegularFont (13.0f);
}

void GlobalKobuLookAndFeel::prepareKnobPaths()
{
    using namespace globalLafHelpers;

    if (knobPathsPrepared)
        return;

    knobPathsPrepared = true;
    knobPointerPath = createKnobPointer();

    knobRingPath.setUsingNonZeroWinding (true);
    // The ring is open at the bottom and its ends reach down to about y = 0.87. This single point
    // at the bottom centre stretches the bounds to the full unit square, so the track is fitted
    // like the arcs.
    knobRingPath.startNewSubPath (0.5f, 1.0f);
    // The extra 0.04 radians, about 2.3 degrees, let the track show a little beyond both ends of
    // the value arc.
    knobRingPath.addCentredArc (0.5f, 0.5f, 0.5f, 0.5f, 0.0f, -knobEndAngle - 0.04f, knobEndAngle + 0.04f, true);

    // The arc paths are kept between paints, so that a paint reuses their storage.
    for (auto& a : arcs)
        a.preallocateSpace (512);

    pointer.preallocateSpace (256);
    stroked.preallocateSpace (2048);
    ellipse.preallocateSpace (64);
}

void GlobalKobuLookAndFeel::setGlobalFont (const juce::Font& newGlobalFont)
{
    globalFont = newGlobalFont;
    // comboBoxFont is a stored copy and has to be renewed here, after globalFont is assigned,
    // because getTextFont() reads that member.
    comboBoxFont = getTextFont (13.0f);
}

juce::Font GlobalKobuLookAndFeel::getTextFont (float height, bool regular) const
{
    // A global font overrides the choice of typeface too: regular has no effect once one is set.
    if (globalFont.has_value())
        return globalFont->withHeight (height);

    return regular ? StaticTypefaces::getRegularFont (height) : StaticTypefaces::getDefaultFont (height);
}

juce::Font GlobalKobuLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return globalFont.has_value() ? getTextFont (13.0f) : AlertWindowLookAndFeel::getComboBoxFont (box);
}

juce::Font GlobalKobuLookAndFeel::getPopupMenuFont()
{
    return globalFont.has_value() ? getTextFont (14.0f) : AlertWindowLookAndFeel::getPopupMenuFont();
}

juce::Font GlobalKobuLookAndFeel::getAlertWindowTitleFont()
{
    return globalFont.has_value() ? getTextFont (17.0f) : AlertWindowLookAndFeel::getAlertWindowTitleFont();
}

juce::Font GlobalKobuLookAndFeel::getAlertWindowMessageFont()
{
    return globalFont.has_value() ? getTextFont (14.0f) : AlertWindowLookAndFeel::getAlertWindowMessageFont();
}

juce::Font GlobalKobuLookAndFeel::getAlertWindowFont()
{
    return globalFont.has_value() ? getTextFont (14.0f) : AlertWindowLookAndFeel::getAlertWindowFont();
}

float GlobalKobuLookAndFeel::getKnobAngle (double position) noexcept
{
    // A sweep of 270 degrees that starts at -135: position 0.5 gives 0, the top, and 0.75 gives
    // 67.5 degrees. The position is not limited here, so 1.1 would land at 162 degrees, past the
    // end of the track.
    return (float) (4.71238898038469 * position - 2.356194490192345);
}

//==============================================================================
void GlobalKobuLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto on = button.getToggleState();

    fillComponentBackground (g, 0, 0, w, h - 2, &button, isMouseOver);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0xe6 : 0x66)));
    g.setFont (getTextFont (13.0f));

    // The text keeps 30 pixels free on the left for the round mark and 6 on the other sides; the
    // test ensures that what remains has a positive size.
    if (w > 36 && h > 12)
        g.drawText (button.getButtonText(), juce::Rectangle<float> (30.0f, 6.0f, (float) (w - 36), (float) (h - 12)),
                    juce::Justification::centredLeft, true);

    // The mark is a disc of 14 pixels inside a box of 16, centred in the square at the left end. A
    // button of 128 x 32 gives x0 = y0 = 9, so the disc covers 9 to 23 and the inner dot 12 to 20.
    const auto x0 = (juce::jmin (w, h) - 16) / 2 + 1;
    const auto y0 = (h - 16) / 2 + 1;

    g.setColour (juce::Colour (0x80000000));
    g.fillEllipse ((float) x0, (float) y0, 14.0f, 14.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0xcc : 0x33)));
    g.fillEllipse ((float) (x0 + 3), (float) (y0 + 3), 8.0f, 8.0f);
}

void GlobalKobuLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height,
                                              float, float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using namespace globalLafHelpers;

    const auto background = slider.findColour (juce::Slider::backgroundColourId);
    const auto thumb = slider.findColour (juce::Slider::thumbColourId);
    const auto track = slider.findColour (juce::Slider::trackColourId);

    // This style uses the pixel positions passed in and returns before the transparency layer
    // further down is opened, so it needs no matching end call.
    if (style == juce::Slider::TwoValueHorizontal)
    {
        g.setColour (background);
        g.fillAll();

        g.setColour (thumb);
        // One pixel larger on each side, so that the edges of the fill lie under the lines drawn
        // next. The lower limit of 0 keeps the size valid if the two positions are crossed.
        g.fillRect (juce::Rectangle<float> (minSliderPos - 1.0f, -1.0f,
                                            juce::jmax (maxSliderPos - minSliderPos + 2.0f, 0.0f),
                                            juce::jmax ((float) height + 2.0f, 0.0f)));

        g.setColour (track);
        g.drawRect (0, 0, width, height, 1);
        g.drawLine (minSliderPos, 0.0f, minSliderPos, (float) height, 1.0f);
        g.drawLine (maxSliderPos, 0.0f, maxSliderPos, (float) height, 1.0f);

        // The number of decimals follows the step size: 0.01 gives 2, while 10 gives -1, which is
        // raised to 0. An interval of 0 has an infinite logarithm, which must be caught before the
        // conversion to int.
        const auto logInterval = -std::log10 (slider.getInterval());
        const auto decimals = std::isfinite (logInterval) ? juce::jmax (0, (int) logInterval) : 0;

        const auto text = juce::String (slider.getMinValue(), decimals) + " - " + juce::String (slider.getMaxValue(), decimals);

        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
        g.setFont (getTextFont (13.0f));
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
        return;
    }

    const auto disabled = ! slider.isEnabled();

    // The layer dims the finished bar as a whole, so overlapping parts don't show through one
    // another. It must be closed at the end of the method, which rules out a return in between.
    if (disabled)
        g.beginTransparencyLayer (0.4f);

    // The fill follows the slider's value and skew rather than the position arguments, which this
    // part ignores.
    const auto p = (float) getSkewedPosition (slider, false);
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();

    g.setColour (background);
    g.fillAll();
    g.setColour (thumb);

    // A vertical bar grows from the bottom: with a height of 100 and p = 0.25 it starts at y = 75
    // and is 25 high. Styles other than the two bars get just the background and the frame.
    if (style == juce::Slider::LinearBarVertical)
        g.fillRect (juce::Rectangle<float> (0.0f, h * (1.0f - p), w, h * p));
    else if (style == juce::Slider::LinearBar)
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * p, h));

    g.setColour (track);
    g.drawRect (0, 0, slider.getWidth(), slider.getHeight(), 1);

    if (disabled)
        g.endTransparencyLayer();
}

void GlobalKobuLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    using namespace globalLafHelpers;

    // The false argument means "not read-only", so isTextBoxEditable() holds afterwards and the
    // condition is no longer met at the next paint.
    if (slider.getTextBoxPosition() != juce::Slider::TextBoxRight || ! slider.isTextBoxEditable()
        || slider.getTextBoxWidth() != 80 || slider.getTextBoxHeight() != 28)
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 28);

    const auto enabled = slider.isEnabled();

    if (! enabled)
        g.beginTransparencyLayer (0.4f);

    fillComponentBackground (g, 12, 10, slider.getWidth() - 12, 30, &slider, false);

    auto values = readModulationDisplayValues (slider.getProperties());

    // Without modulation the knob shows the slider's own position, limited to 0 ... 1 so that the
    // pointer and the arc stay on the track.
    if (! values.modulationActive)
        values.valueNormalized = getSkewedPosition (slider, true);

    const auto range = slider.getRange();
    // A range that mirrors around zero counts as bipolar: -100 ... 100 does, 0 ... 1 and -50 ...
    // 100 don't.
    const auto bipolar = range.getEnd() == -range.getStart();
    const auto hover = slider.isMouseOverOrDragging (true);
    const auto down = slider.isMouseButtonDown (false);
    const auto m = juce::jmin (slider.getWidth(), slider.getHeight());
    const juce::Rectangle<float> knobArea (0.0f, 2.0f, (float) m, (float) slider.getHeight());

    paintModulationKnob (g, bipolar, hover, down, enabled, knobArea, values);

    const auto dragState = (int) slider.getProperties().getWithDefault ("modulationDragState", 0);

    // State 2 gives a highlight twice as strong as state 1; other values leave the knob as it is.
    // It is filled after the knob and therefore lies over it.
    if (dragState == 1 || dragState == 2)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (dragState == 1 ? 0x33 : 0x66)));
        g.fillRoundedRectangle (knobArea, (float) m * 0.5f);
    }

    g.setColour (juce::Colour (0xb2ffffff));
    g.setFont (getTextFont (14.0f, false));
    g.drawText (slider.getName(), juce::Rectangle<float> (45.0f, 13.0f, (float) ((int) ((float) slider.getWidth() * 0.5391f) + 10), 12.0f),
                juce::Justification::centred, true);

    if (! enabled)
        g.endTransparencyLayer();
}

void GlobalKobuLookAndFeel::paintModulationKnob (juce::Graphics& g, bool bipolar, bool hover, bool down, bool enabled,
                                                 juce::Rectangle<float> area, const ModulationDisplayValue& values)
{
    using namespace globalLafHelpers;

    // Has to come before the first use of the member paths; calls after the first return at once.
    prepareKnobPaths();

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto v = values.valueNormalized;
    const auto s = values.scaledValue;
    const auto a = values.addValue;
    // Insets and most strokes are multiples of a sixteenth of the width, so they grow with the
    // knob: a width of 48 gives u = 3 and a value arc of 4.2 pixels.
    const auto u = w / 16.0f;

    // The distance from the rest position, which controls how strongly the body and the arcs are
    // coloured. A bipolar knob at 0.25 gives 0.5 and at the centre 0, while a unipolar one gives
    // its value.
    const auto intensity = (float) juce::jlimit (0.0, 1.0, bipolar ? std::abs (v - 0.5) * 2.0 : v);

    // The strokes and ellipses are built into member paths, whose storage every paint reuses.
    const auto fillStroke = [&g, this] (const juce::Path& source, float thickness)
    {
        // This replaces the contents of stroked, which keeps the new outline until the next call;
        // the second fill of the value arc relies on that.
        stroke (thickness).createStrokedPath (stroked, source);
        g.fillPath (stroked);
    };

    const auto fillEllipse = [&g, this] (juce::Rectangle<float> r)
    {
        ellipse.clear();
        ellipse.addEllipse (r);
        g.fillPath (ellipse);
    };

    // Shadow and body.
    const juce::Rectangle<float> r1 (x + u, y + u, juce::jmax (w - 2.0f * u, 0.0f), juce::jmax (h - 2.0f * u, 0.0f));

    g.setColour (juce::Colour (0x33000000));
    fillEllipse (r1);

    // The sum goes from 0.3 at rest to 0.8 for a hovered knob at full intensity.
    const auto bodyAlpha = alphaByte (0.3f + 0.3f * intensity + (hover ? 0.2f : 0.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour ((bodyAlpha << 24) | 0x666666u), 0.0f, 0.0f,
                                             juce::Colour (0xff111111), 0.0f, h, false));
    fillEllipse ({ x + 2.0f * u, y + 2.0f * u, juce::jmax (w - 4.0f * u, 0.0f), juce::jmax (h - 4.0f * u, 0.0f) });

    // The arcs.
    auto& arc1 = arcs[0];
    auto& arc2 = arcs[1];
    auto& arc3 = arcs[2];

    resetArc (arc1);
    resetArc (arc2);
    resetArc (arc3);

    // Different limits mean that the modulation covers a band: arc1 then shows the band and arc2
    // runs from the value to the modulated result. That result already contains the added amount,
    // so arc3 stays empty.
    if (values.modMinValue != values.modMaxValue)
    {
        addArc (arc1, getKnobAngle (values.modMinValue), getKnobAngle (values.modMaxValue));
        addArc (arc2, getKnobAngle (v), getKnobAngle (s + a));
        arc3.clear();
    }
    else
    {
        const auto e = values.modulationActive ? juce::jlimit (0.0, 1.0, s + a) : v;
        auto angleE = e < 0.0 ? -knobEndAngle : (e > 1.0 ? knobEndAngle : getKnobAngle (e));
        // A bipolar arc grows from the top in either direction, a unipolar one from the lower left
        // end.
        auto start = bipolar ? 0.0f : -knobEndAngle;
        auto angleV = getKnobAngle (v);
        auto angleS = getKnobAngle (s);

        // At the exact centre the arc would have no length and vanish, so a short tick of 0.08
        // radians is drawn across the top instead.
        if (bipolar && v == 0.5)
        {
            start = -0.04f;
            angleV = angleS = angleE = 0.04f;
        }

        addArc (arc1, start, angleV);

        if (values.modulationActive)
        {
            addArc (arc2, start, angleS);

            // The added part continues where the scaled part ends: a unipolar knob with s = 0.5
            // and a = 0.25 has arc2 from -135 to 0 degrees and arc3 from 0 to 67.5. Equal angles
            // leave nothing to add.
            if (angleS != angleE)
                addArc (arc3, angleS, angleE);
        }
    }

    // Track.
    // Track: the stroke of the fitted ring is the same for every knob of a size, so it is
    // kept (at the origin) and only moved.
    g.setColour (juce::Colour (0xff111118));
    // The ring is rescaled in place from wherever the last paint left it, and must be at r1 before
    // a new stroke is made, since the translation below assumes that position.
    PathFactory::scalePath (knobRingPath, r1);

    // Comparing without the origin makes the size alone decide, so knobs of one size at different
    // places share the stroke. The test for an empty area covers the initial state, in which
    // nothing has been stroked yet.
    if (r1.withZeroOrigin() != trackArea || trackArea.isEmpty())
    {
        trackArea = r1.withZeroOrigin();
        stroke (2.0f * u).createStrokedPath (trackStroke, knobRingPath, juce::AffineTransform::translation (-r1.getX(), -r1.getY()));
    }

    g.fillPath (trackStroke, juce::AffineTransform::translation (r1.getX(), r1.getY()));

    // Value arc, twice (stroked once, filled twice).
    const juce::uint32 rgb = down ? 0x9099aau : 0x808899u;
    // A pressed knob gets a slightly thicker arc, and through r2 further down a slightly smaller
    // pointer.
    const auto thickness = down ? 1.55f * u : 1.4f * u;

    g.setColour (juce::Colour (0x1a000000u | rgb));
    PathFactory::scalePath (arc1, r1);
    fillStroke (arc1, thickness);

    // The opacity rises from one half at rest to full at the greatest intensity.
    const auto c2 = juce::Colour ((alphaByte (0.5f + 0.5f * intensity) << 24) | rgb);

    // A modulated knob draws its value arc (or the band that the modulation can reach) dark,
    // and the modulated value above it in the arc's colour.
    g.setColour (values.modulationActive ? juce::Colour (0xff444444) : c2);
    // Still the outline of arc1, so no other stroke may be made between the two fills.
    g.fillPath (stroked);

    if (values.modulationActive)
    {
        g.setColour (c2);
        PathFactory::scalePath (arc2, r1);
        // This thickness is in pixels and, unlike that of the value arc, does not depend on the
        // size of the knob.
        fillStroke (arc2, 3.8f);

        if (a != 0.0)
        {
            // An amount that pushes the value away from rest is drawn in the arc's colour, one
            // that pulls it back in dark grey. For a bipolar knob at 0.75, a = 0.1 leads away and
            // a = -0.1 leads back; at or below the centre the signs swap.
            const auto awayFromRest = bipolar ? (v > 0.5 ? a > 0.0 : a < 0.0) : a > 0.0;
            const auto base = awayFromRest ? c2 : juce::Colour (0xff444444);

            g.setColour (base.withMultipliedBrightness (1.3f));
            PathFactory::scalePath (arc3, r1);
            fillStroke (arc3, 3.8f);
        }
    }

    // Pointer, or the ring of a disabled knob.
    if (enabled)
    {
        g.setColour (juce::Colour (hover ? 0xffb2b2b2 : 0xffaaaaaa));

        const juce::Rectangle<float> r2 (x + thickness, y + thickness,
                                         juce::jmax (w - 2.0f * thickness, 0.0f), juce::jmax (h - 2.0f * thickness, 0.0f));
        PathFactory::scalePath (knobPointerPath, r2);

        // Rotate a copy: turning knobPointerPath itself would add up from paint to paint and
        // change the bounds by which it is fitted.
        pointer = knobPointerPath;
        // The notch is drawn at the maximum, so the path is turned back by the missing part of 270
        // degrees: not at all for v = 1, by 135 degrees for 0.5, which puts the notch at the top,
        // and by 270 for 0.
        pointer.applyTransform (juce::AffineTransform::rotation ((float) ((1.0 - v) * (-1.5 * juce::MathConstants<double>::pi)),
                                                                 x + w * 0.5f, y + h * 0.5f));
        g.fillPath (pointer);
    }
    else
    {
        g.setColour (juce::Colour (0xff888888));
        ellipse.clear();
        ellipse.addEllipse (x + 2.9f * u, y + 2.9f * u, juce::jmax (w - 5.8f * u, 0.0f), juce::jmax (h - 5.8f * u, 0.0f));
        fillStroke (ellipse, 1.6f * u);
    }
}

//==============================================================================
juce::Label* GlobalKobuLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asks for the text box takes ownership of the label.
    auto* label = new juce::Label ("Textbox");
    label->setFont (getTextFont (13.0f));
    label->setEditable (false, false, false);
    label->setJustificationType (juce::Justification::centred);

    juce::Colour text, highlighted;

    if (slider.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag)
    {
        text = juce::Colour (0x66ffffff);
        highlighted = juce::Colours::black;
    }
    else
    {
        text = slider.findColour (juce::Slider::textBoxTextColourId);
        // The text colour also serves as the selection background, so selected text turns black on
        // a bright colour and white on a dark one to stay readable.
        highlighted = text.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
    }

    ExplicitColours()
        .set (juce::CaretComponent::caretColourId, juce::Colours::white)
        .set (juce::Label::textColourId, text)
        .set (juce::Label::textWhenEditingColourId, text)
        .set (juce::TextEditor::highlightColourId, text)
        .set (juce::TextEditor::focusedOutlineColourId, text)
        .set (juce::TextEditor::highlightedTextColourId, highlighted)
        .applyTo (*label);

    return label;
}

juce::Slider::SliderLayout GlobalKobuLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V2::getSliderLayout (slider);

    // Places the box 3 pixels above the lower edge: a slider 48 high with a box of 28 gives y =
    // 17.
    if (slider.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag)
        layout.textBoxBounds.setY (slider.getHeight() - layout.textBoxBounds.getHeight() - 3);

    return layout;
}

} // namespace kobu
