// The slider pack edits its data with the mouse: drags that fill the sliders they skip, lines
// drawn with the right button, step-sequencer clicks, writes on release, one undo step per
// gesture; and it draws bipolar bars from the middle.

#include "complexdata/SliderPackData.h"
#include "ui/widgets/SliderPack.h"
#include "ui/laf/BiPolarSliderLookAndFeel.h"

#include "complexdata/ui/DarkBackdrop.h"
#include "complexdata/ui/EditorMouse.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/RepaintRecorder.h"
#include "support/ReferenceImage.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace sliderpacktest
{
    using test::EditorMouse;

    /** Attaches the data as an owner does and waits for the timer tick that builds its sliders. */
    void attach (SliderPack& pack, SliderPackData* data)
    {
        pack.setComplexDataUIBase (data);
        EXPECT_TRUE (test::runMessageLoopUntil ("the sliders of the attached data",
                                                [&] { return pack.getNumSliderChildren() == data->getNumSliders(); }));
    }

    /** Ten sliders of 0 ... 1 at 0 in a pack of 100 x 100 (slider i spans x 10 i ... 10 i + 9). */
    struct SliderPackFixture : public ::testing::Test
    {
        SliderPackFixture()
        {
            data->setNumSliders (10);
            data->setRange (0.0, 1.0, 0.01);
            data->setUndoManager (&undo);

            for (int i = 0; i < 10; ++i)
                data->setValue (i, 0.0f, juce::dontSendNotification);

            pack.setSize (100, 100);
            attach (pack, data.get());
        }

        std::vector<float> values() const
        {
            std::vector<float> v;

            for (int i = 0; i < data->getNumSliders(); ++i)
                v.push_back (data->getValue (i));

            return v;
        }

        juce::UndoManager undo;
        SliderPackData::Ptr data { new SliderPackData() };
        SliderPack pack;
        EditorMouse mouse { pack };
    };

    void expectValues (const std::vector<float>& actual, const std::vector<float>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << "slider " << i;
    }
} // namespace sliderpacktest

using namespace sliderpacktest;

using SliderPackMouse = SliderPackFixture;

TEST_F (SliderPackMouse, ADragThatSkipsSlidersFillsThemOnTheStraightLineInTheOwnersUndoSteps)
{
    // From slider 2 at 0.2 to slider 6 at 1.0 in one step; the owner of the undo manager
    // makes each gesture a transaction.
    undo.beginNewTransaction();
    mouse.drag ({ 25.0f, 80.0f }, { { 65.0f, 0.0f } });
    expectValues (values(), { 0, 0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0, 0, 0 });

    // Back from 6 to 2: 2 to 5 are filled from slider 2's new value towards slider 6's.
    undo.beginNewTransaction();
    mouse.drag ({ 65.0f, 50.0f }, { { 25.0f, 90.0f } });
    expectValues (values(), { 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0, 0, 0 });

    undo.undo();
    expectValues (values(), { 0, 0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0, 0, 0 });
    undo.undo();
    expectValues (values(), std::vector<float> (10, 0.0f));

    // Past the right edge the last slider is edited.
    mouse.drag ({ 95.0f, 50.0f }, { { 400.0f, 20.0f } });
    EXPECT_NEAR (data->getValue (9), 0.8f, 1.0e-5f);
}

TEST_F (SliderPackMouse, ThePackStartsNoUndoTransactionsAndEveryChangeIsASingleSliderStep)
{
    // Two presses and a drag, with no transaction begun by anyone: they are one transaction,
    // made of one action per slider change.
    mouse.click ({ 15.0f, 50.0f });
    mouse.drag ({ 35.0f, 20.0f }, { { 55.0f, 20.0f } });
    expectValues (values(), { 0, 0.5f, 0, 0.8f, 0.8f, 0.8f, 0, 0, 0, 0 });
    EXPECT_GE (undo.getNumActionsInCurrentTransaction(), 4);

    undo.undo();
    expectValues (values(), std::vector<float> (10, 0.0f));
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (SliderPackMouse, StepSequencerClicksToggleBetweenEmptyHalfAndFull)
{
    pack.setStepSequencerMode (true);

    struct Case { float before; int mods; float after; };
    const Case cases[] = {
        { 0.0f, 0, 1.0f },
        { 0.5f, 0, 1.0f },
        { 0.3f, 0, 0.0f },
        { 1.0f, 0, 0.0f },
        { 0.0f, juce::ModifierKeys::shiftModifier, 0.5f },
        { 0.5f, juce::ModifierKeys::shiftModifier, 0.0f },
        { 0.3f, juce::ModifierKeys::shiftModifier, 0.5f },
    };

    for (const auto& c : cases)
    {
        data->setValue (3, c.before, juce::sendNotificationSync);
        mouse.click ({ 35.0f, 99.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | c.mods));
        EXPECT_FLOAT_EQ (data->getValue (3), c.after) << c.before << " " << c.mods;
    }

    // The value chosen at the press holds for the whole drag, whatever the height.
    data->setValue (3, 0.0f, juce::sendNotificationSync);
    mouse.drag ({ 35.0f, 99.0f }, { { 55.0f, 99.0f } });
    expectValues (values(), { 0, 0, 0, 1, 1, 1, 0, 0, 0, 0 });
}

TEST_F (SliderPackMouse, ARightButtonLineSetsEverySliderItCrossesOnReleaseUnroundedAndAsynchronously)
{
    PooledUIUpdater updater;
    data->setGlobalUIUpdater (&updater);

    struct Heard : public SliderPackData::Listener
    {
        void sliderValuesChanged (SliderPackData*, int index) override   { indices.push_back (index); }
        std::vector<int> indices;
    } heard;

    heard.setSliderPack (data.get());

    mouse.down ({ 5.0f, 100.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    mouse.dragTo ({ 95.0f, 10.0f });
    expectValues (values(), std::vector<float> (10, 0.0f));   // nothing before the release
    mouse.up();

    // y = 100 - (x - 5) at the centre x = 10 i + 4.5 of each column, not rounded to the step
    // of 0.01: 0.095, 0.195, ...; the first column's centre lies before the line's start, at
    // the bottom of the range.
    std::vector<float> expected { 0.0f };

    for (int i = 1; i < 10; ++i)
        expected.push_back ((10.0f * (float) i - 0.5f) / 100.0f);

    expectValues (values(), expected);

    // The listeners hear of it at the next tick, not at the release.
    EXPECT_TRUE (heard.indices.empty());
    updater.timerCallback();
    EXPECT_EQ (heard.indices, std::vector<int> { -1 });

    undo.undo();
    expectValues (values(), std::vector<float> (10, 0.0f));
    updater.timerCallback();    // the pack hears of the undo (sent as the line was)

    // A right click without movement sets only the slider under it, to (H - y) / 2H.
    mouse.click ({ 35.0f, 60.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    expectValues (values(), { 0, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0 });

    heard.setSliderPack (nullptr);
    data->setGlobalUIUpdater (nullptr);
}

TEST_F (SliderPackMouse, ADisplayEventBringsTheShownValuesInLineWithTheData)
{
    PooledUIUpdater updater;
    data->setGlobalUIUpdater (&updater);

    // Values written without a notification (a script's shared buffer, a sequencer).
    data->setValue (5, 0.75f, juce::dontSendNotification);
    EXPECT_EQ (pack.getShownValue (5), 0.0f);

    data->setDisplayedIndex (2);
    updater.timerCallback();
    EXPECT_EQ (pack.getShownValue (5), 0.75f);
    EXPECT_NEAR (pack.getFlashIntensity (2), 0.4f, 1.0e-6f);

    data->setGlobalUIUpdater (nullptr);
}

TEST_F (SliderPackMouse, InTheMouseUpModeTheDataChangesOnceOnRelease)
{
    pack.setMouseUpCallback (true);
    mouse.down ({ 15.0f, 50.0f });
    mouse.dragTo ({ 45.0f, 50.0f });
    expectValues (values(), std::vector<float> (10, 0.0f));
    EXPECT_NEAR (pack.getShownValue (3), 0.5f, 1.0e-5f);
    mouse.up();

    expectValues (values(), { 0, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0 });
    undo.undo();
    expectValues (values(), std::vector<float> (10, 0.0f));
}

TEST_F (SliderPackMouse, ADoubleClickResetsToTheDefaultAndShiftResetsAll)
{
    data->setDefaultValue (0.25f);
    mouse.doubleClick ({ 45.0f, 10.0f });
    EXPECT_FLOAT_EQ (data->getValue (4), 0.25f);
    EXPECT_FLOAT_EQ (data->getValue (5), 0.0f);

    // The position is taken in whole pixels: 59.6 is pixel 60, the first of slider 6.
    mouse.doubleClick ({ 59.6f, 10.0f });
    EXPECT_FLOAT_EQ (data->getValue (6), 0.25f);
    EXPECT_FLOAT_EQ (data->getValue (5), 0.0f);

    // The last half pixel (99.6 is pixel 100) still belongs to the last slider.
    mouse.doubleClick ({ 99.6f, 10.0f });
    EXPECT_FLOAT_EQ (data->getValue (9), 0.25f);

    pack.mouseDoubleClick (mouse.event ({ 45.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), false, 2));
    expectValues (values(), std::vector<float> (10, 0.25f));
}

TEST (SliderPackLook, APackGivenNoDataShowsAHundredAndTwentyEightFullSliders)
{
    SliderPack pack;
    pack.setSize (256, 64);

    auto* own = dynamic_cast<SliderPackData*> (pack.getComplexData());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->getNumSliders(), SliderPack::numOwnSliders);
    EXPECT_EQ (own->getValue (127), 1.0f);

    // Other kinds of data, or none, leave it with its own.
    pack.setComplexDataUIBase (nullptr);
    EXPECT_EQ (pack.getComplexData(), own);

    // Its sliders draw with the pack's own look, one of the framework's bipolar slider looks.
    ASSERT_EQ (pack.getNumSliderChildren(), SliderPack::numOwnSliders);
    EXPECT_NE (dynamic_cast<BiPolarSliderLookAndFeel*> (&pack.getSliderChild (0)->getLookAndFeel()), nullptr);

    juce::Image image (juce::Image::ARGB, 256, 64, true);

    {
        juce::Graphics g (image);
        pack.paintEntireComponent (g, true);
    }

    // Every column (two pixels a slider, the second the gap) is a full bar in the thumb colour.
    for (int i = 0; i < SliderPack::numOwnSliders; ++i)
    {
        const auto c = image.getPixelAt (2 * i, 32);
        EXPECT_GT (c.getAlpha(), 0x80) << i;
        EXPECT_GT (c.getBrightness(), 0.8f) << i;
    }
}

TEST (SliderPackLook, NullDataDetachesThePackFromTheDataItEdited)
{
    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (4);
    data->setRange (0.0, 1.0, 0.01);

    for (int i = 0; i < 4; ++i)
        data->setValue (i, 0.5f, juce::dontSendNotification);

    SliderPack pack;
    pack.setSize (80, 40);
    attach (pack, data.get());

    pack.setSliderPackData (nullptr);
    EXPECT_EQ (pack.getComplexData(), nullptr);

    // The old data is no longer followed, and the mouse writes nothing into it.
    data->setValue (1, 0.9f, juce::sendNotificationSync);
    EXPECT_EQ (pack.getSliderChild (1)->getValue(), 0.5) << "the children stay as they were";

    EditorMouse mouse { pack };
    mouse.drag ({ 5.0f, 0.0f }, { { 75.0f, 0.0f } });
    EXPECT_FLOAT_EQ (data->getValue (0), 0.5f);
    EXPECT_FLOAT_EQ (data->getValue (3), 0.5f);

    // The background is still drawn, under the bars the children keep.
    pack.setColour (juce::Slider::backgroundColourId, juce::Colours::red);
    juce::Image image (juce::Image::ARGB, 80, 40, true);

    {
        juce::Graphics g (image);
        pack.paintEntireComponent (g, true);
    }

    const auto gap = image.getPixelAt (pack.getSliderBounds (0).getRight(), 5);
    EXPECT_GT (gap.getRed(), 0xc0) << "the gap between two bars shows the background";
    EXPECT_LT (gap.getGreen(), 0x40);

    // Attached again, the pack shows what the data holds now.
    attach (pack, data.get());
    EXPECT_TRUE (test::runMessageLoopUntil ("the children following the data again",
                                            [&] { return std::abs (pack.getSliderChild (1)->getValue() - 0.9) < 1.0e-6; }));
}

TEST (SliderPackLook, BipolarBarsGrowFromTheMiddle)
{
    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (8);
    data->setRange (-1.0, 1.0, 0.01);

    const float values[] = { -1.0f, -0.5f, 0.0f, 0.25f, 0.5f, 1.0f, -0.25f, 0.75f };

    for (int i = 0; i < 8; ++i)
        data->setValue (i, values[i], juce::dontSendNotification);

    SliderPack pack;
    pack.setSize (160, 80);
    attach (pack, data.get());

    EXPECT_EQ (pack.getDrawnBar (5), juce::Rectangle<float> (100.0f, 0.0f, 19.0f, 40.0f));    // +1: top half
    EXPECT_EQ (pack.getDrawnBar (0), juce::Rectangle<float> (0.0f, 40.0f, 19.0f, 40.0f));     // -1: bottom half
    EXPECT_TRUE (pack.getDrawnBar (2).isEmpty());

    test::DarkBackdrop backdrop (pack);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "slider-pack-bipolar");
}

TEST (SliderPackLook, EachBarIsAVerticalBarSliderOfThePackDrawnByTheLookAndFeelsLinearSlider)
{
    // What a script look-and-feel that defines only the linear slider sees of a pack.
    struct LinearOnly : public juce::LookAndFeel_V3,
                        public SliderPack::LookAndFeelMethods
    {
        void drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                               juce::Slider::SliderStyle style, juce::Slider& s) override
        {
            calls.push_back ({ s.getValue(), style, width, height, s.findParentComponentOfClass<SliderPack>() });
            g.fillAll (juce::Colours::red);
        }

        struct Call { double value; juce::Slider::SliderStyle style; int width, height; SliderPack* pack; };
        std::vector<Call> calls;
    };

    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (4);
    data->setRange (0.0, 1.0, 0.01);

    for (int i = 0; i < 4; ++i)
        data->setValue (i, 0.25f * (float) i, juce::dontSendNotification);

    LinearOnly laf;
    SliderPack pack;
    pack.setLookAndFeel (&laf);
    pack.setSize (80, 40);
    attach (pack, data.get());

    juce::Image image (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (image);
        pack.paintEntireComponent (g, true);
    }

    ASSERT_EQ (laf.calls.size(), 4u);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ (laf.calls[(size_t) i].value, 0.25 * i);
        EXPECT_EQ (laf.calls[(size_t) i].style, juce::Slider::LinearBarVertical);
        EXPECT_EQ (laf.calls[(size_t) i].width, 17) << "the bar slider's own layout: its column less a 1-pixel border";
        EXPECT_EQ (laf.calls[(size_t) i].height, 38);
        EXPECT_EQ (laf.calls[(size_t) i].pack, &pack) << "the slider is one of the pack's";
    }

    EXPECT_EQ (image.getPixelAt (5, 20), juce::Colours::red) << "drawn in the bar's column";
    EXPECT_NE (image.getPixelAt (19, 20), juce::Colours::red) << "the gap between two columns stays";
    pack.setLookAndFeel (nullptr);
}

TEST (SliderPackWidths, SizeTheColumnsAndChooseTheSliderUnderTheMouse)
{
    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (3);
    data->setRange (0.0, 1.0, 0.01);

    SliderPack pack;
    pack.setSize (200, 100);
    attach (pack, data.get());
    pack.setSliderWidths ({ 0.0, 0.5, 0.75, 1.0 });

    EXPECT_EQ (pack.getSliderBounds (0), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (pack.getSliderBounds (1), juce::Rectangle<int> (100, 0, 50, 100));
    EXPECT_EQ (pack.getSliderBounds (2), juce::Rectangle<int> (150, 0, 50, 100));
    EXPECT_EQ (pack.getSliderIndexAt (0.6f * 200.0f), 1);
    EXPECT_EQ (pack.getSliderIndexAt (190.0f), 2);

    // A share too small for 5 pixels gets 5; a list of another length means equal widths.
    pack.setSliderWidths ({ 0.0, 0.01, 0.5, 1.0 });
    EXPECT_EQ (pack.getSliderBounds (0).getWidth(), 5);
    EXPECT_EQ (pack.getSliderBounds (1).getX(), 5);

    pack.setSliderWidths ({ 0.0, 1.0 });
    EXPECT_EQ (pack.getSliderBounds (1), juce::Rectangle<int> (66, 0, 66, 100));
    EXPECT_EQ (pack.getSliderIndexAt (0.6f * 200.0f), 1);

    test::EditorMouse mouse (pack);
    pack.setSliderWidths ({ 0.0, 0.5, 0.75, 1.0 });
    mouse.click ({ 120.0f, 50.0f });
    EXPECT_FLOAT_EQ (data->getValue (1), 0.5f) << "the press at 60 % of the width edits slider 1";
    EXPECT_FLOAT_EQ (data->getValue (0), 1.0f);

    // A double click resets the slider under the mouse in the custom columns too: 70 % of the
    // width lies in slider 1 (50 ... 75 %), not in the third of three equal columns.
    data->setDefaultValue (0.25f);
    mouse.doubleClick ({ 140.0f, 50.0f });
    EXPECT_FLOAT_EQ (data->getValue (1), 0.25f);
    EXPECT_FLOAT_EQ (data->getValue (2), 1.0f) << "the third slider keeps its value";
}

TEST (SliderPackChildren, FollowTheDataAndAreBuiltAnewForANewLookAndFeel)
{
    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (4);
    data->setRange (0.0, 1.0, 0.01);

    SliderPack pack;
    pack.setSize (80, 40);
    ASSERT_EQ (pack.getNumSliderChildren(), SliderPack::numOwnSliders);
    pack.setComplexDataUIBase (data.get());
    EXPECT_EQ (pack.getNumSliderChildren(), SliderPack::numOwnSliders) << "rebuilt on the next tick, not at once";
    ASSERT_TRUE (test::runMessageLoopUntil ("the sliders of the new data", [&] { return pack.getNumSliderChildren() == 4; }));

    // A new range reaches the children: a bipolar value is shown, not clipped to 0 ... 1.
    data->setRange (-1.0, 1.0, 0.5);
    data->setValue (2, -0.5f, juce::sendNotificationSync);
    auto* s = pack.getSliderChild (2);
    EXPECT_EQ (s->getMinimum(), -1.0);
    EXPECT_EQ (s->getInterval(), 0.5);
    EXPECT_EQ (s->getValue(), -0.5);

    // The flash covers the bar from the centre line down to the value.
    PooledUIUpdater updater;
    data->setGlobalUIUpdater (&updater);
    data->setFlashActive (true);

    struct FlashLook : public SliderPack::SliderLookAndFeel
    {
        void drawSliderPackFlashOverlay (juce::Graphics&, SliderPack&, int index, juce::Rectangle<int> area, float intensity) override
        {
            flashes.push_back ({ index, area, intensity });
        }

        struct Flash { int index; juce::Rectangle<int> area; float intensity; };
        std::vector<Flash> flashes;
    };

    FlashLook look;
    juce::Component::SafePointer<juce::Slider> old (pack.getSliderChild (0));
    pack.setEditorLookAndFeel (&look, false);
    EXPECT_EQ (old.getComponent(), nullptr) << "every child built anew";
    ASSERT_EQ (pack.getNumSliderChildren(), 4);

    data->setDisplayedIndex (2);
    updater.timerCallback();
    EXPECT_EQ (pack.getSliderChild (2)->getValue(), -0.5) << "the new child shows the data";

    juce::Image image (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (image);
        pack.paintEntireComponent (g, true);
    }

    ASSERT_FALSE (look.flashes.empty()) << "a flash is drawn while the data's flash is on";
    const auto& f = look.flashes.back();
    EXPECT_EQ (f.index, 2);
    const auto column = pack.getSliderBounds (2);
    const auto p = juce::roundToInt (pack.getSliderChild (2)->getPositionOfValue (-0.5));
    EXPECT_GT (p, column.getHeight() / 2) << "a negative value lies below the centre";
    EXPECT_EQ (f.area, column.withY (column.getHeight() / 2).withHeight (p - column.getHeight() / 2));
    EXPECT_FLOAT_EQ (f.intensity, 0.4f);
    pack.setEditorLookAndFeel (nullptr, false);
    data->setGlobalUIUpdater (nullptr);
}

} // namespace kobu

namespace kobu
{

/** The slider that the audio side read last flashes: white over its bar, first shown by the
    first of the pack's 30 ms ticks at 0.35 (0.4 less a step of 0.05) and weaker by 0.05 at
    every tick, until the eighth leaves nothing; then the timer stops. The pack is kept as an
    image, as on the screen, so that a frame shows only what the pack asked to repaint.
*/
TEST (SliderPackLook, AFlashIsFirstShownByTheFirstTickAndFadesOutInEightTicks)
{
    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (10);
    data->setFlashActive (true);

    for (int i = 0; i < 10; ++i)
        data->setValue (i, 1.0f, juce::dontSendNotification);

    PooledUIUpdater updater;
    data->setGlobalUIUpdater (&updater);

    juce::Component screen;
    screen.setSize (100, 100);
    SliderPack pack;
    pack.setBounds (0, 0, 100, 100);
    screen.addAndMakeVisible (pack);
    sliderpacktest::attach (pack, data.get());
    pack.setBufferedToImage (true);

    const auto frame = [&screen] { return test::paintIntoImage (screen); };
    const auto unflashed = frame();
    ASSERT_FALSE (pack.isTimerRunning());

    data->setDisplayedIndex (5);
    updater.timerCallback();
    ASSERT_TRUE (pack.isTimerRunning());
    EXPECT_EQ (pack.getTimerInterval(), 30);
    EXPECT_TRUE (test::changedPixels (unflashed, frame()).empty()) << "nothing shown before the first tick";

    // The flash covers slider 5's column from the bar's top, the slider's pixel position of
    // its value, to the bottom.
    auto* flashed = pack.getSliderChild (5);
    const int top = juce::roundToInt (flashed->getPositionOfValue (1.0));
    const auto column = flashed->getBounds().withTrimmedTop (top);
    const juce::uint8 alphas[] = { 89, 76, 64, 51, 38, 25, 13, 0 };    // round (255 x (0.4 - 0.05 n))
    for (int tick = 0; tick < 8; ++tick)
    {
        pack.timerCallback();

        auto expected = unflashed.createCopy();
        {
            juce::Graphics g (expected);
            g.setColour (juce::Colours::white.withAlpha (alphas[tick]));
            g.fillRect (column);
        }

        EXPECT_TRUE (test::changedPixels (expected, frame()).empty()) << "tick " << tick + 1;
    }

    EXPECT_TRUE (pack.isTimerRunning()) << "the tick that took the last step repainted";
    pack.timerCallback();
    EXPECT_FALSE (pack.isTimerRunning());
    data->setGlobalUIUpdater (nullptr);
}

} // namespace kobu
