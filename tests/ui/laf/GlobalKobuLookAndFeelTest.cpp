// The global look-and-feel: the modulation knob's colours and arcs, the framework knob around
// it (text box, bipolar ranges, drag state), the toggle button and the linear bars; and the
// knobs as a musician sees them, against reference images.

#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/laf/ModulationDisplayProperties.h"

#include "support/ComponentImage.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace knobTestHelpers
{
    ModulationDisplayValue valueAt (double v)
    {
        ModulationDisplayValue d;
        d.valueNormalized = v;
        d.scaledValue = v;
        return d;
    }

    struct Painted
    {
        std::unique_ptr<RecordingGraphics> graphics;
        std::vector<juce::Colour> colours;
    };

    Painted paintKnob (GlobalKobuLookAndFeel& laf, bool bipolar, bool hover, bool down, bool enabled,
                       const ModulationDisplayValue& values, float size = 48.0f)
    {
        Painted p;
        p.graphics = std::make_unique<RecordingGraphics> ((int) size, (int) size);
        laf.paintModulationKnob (p.graphics->get(), bipolar, hover, down, enabled, { 0.0f, 0.0f, size, size }, values);
        p.colours = p.graphics->getSetColours();
        return p;
    }

    /** A framework knob: rotary, 0 ... 1, its text box to the right. */
    struct Knob : public juce::Slider
    {
        Knob (GlobalKobuLookAndFeel& laf, double value, const juce::String& name = "Cutoff")
            : juce::Slider (name)
        {
            setLookAndFeel (&laf);
            setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 28);
            setRange (0.0, 1.0, 0.01);
            setValue (value, juce::dontSendNotification);
            setColour (0xff123533, juce::Colour (0x66333333));
            setColour (0xff123534, juce::Colour (0xfb111111));
            setColour (0xff123535, juce::Colour (0x4cffffff));
            setSize (140, 48);
        }

        ~Knob() override { setLookAndFeel (nullptr); }
    };
}

using namespace knobTestHelpers;

TEST (ModulationKnob, BodyAndValueArcFollowTheValue)
{
    GlobalKobuLookAndFeel laf;

    struct Case
    {
        double value;
        bool hover, down;
        juce::uint32 body, arc;
    };

    // The body's gradient starts at 0.3 + 0.3 x value (+ 0.2 hovered) of alpha, the value arc's
    // second pass at 0.5 + 0.5 x value; pressing shifts the arc colour.
    const Case cases[] = {
        { 0.0, false, false, 0x4c666666, 0x80808899 },
        { 0.0, true, false, 0x80666666, 0x80808899 },
        { 1.0, false, false, 0x99666666, 0xff808899 },
        { 1.0, false, true, 0x99666666, 0xff9099aa },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + (c.hover ? " hover" : "") + (c.down ? " down" : ""));
        const auto p = paintKnob (laf, false, c.hover, c.down, true, valueAt (c.value));

        // Shadow, body, track, value arc twice, pointer (at 0 the value arc has no length:
        // its colours are set, nothing is filled).
        ASSERT_EQ (p.colours.size(), 6u);
        EXPECT_EQ (p.colours[0], juce::Colour (0x33000000));
        EXPECT_EQ (p.colours[1], juce::Colour (c.body));
        EXPECT_EQ (p.colours[2], juce::Colour (0xff111118));
        EXPECT_EQ (p.colours[3], juce::Colour ((c.arc & 0x00ffffffu) | 0x1a000000u));
        EXPECT_EQ (p.colours[4], juce::Colour (c.arc));
        EXPECT_EQ (p.colours[5], juce::Colour (c.hover ? 0xffb2b2b2 : 0xffaaaaaa));
    }
}

TEST (ModulationKnob, ThePointerTurnsWithTheValue)
{
    GlobalKobuLookAndFeel laf;

    // The pointer is a ring with a notch, at the knob's position: 135 degrees clockwise from
    // the top (lower right) at 1, 135 degrees anticlockwise (lower left) at 0, the top at 0.5.
    const auto isOpenTowards = [&] (double v, float degrees)
    {
        const auto p = paintKnob (laf, false, false, false, true, valueAt (v), 160.0f);
        const auto& pointer = p.graphics->getFills().back().path;
        const auto b = pointer.getBounds();
        const auto r = b.getWidth() * 0.5f * 0.75f;
        const auto a = juce::degreesToRadians (degrees);
        return ! pointer.contains (b.getCentreX() + r * std::sin (a), b.getCentreY() - r * std::cos (a));
    };

    EXPECT_TRUE (isOpenTowards (1.0, 135.0f));
    EXPECT_FALSE (isOpenTowards (1.0, -135.0f));
    EXPECT_TRUE (isOpenTowards (0.0, -135.0f));
    EXPECT_FALSE (isOpenTowards (0.0, 135.0f));
    EXPECT_TRUE (isOpenTowards (0.5, 0.0f));
    EXPECT_FALSE (isOpenTowards (0.5, 180.0f));
}

TEST (ModulationKnob, BipolarKnobsShowAMarkAtTheTopWhenCentred)
{
    GlobalKobuLookAndFeel laf;
    auto p = paintKnob (laf, true, false, false, true, valueAt (0.5), 160.0f);

    // The value arc (fourth and fifth fill) runs from -0.04 to +0.04 rad: a short mark at the top.
    const auto arc = p.graphics->getFills()[4].bounds;
    EXPECT_LT (arc.getWidth(), 20.0f);
    EXPECT_LT (arc.getBottom(), 40.0f);
    EXPECT_NEAR (arc.getCentreX(), 80.0f, 2.0f);

    // At 0.25 it runs from the top anticlockwise to -67.5 degrees: left of the centre only.
    p = paintKnob (laf, true, false, false, true, valueAt (0.25), 160.0f);
    const auto quarter = p.graphics->getFills()[4].bounds;
    EXPECT_LT (quarter.getRight(), 82.0f);
    EXPECT_LT (quarter.getBottom(), 80.0f);

    // The body is as bright as the distance from the centre: 0.3 + 0.3 x 0.5 of alpha.
    EXPECT_EQ (p.colours[1], juce::Colour (0x73666666));
}

TEST (ModulationKnob, ModulationArcs)
{
    GlobalKobuLookAndFeel laf;

    auto v = valueAt (0.5);
    v.modulationActive = true;
    v.scaledValue = 0.3;

    // A positive addition on a unipolar knob: the arc colour, brighter; a negative one 0xff444444 brighter.
    v.addValue = 0.2;
    auto p = paintKnob (laf, false, false, false, true, v);
    ASSERT_EQ (p.colours.size(), 8u);
    EXPECT_EQ (p.colours[4], juce::Colour (0xff444444));     // the value arc while modulated
    EXPECT_EQ (p.colours[5], juce::Colour (0xbf808899));     // the modulated value
    EXPECT_EQ (p.colours[6], juce::Colour (0xbf808899).withMultipliedBrightness (1.3f));

    v.addValue = -0.1;
    p = paintKnob (laf, false, false, false, true, v);
    ASSERT_EQ (p.colours.size(), 8u);
    EXPECT_EQ (p.colours[6], juce::Colour (0xff585858));

    // A band of modulation shows the band, whatever the value; the 3.8 pixel arc runs from the
    // value to the modulated value.
    v.modMinValue = 0.2;
    v.modMaxValue = 0.8;
    v.addValue = 0.0;
    p = paintKnob (laf, false, false, false, true, v, 160.0f);
    const auto band = p.graphics->getFills()[4].bounds;
    EXPECT_NEAR (band.getCentreX(), 80.0f, 2.0f);
    EXPECT_LT (band.getBottom(), 80.0f);
}

TEST (ModulationKnob, AModulationBandIsDrawnInTheColoursOfAnyModulatedKnob)
{
    // With or without a band, a modulated knob's second pass of the value arc is 0xff444444
    // and the 3.8 pixel arc takes the value arc's colour at its intensity (c2).
    struct Case
    {
        bool bipolar;
        double value, modMin, modMax;
        juce::uint32 c2;
    };

    const Case cases[] = {
        { false, 0.5, 0.0, 0.0, 0xbf808899 },    // no band
        { false, 0.5, 0.2, 0.8, 0xbf808899 },    // a band around the value
        { false, 1.0, 0.1, 0.4, 0xff808899 },    // full intensity, a band below the value
        { true,  0.25, 0.3, 0.9, 0xbf808899 },   // bipolar: intensity |0.25 - 0.5| * 2
    };

    GlobalKobuLookAndFeel laf;

    for (const auto& c : cases)
    {
        auto v = valueAt (c.value);
        v.modulationActive = true;
        v.scaledValue = 0.3;
        v.modMinValue = c.modMin;
        v.modMaxValue = c.modMax;

        const auto p = paintKnob (laf, c.bipolar, false, false, true, v);
        ASSERT_GE (p.colours.size(), 6u);
        EXPECT_EQ (p.colours[4], juce::Colour (0xff444444)) << c.modMin << " ... " << c.modMax;
        EXPECT_EQ (p.colours[5], juce::Colour (c.c2)) << c.modMin << " ... " << c.modMax;
    }
}

TEST (ModulationKnob, ADisabledKnobShowsAGreyRingInsteadOfThePointer)
{
    GlobalKobuLookAndFeel laf;
    const auto p = paintKnob (laf, false, false, false, false, valueAt (0.7));
    EXPECT_EQ (p.colours.back(), juce::Colour (0xff888888));
    EXPECT_FALSE (p.graphics->usedColour (juce::Colour (0xffaaaaaa)));
}

TEST (ModulationKnob, AnEmptyAreaPaintsNothingVisibleAndBreaksNothing)
{
    GlobalKobuLookAndFeel laf;
    paintKnob (laf, false, false, false, true, valueAt (0.5), 0.0f);

    // The member paths survive the empty area: the next knob is painted as before.
    const auto p = paintKnob (laf, false, false, false, true, valueAt (1.0));
    EXPECT_EQ (p.colours[1], juce::Colour (0x99666666));
    EXPECT_TRUE (isPaintedIn (p.graphics->getImage(), { 20, 20, 8, 8 }));
}

TEST (GlobalKnob, KeepsItsTextBoxToTheRightAndReadsTheModulationPicture)
{
    GlobalKobuLookAndFeel laf;
    Knob knob (laf, 0.5);

    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 40, 10);
    paintIntoImage (knob);

    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (knob.getTextBoxWidth(), 80);
    EXPECT_EQ (knob.getTextBoxHeight(), 28);
    EXPECT_TRUE (knob.isTextBoxEditable());

    // The properties that the framework slider writes are what the knob draws.
    ModulationDisplayValue v = valueAt (0.5);
    v.modulationActive = true;
    v.scaledValue = 0.9;
    writeModulationDisplayValues (knob.getProperties(), v);
    const auto read = readModulationDisplayValues (knob.getProperties());
    EXPECT_TRUE (read.modulationActive);
    EXPECT_DOUBLE_EQ (read.scaledValue, 0.9);
}

TEST (GlobalKnob, ModulationPropertiesAreReadSafely)
{
    juce::NamedValueSet props;
    auto v = readModulationDisplayValues (props);
    EXPECT_FALSE (v.modulationActive);
    EXPECT_EQ (v.scaledValue, 0.0);

    // The band ends: not finite or denormal becomes 0, limited to 0 ... 1, the upper end
    // raised to the lower one.
    props.set ("modMinValue", 0.6);
    props.set ("modMaxValue", 0.2);
    v = readModulationDisplayValues (props);
    EXPECT_FLOAT_EQ ((float) v.modMinValue, 0.6f);
    EXPECT_FLOAT_EQ ((float) v.modMaxValue, 0.6f);

    props.set ("modMinValue", std::numeric_limits<double>::quiet_NaN());
    props.set ("modMaxValue", 7.0);
    v = readModulationDisplayValues (props);
    EXPECT_EQ (v.modMinValue, 0.0);
    EXPECT_EQ (v.modMaxValue, 1.0);
}

TEST (GlobalKnob, BipolarRangesAndTheDragState)
{
    GlobalKobuLookAndFeel laf;

    struct Case
    {
        double min, max, value;
        juce::uint32 body;
    };

    // Both at the middle of their range: a symmetric range rests there (dark body), any other
    // range shows half of its intensity.
    for (const auto& c : { Case { -1.0, 1.0, 0.0, 0x4c666666 }, Case { -1.0, 2.0, 0.5, 0x73666666 } })
    {
        Knob knob (laf, 0.0);
        knob.setRange (c.min, c.max);
        knob.setValue (c.value, juce::dontSendNotification);

        RecordingGraphics g (knob.getWidth(), knob.getHeight());
        laf.drawRotarySlider (g.get(), 0, 0, knob.getWidth(), knob.getHeight(), 0.0f, 0.0f, 0.0f, knob);
        EXPECT_TRUE (g.usedColour (juce::Colour (c.body))) << c.min << " ... " << c.max;
    }

    // Dragging a modulation source over the knob overlays a white circle.
    for (const auto& [state, alpha] : { std::pair { 1, 0x33 }, std::pair { 2, 0x66 } })
    {
        Knob knob (laf, 0.5);
        knob.getProperties().set ("modulationDragState", state);
        RecordingGraphics g (knob.getWidth(), knob.getHeight());
        laf.drawRotarySlider (g.get(), 0, 0, knob.getWidth(), knob.getHeight(), 0.0f, 0.0f, 0.0f, knob);
        EXPECT_TRUE (g.usedColour (juce::Colours::white.withAlpha ((juce::uint8) alpha))) << state;
    }
}

TEST (GlobalToggleAndBars, DrawAsSpecified)
{
    GlobalKobuLookAndFeel laf;

    // A toggle button 30 pixels wide has no room for its text.
    juce::ToggleButton narrow ("Sync");
    narrow.setSize (30, 30);
    RecordingGraphics g1 (30, 30);
    laf.drawToggleButton (g1.get(), narrow, false, false);
    for (const auto& f : g1.getFills())
        EXPECT_NE (f.kind, RecordedFill::Kind::glyph);

    juce::ToggleButton wide ("Sync");
    wide.setSize (120, 30);
    wide.setToggleState (true, juce::dontSendNotification);
    RecordingGraphics g2 (120, 30);
    laf.drawToggleButton (g2.get(), wide, false, false);
    EXPECT_TRUE (g2.usedColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc)));

    // A linear slider in LinearHorizontal shows its background and outline only; a bar its value.
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setRange (0.0, 1.0);
    bar.setValue (0.5, juce::dontSendNotification);
    bar.setSize (100, 20);
    RecordingGraphics g3 (100, 20);
    laf.drawLinearSlider (g3.get(), 0, 0, 100, 20, 0.0f, 0.0f, 0.0f, juce::Slider::LinearBar, bar);
    ASSERT_GE (g3.getFills().size(), 2u);
    EXPECT_EQ (g3.getFills()[1].bounds, juce::Rectangle<float> (0.0f, 0.0f, 50.0f, 20.0f));

    RecordingGraphics g4 (100, 20);
    laf.drawLinearSlider (g4.get(), 0, 0, 100, 20, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, bar);
    EXPECT_EQ (g4.getFills().size(), 2u);   // the background and the outline
}

TEST (GlobalToggleAndBars, TheTwoValueRangeIsWrittenWithTheIntervalsDecimals)
{
    GlobalKobuLookAndFeel laf;
    juce::Slider range (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    range.setRange (0.0, 1.0, 0.01);
    range.setMinAndMaxValues (0.25, 0.75, juce::dontSendNotification);
    range.setSize (200, 20);

    juce::Image image (juce::Image::ARGB, 200, 20, true);
    juce::Graphics g (image);
    laf.drawLinearSlider (g, 0, 0, 200, 20, 0.0f, 50.0f, 150.0f, juce::Slider::TwoValueHorizontal, range);

    // The text is drawn into the middle of the slider.
    EXPECT_TRUE (isPaintedIn (image, { 80, 4, 40, 12 }));
}

//==============================================================================
TEST (KnobImages, MatchTheReferences)
{
    GlobalKobuLookAndFeel laf;

    struct Case
    {
        const char* name;
        double value;
        bool hover, down;
    };

    const Case cases[] = {
        { "knob-0", 0.0, false, false },
        { "knob-0.5", 0.5, false, false },
        { "knob-1", 1.0, false, false },
        { "knob-hovered", 0.5, true, false },
        { "knob-pressed", 0.5, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The knob alone, in a dark panel as the interface shows it.
        struct KnobView : public juce::Component
        {
            KnobView (GlobalKobuLookAndFeel& l, const Case& k) : laf (l), c (k) { setSize (64, 64); }

            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colour (0xff2b2b2b));
                laf.paintModulationKnob (g, false, c.hover, c.down, true, getLocalBounds().toFloat().reduced (8.0f), valueAt (c.value));
            }

            GlobalKobuLookAndFeel& laf;
            const Case& c;
        };

        KnobView view (laf, c);
        EXPECT_MATCHES_REFERENCE_IMAGES (view, c.name);
    }

    // The whole framework knob with its name and value box.
    struct Panel : public juce::Component
    {
        explicit Panel (GlobalKobuLookAndFeel& laf) : knob (laf, 0.7, "Cutoff")
        {
            addAndMakeVisible (knob);
            knob.setTopLeftPosition (8, 8);
            setSize (156, 64);
        }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xff2b2b2b)); }

        Knob knob;
    };

    Panel panel (laf);
    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "framework-knob");
}

} // namespace kobu::test
