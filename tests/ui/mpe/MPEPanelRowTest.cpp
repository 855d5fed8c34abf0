// The rows of the MPE panel and their look: the controls a bypassed modulator disables, the
// voice modes the mode box writes, the units of the sliders, the column layout and the bars
// the sliders draw.

#include "MPEPanelTestHelpers.h"

#include "modules/modulators/ui/mpe/MPEPanelFactory.h"
#include "modules/modulators/ui/mpe/MPEPanelLookAndFeel.h"
#include "modules/modulators/ui/mpe/MPEPanelRow.h"

namespace kobu::test
{

// Builds panel rows directly on a modulator, works their controls or sets the modulator
// beforehand, and checks that each side reflects the other. The fixture supplies the engine, the
// modulators and the panel that a row needs, and this empty subclass gives the row tests a suite
// name of their own. The look-and-feel tests need none of that: they call the drawing code on
// cleared images, or the bar geometry alone, and judge the result by pixels and rectangles. The
// last test looks up the icons that this drawing relies on.
class MPEPanelRowTest : public MPEPanelTest {};

TEST_F (MPEPanelRowTest, ABypassedModulatorDisablesIntensitySmoothingAndGesture)
{
    auto* m = addModulator ("PressMPE");
    auto& p = makePanel();

    for (bool bypassed : { false, true })
    {
        // Set before the row exists and without a notification, so the test covers the state that
        // a new row picks up on construction, not a live update.
        m->setBypassed (bypassed, dispatch::dontDispatch);
        MPEPanelRow row (*m, p);

        EXPECT_EQ (row.intensitySlider.isEnabled(), ! bypassed);
        EXPECT_EQ (row.smoothingSlider.isEnabled(), ! bypassed);
        EXPECT_EQ (row.gestureSelector.isEnabled(), ! bypassed);

        EXPECT_TRUE (row.modeSelector.isEnabled()) << bypassed;
        EXPECT_TRUE (row.defaultSlider.isEnabled()) << bypassed;
        EXPECT_TRUE (row.deleteButton.isEnabled()) << bypassed;
        // The meter and the curve display are disabled in both states; bypassing makes no
        // difference to them.
        EXPECT_FALSE (row.meter.isEnabled());
        EXPECT_FALSE (row.curveDisplay.isEnabled());
    }
}

TEST_F (MPEPanelRowTest, TheModeBoxWritesTheVoiceMode)
{
    // Ids 4 and 6 write the same attributes as 1 and 3 and set the bipolar flag as well.
    struct Case { Modulation::Mode mode; int id; float monophonic, retrigger; bool bipolar; };

    // Attribute values before each choice: monophonic 1, retrigger 1, not bipolar.
    const Case cases[] = {
        { Modulation::Pan, 1, 0.0f, 1.0f, false },   // Polyphonic leaves retrigger alone
        { Modulation::Pan, 2, 1.0f, 0.0f, false },
        { Modulation::Pan, 3, 1.0f, 1.0f, false },
        { Modulation::Pan, 4, 0.0f, 1.0f, true },
        { Modulation::Pan, 6, 1.0f, 1.0f, true },    // Retrigger Bipolar
        { Modulation::Gain, 2, 1.0f, 0.0f, false },
        { Modulation::Pitch, 1, 0.0f, 1.0f, false },
    };

    auto& p = makePanel();

    for (const auto& c : cases)
    {
        // A fresh modulator for each case, so no value carries over. It is declared before the
        // row, which refers to it, and is therefore destroyed after it.
        MPEModulator m (&mc, "ModeMPE", 8, c.mode);
        // Both attributes start at 1, so an expected 0 proves that the choice wrote it.
        m.setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::dontDispatch);
        m.setAttribute (EnvelopeModulator::Retrigger, 1.0f, dispatch::dontDispatch);
        // Starting the gain case with the flag on makes an unwanted write visible: it would come
        // back as false.
        m.setBipolar (c.mode == Modulation::Gain);   // a gain modulator's flag is never touched

        MPEPanelRow row (m, p);
        // Only the pan modulator offers the bipolar variants, which double the three voice modes
        // to six.
        EXPECT_EQ (row.modeSelector.getNumItems(), c.mode == Modulation::Pan ? 6 : 3) << c.mode;

        // The synchronous notification runs the box's listeners inside this call, so the
        // attributes can be read straight afterwards.
        row.modeSelector.setSelectedId (c.id, juce::sendNotificationSync);

        EXPECT_EQ (m.getAttribute (EnvelopeModulator::Monophonic), c.monophonic) << c.mode << " " << c.id;
        EXPECT_EQ (m.getAttribute (EnvelopeModulator::Retrigger), c.retrigger) << c.mode << " " << c.id;
        EXPECT_EQ (m.isBipolar(), c.mode == Modulation::Gain ? true : c.bipolar) << c.mode << " " << c.id;

        // Shown back as chosen.
        row.updateModeSelector();
        // The gain case shows that the flag must not affect its selection: it is bipolar
        // throughout, yet id 2 has to come back, not a bipolar id that its box does not contain.
        EXPECT_EQ (row.modeSelector.getSelectedId(), c.id) << c.mode;
    }
}

TEST_F (MPEPanelRowTest, PitchModulatorsShowSemitones)
{
    auto* pitch = addModulator ("GlideMPE", Modulation::Pitch);
    auto* gain = addModulator ("PressMPE");
    auto& p = makePanel();

    MPEPanelRow pitchRow (*pitch, p);
    EXPECT_EQ (juce::Range<double> (pitchRow.intensitySlider.getMinimum(), pitchRow.intensitySlider.getMaximum()), juce::Range<double> (-12.0, 12.0));
    EXPECT_EQ (juce::Range<double> (pitchRow.defaultSlider.getMinimum(), pitchRow.defaultSlider.getMaximum()), juce::Range<double> (-12.0, 12.0));
    EXPECT_TRUE (pitchRow.intensitySlider.getTextFromValue (3.0).endsWith (" st.")) << pitchRow.intensitySlider.getTextFromValue (3.0);

    MPEPanelRow gainRow (*gain, p);
    EXPECT_EQ (juce::Range<double> (gainRow.intensitySlider.getMinimum(), gainRow.intensitySlider.getMaximum()), juce::Range<double> (0.0, 1.0));
    EXPECT_EQ (juce::Range<double> (gainRow.smoothingSlider.getMinimum(), gainRow.smoothingSlider.getMaximum()), juce::Range<double> (0.0, 2000.0));
    // On a linear scale 200 of 2000 would sit at 0.1, so this pins the skew. The tolerance allows
    // for the rounding of the logarithms and powers involved.
    EXPECT_NEAR (gainRow.smoothingSlider.valueToProportionOfLength (200.0), 0.5, 1.0e-6) << "200 ms in the middle";
    EXPECT_FALSE (gainRow.smoothingSlider.isScrollWheelEnabled());
}

TEST_F (MPEPanelRowTest, ColumnsLineUpWithTheHeader)
{
    auto* m = addModulator ("PressMPE");
    auto& p = makePanel();
    MPEPanelRow row (*m, p);

    struct Case { int width; juce::Rectangle<int> mode, intensity, meter, deleteButton; };

    // The mode, intensity and meter columns are inset by 2 pixels: mode occupies 180 to 280 and is
    // drawn from 182, 96 wide. The button sits in the last 36 pixels, inset by 8 (900 - 36 + 8 =
    // 872). Where no width is left, the inset still moves x while the width stops at 0: at 710 the
    // button lands on 718, and at 300 the intensity and meter columns both collapse to 302.
    const Case cases[] = {
        { 900, { 182, 2, 96, 32 }, { 332, 2, 96, 32 }, { 632, 2, 76, 32 }, { 872, 8, 20, 20 } },
        { 710, { 182, 2, 96, 32 }, { 332, 2, 96, 32 }, { 632, 2, 76, 32 }, { 718, 8, 0, 20 } },
        { 300, { 182, 2, 96, 32 }, { 302, 2, 0, 32 }, { 302, 2, 0, 32 }, { 308, 8, 0, 20 } },
    };

    for (const auto& c : cases)
    {
        row.setSize (c.width, 36);
        // Not part of the table because it is the same at every width: this column has no inset
        // and fills the full height of the row.
        EXPECT_EQ (row.gestureSelector.getBounds(), juce::Rectangle<int> (100, 0, 80, 36)) << c.width;
        EXPECT_EQ (row.modeSelector.getBounds(), c.mode) << c.width;
        EXPECT_EQ (row.intensitySlider.getBounds(), c.intensity) << c.width;
        EXPECT_EQ (row.meter.getBounds(), c.meter) << c.width;
        EXPECT_EQ (row.deleteButton.getBounds(), c.deleteButton) << c.width;
    }
}

TEST_F (MPEPanelRowTest, DisconnectingFromTheRow)
{
    auto* m = addModulator ("PressMPE");
    // Connected and then selected, so that both checks at the end start from a state that the
    // click has to undo.
    mpe().addConnection (m);
    auto& p = makePanel();
    p.selectModulator (m);

    MPEPanelRow row (*m, p);
    row.deleteButton.triggerClick();
    // triggerClick() only posts a message; the button's action runs here.
    dispatchPendingMessages();

    EXPECT_EQ (mpe().getNumGestures(), 0);
    EXPECT_EQ (p.getSelectedModulator(), nullptr);
}

//==============================================================================
TEST (MPEPanelLookAndFeel, SliderBars)
{
    struct Case { double value, low, high, skew; juce::Rectangle<float> bar; };

    // The bars lie 2 pixels inside a 100 x 20 slider, so a full positive range is 96 wide and 0.5
    // gives 48. With the skew, 0.25 to the power of 0.5 is 0.5, which again gives 48. A range that
    // spans zero grows from the centre at 51: to the right for positive values, to the left for
    // negative ones.
    const Case cases[] = {
        { 0.0, -1.0, 1.0, 1.0, { 51.0f, 2.0f, 0.0f, 16.0f } },    // centred, width 0
        { 1.0, -1.0, 1.0, 1.0, { 51.0f, 2.0f, 49.0f, 16.0f } },
        { -1.0, -1.0, 1.0, 1.0, { 2.0f, 2.0f, 49.0f, 16.0f } },
        { 0.5, 0.0, 1.0, 1.0, { 2.0f, 2.0f, 48.0f, 16.0f } },
        { 0.25, 0.0, 1.0, 0.5, { 2.0f, 2.0f, 48.0f, 16.0f } },     // a positive range uses the skew
    };

    for (const auto& c : cases)
        EXPECT_EQ (MPEPanelLookAndFeel::getBarArea (c.value, { c.low, c.high }, c.skew, 100, 20), c.bar) << c.value << " " << c.low;
}

TEST (MPEPanelLookAndFeel, SwitchFillsAndTheBypassIcon)
{
    // Blue fill for the on state, red line colour for the press, green icon. Pixel (1, 1) lies
    // outside the icon; (50, 4) inside the icon's bar only while it is drawn untransformed
    // (a switch of 8 pixels or less), outside it once the icon is fitted into the switch.
    MPEPanelLookAndFeel laf;
    // Each colour uses a single channel, so one pixel tells which of the fills reached it, even
    // where they overlap.
    laf.fillColour = juce::Colour (0xff0000ff);
    laf.lineColour = juce::Colour (0xffff0000);
    laf.textColour = juce::Colour (0xff00ff00);

    struct Case
    {
        int height;
        bool on, down;
        bool blueAt11, redAt11, greenAt504;
    };

    const Case cases[] = {
        { 40, false, false, false, false, false },
        { 40, true,  false, true,  false, false },
        { 40, true,  true,  true,  true,  false },   // both fills, the press over the on state
        { 40, false, true,  false, true,  false },
        { 8,  false, false, false, false, true },    // too low to fit: the icon as stored
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + (c.on ? " on" : "") + (c.down ? " down" : ""));
        // The look-and-feel recognises a switch by this component name.
        juce::TextButton button (MPEPanelLookAndFeel::getSwitchName());
        button.setSize (100, c.height);
        button.setToggleState (c.on, juce::dontSendNotification);

        // Cleared on creation, so a channel above 0 can only come from the drawing under test.
        juce::Image image (juce::Image::ARGB, 100, c.height, true);
        {
            // The inner scope ends the Graphics object before the pixels are read, so that all
            // drawing has reached the image.
            juce::Graphics g (image);
            laf.drawButtonBackground (g, button, juce::Colours::white, false, c.down);
        }

        const auto at11 = image.getPixelAt (1, 1);
        // The pressed on state expects blue and red in the same pixel, so the press fill must let
        // the fill below it show through.
        EXPECT_EQ (at11.getBlue() > 0, c.blueAt11);
        EXPECT_EQ (at11.getRed() > 0, c.redAt11);
        EXPECT_EQ (image.getPixelAt (50, 4).getGreen() > 0, c.greenAt504);
    }
}

TEST (MPEPanelLookAndFeel, ComboBoxesDrawOnlyTheGestureIcon)
{
    // The gesture box shows its icon in the 12 x 12 square before the right edge; a box whose
    // text names no icon (the mode box) draws nothing itself.
    MPEPanelLookAndFeel laf;
    laf.textColour = juce::Colour (0xff00ff00);

    for (const auto* text : { "Press", "Monophonic" })
    {
        SCOPED_TRACE (text);
        juce::ComboBox box;
        box.addItem (text, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (120, 24);

        juce::Image image (juce::Image::ARGB, 120, 24, true);
        {
            juce::Graphics g (image);
            laf.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box);
        }

        // The square spans 100 to 112, which leaves 8 pixels to the right edge, and 6 to 18,
        // centred in the height of 24. Counting both sides shows that the icon is drawn and also
        // that nothing spills out of its square.
        int inside = 0, outside = 0;

        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    (juce::Rectangle<int> (100, 6, 12, 12).contains (x, y) ? inside : outside) += 1;

        EXPECT_EQ (outside, 0);
        // Both directions count: "Press" must leave pixels in the square and "Monophonic" must
        // leave none.
        EXPECT_EQ (inside > 0, juce::String (text) == "Press");
    }
}

TEST (MPEPanelFactory, IconsByName)
{
    MPEPanelFactory f;

    // The names differ in case, "slide" beside "Press", and each must find its icon.
    for (auto* name : { "delete", "Bypass", "Press", "slide", "Glide", "Stroke", "Lift" })
        EXPECT_FALSE (f.createPath (name).isEmpty()) << name;

    // A name without an icon yields an empty path; a voice mode is such a name, which fits the
    // mode box drawing nothing.
    EXPECT_TRUE (f.createPath ("Polyphonic").isEmpty());
    EXPECT_EQ (f.getId(), "MPE Icons");
    EXPECT_EQ (f.iconIds, MPEPanelFactory::getIconIds());
}

} // namespace kobu::test
