// The look-and-feels of panels: property sheets, table headers, the dialogs' plain buttons
// and check boxes, the node graph's combo boxes and filmstrips; a property panel against
// reference images.

#include "ui/laf/BlackTextButtonLookAndFeel.h"
#include "ui/laf/FilmstripLookAndFeel.h"
#include "ui/laf/KoPropertyPanelLookAndFeel.h"
#include "ui/laf/TableHeaderLookAndFeel.h"
#include "ui/laf/VantraComboBoxLookAndFeel.h"

#include "support/ComponentImage.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (PropertyPanelLookAndFeel, LabelColumnAndContentArea)
{
    KoPropertyPanelLookAndFeel laf;
    juce::Value text;
    juce::TextPropertyComponent row (text, "Gain", 100, false);

    struct Case
    {
        int width;
        juce::Rectangle<int> content;
    };

    // The label column is a third of the width, at most 110: 300 gives 100, 600 would give 200 and
    // is held at 110, 20 gives 6. The content takes the rest less one pixel (300 - 100 - 1 = 199),
    // and its height is the row's 25 less 3.
    for (const auto& c : { Case { 300, { 100, 1, 199, 22 } }, Case { 600, { 110, 1, 489, 22 } }, Case { 20, { 6, 1, 13, 22 } } })
    {
        row.setSize (c.width, 25);
        EXPECT_EQ (laf.getPropertyComponentContentPosition (row), c.content) << c.width;
    }

    // Too narrow for a label: nothing is drawn.
    row.setSize (20, 25);
    RecordingGraphics narrow (20, 25);
    laf.drawPropertyComponentLabel (narrow.get(), 20, 25, row);
    EXPECT_TRUE (narrow.getFills().empty());

    // A disabled row's label is dimmer.
    row.setSize (300, 25);
    row.setEnabled (false);
    RecordingGraphics disabled (300, 25);
    laf.drawPropertyComponentLabel (disabled.get(), 300, 25, row);
    // 0x99 is 153 of 255, an alpha of 0.6. The first colour set is the one compared, so the
    // label's colour has to be set before any other.
    EXPECT_EQ (disabled.getSetColours().front(), juce::Colour (0x99dddddd));
}

TEST (PropertyPanelLookAndFeel, ButtonsAndBars)
{
    KoPropertyPanelLookAndFeel laf;

    juce::TextButton button ("Load");
    button.setSize (80, 20);
    button.setToggleState (true, juce::dontSendNotification);

    RecordingGraphics g (80, 20);
    // Toggled on, hovered and pressed at once, which gives three fills in a fixed order. The red
    // passed as the background colour is expected in none of them.
    laf.drawButtonBackground (g.get(), button, juce::Colours::red, true, true);
    ASSERT_EQ (g.getFills().size(), 3u);
    EXPECT_EQ (g.getFills()[0].getFirstColour(), juce::Colour (0x6690ffb1));
    EXPECT_EQ (g.getFills()[1].getFirstColour(), juce::Colour (0x1affffff));
    EXPECT_EQ (g.getFills()[2].getFirstColour(), juce::Colour (0x1affffff));

    RecordingGraphics text (80, 20);
    laf.drawButtonText (text.get(), button, false, false);
    // The button is still toggled on from above, so this is the text colour of the toggled state.
    EXPECT_EQ (text.getSetColours().front(), juce::Colours::black);

    struct Case
    {
        double min, max, skew, value;
        // The expected value bar in pixels; a width of 0 stands for no bar at all.
        float left, width;
    };

    // W = 100 - 2: a range around zero grows from the middle; others from the left, skewed.
    const Case cases[] = {
        { -1.0, 1.0, 1.0, 0.0, 0.0f, 0.0f },
        { -1.0, 1.0, 1.0, 1.0, 51.0f, 49.0f },
        { 0.0, 1.0, 0.5, 0.25, 2.0f, 49.0f },
    };

    // Traced with W = 98: -1 ... 1 at 1.0 starts in the middle, 2 + 49 = 51, and is 49 wide. 0 ...
    // 1 at 0.25 with a skew of 0.5 lies at 0.25 ^ 0.5 = 0.5 of the length, so it starts at 2 and
    // is also 49 wide; without the skew it would be 24.5.
    for (const auto& c : cases)
    {
        juce::Slider s;
        s.setRange (c.min, c.max);
        s.setSkewFactor (c.skew);
        s.setValue (c.value, juce::dontSendNotification);
        s.setSize (100, 20);

        RecordingGraphics bar (100, 20);
        laf.drawLinearSlider (bar.get(), 0, 0, 100, 20, 0.0f, 0.0f, 0.0f, juce::Slider::LinearBar, s);

        // At the centre of a symmetric range only the background is filled. There is no second
        // fill to look at, so the loop must go on before index 1 is read.
        if (c.width == 0.0f)
        {
            EXPECT_EQ (bar.getFills().size(), 1u);
            continue;
        }

        ASSERT_EQ (bar.getFills().size(), 2u) << c.value;
        EXPECT_NEAR (bar.getFills()[1].bounds.getX(), c.left, 0.01f) << c.value;
        EXPECT_NEAR (bar.getFills()[1].bounds.getWidth(), c.width, 0.01f) << c.value;
    }
}

TEST (PropertyPanelLookAndFeel, FontsChangeTogether)
{
    KoPropertyPanelLookAndFeel laf;
    const juce::Font font (19.0f);
    laf.setAllFonts (font);

    // The box has no size, so a font fitted to its height could not come out at 19; the label's
    // own font is not 19 high either. Both getters have to answer with the font given to
    // setAllFonts().
    juce::ComboBox box;
    juce::Label label;
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (box).getHeight(), 19.0f);
    EXPECT_FLOAT_EQ (laf.getLabelFont (label).getHeight(), 19.0f);
    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 19.0f);
}

TEST (PropertyPanelImage, MatchesTheReferences)
{
    KoPropertyPanelLookAndFeel laf;

    struct Sheet : public juce::Component
    {
        explicit Sheet (KoPropertyPanelLookAndFeel& l) : laf (l)
        {
            setLookAndFeel (&laf);

            // The rows are created with new and not deleted here: addSection() hands them to the
            // panel, which owns them from then on.
            juce::Array<juce::PropertyComponent*> oscillator;
            oscillator.add (new juce::TextPropertyComponent (name, "Name", 64, false));
            oscillator.add (new juce::SliderPropertyComponent (gain, "Gain", 0.0, 1.0, 0.01));
            oscillator.add (new juce::BooleanPropertyComponent (sync, "Sync", "Tempo sync"));
            oscillator.add (new juce::ChoicePropertyComponent (mode, "Mode", { "Sine", "Saw", "Square" }, { 0, 1, 2 }));

            panel.addSection ("Oscillator", oscillator);
            addAndMakeVisible (panel);
            // The content height is known only once the section has been added. Making the sheet
            // exactly that tall shows every row without a scroll bar in the reference image.
            setSize (300, panel.getTotalContentHeight());
            panel.setBounds (getLocalBounds());
        }

        // The sheet lets go of the look-and-feel before its members and the component itself are
        // destroyed, as JUCE expects.
        ~Sheet() override   { setLookAndFeel (nullptr); }

        KoPropertyPanelLookAndFeel& laf;
        // The rows refer to these values, so they set what the image shows. The 1 in mode is
        // looked up in { 0, 1, 2 } and selects the second choice, "Saw".
        juce::Value name { juce::var ("Lead") }, gain { juce::var (0.7) }, sync { juce::var (true) }, mode { juce::var (1) };
        juce::PropertyPanel panel;
    };

    Sheet sheet (laf);
    EXPECT_MATCHES_REFERENCE_IMAGES (sheet, "property-panel");
}

//==============================================================================
TEST (TableHeaderLookAndFeel, FlatCells)
{
    TableHeaderLookAndFeel laf;
    juce::TableHeaderComponent header;

    RecordingGraphics none (10, 20);
    // The canvas is 10 pixels wide but the column 0, so an empty record comes from the column's
    // width and not from the canvas.
    laf.drawTableHeaderColumn (none.get(), header, "Name", 1, 0, 20, false, false, 0);
    EXPECT_TRUE (none.getFills().empty());

    // Hover, press and sorting look the same; the last pixel column separates the cells.
    RecordingGraphics plain (100, 20), hovered (100, 20);
    laf.drawTableHeaderColumn (plain.get(), header, "Name", 1, 100, 20, false, false, 0);
    laf.drawTableHeaderColumn (hovered.get(), header, "Name", 1, 100, 20, true, true, juce::TableHeaderComponent::sortedForwards);
    // The cell is 99 of the 100 pixels wide, which leaves the last column to the separator.
    EXPECT_EQ (plain.getFills().front().bounds, juce::Rectangle<float> (0.0f, 0.0f, 99.0f, 20.0f));
    EXPECT_EQ (plain.getSetColours(), hovered.getSetColours());
    EXPECT_EQ (plain.getSetColours().back(), juce::Colour (0xa2ffffff));
}

//==============================================================================
TEST (BlackTextButtonLookAndFeel, TranslucentButtonsAndCheckBoxes)
{
    BlackTextButtonLookAndFeel laf;

    struct Case
    {
        bool highlighted, down, enabled;
        // Alphas of the white gradient's two ends. The bottom is about 0.1 below the top in each
        // case: 0x4c and 0x33 are 0.3 and 0.2.
        juce::uint8 top, bottom;
    };

    // Hovering and pressing each add about 0.1 to both ends. The disabled button is the dimmest
    // although its hover and press flags are set, so being disabled has to win over them.
    const Case cases[] = {
        { false, false, true, 0x4c, 0x33 },
        { true, false, true, 0x66, 0x4c },
        { true, true, true, 0x80, 0x66 },
        { true, true, false, 0x33, 0x1a },
    };

    for (const auto& c : cases)
    {
        juce::TextButton b ("OK");
        b.setSize (80, 24);
        b.setEnabled (c.enabled);

        RecordingGraphics g (80, 24);
        laf.drawButtonBackground (g.get(), b, juce::Colours::red, c.highlighted, c.down);
        // A FillType holds a gradient only when it is a gradient fill; for a plain colour or an
        // image the pointer is null, so it is asserted before use. The reference points into g's
        // record and is valid only as long as g is.
        const auto& gradient = g.getFills().back().fill.gradient;
        ASSERT_NE (gradient, nullptr);
        EXPECT_EQ (gradient->getColour (0), juce::Colours::white.withAlpha (c.top));
        EXPECT_EQ (gradient->getColour (1), juce::Colours::white.withAlpha (c.bottom));
    }

    // Toggled on: a white outline under the fill.
    juce::TextButton on ("On");
    on.setSize (80, 24);
    on.setToggleState (true, juce::dontSendNotification);
    RecordingGraphics g (80, 24);
    laf.drawButtonBackground (g.get(), on, juce::Colours::red, false, false);
    // The order matters: the outline comes first and the translucent fill goes over it, so index 0
    // is the outline.
    ASSERT_EQ (g.getFills().size(), 2u);
    EXPECT_EQ (g.getFills()[0].getFirstColour(), juce::Colours::white);

    // A tall check box keeps its image at the top.
    juce::ToggleButton box ("Use the global sample folder");
    box.setSize (200, 40);
    RecordingGraphics check (200, 40);
    laf.drawToggleButton (check.get(), box, false, false);
    EXPECT_EQ (check.getFills().front().kind, RecordedFill::Kind::image);
    // Centred in a height of 40, the 18 pixel image would start at y = 11; it has to stay at 3.
    EXPECT_EQ (check.getFills().front().bounds, juce::Rectangle<float> (0.0f, 3.0f, 18.0f, 18.0f));

    EXPECT_EQ (laf.tickOnImage.getWidth(), 18);
    // The 3 x 3 pixels in the top right corner lie outside the box itself, so only the tick can
    // paint them. This tells the two images apart.
    EXPECT_TRUE (isPaintedIn (laf.tickOnImage, { 15, 0, 3, 3 }));     // the tick leaves the box
    EXPECT_FALSE (isPaintedIn (laf.tickOffImage, { 15, 0, 3, 3 }));
}

//==============================================================================
TEST (VantraComboBoxLookAndFeel, APillWithAFittedArrow)
{
    // A third of the height, 24 / 3 = 8, is both the margin and the arrow's side: x = 100 - 8 - 8
    // = 84.
    EXPECT_EQ (VantraComboBoxLookAndFeel::getArrowArea (100.0f, 24.0f), juce::Rectangle<float> (84.0f, 8.0f, 8.0f, 8.0f));

    const auto tall = VantraComboBoxLookAndFeel::getArrowArea (20.0f, 40.0f);
    // Here the margin is 40 / 3 = 13.33, and two of them exceed the width of 20. The area
    // collapses to a width of 0 at the left margin instead of turning negative.
    EXPECT_NEAR (tall.getX(), 13.33f, 0.01f);
    EXPECT_EQ (tall.getWidth(), 0.0f);

    VantraComboBoxLookAndFeel laf;
    juce::ComboBox box;
    box.setColour (juce::ComboBox::textColourId, juce::Colours::orange);
    box.setSize (100, 24);

    RecordingGraphics released (100, 24), pressed (100, 24);
    laf.drawComboBox (released.get(), 100, 24, false, 0, 0, 0, 0, box);
    laf.drawComboBox (pressed.get(), 100, 24, true, 0, 0, 0, 0, box);
    EXPECT_EQ (released.getSetColours(), pressed.getSetColours());
    // The arrow is drawn last, so the last colour and the last fill are its own: it takes the
    // box's text colour and fills exactly the area from getArrowArea().
    EXPECT_EQ (released.getSetColours().back(), juce::Colours::orange);
    EXPECT_EQ (released.getFills().back().bounds, juce::Rectangle<float> (84.0f, 8.0f, 8.0f, 8.0f));

    // The label stays grey, whatever the arrow's colour.
    std::unique_ptr<juce::Label> label (laf.createComboBoxTextBox (box));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffaaaaaa));
}

//==============================================================================
TEST (FilmstripLookAndFeel, FramesFollowTheValueAndState)
{
    // A strip of 64 frames, each 10 x 10, the frame index written into its red channel.
    juce::Image strip (juce::Image::ARGB, 10, 640, true);

    // Steps of 4 keep the largest index within a byte (63 * 4 = 252), and dividing the red value
    // by 4 gives the index back. Full alpha keeps the red value as written.
    for (int i = 0; i < 64; ++i)
        strip.clear ({ 0, i * 10, 10, 10 }, juce::Colour ((juce::uint8) (i * 4), 0, 0, (juce::uint8) 255));

    FilmstripLookAndFeel laf;
    // With true the frames are stacked downwards, so a frame is 640 / 64 = 10 pixels high and as
    // wide as the strip.
    laf.setFilmstripImage (strip, 64, true);
    EXPECT_EQ (laf.stripWidth, 10);
    EXPECT_EQ (laf.stripHeight, 10);

    juce::Slider knob;
    knob.setRange (0.0, 1.0);
    knob.setSize (10, 10);

    // Draws the knob at a value and reads the frame's index from the middle pixel. The slider
    // position is passed as 0 each time, so the frame can only follow the slider's own value.
    const auto frameShown = [&] (double value)
    {
        knob.setValue (value, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        laf.drawRotarySlider (g, 0, 0, 10, 10, 0.0f, 0.0f, 0.0f, knob);
        return image.getPixelAt (5, 5).getRed() / 4;
    };

    EXPECT_EQ (frameShown (1.0), 63);
    // The value is scaled by the last index and rounded down: 0.5 * 63 = 31.5 gives 31.
    EXPECT_EQ (frameShown (0.5), 31);
    EXPECT_EQ (frameShown (0.0), 0);

    // Disabled: half opacity.
    knob.setEnabled (false);
    juce::Image dim (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (dim);
        laf.drawRotarySlider (g, 0, 0, 10, 10, 0.0f, 0.0f, 0.0f, knob);
    }
    // The knob still stands at 0, and frame 0 is opaque black, so only the alpha can show the
    // dimming: half of 255 is about 0x80, with 1 allowed for rounding.
    EXPECT_NEAR (dim.getPixelAt (5, 5).getAlpha(), 0x80, 1);

    // Drawn at the scale from the top-left corner.
    knob.setEnabled (true);
    // At 0.5 the 10 x 10 frame covers 5 x 5 pixels, so the lower right quarter of the image has to
    // stay empty.
    laf.stripScale = 0.5f;
    juce::Image half (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (half);
        laf.drawRotarySlider (g, 0, 0, 10, 10, 0.0f, 0.0f, 0.0f, knob);
    }
    EXPECT_TRUE (isPaintedIn (half, { 0, 0, 5, 5 }));
    EXPECT_FALSE (isPaintedIn (half, { 5, 5, 5, 5 }));
}

TEST (FilmstripLookAndFeel, ToggleStripsOfTwoAndSixFrames)
{
    juce::Image strip (juce::Image::ARGB, 60, 10, true);

    // As above, but side by side and in steps of 40: the last frame has 5 * 40 = 200, which still
    // fits a byte.
    for (int i = 0; i < 6; ++i)
        strip.clear ({ i * 10, 0, 10, 10 }, juce::Colour ((juce::uint8) (i * 40), 0, 0, (juce::uint8) 255));

    FilmstripLookAndFeel laf;
    laf.setFilmstripImage (strip, 6, false);

    juce::ToggleButton button;
    button.setSize (10, 10);

    // Sets the toggle state on the button itself, while hover and press go in as arguments. The
    // state of the last call stays on the button.
    const auto frameShown = [&] (bool on, bool over, bool down)
    {
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        laf.drawToggleButton (g, button, over, down);
        return image.getPixelAt (5, 5).getRed() / 40;
    };

    // Off, on, off pressed, on pressed, off hovered, on hovered.
    EXPECT_EQ (frameShown (false, false, false), 0);
    EXPECT_EQ (frameShown (true, false, false), 1);
    // Pressed wins over hovered: with both flags set the frame is 2, not 4. The index is 1 when
    // on, plus 2 when pressed, or plus 4 when only hovered.
    EXPECT_EQ (frameShown (false, true, true), 2);
    EXPECT_EQ (frameShown (true, false, true), 3);
    EXPECT_EQ (frameShown (false, true, false), 4);
    EXPECT_EQ (frameShown (true, true, false), 5);

    // Four frames: the global look-and-feel's toggle instead.
    laf.setFilmstripImage (strip.getClippedImage ({ 0, 0, 40, 10 }), 4, false);
    // The clipped strip still has frames of 10 x 10, so it is the count of 4 that leads to the
    // other drawing, whose first fill is not an image.
    RecordingGraphics g (10, 10);
    laf.drawToggleButton (g.get(), button, false, false);
    EXPECT_NE (g.getFills().front().kind, RecordedFill::Kind::image);
}

} // namespace kobu::test
