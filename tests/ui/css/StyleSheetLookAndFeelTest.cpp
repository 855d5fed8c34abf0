// The style-sheet look-and-feel: widgets under a CSS root drawn from their sheets, the
// variables handed to the sheets, and the framework's drawing where no sheet paints.

#include "CssTestHelpers.h"
#include "ui/css/ComponentSelectors.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::simple_css::test
{

namespace lafTests
{
    /** A root whose look-and-feel draws from its own sheets. */
    struct Scene
    {
        // The body runs after both members are built, so the root is given a finished
        // look-and-feel.
        Scene()             { root.setLookAndFeel (&laf); }
        // Members are destroyed in reverse order, the look-and-feel first. The root has to let go
        // of it here or it would be left pointing at a dead object.
        ~Scene()            { root.setLookAndFeel (nullptr); }

        RootComponent root;
        // Declared after the root because it is constructed from it.
        StyleSheetLookAndFeel laf { root };
    };
} // namespace lafTests

// The two styles hand over different numbers for the same value. 2.5 in a range of 0 to 10 is a
// share of 0.25, and the skew of 0.5 turns that into 0.25 ^ 0.5 = 0.5. The linear slider passes
// the skewed position, the rotary one the plain share.
TEST (CssStyleSheetLookAndFeel, SlidersHandTheirPositionToTheSheet)
{
    struct Case { juce::Slider::SliderStyle style; const char* value; };

    for (const auto& c : { Case { juce::Slider::LinearHorizontal, "0.5000" }, Case { juce::Slider::RotaryHorizontalVerticalDrag, "0.2500" } })
    {
        lafTests::Scene scene;
        scene.root.setCSS (".slider { background-color: #FF202020; }"
                           ".slider::before { content: ''; width: calc(100% * var(--value)); background-color: #FFFF0000; }");

        // Without a text box the whole 200 pixels belong to the slider, so a share converts
        // directly into a pixel column.
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        setComponentSelectors (&slider, { ".slider" });
        slider.setRange (0.0, 10.0);
        slider.setSkewFactor (0.5);
        slider.setValue (2.5, juce::dontSendNotification);
        scene.root.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 200, 20);

        // Painting is what sets the variable on the sheet, so it has to come before the variable
        // is read.
        const auto image = kobu::test::paintIntoImage (slider);
        const auto sheet = scene.root.css.getForComponent (&slider);
        EXPECT_EQ (sheet->getPropertyVariable ("value"), c.value);

        const auto share = juce::String (c.value).getFloatValue();
        // The red part ends at 200 * 0.5 = 100 or 200 * 0.25 = 50. Sampling 3 pixels to either
        // side, at 97 and 103 or 47 and 53, keeps clear of a blended edge.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (200 * share) - 3, 10).getARGB(), 0xffff0000);
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (200 * share) + 3, 10).getARGB(), 0xff202020);
    }
}

TEST (CssStyleSheetLookAndFeel, ProgressBarSetsItsProgressVariable)
{
    lafTests::Scene scene;
    // The width uses the variable directly, without calc(), so the variable has to carry its own
    // percent unit. The slider's value, in contrast, is a bare number.
    scene.root.setCSS ("progress { background-color: #FF000000; }"
                       "progress::before { content: ''; width: var(--progress); background-color: #FF00FF00; }");

    // The bar keeps a reference to this variable, so it is declared first and outlives the bar.
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    bar.setPercentageDisplay (false);
    scene.root.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 100, 10);
    bar.setTextToDisplay ({});

    // The bar takes its value from a timer; painting reads it directly.
    const auto image = kobu::test::paintIntoImage (bar);
    const auto sheet = scene.root.css.getForComponent (&bar);
    ASSERT_NE (sheet, nullptr);
    EXPECT_TRUE (sheet->getPropertyVariable ("progress").endsWith ("%"));
    // A half-full bar of 100 pixels ends near 50, so column 95 shows the plain background. The
    // check above asks for the unit only, not for the number.
    EXPECT_EQ (image.getPixelAt (95, 5).getARGB(), 0xff000000);
}

// A sheet that sets only a text colour has nothing to paint, so the result must match the
// framework's button pixel for pixel, with the red left out as well. Adding a background is enough
// to make the sheet take over.
TEST (CssStyleSheetLookAndFeel, ButtonWhoseSheetPaintsNothingIsTheFrameworksButton)
{
    auto paintButton = [] (const char* css, bool useCss)
    {
        lafTests::Scene scene;
        scene.root.setCSS (css);
        GlobalKobuLookAndFeel framework;

        juce::TextButton button ("OK");
        scene.root.addAndMakeVisible (button);
        button.setBounds (0, 0, 80, 24);

        // A look-and-feel set on the button itself wins over the one it would inherit from the
        // root, which gives the reference picture under otherwise equal conditions.
        if (! useCss)
            button.setLookAndFeel (&framework);

        auto image = kobu::test::paintIntoImage (button);
        button.setLookAndFeel (nullptr);
        return image;
    };

    const auto framework = paintButton ("button { color: red; }", false);
    EXPECT_TRUE (kobu::test::haveSamePixels (paintButton ("button { color: red; }", true), framework));

    const auto styled = paintButton ("button { background-color: #FF0000FF; color: white; }", true);
    EXPECT_EQ (styled.getPixelAt (2, 2).getARGB(), 0xff0000ff);
}

TEST (CssStyleSheetLookAndFeel, ButtonStatesAndTheirTransitionsReachTheStateWatcher)
{
    lafTests::Scene scene;
    scene.root.setCSS ("button { background-color: #FF0000FF; } button:checked { background-color: #FFFF0000; }");

    juce::TextButton button ("OK");
    button.setClickingTogglesState (true);
    scene.root.addAndMakeVisible (button);
    button.setBounds (0, 0, 80, 24);

    // This first painting also registers the button with the state watcher, which the next check
    // relies on.
    EXPECT_EQ (kobu::test::paintIntoImage (button).getPixelAt (4, 4).getARGB(), 0xff0000ff);
    // An assertion rather than an expectation, as the entry is dereferenced at the end of the
    // test.
    ASSERT_NE (scene.root.stateWatcher.findEntry ({ &button }), nullptr);

    // No transition is declared, so the very next painting shows the checked colour in full.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (kobu::test::paintIntoImage (button).getPixelAt (4, 4).getARGB(), 0xffff0000);
    // The state is compared as a whole, so any further flag besides Checked would fail here.
    EXPECT_EQ (scene.root.stateWatcher.findEntry ({ &button })->state, (int) PseudoClassType::Checked);
}

TEST (CssStyleSheetLookAndFeel, ScrollbarFallbackThumbInsets)
{
    lafTests::Scene scene;
    // The only rule is for p, so the scrollbar finds no sheet of its own and the fallback drawing
    // is used.
    scene.root.setCSS ("p { color: red; }");

    // The inset grows with the width: a bar of 8 loses 4 pixels and keeps 4, one of 20 loses 8 and
    // keeps 12.
    for (const auto& [width, thumbWidth] : { std::pair<int, int> { 8, 4 }, { 20, 12 } })
    {
        juce::ScrollBar bar (true);
        scene.root.addAndMakeVisible (bar);
        bar.setBounds (0, 0, width, 100);

        juce::Image image (juce::Image::ARGB, width, 100, true);
        juce::Graphics g (image);
        // The thumb starts at 10 and is 50 long, so it covers rows 10 to 59. Row 35, counted
        // below, crosses its middle, away from rounded ends.
        scene.laf.drawScrollbar (g, bar, 0, 0, width, 100, true, 10, 50, false, false);

        int painted = 0;

        for (int x = 0; x < width; ++x)
            painted += image.getPixelAt (x, 35).getAlpha() > 0 ? 1 : 0;

        EXPECT_EQ (painted, thumbWidth) << width;
    }

    EXPECT_EQ (scene.laf.getDefaultScrollbarWidth(), 13);
}

TEST (CssStyleSheetLookAndFeel, LabelsPaintTheirEmptyAndEditingStates)
{
    lafTests::Scene scene;
    scene.root.setCSS ("label { background-color: #FF0000FF; } label:empty { background-color: #FF00FF00; }");

    juce::Label label;
    scene.root.addAndMakeVisible (label);
    label.setBounds (0, 0, 60, 20);
    EXPECT_EQ (kobu::test::paintIntoImage (label).getPixelAt (30, 10).getARGB(), 0xff00ff00);

    label.setText ("x", juce::dontSendNotification);
    // Sampled in the corner, where the letter does not cover the background.
    EXPECT_EQ (kobu::test::paintIntoImage (label).getPixelAt (2, 2).getARGB(), 0xff0000ff);
}

TEST (CssStyleSheetLookAndFeel, PopupItemsSeparatorsAndTheirIdealSize)
{
    {
        lafTests::Scene scene;
        scene.root.setCSS (".popup-item { color: #FFFF0000; padding: 2px 10px; font-size: 16px; }"
                           ".popup-item:disabled { background-color: #FF0000FF; }");

        // The odd height gives the line an exact middle row. The padding leaves rows 2 to 18 and
        // columns 10 to 89, whose centre is row 10, so column 5 and row 8 must stay empty.
        juce::Image image (juce::Image::ARGB, 100, 21, true);
        {
            // The inner scope ends the drawing context before the pixels are read.
            juce::Graphics g (image);
            scene.laf.drawPopupItem (g, { 0, 0, 100, 21 }, 0, {}, true);
        }

        // A one-pixel line of the item's colour across the padded area, centred.
        EXPECT_EQ (image.getPixelAt (50, 10).getARGB(), 0xffff0000);
        EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (50, 8).getAlpha(), 0);

        juce::Image disabled (juce::Image::ARGB, 100, 21, true);
        {
            juce::Graphics g (disabled);
            // The state is passed as a flag value, since a popup item is drawn without a component
            // whose state could be asked.
            scene.laf.drawPopupItem (g, { 0, 0, 100, 21 }, (int) PseudoClassType::Disabled, "Item", false);
        }
        EXPECT_EQ (disabled.getPixelAt (1, 1).getARGB(), 0xff0000ff);

        int w = 0, h = 0;
        scene.laf.getIdealPopupMenuItemSizeWithOptions ("Item", false, 20, w, h, {});
        const auto font = scene.laf.getPopupMenuFont();
        // The size comes from the font and the padding, not from the standard height of 20 passed
        // in: 2 + 2 is added to the height and 10 + 10 to the width.
        EXPECT_EQ (h, juce::roundToInt (font.getHeight() + 4.0f));
        EXPECT_EQ (w, juce::roundToInt (font.getStringWidthFloat ("Item") + 20.0f));
    }

    {
        lafTests::Scene scene;
        // With an hr rule present, the separator takes its colour and thickness from there instead
        // of the item's red.
        scene.root.setCSS (".popup-item { color: #FFFF0000; font-size: 16px; }"
                           ".popup-item:focus { height: 150%; }"
                           "hr { border-width: 2px; border-color: #FF00FF00; }");

        juce::Image image (juce::Image::ARGB, 100, 20, true);
        {
            juce::Graphics g (image);
            scene.laf.drawPopupItem (g, { 0, 0, 100, 20 }, 0, {}, true);
        }
        // A line of 2 pixels centred in 20 starts at (20 - 2) / 2 = 9, so it fills rows 9 and 10.
        EXPECT_EQ (image.getPixelAt (50, 9).getARGB(), 0xff00ff00);
        EXPECT_EQ (image.getPixelAt (50, 10).getARGB(), 0xff00ff00);
        EXPECT_EQ (image.getPixelAt (50, 12).getAlpha(), 0);

        // A section header (standard height -1) is measured in its :focus state.
        int w = 0, h = 0;
        scene.laf.getIdealPopupMenuItemSizeWithOptions ("Head", false, -1, w, h, {});
        EXPECT_EQ (h, juce::roundToInt (scene.laf.getPopupMenuFont().getHeight() * 1.5f));
    }

    {
        // A negative margin makes the item smaller than its text.
        lafTests::Scene scene;
        scene.root.setCSS (".popup-item { font-size: 16px; margin: -3px 2px; }");

        int w = 0, h = 0;
        scene.laf.getIdealPopupMenuItemSizeWithOptions ("Item", false, 20, w, h, {});
        const auto font = scene.laf.getPopupMenuFont();
        // The margin counts on both sides: -3 twice takes 6 from the height, and 2 twice adds 4 to
        // the width.
        EXPECT_EQ (h, juce::roundToInt (font.getHeight() - 6.0f));
        EXPECT_EQ (w, juce::roundToInt (font.getStringWidthFloat ("Item") + 4.0f));
    }
}

TEST (CssStyleSheetLookAndFeel, TableHeaderColumnsAndEmptyComboBoxes)
{
    lafTests::Scene scene;
    scene.root.setCSS ("th { background-color: #FF101010; }"
                       "th:first-child { background-color: #FFFF0000; } th:last-child { background-color: #FF0000FF; }"
                       "select { background-color: #FF00FF00; } select:empty { background-color: #FFFFFF00; }");

    juce::TableHeaderComponent header;
    header.addColumn ("A", 1, 40);
    header.addColumn ("B", 2, 40);
    header.addColumn ("C", 3, 40);
    scene.root.addAndMakeVisible (header);
    header.setBounds (0, 0, 120, 20);

    // Draws one column into an image of its own, so the sample point is the same for each column
    // and only the id decides which pseudo-class applies.
    auto columnColour = [&] (int id)
    {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        scene.laf.drawTableHeaderColumn (g, header, "x", id, 40, 20, false, false, 0);
        return image.getPixelAt (2, 2).getARGB();
    };

    EXPECT_EQ (columnColour (1), 0xffff0000u);
    // The middle column is neither first nor last and falls back to the plain th rule.
    EXPECT_EQ (columnColour (2), 0xff101010u);
    EXPECT_EQ (columnColour (3), 0xff0000ffu);

    juce::ComboBox box;
    scene.root.addAndMakeVisible (box);
    box.setBounds (0, 30, 100, 24);
    // Nothing is selected yet, so the box counts as :empty.
    EXPECT_EQ (kobu::test::paintIntoImage (box).getPixelAt (2, 2).getARGB(), 0xffffff00);

    box.addItem ("One", 1);
    // Selecting the item gives the box a text, which ends the :empty state and brings back the
    // plain select colour.
    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (kobu::test::paintIntoImage (box).getPixelAt (2, 2).getARGB(), 0xff00ff00);
}

} // namespace kobu::simple_css::test
