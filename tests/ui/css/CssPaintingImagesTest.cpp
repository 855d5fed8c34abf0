// What styled widgets look like: buttons in four states, a flex row of texts with ::before
// icons, a styled slider and progress bar, compared with reference images.

#include "CssTestHelpers.h"
#include "support/ReferenceImage.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/FlexboxComponent.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::simple_css::test
{

namespace paintingImages
{
    /** A CSS root with the style-sheet look-and-feel installed. */
    struct Panel : public RootComponent
    {
        // Renders widgets inside a panel that is both the CSS root and the owner of the
        // look-and-feel, and compares the picture with a stored one. Each test gives the panel a
        // sheet, adds widgets with fixed bounds and sets their state by hand, so the picture
        // depends on neither the mouse nor time. Widgets are declared after the panel and so are
        // destroyed before it.
        Panel()             { setLookAndFeel (&laf); }
        // The look-and-feel is a member and is destroyed after this body, so the component has to
        // let go of it here first.
        ~Panel() override   { setLookAndFeel (nullptr); }

        // An opaque ground gives shadows, rounded corners and the faded disabled button a known
        // colour to blend with.
        void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff202428)); }

        // Built after the base classes, so the reference it receives is to a root that already
        // exists.
        StyleSheetLookAndFeel laf { *this };
    };
} // namespace paintingImages

TEST (CssPaintingImages, ButtonInFourStates)
{
    paintingImages::Panel panel;
    // Eight-digit colours put alpha first: #A0000000 is black at alpha 0xA0, not a transparent
    // colour. The hover, active and disabled rules change only some properties, and the rest come
    // from the plain button rule.
    panel.setCSS ("button { border-radius: 6px; background: linear-gradient(#FF5A9AE8, #FF2A5A90);"
                  "  box-shadow: 0px 2px 6px #A0000000, inset 0px 1px 3px #80FFFFFF; color: #FFFFFFFF;"
                  "  margin: 10px; font-size: 14px; }"
                  "button:hover { background: linear-gradient(#FF7AB6FF, #FF3A70B0); }"
                  "button:active { background: linear-gradient(#FF1E4878, #FF3A70B0); box-shadow: inset 0px 2px 6px #C0000000; }"
                  "button:disabled { opacity: 0.4; }");
    panel.setSize (4 * 120, 60);

    // The array owns the buttons, as addAndMakeVisible takes no ownership.
    juce::OwnedArray<juce::TextButton> buttons;
    const char* names[] = { "Plain", "Hover", "Down", "Disabled" };

    for (int i = 0; i < 4; ++i)
    {
        auto* b = buttons.add (new juce::TextButton (names[i]));
        panel.addAndMakeVisible (b);
        b->setBounds (i * 120, 0, 120, 60);
    }

    // The "manualPseudoState" property stands in for a real mouse, which a test does not have. The
    // disabled state needs no such property, since the component itself knows it.
    buttons.getUnchecked (1)->getProperties().set ("manualPseudoState", (int) PseudoClassType::Hover);
    buttons.getUnchecked (2)->getProperties().set ("manualPseudoState", (int) PseudoClassType::Active);
    buttons.getUnchecked (3)->setEnabled (false);

    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "css-button-four-states");
}

TEST (CssPaintingImages, FlexRowWithBeforeIcons)
{
    paintingImages::Panel panel;
    panel.setSize (360, 48);

    FlexboxComponent row { Selector ("#row") };
    panel.addAndMakeVisible (row);

    for (const auto* text : { "Oscillator", "Filter", "Envelope" })
        row.addTextElement ({ ".item" }, text);

    panel.setCSS ("#row { display: flex; gap: 12px; padding: 8px; background-color: #FF30363C; border-radius: 8px; }"
                  ".item { height: 32px; padding: 0px 10px; background-color: #FF4A525A; border-radius: 16px;"
                  "  color: #FFE0E0E0; font-size: 14px; }"
                  ".item::before { content: ''; width: 22px; margin: 10px 10px 10px 0px;"
                  "  background-color: #FF6CD08A; border-radius: 6px; }");
    row.setBounds (panel.getLocalBounds());
    // The row gets the panel's collection explicitly. This has to follow panel.setCSS, which fills
    // that collection from the text above.
    row.setCSS (panel.css);

    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "css-flex-row-before-icons");
}

TEST (CssPaintingImages, StyledSliderAndProgressBar)
{
    paintingImages::Panel panel;
    panel.setSize (240, 64);
    // The sheet draws the widgets' moving parts as ::before boxes whose width comes from a
    // variable: at --value 0.65 the slider's fill is calc(100% * 0.65), or 65%. The slider's own
    // text colour is fully transparent.
    panel.setCSS (".slider { background-color: #FF15181B; border-radius: 4px; margin: 6px; color: #00000000; }"
                  ".slider::before { content: ''; width: calc(100% * var(--value)); background-color: #FFE8A33C;"
                  "  border-radius: 4px; }"
                  "progress { background-color: #FF15181B; border-width: 1px; border-color: #FF60666C; margin: 6px;"
                  "  border-radius: 3px; color: #FFFFFFFF; font-size: 12px; }"
                  "progress::before { content: ''; width: var(--progress); background-color: #FF3C8CE8; border-radius: 3px; }");

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    setComponentSelectors (&slider, { ".slider" });
    // The range comes first because a slider limits a new value to the range it has at that
    // moment.
    slider.setRange (0.0, 1.0);
    slider.setValue (0.65, juce::dontSendNotification);
    panel.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 240, 32);

    // The bar refers to this variable instead of copying it, so the variable must outlive the bar.
    double progress = 0.4;
    juce::ProgressBar bar (progress);
    bar.setPercentageDisplay (false);
    // A fixed text replaces the bar's own percentage, so the label does not depend on how the bar
    // formats 0.4.
    bar.setTextToDisplay ("40%");
    panel.addAndMakeVisible (bar);
    bar.setBounds (0, 32, 240, 32);

    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "css-slider-and-progress");
}

} // namespace kobu::simple_css::test
