// The look-and-feels of widgets whose script look-and-feel object carries CSS: which of the
// three look-and-feels a wrapper gets, what the component's trees and selectors become, the
// routing between paint functions and the sheet, the variables that the sheets see (colours,
// paths, the playhead, the filter handle texts, live updates), the framework editors drawn
// from the sheet with their fallbacks, and the styled widgets against a reference image.

#include "../../components/ui/WrapperTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/CurveEq.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ui/ButtonWrapper.h"
#include "scripting/components/ui/ComboBoxWrapper.h"
#include "scripting/components/ui/SliderPackWrapper.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "scripting/components/ui/TableWrapper.h"
#include "scripting/laf/ui/ScriptedLookAndFeelCombinedLaf.h"
#include "support/MessageLoop.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/widgets/KoComboBox.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/KoToggleButton.h"
#include "support/Display.h"
#include "support/RepaintRecorder.h"

namespace kobu::test
{

using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;
using CSSLaf = ScriptedLookAndFeel::CSSLaf;
using CombinedLaf = ScriptedLookAndFeel::CombinedLaf;
using LocalLaf = ScriptedLookAndFeel::LocalLaf;
using ButtonWrapper = ScriptCreatedComponentWrappers::ButtonWrapper;
using ComboBoxWrapper = ScriptCreatedComponentWrappers::ComboBoxWrapper;
using SliderWrapper = ScriptCreatedComponentWrappers::SliderWrapper;
using TableWrapper = ScriptCreatedComponentWrappers::TableWrapper;
using SliderPackWrapper = ScriptCreatedComponentWrappers::SliderPackWrapper;

/** One colour per widget class, so that a pixel tells which drawing painted it. */
static const char* cssLafTestSheet =
    ".scriptbutton { background-color: #00ff00; }\n"
    ".scriptcombobox { background-color: #0000ff; }\n"
    ".scriptslider { background-color: #ffff00; }\n"
    ".big { background-color: var(--bgColour); }\n"
    ".playhead { background-color: #ffffff; }\n"
    ".tablepoint { background-color: #ff00ff; }\n"
    ".waveformedge { background-color: #00ffff; }\n";

// Each test runs a script through build(), which makes the shown content, then takes the real
// widgets out of it and inspects them. Three things are read back: the type of the widget's
// look-and-feel, the variables of the sheet that shown->css returns for it, and pixels of a
// painted image. build() has to come before widget() and sheetOf(), because both work on the
// content it makes. Editors that no script component creates are put by hand as children into a
// scripted button, whose look-and-feel and sheets they then use.
class ScriptedLookAndFeelCSSLafTest : public WrapperTest
{
protected:
    /** A script that makes "css" (the sheet above), "both" (the sheet and a paint function
        for toggle buttons) and "plain" (a paint function, no sheet), then the extra code.
    */
    void buildWith (const juce::String& extra)
    {
        // The sheet is spliced into a script string in double quotes, so its line breaks become
        // spaces, and a double quote in cssLafTestSheet would end the string early. The paint
        // functions fill with red, a colour that no rule of the sheet uses, so a red pixel proves
        // a paint function and any of the sheet's colours proves a rule. The extra code runs last
        // and can use all three objects by name, as can a later eval().
        build ("const var css = Content.createLocalLookAndFeel();\n"
               "css.setInlineStyleSheet(\"" + juce::String (cssLafTestSheet).replace ("\n", " ") + "\");\n"
               "const var both = Content.createLocalLookAndFeel();\n"
               "both.setInlineStyleSheet(\"" + juce::String (cssLafTestSheet).replace ("\n", " ") + "\");\n"
               "both.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xffff0000); });\n"
               "const var plain = Content.createLocalLookAndFeel();\n"
               "plain.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xffff0000); });\n"
               + extra);
    }

    // The widget type follows from the getter's return type, so a call names just the wrapper
    // class. The reference belongs to the shown interface and is of no use after another build().
    template <typename W, typename Widget>
    Widget& widget (const char* name, Widget* (W::*getter)() const noexcept)
    {
        auto* w = widgetOf<W> (name, getter);
        // The ASSERT_ macros of googletest leave the function with a plain return, which a
        // function that returns a reference cannot do. Hence an EXPECT_, with the component's name
        // to tell which one of several is missing.
        EXPECT_NE (w, nullptr) << name;
        return *w;
    }

    /** A pixel of the box away from the centre, where the widgets put their texts. */
    static juce::uint32 boxPixel (juce::Component& c)
    {
        // The point (3, 3) lies inside the box but close to its corner. A rule with a large border
        // radius or a thick border would put something other than the background colour there, so
        // the sheets probed with this method use plain boxes.
        return paintIntoImage (c).getPixelAt (3, 3).getARGB();
    }

    /** A button whose own look has the style sheet, and a 300 x 200 drag overlay of an
        equaliser on it, handed to the function with that look.
    */
    void withFilterOverlay (const juce::String& css, const std::function<void (CSSLaf&, FilterDragOverlay&)>& f)
    {
        // The CSS goes unchanged into a script string in double quotes. Callers must pass it
        // without double quotes and without line breaks.
        build ("const var laf = Content.createLocalLookAndFeel();\n"
               "laf.setInlineStyleSheet(\"" + css + "\");\n"
               "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

        auto& host = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
        host.setSize (300, 200);
        // The cast succeeds just for a look-and-feel with a sheet and no paint function; one with
        // both is a CombinedLaf and gives null here. The check comes before the effect is created,
        // so leaving early has nothing to undo, and f is then not called.
        auto* laf = dynamic_cast<CSSLaf*> (&host.getLookAndFeel());
        ASSERT_NE (laf, nullptr);

        // The effect is created with a plain new and handed to the effect chain's handler, so no
        // smart pointer holds it here. It is a real module in the chain while f runs, and the last
        // line of the method takes it out again.
        auto* eq = new CurveEq (&mc, "EQ");
        root->getEffectChain()->getHandler()->add (eq, nullptr);

        {
            // The overlay is built from the effect and its filter statistics, so this block ends
            // the overlay's life before the effect leaves the chain. Adding the overlay to the
            // host is what lets shown->css find the sheets of the host's look-and-feel for it.
            FilterDragOverlay overlay (*eq, eq->getFilterStatistics());
            overlay.setBounds (0, 0, 300, 200);
            host.addAndMakeVisible (overlay);
            f (*laf, overlay);
            host.removeChildComponent (&overlay);
        }

        root->getEffectChain()->getHandler()->remove (eq);
    }

    /** The handle painted at (140, 90, 20, 20) into an image of the overlay's size. */
    static juce::Image paintHandle (CSSLaf& laf, FilterDragOverlay& overlay, int index, const FilterDragOverlay::HandleState& band)
    {
        // The image starts transparent, so whatever has a colour afterwards was painted by this
        // one call. The handle's area spans x 140 to 160 and y 90 to 110, with its centre at (150,
        // 100); the tests choose their probe points from these numbers.
        juce::Image image (juce::Image::ARGB, 300, 200, true);
        juce::Graphics g (image);
        laf.drawFilterDragHandle (g, overlay, index, band, { 140.0f, 90.0f, 20.0f, 20.0f });
        return image;
    }

    /** Whether a text box in pure green lies along the overlay's top edge, above the handle. */
    static bool isGreenAtTheTop (const juce::Image& image)
    {
        // The scan covers 50 pixels to each side of the handle's centre at x = 150, because the
        // width of the box depends on its text. One pure green pixel is enough, as the text itself
        // covers part of the box in white. Row 1 is 89 pixels above the handle's top edge, so a
        // box left at the handle is not found.
        for (int x = 100; x < 200; ++x)
            if (image.getPixelAt (x, 1).getARGB() == 0xff00ff00u)
                return true;

        return false;
    }

    /** The sheet that the content's CSS root gives the component. */
    simple_css::StyleSheet::Ptr sheetOf (juce::Component& c)
    {
        // Gives null when no rule matches the component. Call it again after a class change
        // instead of keeping the pointer, since new classes give the component a new sheet.
        return shown->css.getForComponent (&c);
    }
};

//==============================================================================
TEST_F (ScriptedLookAndFeelCSSLafTest, TheFactoryPicksTheLookAndFeelByStyleSheetAndPaintFunctions)
{
    // The four buttons cover the four combinations: a paint function alone, a sheet alone, both,
    // and no script look-and-feel at all.
    buildWith ("const var a = Content.addButton(\"A\", 0, 0);   a.setLocalLookAndFeel(plain);\n"
               "const var b = Content.addButton(\"B\", 0, 40);  b.setLocalLookAndFeel(css);\n"
               "const var c = Content.addButton(\"C\", 0, 80);  c.setLocalLookAndFeel(both);\n"
               "const var d = Content.addButton(\"D\", 0, 120);\n");

    struct Case
    {
        // The flags say which casts have to succeed. "C" has both local and combined set, because
        // a CombinedLaf is also a LocalLaf, while its css flag is false: the combined type is not
        // a CSSLaf itself but holds one. Code that looks for a sheet with a cast to CSSLaf alone
        // would therefore miss "C".
        const char* name;
        bool local, css, combined, preparedForSheets;
    };

    const Case cases[] = {
        { "A", true, false, false, false },
        { "B", false, true, false, true },
        { "C", true, false, true, true },
        { "D", false, false, false, false },
    };

    for (const auto& c : cases)
    {
        auto& b = widget<ButtonWrapper> (c.name, &ButtonWrapper::getButton);
        auto* laf = &b.getLookAndFeel();

        EXPECT_EQ (dynamic_cast<LocalLaf*> (laf) != nullptr, c.local) << c.name;
        EXPECT_EQ (dynamic_cast<CSSLaf*> (laf) != nullptr, c.css) << c.name;
        EXPECT_EQ (dynamic_cast<CombinedLaf*> (laf) != nullptr, c.combined) << c.name;

        auto* sc = component (c.name);
        ASSERT_NE (sc, nullptr);

        // Only a style sheet touches the component: its class and its four colours are stored.
        const auto sheetProperties = sc->getStyleSheetProperties();
        EXPECT_EQ (sheetProperties.isValid(), c.preparedForSheets) << c.name;
        EXPECT_EQ (sc->getPropertyValueTree().hasProperty ("textColour"), c.preparedForSheets) << c.name;

        if (c.preparedForSheets)
        {
            // The trailing space belongs to the stored text. It separates the type class from a
            // class that the script sets afterwards, which gives ".scriptbutton .big" in the next
            // test.
            EXPECT_EQ (sheetProperties["class"].toString(), ".scriptbutton ") << c.name << ": the type class of setLocalLookAndFeel";
            EXPECT_EQ (sc->getPropertyValueTree()["textColour"], sc->getDefaultValue ("textColour")) << c.name;
        }
    }
}

// The colour is set before the look-and-feel and the class after it. Assigning a look-and-feel
// with a sheet stores the component's colours, as the test above shows, and this one makes sure
// that a colour the script has chosen is not replaced by its default in that step.
TEST_F (ScriptedLookAndFeelCSSLafTest, TheFactoryKeepsAClassAndColoursThatAreSet)
{
    // The class goes after the look-and-feel, which gives the component its type class.
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);\n"
               "b.set(\"bgColour\", 0xff123456);\n"
               "b.setLocalLookAndFeel(css);\n"
               "b.setStyleSheetClass(\".big\");\n");

    auto* sc = component ("B");
    ASSERT_NE (sc, nullptr);
    EXPECT_EQ (sc->getStyleSheetProperties()["class"].toString(), ".scriptbutton .big");
    // 0xff123456 is 4279383126, more than a signed 32-bit integer can hold, so both sides are
    // compared as 64-bit numbers.
    EXPECT_EQ ((juce::int64) sc->getPropertyValueTree()["bgColour"], (juce::int64) 0xff123456);

    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    const auto classes = simple_css::getClassSelectorsFromComponent (&b);
    // The size is asserted first because the next lines index the array. The selectors come sorted
    // by name and not in the order of the text: the text is ".scriptbutton .big", yet "big" is
    // first.
    ASSERT_EQ (classes.size(), 2);
    EXPECT_EQ (classes[0].name, "big");
    EXPECT_EQ (classes[1].name, "scriptbutton");
    EXPECT_EQ (b.getProperties()["id"].toString(), "B");
}

TEST_F (ScriptedLookAndFeelCSSLafTest, AScriptsPseudoStateReachesTheStyledWidgetAndAClearedOneLeavesIt)
{
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(css);\n");

    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    // A missing property converts to 0, so this reading cannot tell a cleared state from one that
    // was never set. The test therefore waits for 8 first and for 0 after that.
    auto manualState = [&b] { return (int) b.getProperties()["manualPseudoState"]; };

    eval ("b.setStyleSheetPseudoState(\":hover\")");
    // The state is set on the script's side and reaches the widget through the message loop, hence
    // the wait. The bit for ":hover" is 8; the renderer's state is masked with it, because other
    // bits of the widget's state are not the subject here.
    ASSERT_TRUE (runMessageLoopUntil ("the hover state on the widget", [&] { return manualState() == 8; }));
    EXPECT_EQ (simple_css::Renderer::getPseudoClassState (&b) & 8, 8);

    // Clearing the state must reach the widget too, or it keeps drawing the old state.
    eval ("b.setStyleSheetPseudoState(\"\")");
    EXPECT_TRUE (runMessageLoopUntil ("the cleared state on the widget", [&] { return manualState() == 0; }));
    EXPECT_EQ (simple_css::Renderer::getPseudoClassState (&b) & 8, 0);
}

TEST_F (ScriptedLookAndFeelCSSLafTest, APseudoStateSetBeforeTheInterfaceIsBuiltIsOnItsWidget)
{
    // Set in onInit, before any widget exists: the widget built afterwards draws the state
    // from the start, with no later repaint request of the script.
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(css);\n"
               "b.setStyleSheetPseudoState(\":hover\");\n"
               "const var plainB = Content.addButton(\"P\", 0, 40);  plainB.setLocalLookAndFeel(css);\n");

    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    // Read straight after the build, without a wait for the message loop as in the test above.
    // Waiting here would hide a state that arrives late instead of with the widget.
    EXPECT_EQ ((int) b.getProperties()["manualPseudoState"], 8);
    EXPECT_EQ (simple_css::Renderer::getPseudoClassState (&b) & 8, 8);

    // A component without a state of the script's leaves its widget's own states alone.
    auto& p = widget<ButtonWrapper> ("P", &ButtonWrapper::getButton);
    // Asks for the property itself and not for its value: a stored 0 and a missing property both
    // read as 0, but a stored one would be a state given by the script.
    EXPECT_FALSE (p.getProperties().contains ("manualPseudoState"));
}

TEST_F (ScriptedLookAndFeelCSSLafTest, PaintFunctionsDrawTheirWidgetsAndTheSheetDrawsTheRest)
{
    // Three different widgets share the look-and-feel "both", whose one paint function is for
    // toggle buttons. The button must take the function, while the combo box and the knob have
    // none and fall back to their rules. "B2" is the counterpart: the same kind of widget as "B",
    // drawn by the rule because its object has no function.
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);      b.setLocalLookAndFeel(both);\n"
               "const var c = Content.addComboBox(\"C\", 0, 40);   c.setLocalLookAndFeel(both);\n"
               "const var s = Content.addKnob(\"S\", 0, 80);       s.setLocalLookAndFeel(both);\n"
               "const var b2 = Content.addButton(\"B2\", 200, 0);  b2.setLocalLookAndFeel(css);\n");

    struct Case
    {
        juce::Component* widget;
        juce::uint32 expected;
        const char* what;
    };

    // Each expected colour has one possible source. Red comes from the paint function, blue,
    // yellow and green from the rules for the combo box, the slider and the button, so a wrong
    // route shows up as another colour and not just as a missing one.
    const Case cases[] = {
        { &widget<ButtonWrapper> ("B", &ButtonWrapper::getButton), 0xffff0000, "toggle button by its paint function" },
        { &widget<ComboBoxWrapper> ("C", &ComboBoxWrapper::getComboBox), 0xff0000ff, "combo box by the sheet" },
        { &widget<SliderWrapper> ("S", &SliderWrapper::getSlider), 0xffffff00, "knob by the sheet" },
        { &widget<ButtonWrapper> ("B2", &ButtonWrapper::getButton), 0xff00ff00, "toggle button of a sheet alone" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (boxPixel (*c.widget), c.expected) << c.what;
}

TEST_F (ScriptedLookAndFeelCSSLafTest, AFunctionRegisteredLaterReachesACombinedLookAndFeelOnly)
{
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);   b.setLocalLookAndFeel(css);\n"
               "const var c = Content.addButton(\"C\", 0, 40);  c.setLocalLookAndFeel(both);\n");

    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    auto& c = widget<ButtonWrapper> ("C", &ButtonWrapper::getButton);

    // Both functions are registered after the widgets have their look-and-feels, so the kind that
    // each one got is already settled. "css" gains its first function here and its button stays
    // green. "both" has its red function replaced by a blue one, and the button paints blue
    // without being given its look-and-feel again.
    eval ("css.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xffff0000); })");
    eval ("both.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xff0000ff); })");

    EXPECT_EQ (boxPixel (b), 0xff00ff00u) << "a CSS look-and-feel never asks for paint functions";
    EXPECT_EQ (boxPixel (c), 0xff0000ffu) << "a combined one asks at every paint";
}

TEST_F (ScriptedLookAndFeelCSSLafTest, ACombinedLookAndFeelGivesAnEditorsPartToItsPaintFunction)
{
    // Both objects give a combined look-and-feel. "tables" has a paint function for the curve,
    // whereas "both" has one for toggle buttons alone, so the same call has to end at the script
    // for "A" and at the drawing without a script for "B".
    buildWith ("const var tables = Content.createLocalLookAndFeel();\n"
               "tables.setInlineStyleSheet(\"div { background-color: #0000ff; }\");\n"
               "tables.registerFunction(\"drawTablePath\", function(g, obj) { g.fillAll(0xffff0000); });\n"
               "const var a = Content.addButton(\"A\", 0, 0);   a.setLocalLookAndFeel(tables);\n"
               "const var b = Content.addButton(\"B\", 0, 40);  b.setLocalLookAndFeel(both);\n");

    juce::Path curve;
    curve.startNewSubPath (0.0f, 40.0f);
    curve.lineTo (100.0f, 0.0f);

    struct Case { const char* widgetName; bool byScript; };
    const Case cases[] = { { "A", true }, { "B", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widgetName);
        auto& host = widget<ButtonWrapper> (c.widgetName, &ButtonWrapper::getButton);
        auto* laf = dynamic_cast<CombinedLaf*> (&host.getLookAndFeel());
        ASSERT_NE (laf, nullptr);

        // The table is a plain local component inside a scripted button. It is added to the host
        // so that it inherits the host's look-and-feel and its sheets, and it leaves the host
        // again before the next round uses another one.
        TableEditor table;
        table.setBounds (0, 0, 100, 40);
        host.addAndMakeVisible (table);

        juce::Image image (juce::Image::ARGB, 100, 40, true);
        {
            juce::Graphics g (image);
            laf->drawTablePath (g, table, curve, { 0.0f, 0.0f, 100.0f, 40.0f }, 1.0f);
        }

        // The script fills the whole area; the sheet draws the curve only.
        EXPECT_EQ (image.getPixelAt (90, 35).getARGB() == 0xffff0000u, c.byScript);
        host.removeChildComponent (&table);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, PopupMenusOfACombinedLookAndFeelAreTheSheetsUnlessCalledByTheOldNames)
{
    // Red functions are registered under the two old names, next to a green rule for items and a
    // blue one for the background. Every part can thus be drawn in two ways, and the colour tells
    // which way a call has taken.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".scriptbutton { color: white; } .popup-item { background-color: #00ff00; } "
           ".popup { background-color: #0000ff; }\");\n"
           "laf.registerFunction(\"drawPopupMenuItem\", function(g, obj) { g.fillAll(0xffff0000); });\n"
           "laf.registerFunction(\"drawPopupMenuBackground\", function(g, obj) { g.fillAll(0xffff0000); });\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

    auto* laf = dynamic_cast<CombinedLaf*> (&widget<ButtonWrapper> ("B", &ButtonWrapper::getButton).getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    juce::PopupMenu::Item item ("Item");
    const juce::PopupMenu::Options options;

    struct Case
    {
        const char* what;
        std::function<void (juce::Graphics&)> draw;
        juce::uint32 expected;
    };

    // Item and background are each drawn through both of their methods. The variants with options
    // go to the sheet even though a paint function of the matching name exists; the old variants
    // go to that function. Routing the new methods through the old ones would turn the first and
    // third case red.
    const Case cases[] = {
        { "item with options", [&] (juce::Graphics& g) { laf->drawPopupMenuItemWithOptions (g, { 0, 0, 100, 20 }, false, item, options); }, 0xff00ff00 },
        { "item", [&] (juce::Graphics& g) { laf->drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, false, false, false, "Item", {}, nullptr, nullptr); }, 0xffff0000 },
        { "background with options", [&] (juce::Graphics& g) { laf->drawPopupMenuBackgroundWithOptions (g, 100, 20, options); }, 0xff0000ff },
        { "background", [&] (juce::Graphics& g) { laf->drawPopupMenuBackground (g, 100, 20); }, 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        {
            juce::Graphics g (image);
            c.draw (g);
        }
        EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), c.expected) << c.what;
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, ScrollBarsAre13WideUnderTheSheetAnd18WhenCombined)
{
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);   b.setLocalLookAndFeel(css);\n"
               "const var c = Content.addButton(\"C\", 0, 40);  c.setLocalLookAndFeel(both);\n");

    auto& css = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton).getLookAndFeel();
    auto& combined = widget<ButtonWrapper> ("C", &ButtonWrapper::getButton).getLookAndFeel();

    // The width is the one value that differs between the two; the loop below checks the values
    // they share. Layout code that assumes one width for all scripted look-and-feels would be off
    // by 5 pixels.
    EXPECT_EQ (css.getDefaultScrollbarWidth(), 13);
    EXPECT_EQ (combined.getDefaultScrollbarWidth(), 18);

    juce::ScrollBar bar (true);
    bar.setSize (10, 200);

    for (auto* laf : { &css, &combined })
    {
        EXPECT_FALSE (laf->areScrollbarButtonsVisible());
        EXPECT_EQ (laf->getScrollbarButtonSize (bar), 0);
        EXPECT_EQ (laf->getMinimumScrollbarThumbSize (bar), 20);
    }

    // The combined look-and-feel is no CSSLaf, so code that needs its sheet drawing goes through
    // the common base and asks for the style sheet part. The automation menu test at the end of
    // the file relies on this same method.
    auto* base = dynamic_cast<ScriptedLookAndFeel::LafBase*> (&combined);
    ASSERT_NE (base, nullptr);
    EXPECT_NE (dynamic_cast<CSSLaf*> (base->getStyleSheetLookAndFeel()), nullptr);
}

//==============================================================================
TEST_F (ScriptedLookAndFeelCSSLafTest, SelectorsComeFromTheIdAndTheClassText)
{
    buildWith ({});
    auto* o = lookAndFeelObject ("css");
    ASSERT_NE (o, nullptr);

    struct Case
    {
        const char* id;
        const char* classText;
        juce::StringArray classes;
        const char* expectedId;
    };

    // The cases pin how the texts are read. Several spaces between classes count as one, ".b .a
    // .b" gives "a" and "b" once each and sorted, and a leading "#" is dropped from the id. An
    // empty or blank class text gives no selector at all, and an empty id leaves no "id" property
    // behind.
    const Case cases[] = {
        { "Knob", ".a  .b", { "a", "b" }, "Knob" },
        { "#Hash", ".b .a .b", { "a", "b" }, "Hash" },
        { "", "", {}, nullptr },
        { "", "   ", {}, nullptr },
    };

    for (const auto& c : cases)
    {
        // Declared before the look-and-feel that receives a pointer to it, so it is destroyed
        // after that look-and-feel.
        juce::Component w;
        shown->addAndMakeVisible (w);

        juce::ValueTree data ("Component");
        data.setProperty ("id", c.id, nullptr);
        juce::ValueTree sheetProperties ("ComponentStyleSheetProperties");
        sheetProperties.setProperty ("class", c.classText, nullptr);

        // Building the look-and-feel is the whole action of this test: its constructor writes the
        // id and the classes to the component. The two trees above stand for a script component's
        // data and its sheet properties, so no script component is needed.
        CSSLaf laf (o, shown.get(), &w, data, sheetProperties);

        juce::StringArray classes;

        for (const auto& s : simple_css::getClassSelectorsFromComponent (&w))
            classes.add (s.name);

        EXPECT_EQ (classes, c.classes) << c.classText;
        // An empty id must leave the property out altogether. A property with an empty text would
        // pass a check of its value alone, so its presence is compared instead.
        EXPECT_EQ (w.getProperties().contains ("id"), c.expectedId != nullptr) << c.id;

        if (c.expectedId != nullptr)
        {
            EXPECT_EQ (w.getProperties()["id"].toString(), c.expectedId);
        }
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, TwoObjectsStyleTheirOwnComponentsAndNotTheRootsCSS)
{
    // Both sheets use the very same selector with different colours. If their rules were merged
    // for the whole interface, the two buttons would come out in one colour; each stays with its
    // object just because the sheets apply within the component that carries them.
    build ("const var red = Content.createLocalLookAndFeel();\n"
           "red.setInlineStyleSheet(\".scriptbutton { background-color: #ff0000; }\");\n"
           "const var blue = Content.createLocalLookAndFeel();\n"
           "blue.setInlineStyleSheet(\".scriptbutton { background-color: #0000ff; }\");\n"
           "const var a = Content.addButton(\"A\", 0, 0);   a.setLocalLookAndFeel(red);\n"
           "const var b = Content.addButton(\"B\", 0, 40);  b.setLocalLookAndFeel(blue);\n");

    EXPECT_EQ (boxPixel (widget<ButtonWrapper> ("A", &ButtonWrapper::getButton)), 0xffff0000u);
    EXPECT_EQ (boxPixel (widget<ButtonWrapper> ("B", &ButtonWrapper::getButton)), 0xff0000ffu);

    // Inline sheets register under "inline_" and the hash of their code.
    bool named = false;

    // Goes through the names that the root keeps for the sheets of its components. The hash
    // depends on the code of the sheet, so the prefix is what can be checked, and one entry that
    // has it is enough.
    for (const auto& entry : shown->css.componentTexts)
        named = named || entry.second.startsWith ("inline_");

    EXPECT_TRUE (named);
    EXPECT_TRUE (shown->css.scopedOnly);
}

TEST_F (ScriptedLookAndFeelCSSLafTest, ASheetWithAnErrorKeepsTheRulesBeforeIt)
{
    // The first rule is whole; the text breaks off in the second, as a typo in a script does.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".scriptbutton { background-color: #ff0000; } .scriptslider { color: \");\n"
           "const var a = Content.addButton(\"A\", 0, 0);   a.setLocalLookAndFeel(laf);\n");

    auto& button = widget<ButtonWrapper> ("A", &ButtonWrapper::getButton);
    // The broken sheet neither changes the kind of look-and-feel nor loses what was parsed: the
    // button still has a sheet, and it paints red from the whole rule. Text without any usable
    // rule behaves differently, as the "Unparsed" case further below shows: there the button has
    // no sheet.
    EXPECT_NE (dynamic_cast<CSSLaf*> (&button.getLookAndFeel()), nullptr);
    EXPECT_NE (sheetOf (button), nullptr);
    EXPECT_EQ (boxPixel (button), 0xffff0000u);
}

TEST_F (ScriptedLookAndFeelCSSLafTest, FontFaceRulesFindTheControllersFontsAndNothingIsImported)
{
    // Puts a known face under the name that the sheet asks for. The comparisons below use the
    // typeface's own name, so they show that "Ticker" led to this face and not just that some font
    // was returned.
    mc.addCustomTypeface (StaticTypefaces::get (StaticTypefaces::Face::code), "Ticker");

    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\"@font-face { font-family: 'Ticker'; src: url('ticker.ttf'); } "
           ".scriptbutton { font-family: 'Ticker'; font-size: 12px; color: white; }\");\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    auto* laf = dynamic_cast<CSSLaf*> (&b.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    const auto code = StaticTypefaces::get (StaticTypefaces::Face::code)->getName();
    // The url is left empty here and the font is still found, so the lookup goes by the family
    // name and the file named in the rule plays no part. An unknown family gives the default font
    // instead of failing. Imports and images give an empty result, which callers have to accept as
    // a normal answer.
    EXPECT_EQ (laf->loadFont ("Ticker", {}).getTypefaceName(), code);
    EXPECT_EQ (laf->loadFont ("Unknown", {}).getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_TRUE (laf->importStyleSheet ("other.css").isEmpty());
    EXPECT_FALSE (laf->loadImage ("picture.png").isValid());

    auto sheet = sheetOf (b);
    ASSERT_NE (sheet, nullptr);
    // Asks the button's own sheet in its normal state, without any pseudo class. This covers the
    // whole way from the "@font-face" rule to the font that the text is drawn with, and not just
    // loadFont() by itself.
    EXPECT_EQ (sheet->getFont (simple_css::PseudoState (0), b.getLocalBounds().toFloat()).getTypefaceName(), code);
}

//==============================================================================
TEST_F (ScriptedLookAndFeelCSSLafTest, ColourVariablesReadTheComponentsOwnColoursOnly)
{
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(css);\n");
    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    auto sheet = sheetOf (b);
    ASSERT_NE (sheet, nullptr);

    // The child has no colour of its own but sits in a parent that has one. A lookup that also
    // asks the parents, as JUCE's findColour can do, would report the parent's colour for it; the
    // variable must say "transparent" instead.
    juce::Component parent, child, own;
    parent.setColour (0x400, juce::Colour (0xff112233));
    parent.addChildComponent (child);
    own.setColour (0x403, juce::Colour (0x80aabbcc));

    struct Case
    {
        juce::Component* c;
        int colourId;
        const char* expected;
    };

    // A colour that is set becomes "0x" and eight capital hex digits with the alpha first, so the
    // half-transparent 0x80aabbcc keeps its 80. This differs from the "#FF102030" form that live
    // colour changes of a script give. The last case asks a component for an id that it has not
    // set, although it has set another one.
    const Case cases[] = {
        { &child, 0x400, "transparent" },
        { &parent, 0x400, "0xFF112233" },
        { &own, 0x403, "0x80AABBCC" },
        { &own, 0x400, "transparent" },
    };

    for (const auto& c : cases)
    {
        // The rounds share one variable name. The last one goes from a real colour back to
        // "transparent", which shows that a colour no longer found overwrites the old text instead
        // of leaving it in place.
        CSSLaf::setColourVariable (sheet, "probe", *c.c, c.colourId);
        EXPECT_EQ (sheet->getPropertyVariable ("probe"), c.expected);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, PathVariablesAreMemoryBlockTextOfThePathStream)
{
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(css);\n");
    auto sheet = sheetOf (widget<ButtonWrapper> ("B", &ButtonWrapper::getButton));
    ASSERT_NE (sheet, nullptr);

    juce::Path triangle;
    triangle.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 8.0f);

    // The empty path is a case of its own: it too must give a text that decodes, with a size and a
    // dot, and not an empty variable.
    for (const auto& p : { juce::Path(), triangle })
    {
        CSSLaf::setPathVariable (sheet, p, "shape");
        const auto text = sheet->getPropertyVariable ("shape");

        juce::MemoryBlock decoded;
        // This is the text form of juce::MemoryBlock and not standard base64: the number of bytes,
        // a dot, then the data. Without the number in front fromBase64Encoding() refuses the text,
        // so a general base64 encoder cannot replace it.
        ASSERT_TRUE (text.containsChar ('.')) << text;
        ASSERT_TRUE (decoded.fromBase64Encoding (text)) << text;
        EXPECT_EQ (text.upToFirstOccurrenceOf (".", false, false).getIntValue(), (int) decoded.getSize());

        juce::Path back;
        back.loadPathFromData (decoded.getData(), decoded.getSize());
        // Bounds are compared as a short form of the shape: the triangle comes back as (0, 0, 10,
        // 8) and the empty path as an empty rectangle.
        EXPECT_EQ (back.getBounds(), p.getBounds());
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, ScriptColoursClassesAndPropertiesReachTheSheet)
{
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);\n"
               "b.setLocalLookAndFeel(css);\n"
               "b.setStyleSheetClass(\".big\");\n");

    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    ASSERT_NE (sheetOf (b), nullptr);

    // A colour given as a number and as "0x" text gives one variable text.
    for (const auto* expression : { "b.set(\"bgColour\", 0xff102030)", "b.set(\"bgColour\", \"0xff102031\")" })
    {
        eval (expression);
        // A script's change is queued first, so it is delivered here before the loop is polled.
        // The condition asks for the sheet again on every poll, as it may have been replaced in
        // the meantime.
        deliverPropertyChanges();
        const juce::String expected = juce::String (expression).contains ("31") ? "#FF102031" : "#FF102030";
        ASSERT_TRUE (runMessageLoopUntil ("the colour variable", [&] { return sheetOf (b)->getPropertyVariable ("bgColour") == expected; }))
            << sheetOf (b)->getPropertyVariable ("bgColour");
    }

    // ".big" paints var(--bgColour): the live colour is on screen.
    EXPECT_EQ (boxPixel (b), 0xff102031u);

    // A new class gives a new sheet that keeps the variables set before.
    eval ("b.setStyleSheetClass(\".small .other\")");
    // Three selectors are expected: "small", "other" and the type class "scriptbutton", which
    // survives when the script sets new classes. ".big" is gone, since the new text replaces the
    // earlier one of the script and does not add to it.
    ASSERT_TRUE (runMessageLoopUntil ("the new classes", [&] { return simple_css::getClassSelectorsFromComponent (&b).size() == 3; }));
    ASSERT_NE (sheetOf (b), nullptr);
    EXPECT_EQ (sheetOf (b)->getPropertyVariable ("bgColour"), "#FF102031");

    // Properties of the component and of the object become variables.
    eval ("b.setStyleSheetProperty(\"gap\", 12, \"\")");
    eval ("css.setStyleSheetProperty(\"accent\", 0xff00ff00, \"color\")");
    ASSERT_TRUE (runMessageLoopUntil ("both variables", [&] {
        return sheetOf (b)->getPropertyVariable ("gap") == "12" && sheetOf (b)->getPropertyVariable ("accent").isNotEmpty();
    }));
}

TEST_F (ScriptedLookAndFeelCSSLafTest, APacksVariablesReachItsSlidersAndKeepTheirOwn)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".scriptsliderpack { background-color: #202020; } "
           ".packslider { background-color: var(--bgColour); }\");\n"
           "const var p = Content.addSliderPack(\"P\", 0, 0);\n"
           "p.set(\"sliderAmount\", 3);\n"
           "p.setLocalLookAndFeel(laf);\n");

    auto& pack = widget<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    // The pack creates its sliders through the message loop, so they do not exist right after the
    // build. Without this wait getSliderChild() would be asked for sliders that are not there yet.
    ASSERT_TRUE (runMessageLoopUntil ("the pack's sliders", [&] { return pack.getNumSliderChildren() == 3; }));

    auto packSheet = sheetOf (pack);
    ASSERT_NE (packSheet, nullptr);

    // A slider whose sheet holds variables already keeps those the pack does not set, and
    // takes the pack's value for a name both have; a slider without any gets the pack's set.
    auto firstSheet = sheetOf (*pack.getSliderChild (0));
    ASSERT_NE (firstSheet, nullptr);
    firstSheet->setPropertyVariable ("own", "kept");
    firstSheet->setPropertyVariable ("bgColour", "stale");

    eval ("p.set(\"bgColour\", 0xff102030)");
    deliverPropertyChanges();
    ASSERT_TRUE (runMessageLoopUntil ("the pack's colour variable",
                                      [&] { return packSheet->getPropertyVariable ("bgColour") == "#FF102030"; }))
        << packSheet->getPropertyVariable ("bgColour");

    // Every slider has a sheet apart from the pack's and shows the new colour, also the first one,
    // whose "stale" is overwritten. "own" stays with slider 0 and reads as empty on the other two,
    // so values are copied from the pack to its sliders and not from slider to slider.
    for (int i = 0; i < 3; ++i)
    {
        auto sheet = sheetOf (*pack.getSliderChild (i));
        ASSERT_NE (sheet, nullptr) << i;
        EXPECT_NE (sheet, packSheet) << i;
        EXPECT_EQ (sheet->getPropertyVariable ("bgColour"), "#FF102030") << i;
        EXPECT_EQ (sheet->getPropertyVariable ("own"), i == 0 ? "kept" : "") << i;
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, AComponentWithoutASheetGetsNoVariablesAndTheFrameworksDrawing)
{
    // A sheet without a rule for the button, and CSS that does not parse.
    struct Case
    {
        const char* name;
        const char* css;
    };

    // Both texts leave the button without a sheet in different ways: one parses but has no
    // matching rule, the other does not parse at all. Each round builds a new interface, so the
    // button's name differs and the widget is looked up again.
    for (const auto& c : { Case { "NoRule", ".nothere { color: red; }" }, Case { "Unparsed", "not css {{ ;" } })
    {
        const juce::String name (c.name);
        build ("const var laf = Content.createLocalLookAndFeel();\n"
               "laf.setInlineStyleSheet(\"" + juce::String (c.css) + "\");\n"
               "const var b = Content.addButton(\"" + name + "\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

        auto& b = widget<ButtonWrapper> (c.name, &ButtonWrapper::getButton);
        // The kind of look-and-feel depends on the script having set a style sheet, not on whether
        // the sheet is of use. Drawing code in a CSSLaf must therefore cope with a component whose
        // sheet is null.
        EXPECT_NE (dynamic_cast<CSSLaf*> (&b.getLookAndFeel()), nullptr) << c.css;
        EXPECT_EQ (sheetOf (b), nullptr) << c.css;

        // In the first case the script even names the class that has a rule. The widget does not
        // take it over, as the updates are connected when the widget gets its look-and-feel, and
        // that happens just for a component with a sheet.
        eval ("b.setStyleSheetClass(\".nothere\")");
        eval ("b.set(\"bgColour\", 0xff102030)");
        deliverPropertyChanges();
        // Nothing is meant to happen, so there is no condition to wait for. The loop runs for a
        // fixed time to give an unwanted update the chance to arrive before the check.
        runMessageLoopFor (50);

        // The class text changed, but no listener carries it to the widget.
        EXPECT_EQ (simple_css::getClassSelectorsFromComponent (&b).size(), 1) << c.css;

        // The framework draws the toggle.
        EXPECT_TRUE (isPaintedIn (paintIntoImage (b))) << c.css;
    }
}

//==============================================================================
TEST_F (ScriptedLookAndFeelCSSLafTest, ThePlayheadAndTheTablePointsPaintFromTheirSheets)
{
    // A table editor with the common sheet, which has rules for the playhead and the table points
    // but none for the mid points. One widget thus covers drawing from a rule as well as the
    // fallback.
    buildWith ("const var t = Content.addTable(\"T\", 0, 0);  t.setLocalLookAndFeel(css);\n");
    auto& te = widget<TableWrapper> ("T", &TableWrapper::getTableEditor);
    te.setSize (200, 100);
    auto* laf = dynamic_cast<CSSLaf*> (&te.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);

    // The method returns whether a sheet did the drawing, so a caller can paint something else
    // when there is none. The position goes into the variable with four decimals, 0.5 as "0.5000",
    // while the rectangle says where the rule's box is painted: x 100 to 102 here.
    ASSERT_TRUE (laf->drawCSSPlayhead (g, te, 0.5, { 100.0f, 0.0f, 2.0f, 100.0f }));
    auto playhead = shown->css.getForComponentAndSelector (&te, simple_css::Selector (simple_css::SelectorType::Class, "playhead"));
    ASSERT_NE (playhead, nullptr);
    EXPECT_EQ (playhead->getPropertyVariable ("playhead"), "0.5000");
    EXPECT_EQ (image.getPixelAt (100, 50).getARGB(), 0xffffffffu);
    // Outside the 2-pixel strip the image must still be untouched, which rules out that the white
    // box was painted over the whole editor.
    EXPECT_EQ (image.getPixelAt (50, 50).getARGB(), 0u);

    // The point's box spans 10 to 18 in both directions, so (14, 14) is its centre and is covered
    // whatever the shape. The same holds below for the mid point, with the box 40 to 48 and its
    // centre at (44, 44).
    laf->drawTablePoint (g, te, { 10.0f, 10.0f, 8.0f, 8.0f }, false, true, true);
    EXPECT_EQ (image.getPixelAt (14, 14).getARGB(), 0xffff00ffu);

    // No ".tablemidpoint" rule: the editor's own mid point, not the sheet.
    laf->drawTableMidPoint (g, te, { 40.0f, 40.0f, 8.0f, 8.0f }, false, false);
    // The colour of the editor's own mid point is not fixed here; the check just excludes the
    // magenta of the ".tablepoint" rule, which must not be used for a mid point.
    EXPECT_NE (image.getPixelAt (44, 44).getARGB(), 0xffff00ffu);

    // The playhead fills the whole area, given the position: a moved ruler repaints the whole
    // editor.
    te.setVisible (true);
    auto& recorder = RepaintRecorder::attachTo (te);
    te.getEditedTable()->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.25, juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (te.getRulerPosition(), 0.25f);
    EXPECT_TRUE (recorder.areas.containsRectangle (te.getLocalBounds()));
    // Takes the cached image off the editor after the last look at the recorder, so that the
    // editor goes back to its normal repainting before the interface is taken down.
    te.setCachedComponentImage (nullptr);
}

TEST_F (ScriptedLookAndFeelCSSLafTest, TableValueTextsOnlyWhileTheEditorShowsThem)
{
    // The rule is nested: it applies to a label inside a table and says nothing about labels
    // elsewhere. The opaque background makes the box easy to find even if the text itself were
    // thin.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".scripttable label { background-color: #ff0000; color: #ffffff; }\");\n"
           "const var t = Content.addTable(\"T\", 0, 0);  t.setLocalLookAndFeel(laf);\n");

    auto& te = widget<TableWrapper> ("T", &TableWrapper::getTableEditor);
    te.setSize (200, 100);
    auto* laf = dynamic_cast<CSSLaf*> (&te.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    for (const bool shows : { false, true })
    {
        // The flag is set by hand for each round. The look-and-feel has to ask the editor before
        // it draws, because the method gets the text and the area in both cases and could paint at
        // any time.
        te.showValueLabel = shows;
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        laf->drawTableValueLabel (g, te, juce::Font (14.0f), "0.5 | 0.5", { 0, 0, 60, 20 });

        // Counts over the whole image instead of probing one point, since the sheet decides where
        // the label's box lies and how large it is.
        int painted = 0;

        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                painted += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

        EXPECT_EQ (painted > 0, shows);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, LabelBoxesFollowTheSheetsAlignment)
{
    // A label sheet without "vertical-align" centres its box vertically, as the sheet's own
    // justification does; the horizontal part is centred when "text-align" is missing.
    struct Case { const char* alignment; float xOfFreeWidth; float yOfFreeHeight; };

    const Case cases[] = {
        { "text-align: right; vertical-align: bottom;", 1.0f, 1.0f },
        { "text-align: right;",                         1.0f, 0.5f },
        { "",                                           0.5f, 0.5f },
        { "text-align: left; vertical-align: top;",     0.0f, 0.0f },
        { "vertical-align: middle;",                    0.5f, 0.5f },
    };

    // Builds one script with a look-and-feel and a button for each case, numbered by the case's
    // index. Each object has a sheet of its own, so the different label rules cannot affect each
    // other.
    juce::String script;

    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
        script << "const var laf" << i << " = Content.createLocalLookAndFeel();\n"
               << "laf" << i << ".setInlineStyleSheet(\".scriptbutton { color: white; } label { background-color: #ff0000; "
               << cases[i].alignment << " }\");\n"
               << "const var b" << i << " = Content.addButton(\"B" << i << "\", 0, " << (i * 30) << ");  b" << i
               << ".setLocalLookAndFeel(laf" << i << ");\n";

    build (script);

    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
    {
        const auto& c = cases[i];
        const auto name = "B" + juce::String (i);
        auto& b = widget<ButtonWrapper> (name.toRawUTF8(), &ButtonWrapper::getButton);
        b.setSize (100, 20);

        auto label = shown->css.getForComponentAndSelector (&b, simple_css::Selector (simple_css::ElementType::Label));
        ASSERT_NE (label, nullptr) << c.alignment;

        // The expected box is worked out from the same preferred text size that the sheet reports,
        // so the test does not depend on the metrics of the font that the machine has.
        const auto [w, h] = label->getPreferredTextBounds ("1234", simple_css::PseudoState (0));
        const auto box = CSSLaf::getTextBoxForLabel (label, b, "1234");

        EXPECT_FLOAT_EQ (box.getX(), (100.0f - w) * c.xOfFreeWidth) << c.alignment;
        EXPECT_FLOAT_EQ (box.getY(), (20.0f - h) * c.yOfFreeHeight) << c.alignment;
        EXPECT_FLOAT_EQ (box.getWidth(), w) << c.alignment;
        EXPECT_FLOAT_EQ (box.getHeight(), h) << c.alignment;

        // The label that a slider pack or a table editor draws lies where the box is.
        auto* laf = dynamic_cast<CSSLaf*> (&b.getLookAndFeel());
        ASSERT_NE (laf, nullptr) << c.alignment;

        juce::Image image (juce::Image::ARGB, 100, 20, true);
        {
            juce::Graphics g (image);
            ASSERT_TRUE (laf->drawCSSLabel (g, b, b, "1234", true)) << c.alignment;
        }

        // Looks for the first row that the box covers by more than half, in a column one pixel
        // inside its left edge. A box that starts between two rows is drawn there with partial
        // alpha: from y = 3.4 it covers 60 percent of row 3 and is found there, from y = 3.6 just
        // 40 percent, so row 4 is the first. This is what floor (y + 0.5) gives: 3 and 4.
        int top = -1;

        for (int y = 0; y < 20 && top < 0; ++y)
            if (image.getPixelAt ((int) (box.getX() + 1.0f), y).getAlpha() > 0x80)
                top = y;

        EXPECT_EQ (top, (int) std::floor (box.getY() + 0.5f)) << c.alignment;
    }
}

//==============================================================================
TEST_F (ScriptedLookAndFeelCSSLafTest, FilterHandleTextsAreFrequencyQAndDecibelTexts)
{
    struct FrequencyCase { double hz; const char* text; };

    // Below 1000 the unit stays Hz and from there on it is kHz; 999.4 checks the value just below
    // the limit, which must read "999 Hz". A small frequency keeps one decimal, as 12.5 does, and
    // a whole one such as 440 shows none.
    const FrequencyCase frequencies[] = {
        { 440.0, "440 Hz" }, { 12.5, "12.5 Hz" }, { 2500.0, "2.5 kHz" }, { 999.4, "999 Hz" }
    };

    for (const auto& c : frequencies)
        EXPECT_EQ (CSSLaf::getFrequencyText (c.hz), c.text);

    struct GainCase { double db; const char* text; };

    // Zero carries a plus sign like the positive gains. Small values have one decimal, while 18
    // and 23.6 show whole numbers, the latter rounded up to 24. At -120 and below the text is
    // "-INF dB", and the case of exactly -120 shows that the limit itself belongs to it.
    const GainCase gains[] = {
        { 3.5, "+3.5 dB" }, { 0.0, "+0.0 dB" }, { -6.3, "-6.3 dB" }, { 18.0, "+18 dB" }, { 23.6, "+24 dB" },
        { -120.0, "-INF dB" }, { -200.0, "-INF dB" }
    };

    for (const auto& c : gains)
        EXPECT_EQ (CSSLaf::getGainText (c.db), c.text) << c.db;

    // Fixes the rounding of the library call for a Q with one decimal; the next test expects this
    // same "0.7" in the variable of the handle.
    EXPECT_EQ (juce::String (0.707f, 1), "0.7");
}

TEST_F (ScriptedLookAndFeelCSSLafTest, FilterHandlesGetTheirBandAsVariablesAndPaintTheirPseudoElements)
{
    withFilterOverlay (".filterHandle { background-color: #0000ff; } "
                       ".filterHandle:disabled { background-color: #ff0000; } "
                       ".filterHandle::before { content: var(--gain); color: white; background-color: #00ff00; top: -200px; }",
                       [this] (CSSLaf& laf, FilterDragOverlay& overlay)
    {
        // The sheet is fetched before the first paint and read after each one. That works because
        // the painting writes its variables into this same object, which belongs to the overlay
        // and the selector and is shared by all handles of the overlay.
        auto handle = shown->css.getForComponentAndSelector (&overlay, simple_css::Selector (simple_css::SelectorType::Class, "filterHandle"));
        ASSERT_NE (handle, nullptr);

        struct Case
        {
            bool enabled;
            juce::uint32 box;
        };

        for (const auto& c : { Case { true, 0xff0000ff }, Case { false, 0xffff0000 } })
        {
            // The values match the cases of the text test above, so a failure here points to the
            // way into the sheet and not to the formatting. The index 2 comes from the call to
            // paintHandle() and not from the state.
            FilterDragOverlay::HandleState band;
            band.enabled = c.enabled;
            band.frequency = 440.0f;
            band.Q = 0.707f;
            band.gain = 3.5f;
            band.type = "Peak";

            const auto image = paintHandle (laf, overlay, 2, band);

            EXPECT_EQ (handle->getPropertyVariable ("frequency"), "440 Hz");
            EXPECT_EQ (handle->getPropertyVariable ("q"), "0.7");
            EXPECT_EQ (handle->getPropertyVariable ("gain"), "+3.5 dB");
            EXPECT_EQ (handle->getPropertyVariable ("type"), "Peak");
            EXPECT_EQ (handle->getPropertyVariable ("index"), "2");

            // The point lies 2 pixels inside the handle's corner at (140, 90). The handle's own
            // box is visible there because the box of the "::before" text has moved away: -200
            // pixels from about 90 would put it above the overlay, where it is held at the top
            // edge.
            EXPECT_EQ (image.getPixelAt (142, 92).getARGB(), c.box) << c.enabled;

            // The gain text sits in a box above the handle, kept inside the overlay at the top.
            EXPECT_TRUE (isGreenAtTheTop (image)) << c.enabled;
        }
    });
}

TEST_F (ScriptedLookAndFeelCSSLafTest, AFilterHandlesOwnTextMovesByItsOffsetAsItsPseudoElementsDo)
{
    // The handle's own text box, not only a ::before or ::after one, is moved by the rule's
    // offset and kept inside the overlay.
    withFilterOverlay (".filterHandle { content: var(--index); color: white; background-color: #00ff00; top: -200px; }",
                       [] (CSSLaf& laf, FilterDragOverlay& overlay)
    {
        FilterDragOverlay::HandleState band;
        band.frequency = 440.0f;

        const auto image = paintHandle (laf, overlay, 3, band);

        EXPECT_TRUE (isGreenAtTheTop (image)) << "the text box at the top edge";
        EXPECT_NE (image.getPixelAt (150, 100).getARGB(), 0xff00ff00u) << "nothing left at the handle";
    });
}

TEST_F (ScriptedLookAndFeelCSSLafTest, RangeEdgesPaintTheirSheetInTheirStateOrRed)
{
    struct Case
    {
        const char* css;
        juce::ResizableEdgeComponent::Edge edge;
        juce::uint32 expected;
    };

    // Without a rule for the edge the drawing falls back to plain red. With rules, the left edge
    // counts as the first child and takes the green one, while the right edge uses the general
    // blue one. Swapping the two edges would be seen at once, as the second and third case use the
    // same sheet.
    const Case cases[] = {
        { ".scriptbutton { color: white; }", juce::ResizableEdgeComponent::leftEdge, 0xffff0000 },
        { ".waveformedge { background-color: #0000ff; } .waveformedge:first-child { background-color: #00ff00; }",
          juce::ResizableEdgeComponent::leftEdge, 0xff00ff00 },
        { ".waveformedge { background-color: #0000ff; } .waveformedge:first-child { background-color: #00ff00; }",
          juce::ResizableEdgeComponent::rightEdge, 0xff0000ff },
    };

    for (const auto& c : cases)
    {
        build ("const var laf = Content.createLocalLookAndFeel();\n"
               "laf.setInlineStyleSheet(\"" + juce::String (c.css) + "\");\n"
               "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

        auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
        // The edge gets a pointer to this area, so the area is declared first and outlives it.
        // Both are children of the host, from which the edge gets its look-and-feel, and both are
        // taken out before the host is rebuilt in the next round.
        juce::Component area;
        b.addAndMakeVisible (area);
        AudioDisplayComponent::SampleArea::AreaEdge edge (&area, c.edge);
        edge.setBounds (0, 0, 6, 40);
        b.addAndMakeVisible (edge);

        // The common probe at (3, 3) falls in the middle of the 6-pixel wide edge.
        EXPECT_EQ (boxPixel (edge), c.expected) << c.css;

        b.removeChildComponent (&edge);
        b.removeChildComponent (&area);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, KeysPaintTheirSheetsWithTheKeyColourAndTheOctaveName)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".whitekey { background-color: var(--keyColour); } "
           ".whitekey:active { background-color: #ff0000; } .blackkey { background-color: var(--keyColour); }\");\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

    auto& keyboard = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    keyboard.setSize (200, 60);
    auto* laf = dynamic_cast<CSSLaf*> (&keyboard.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    CustomKeyboardState state;
    // Just one of the four keys painted below has a colour. The sheet object is shared by all
    // white keys, so each key has to set "keyColour" anew, or the next key would show the colour
    // of the one before.
    state.setColourForKey (62, juce::Colour (0xff00ff00));

    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);

    // Four keys of 20 pixels side by side: 60 pressed, 62 with its own colour, 64 without one, and
    // the black key 61. The pressed key uses the ":active" rule, whose fixed red takes the place
    // of the variable's colour.
    laf->paintWhiteKey (&state, &keyboard, 60, g, 0, 0, 20, 60, true, false);
    laf->paintWhiteKey (&state, &keyboard, 62, g, 20, 0, 20, 60, false, false);
    laf->paintWhiteKey (&state, &keyboard, 64, g, 40, 0, 20, 60, false, false);
    laf->paintBlackKey (&state, &keyboard, 61, g, 60, 0, 20, 60, false, false);

    auto white = shown->css.getForComponentAndSelector (&keyboard, simple_css::Selector (simple_css::SelectorType::Class, "whitekey"));
    auto black = shown->css.getForComponentAndSelector (&keyboard, simple_css::Selector (simple_css::SelectorType::Class, "blackkey"));
    ASSERT_TRUE (white != nullptr && black != nullptr);
    // The variables hold what the last painted key left. For white keys that is note 64, painted
    // after the green 62, so the text is "#00000000" again. A key without a colour gives that text
    // on a white key and "transparent" on a black one; code that compares the texts has to know
    // both.
    EXPECT_EQ (white->getPropertyVariable ("keyColour"), "#00000000");
    EXPECT_EQ (black->getPropertyVariable ("keyColour"), "transparent");

    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xffff0000u) << "key 60 is down";
    EXPECT_EQ (image.getPixelAt (30, 2).getARGB(), 0xff00ff00u) << "key 62 has its colour";
    EXPECT_EQ (image.getPixelAt (50, 2).getAlpha(), 0) << "key 64 has none";

    // Only the C key is named ("C3" for note 60): some of its pixels are not the key's red.
    int textPixels = 0;

    // The scan covers the area of key 60, x 0 to 19 over the full height. The ":active" box fills
    // it with red, so the pixels that differ from red come from the name drawn over it.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 20; ++x)
            textPixels += image.getPixelAt (x, y).getARGB() != 0xffff0000u ? 1 : 0;

    EXPECT_GT (textPixels, 0);
    // The last argument is the octave number of middle C. With 3, note 60 is "C3"; other programs
    // count it as C4 or C5, so this fixes the convention.
    EXPECT_EQ (juce::MidiMessage::getMidiNoteName (60, false, true, 3), "C3");
}

TEST_F (ScriptedLookAndFeelCSSLafTest, TheKeyboardStatesLowestKeyIsTheFirstChild)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".whitekey { background-color: #ffffff; } .whitekey:first-child { background-color: #0000ff; } "
           ".blackkey { background-color: #000000; } .blackkey:first-child { background-color: #00ff00; }\");\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

    auto& keyboard = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    keyboard.setSize (200, 60);
    auto* laf = dynamic_cast<CSSLaf*> (&keyboard.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    CustomKeyboardState state;

    // The state's lowest key is 40 until it is moved.
    const struct { int lowestKey, note; bool white; juce::uint32 expected; } cases[] = {
        { -1, 40, true, 0xff0000ffu },
        { -1, 41, true, 0xffffffffu },
        { 42, 42, false, 0xff00ff00u },
        { 42, 40, true, 0xffffffffu },
        { 42, 44, false, 0xff000000u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);

        if (c.lowestKey >= 0)
            state.setLowestKey (c.lowestKey);

        // A new, transparent image for every case keeps the colour of the previous key from being
        // read by mistake.
        juce::Image image (juce::Image::ARGB, 20, 60, true);
        juce::Graphics g (image);

        if (c.white)
            laf->paintWhiteKey (&state, &keyboard, c.note, g, 0, 0, 20, 60, false, false);
        else
            laf->paintBlackKey (&state, &keyboard, c.note, g, 0, 0, 20, 60, false, false);

        EXPECT_EQ (image.getPixelAt (10, 5).getARGB(), c.expected);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, EditorsHandTheirShapesToTheSheetAsPathVariables)
{
    // The "div" rule matches all four editors below, as none of them carries a class from a
    // script. The line of the slider pack has a rule by itself, and its sheet is asked for by
    // class and not through the component alone.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".scriptbutton { color: white; } div { background-color: #102030; } "
           ".sliderpackline { border-size: 2px; background-color: #ffffff; }\");\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

    auto& host = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    host.setSize (300, 200);
    auto* laf = dynamic_cast<CSSLaf*> (&host.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    SliderPack pack;
    TableEditor table;
    FilterGraph graph;
    MultiChannelAudioBufferDisplay display;

    // The type of the list is written out, since the addresses of four different classes have no
    // common type that could be deduced for a braced list.
    for (auto* c : std::initializer_list<juce::Component*> { &pack, &table, &graph, &display })
    {
        c->setBounds (0, 0, 100, 40);
        host.addAndMakeVisible (*c);
    }

    juce::Path curve;
    curve.startNewSubPath (10.0f, 30.0f);
    curve.lineTo (50.0f, 10.0f);

    struct Case
    {
        // The sheet is a function and not a pointer, because it is looked up after the draw call,
        // when the variable has been written.
        const char* what;
        std::function<void (juce::Graphics&)> draw;
        std::function<simple_css::StyleSheet::Ptr()> sheet;
        const char* variable;
        juce::Rectangle<float> bounds;
    };

    auto own = [this] (juce::Component& c) { return [this, &c] { return sheetOf (c); }; };

    // There are two kinds of expected bounds. The line and the table curve give a path that spans
    // the whole editor, (0, 0, 100, 40), although the shapes themselves cover less; the table does
    // so even with the empty area passed to it here, so it uses its own size. The filter and
    // waveform paths keep the bounds of the curve, (10, 10, 40, 20).
    const Case cases[] = {
        { "right-click line", [&] (juce::Graphics& g) { laf->drawSliderPackRightClickLine (g, pack, { 10.0f, 10.0f, 50.0f, 30.0f }); },
          [&] { return shown->css.getForComponentAndSelector (&pack, simple_css::Selector (simple_css::SelectorType::Class, "sliderpackline")); },
          "linePath", { 0.0f, 0.0f, 100.0f, 40.0f } },
        { "table curve", [&] (juce::Graphics& g) { laf->drawTablePath (g, table, curve, {}, 1.0f); },
          own (table), "tablePath", { 0.0f, 0.0f, 100.0f, 40.0f } },
        { "filter curve", [&] (juce::Graphics& g) { laf->drawFilterPath (g, graph, curve); },
          own (graph), "filterPath", curve.getBounds() },
        { "filter grid", [&] (juce::Graphics& g) { laf->drawFilterGridLines (g, graph, curve); },
          own (graph), "gridLines", curve.getBounds() },
        { "waveform of a display", [&] (juce::Graphics& g) { laf->drawThumbnailPath (g, display.getThumbnail(), true, curve); },
          own (display), "waveformPath", curve.getBounds() },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        c.draw (g);

        auto sheet = c.sheet();
        ASSERT_NE (sheet, nullptr) << c.what;

        juce::MemoryBlock data;
        ASSERT_TRUE (data.fromBase64Encoding (sheet->getPropertyVariable (c.variable))) << c.what;

        juce::Path p;
        p.loadPathFromData (data.getData(), data.getSize());
        EXPECT_EQ (p.getBounds(), c.bounds) << c.what;
    }

    // The line is 2 pixels thick, as "border-size" says: a segment, not a hairline.
    {
        // The line runs from (10, 10) to (50, 30), so at x = 30 its middle is at y = 20. A stroke
        // of 2 pixels reaches 1 pixel to either side: (30, 20) is inside, while (30, 25) is about
        // 4.5 pixels from the line. A path without thickness would contain neither point.
        juce::MemoryBlock data;
        ASSERT_TRUE (data.fromBase64Encoding (shown->css.getForComponentAndSelector (&pack, simple_css::Selector (simple_css::SelectorType::Class, "sliderpackline"))->getPropertyVariable ("linePath")));
        juce::Path p;
        p.loadPathFromData (data.getData(), data.getSize());
        EXPECT_TRUE (p.contains (30.0f, 20.0f));
        EXPECT_FALSE (p.contains (30.0f, 25.0f));
    }

    // The display's own sheet paints the thumbnail's background: the thumbnail draws none.
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (image);
        laf->drawThumbnailBackground (g, display.getThumbnail(), true, { 0, 0, 100, 40 });
    }
    // The "div" rule would give an opaque background, so full transparency shows that the call has
    // returned without drawing.
    EXPECT_EQ (image.getPixelAt (50, 20).getAlpha(), 0);

    for (auto* c : std::initializer_list<juce::Component*> { &pack, &table, &graph, &display })
        host.removeChildComponent (c);
}

TEST_F (ScriptedLookAndFeelCSSLafTest, AThumbnailsRulerIsThePlayheadSheetAndItsRangesAreNotDrawn)
{
    // The function for the ruler is registered on "both" alone. The two buttons thus go different
    // ways for the ruler, and the same way for the range, for which neither object has a function.
    buildWith ("const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(css);\n"
               "const var c = Content.addButton(\"C\", 0, 40);  c.setLocalLookAndFeel(both);\n"
               "both.registerFunction(\"drawThumbnailRuler\", function(g, obj) { g.fillAll(0xffff0000); });\n");

    for (auto* name : { "B", "C" })
    {
        SCOPED_TRACE (name);
        auto& host = widget<ButtonWrapper> (name, &ButtonWrapper::getButton);
        host.setSize (300, 200);

        MultiChannelAudioBufferDisplay display;
        display.setBounds (0, 0, 300, 40);
        host.addAndMakeVisible (display);
        auto& th = display.getThumbnail();
        th.setBounds (0, 0, 300, 40);

        // The two look-and-feels have different types, so the test talks to them through the
        // interface that the thumbnail itself uses.
        auto* methods = dynamic_cast<KobuAudioThumbnail::LookAndFeelMethods*> (&host.getLookAndFeel());
        ASSERT_NE (methods, nullptr);

        const auto paint = [&] (const std::function<void (juce::Graphics&)>& draw)
        {
            juce::Image image (juce::Image::ARGB, 300, 40, true);
            juce::Graphics g (image);
            draw (g);
            return image;
        };

        // A range leaves the waveform as it is; the framework's drawing would fill it.
        const auto range = paint ([&] (juce::Graphics& g)
        {
            // The range covers x 50 to 150, and the probe at x = 100 lies in its middle, where any
            // fill would be seen.
            methods->drawThumbnailRange (g, th, { 50.0f, 0.0f, 100.0f, 40.0f }, 0, juce::Colours::white, true);
        });
        EXPECT_EQ (range.getPixelAt (100, 20).getAlpha(), 0);

        const auto ruler = paint ([&] (juce::Graphics& g) { methods->drawThumbnailRuler (g, th, 150); });

        if (juce::String (name) == "B")
        {
            auto playhead = shown->css.getForComponentAndSelector (&th, simple_css::Selector (simple_css::SelectorType::Class, "playhead"));
            ASSERT_NE (playhead, nullptr);
            // The ruler is at x = 150 in a thumbnail 300 wide, which gives 150 / 300 = 0.5 and the
            // text "0.5000". The rule has no width, so its box fills the whole thumbnail, and the
            // probe at x = 10 is white although the ruler is far from it. A sheet that wants a
            // thin line has to derive its place from the variable.
            EXPECT_EQ (playhead->getPropertyVariable ("playhead"), "0.5000");
            EXPECT_EQ (ruler.getPixelAt (10, 20), juce::Colours::white) << "the sheet's box over the thumbnail";
        }
        else
        {
            EXPECT_EQ (ruler.getPixelAt (10, 20), juce::Colour (0xffff0000)) << "the paint function of the combined look-and-feel";
        }

        host.removeChildComponent (&display);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, AThumbnailsWaveformIsTheDisplaysSheetDisabledOutsideTheRangeAndNeverAPaintFunction)
{
    // Both look-and-feels paint the waveform with the display's sheet; outside the highlighted
    // range the sheet is in its disabled state. A paint function for the path is not asked.
    const juce::String sheet ("div { background-color: #0000ff; } div:disabled { background-color: #00ff00; }");
    // Both objects have the same sheet and differ just in the red paint function, so the same
    // three colours are expected for both hosts and red would reveal that the function was called.
    build ("const var css = Content.createLocalLookAndFeel();\ncss.setInlineStyleSheet(\"" + sheet + "\");\n"
           "const var both = Content.createLocalLookAndFeel();\nboth.setInlineStyleSheet(\"" + sheet + "\");\n"
           "both.registerFunction(\"drawThumbnailPath\", function(g, obj) { g.fillAll(0xffff0000); });\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(css);\n"
           "const var c = Content.addButton(\"C\", 0, 40);  c.setLocalLookAndFeel(both);\n");

    // The tone has 600 samples for 300 pixels, so the whole width shows a waveform, and the parts
    // to both sides of the range have something to draw as well.
    juce::AudioSampleBuffer tone (1, 600);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, std::sin ((float) i * 0.3f) * 0.9f);

    struct Case { const char* host; bool combined; };
    const Case cases[] = { { "B", false }, { "C", true } };

    for (const auto& c : cases)
    {
        auto& host = widget<ButtonWrapper> (c.host, &ButtonWrapper::getButton);
        host.setSize (300, 200);
        EXPECT_EQ (dynamic_cast<CombinedLaf*> (&host.getLookAndFeel()) != nullptr, c.combined) << c.host;

        // An owner hands the display its look-and-feel, as the component editors do.
        MultiChannelAudioBufferDisplay display;
        display.setBounds (0, 0, 300, 40);
        host.addAndMakeVisible (display);
        display.setSpecialLookAndFeel (&host.getLookAndFeel(), false);
        auto& th = display.getThumbnail();
        th.setBounds (0, 0, 300, 40);
        th.setBuffer (tone);
        // The range is given in pixels of the thumbnail and not in samples: the probe at x = 150
        // is inside, those at 20 and 280 are outside. If it were samples, 100 to 200 would cover
        // pixels 50 to 100 and the middle probe would fail.
        th.setRange (100, 200);

        juce::Image image (juce::Image::ARGB, 300, 40, true);
        {
            juce::Graphics g (image);
            th.paintEntireComponent (g, true);
        }

        writeActualImage (image, juce::String ("thumbnail-range-") + c.host);
        EXPECT_EQ (image.getPixelAt (150, 20).getARGB(), 0xff0000ffu) << c.host << ": inside the range";
        EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), 0xff00ff00u) << c.host << ": outside, disabled";
        EXPECT_EQ (image.getPixelAt (280, 20).getARGB(), 0xff00ff00u) << c.host << ": outside, disabled";

        host.removeChildComponent (&display);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, EditorsWithoutASheetKeepTheirOwnDrawing)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".nothing { color: red; }\");\n"
           "const var t = Content.addTable(\"T\", 0, 0);  t.setLocalLookAndFeel(laf);\n"
           "const var p = Content.addSliderPack(\"P\", 0, 120);  p.setLocalLookAndFeel(laf);\n");

    // The framework's defaults draw where the sheet has nothing: the same pixels as the
    // framework's look-and-feel with the editors' methods (a pack's bars are its sliders, drawn
    // by the look-and-feel's linear slider).
    struct Plain : public GlobalKobuLookAndFeel,
                   public TableEditor::LookAndFeelMethods,
                   public SliderPack::LookAndFeelMethods
    {
        // The table background is left to the sheet (or a paint function) even without one.
        void drawTableBackground (juce::Graphics&, TableEditor&, juce::Rectangle<float>, double) override {}
    };

    // This object has to stay alive as long as an editor uses it. The loop gives each editor its
    // scripted look-and-feel back before the object goes out of scope.
    Plain plain;

    // Each editor is painted twice at the same size, once with its scripted look-and-feel and once
    // with the framework's. The casts give both pointers the common base type, which the braced
    // list needs.
    for (auto* editor : { static_cast<juce::Component*> (&widget<TableWrapper> ("T", &TableWrapper::getTableEditor)),
                          static_cast<juce::Component*> (&widget<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack)) })
    {
        editor->setSize (160, 80);
        const auto styled = paintIntoImage (*editor);

        auto& own = editor->getLookAndFeel();
        editor->setLookAndFeel (&plain);
        const auto framework = paintIntoImage (*editor);
        editor->setLookAndFeel (&own);

        // The size is compared first, so the pixel loops never read beyond the smaller image. They
        // stop at the first difference, and one deviating pixel is enough to fail.
        bool same = styled.getBounds() == framework.getBounds();

        for (int y = 0; same && y < styled.getHeight(); ++y)
            for (int x = 0; same && x < styled.getWidth(); ++x)
                same = styled.getPixelAt (x, y) == framework.getPixelAt (x, y);

        EXPECT_TRUE (same) << editor->getName();
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, ASliderPacksLabelRulePlacesItsValueTextAreaAsThePackPaints)
{
    // Three packs: a label rule that centres the text, one that puts it left within a margin, and
    // a sheet without a label rule, where the pack keeps its own strip at the top.
    build ("const var centred = Content.createLocalLookAndFeel();\n"
           "centred.setInlineStyleSheet(\".scriptsliderpack { background-color: #202020; } "
           "label { background-color: #0000ff; color: #ffffff; text-align: center; }\");\n"
           "const var middle = Content.createLocalLookAndFeel();\n"
           "middle.setInlineStyleSheet(\".scriptsliderpack { background-color: #202020; } "
           "label { background-color: #0000ff; color: #ffffff; text-align: left; vertical-align: middle; margin: 4px; }\");\n"
           "const var none = Content.createLocalLookAndFeel();\n"
           "none.setInlineStyleSheet(\".scriptsliderpack { background-color: #202020; }\");\n"
           "const var a = Content.addSliderPack(\"A\", 0, 0);  a.setLocalLookAndFeel(centred);\n"
           "const var b = Content.addSliderPack(\"B\", 0, 110);  b.setLocalLookAndFeel(middle);\n"
           "const var c = Content.addSliderPack(\"C\", 0, 220);  c.setLocalLookAndFeel(none);\n");

    /** Where a label rule puts a text of sixteen digits in a pack of 200 x 100. */
    const auto sixteenDigits = [this] (SliderPack& pack, bool left, float margin)
    {
        // Works out the place with sixteen digits as the text, so the area does not depend on the
        // value shown at the moment. For a text 80 x 16 and a margin of 4, the left rule gives x =
        // 4, a centred one 4 + (200 - 8 - 80) / 2 = 60, and y is 4 + (100 - 8 - 16) / 2 = 42.
        auto label = shown->css.getForComponentAndSelector (&pack, simple_css::Selector (simple_css::ElementType::Label));
        EXPECT_NE (label, nullptr);
        const auto [w, h] = label->getPreferredTextBounds ("1234123412341234", simple_css::PseudoState (0));
        EXPECT_GT (w, 60.0f);
        // Both rules leave the vertical part to the sheet's default: centred.
        const auto x = left ? margin : margin + (200.0f - 2.0f * margin - w) * 0.5f;
        const auto y = margin + (100.0f - 2.0f * margin - h) * 0.5f;
        // Position and size are rounded one by one. Taking the smallest rectangle around the box
        // could come out a pixel larger and no longer equal the pack's area.
        return juce::Rectangle<int> (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h));
    };

    struct Case { const char* name; std::function<juce::Rectangle<int> (SliderPack&)> expected; };
    const Case cases[] = {
        { "A", [&] (SliderPack& p) { return sixteenDigits (p, false, 0.0f); } },     // centred both ways
        { "B", [&] (SliderPack& p) { return sixteenDigits (p, true, 4.0f); } },      // left within the margin, centred vertically
        { "C", [] (SliderPack&) { return juce::Rectangle<int> (0, 0, 200, SliderPack::valueTextHeight); } },   // the pack's own
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& pack = widget<SliderPackWrapper> (c.name, &SliderPackWrapper::getSliderPack);
        pack.setSize (200, 100);
        // Before its first paint the pack still has its default strip, because the label rule is
        // applied while painting. Code that reads the area right after a size change gets the
        // strip, not the styled box.
        EXPECT_EQ (pack.getValueTextArea(), juce::Rectangle<int> (0, 0, 200, SliderPack::valueTextHeight)) << "before the paint";

        paintIntoImage (pack);
        const auto expected = c.expected (pack);
        EXPECT_EQ (pack.getValueTextArea(), expected);

        // A new size lays the pack out again; the next paint places the area anew.
        pack.setSize (240, 100);
        EXPECT_EQ (pack.getValueTextArea(), juce::Rectangle<int> (0, 0, 240, SliderPack::valueTextHeight));
        // Painting at the width of 240 moves the area to another place. Going back to 200 must
        // then give the first result exactly, so nothing of the earlier sizes adds up.
        paintIntoImage (pack);
        pack.setSize (200, 100);
        paintIntoImage (pack);
        EXPECT_EQ (pack.getValueTextArea(), expected);
    }

    // With the value text up (shift over a slider), the centred rule draws it in the middle of
    // the pack: its box is blue inside the area, the corners of the pack are not.
    auto& pack = widget<SliderPackWrapper> ("A", &SliderPackWrapper::getSliderPack);
    // The event is sent straight to the pack, so no real mouse is needed. The value text has to be
    // up before the image is painted, as the label box appears together with it.
    pack.mouseMove (mouseEventOn (pack, { 30.0f, 50.0f }, juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (pack.getValueText().isNotEmpty());
    const auto image = paintIntoImage (pack);
    const auto area = pack.getValueTextArea();
    // One pixel below the box's top edge is above the digits, so the background shows there. The
    // corner points at y = 2 lie in the default strip, which would be blue if the label were still
    // drawn across the full width.
    EXPECT_EQ (image.getPixelAt (area.getCentreX(), area.getY() + 1).getARGB(), 0xff0000ffu);
    EXPECT_NE (image.getPixelAt (2, 2).getARGB(), 0xff0000ffu);
    EXPECT_NE (image.getPixelAt (197, 2).getARGB(), 0xff0000ffu);
    pack.mouseExit (mouseEventOn (pack, { -5.0f, -5.0f }, {}));
}

//==============================================================================
TEST_F (ScriptedLookAndFeelCSSLafTest, StyledWidgetsLookAsBefore)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\""
           ".scriptbutton { background-color: #333344; border-radius: 6px; color: #eeeeee; font-size: 14px; } "
           ".scriptbutton:checked { background-color: #5588cc; } "
           ".scriptslider { background-color: #222222; border: 1px solid #888888; border-radius: 4px; color: #dddddd; font-size: 13px; } "
           ".scriptslider::before { content: ' '; background-color: #cc8833; width: calc(100% * var(--value)); } "
           ".scriptcombobox { background-color: #224422; color: white; font-size: 13px; padding-left: 6px; text-align: left; } "
           ".scripttable { background-color: #5577aa; background-image: var(--tablePath); } "
           ".tablepoint { background-color: #ffffff; border-radius: 50%; } "
           ".playhead::before { content: ' '; background-color: #ff4444; width: 2px; left: calc(100% * var(--playhead)); }\");\n"
           "const var b = Content.addButton(\"B\", 10, 10);  b.setLocalLookAndFeel(laf);\n"
           "const var s = Content.addKnob(\"S\", 150, 10);  s.set(\"style\", \"Horizontal\"); s.set(\"width\", 200); s.setLocalLookAndFeel(laf);\n"
           "const var c = Content.addComboBox(\"C\", 10, 60);  c.set(\"items\", \"Sine\\nSaw\"); c.setLocalLookAndFeel(laf);\n"
           "const var t = Content.addTable(\"T\", 10, 110);  t.set(\"width\", 340); t.set(\"height\", 120); t.setLocalLookAndFeel(laf);\n");

    auto& b = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    auto& s = widget<SliderWrapper> ("S", &SliderWrapper::getSlider);
    auto& c = widget<ComboBoxWrapper> ("C", &ComboBoxWrapper::getComboBox);

    // The states are set without a notification, so no callback of the script runs and the picture
    // depends on these three values alone. The button shows its ":checked" rule, and the combo
    // box, counting from zero, shows "Saw".
    b.setToggleState (true, juce::dontSendNotification);
    // Computed from the slider's own limits, so the bar stands at 60 percent whatever range the
    // knob has by default.
    s.setValue (s.getMinimum() + (s.getMaximum() - s.getMinimum()) * 0.6, juce::dontSendNotification);
    c.setSelectedItemIndex (1, juce::dontSendNotification);

    // The size is fixed before painting so that the image has the dimensions of the reference; all
    // four components fit in it, the table reaching to x = 350 and y = 230.
    shown->setSize (370, 240);
    const auto image = paintIntoImage (*shown);
    writeActualImage (image, "css-styled-widgets");
    EXPECT_TRUE (matchesReferenceImage (image, "css-styled-widgets.png", { 12, 0.004 }));
}

TEST_F (ScriptedLookAndFeelCSSLafTest, StyledEditorsLookAsBefore)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\""
           ".scriptsliderpack { background-color: #1a1a22; border: 1px solid #666666; border-radius: 3px; } "
           ".scripttable { background-color: #77aadd; background-image: var(--tablePath); } "
           ".tablepoint { background-color: #ffffff; border-radius: 50%; } "
           ".tablepoint:hover { background-color: #ffcc00; } "
           ".scriptbutton { background-color: #202020; } "
           ".waveformedge { background-color: #4488ff; } "
           ".waveformedge:first-child { background-color: #44dd88; }\");\n"
           "const var p = Content.addSliderPack(\"P\", 10, 10);  p.set(\"width\", 200); p.set(\"height\", 80); p.setLocalLookAndFeel(laf);\n"
           "const var t = Content.addTable(\"T\", 220, 10);  t.set(\"width\", 200); t.set(\"height\", 80); t.setLocalLookAndFeel(laf);\n"
           "const var h = Content.addButton(\"H\", 10, 100);  h.set(\"width\", 410); h.set(\"height\", 40); h.setLocalLookAndFeel(laf);\n");

    auto& host = widget<ButtonWrapper> ("H", &ButtonWrapper::getButton);
    // An empty text leaves just the button's box, so the strip shows the two edges with nothing
    // drawn between them.
    host.setButtonText ({});

    juce::Component area;
    host.addAndMakeVisible (area);
    area.setBounds (100, 0, 200, 40);

    // The edges sit at the inner ends of the area, which covers x 100 to 300: the left one from
    // 100 to 106, the right one from 294 to 300. The left edge is the first child and so has the
    // other colour. The area is declared before them because both keep a pointer to it.
    AudioDisplayComponent::SampleArea::AreaEdge left (&area, juce::ResizableEdgeComponent::leftEdge);
    AudioDisplayComponent::SampleArea::AreaEdge right (&area, juce::ResizableEdgeComponent::rightEdge);
    left.setBounds (100, 0, 6, 40);
    right.setBounds (294, 0, 6, 40);
    host.addAndMakeVisible (left);
    host.addAndMakeVisible (right);

    // The whole interface is painted and not the single editors, so the picture also covers the
    // places at which the script has put them.
    shown->setSize (430, 150);
    const auto image = paintIntoImage (*shown);
    writeActualImage (image, "css-styled-editors");
    EXPECT_TRUE (matchesReferenceImage (image, "css-styled-editors.png", { 12, 0.004 }));

    for (auto* c : std::initializer_list<juce::Component*> { &left, &right, &area })
        host.removeChildComponent (c);
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptedLookAndFeelCSSLafTest, ThePresetBrowsersPartsAreDrawnFromTheirSheetsOrAsTheBrowserDrawsThem)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".preset-browser { background-color: #102030; } "
           ".column { background-color: #203040; } "
           "tr { background-color: #ff0000; } tr:hover { background-color: #00ff00; } "
           "tr:checked { background-color: #0000ff; } "
           ".tag-button { background-color: #111111; font-size: 20px; } .tag-button:checked { background-color: #ffff00; } "
           ".modal { background-color: #404040; padding: 10px; } "
           "#modal-title { background-color: #ff00ff; font-size: 16px; } #modal-text { background-color: #00ffff; }\");\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n");

    auto& button = widget<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    auto* laf = dynamic_cast<CSSLaf*> (&button.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    // The sheets of a local look-and-feel reach the components inside its widget.
    button.setSize (100, 60);

    // Makes a component that plays one part of the browser: a child of the button, so the button's
    // sheets apply to it, with its class as a property. The caller owns it. Passing null leaves
    // the class out, and no rule then finds the part.
    const auto part = [&button] (const char* cssClass)
    {
        auto c = std::make_unique<juce::Component>();
        button.addChildComponent (*c);
        c->setSize (100, 60);

        if (cssClass != nullptr)
            c->getProperties().set ("class", cssClass);

        return c;
    };

    auto browser = part (".preset-browser");
    auto column = part (".column");
    auto tag = part (".tag-button");
    auto dialog = part (".modal");
    auto unstyled = part (nullptr);

    juce::Image image (juce::Image::ARGB, 100, 60, true);
    // All drawings share one image. Clearing it first makes sure that a pixel left by the part
    // before cannot satisfy a check.
    const auto paint = [&] (auto&& draw)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        draw (g);
    };

    const auto at = [&] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };

    paint ([&] (juce::Graphics& g) { laf->drawPresetBrowserBackground (g, *browser); });
    EXPECT_EQ (at (50, 30), 0xff102030u);

    paint ([&] (juce::Graphics& g) { laf->drawPresetBrowserColumnBackground (g, *column, 0, column->getLocalBounds(), {}); });
    EXPECT_EQ (at (50, 30), 0xff203040u);

    // Rows: their own state, in the position they are given.
    const struct { bool selected, hover; juce::uint32 expected; } rows[] = {
        { false, false, 0xffff0000u }, { false, true, 0xff00ff00u }, { true, false, 0xff0000ffu },
    };

    for (const auto& r : rows)
    {
        // The row covers y 20 to 40. The probe at y = 30 lies inside and the one at y = 5 above
        // it, where the image must still be empty even though the column itself is 60 high.
        paint ([&] (juce::Graphics& g) { laf->drawPresetBrowserListItem (g, *column, 0, 1, "Lead", { 0, 20, 100, 20 }, r.selected, false, r.hover); });
        EXPECT_EQ (at (50, 30), r.expected) << r.selected << r.hover;
        EXPECT_EQ (at (50, 5), 0u) << "only the row's position is painted";
    }

    paint ([&] (juce::Graphics& g) { laf->drawPresetBrowserTag (g, *tag, false, false, false, true, "Pad", tag->getLocalBounds()); });
    EXPECT_EQ (at (2, 2), 0xffffff00u);
    // The size is taken from the tag's rule, 20 pixels, so the browser can measure a tag with the
    // same font that draws it.
    EXPECT_FLOAT_EQ (laf->getTagFont (*tag).getHeight(), 20.0f);

    // The dialog's box is the area grown by the padding; the title takes its text's height.
    paint ([&] (juce::Graphics& g) { laf->drawPresetBrowserDialog (g, *dialog, { 20, 10, 60, 40 }, {}, "Save", "Overwrite?"); });
    EXPECT_EQ (at (12, 30), 0xff404040u) << "inside the padding";
    EXPECT_EQ (at (5, 30), 0u);
    EXPECT_EQ (at (50, 12), 0xffff00ffu) << "the title";
    EXPECT_EQ (at (50, 45), 0xff00ffffu) << "the text below it";

    // A part without a sheet is drawn by the browser's own methods, not by the sheet.
    paint ([&] (juce::Graphics& g) { laf->drawPresetBrowserColumnBackground (g, *unstyled, 0, unstyled->getLocalBounds(), {}); });
    // The browser's own colour is not fixed here. The check just makes sure that the ".column"
    // colour is not used for a part that does not carry the class.
    EXPECT_NE (at (50, 30), 0xff203040u);
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptedLookAndFeelCSSLafTest, APacksSlidersAreTheirRulesBoxesAndAWaveformsTextsTheLabelRules)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".packslider { background-color: #ff0000; } "
           "label { background-color: #0000ff; color: #ffffff; }\");\n"
           "const var b = Content.addButton(\"B\", 0, 0);  b.setLocalLookAndFeel(laf);\n"
           "const var plain = Content.createLocalLookAndFeel();\n"
           "plain.setInlineStyleSheet(\".nothing { color: red; }\");\n"
           "const var c = Content.addButton(\"C\", 0, 40);  c.setLocalLookAndFeel(plain);\n");

    // The button "B" has rules for the sliders and the labels, "C" a sheet in which nothing
    // matches. Both take the same steps, and the flag says whether the result must come from the
    // rules or from the editors' own drawing.
    for (auto* name : { "B", "C" })
    {
        SCOPED_TRACE (name);
        const auto styled = juce::String (name) == "B";
        auto& host = widget<ButtonWrapper> (name, &ButtonWrapper::getButton);
        host.setSize (300, 200);
        auto* laf = dynamic_cast<CSSLaf*> (&host.getLookAndFeel());
        ASSERT_NE (laf, nullptr);

        // The pack below is connected to this data, so the data is declared first and destroyed
        // after the pack. The four values are 0, 0.25, 0.5 and 0.75.
        SliderPackData data;
        data.setNumSliders (4);

        for (int i = 0; i < 4; ++i)
            data.setValue (i, 0.25f * (float) i, juce::dontSendNotification);

        SliderPack pack;
        pack.setBounds (0, 0, 200, 100);
        host.addAndMakeVisible (pack);
        pack.setComplexDataUIBase (&data);
        ASSERT_TRUE (runMessageLoopUntil ("the pack's sliders", [&] { return pack.getNumSliderChildren() == 4; }));

        // Slider 1 over its whole column (the rule's box, not the pack's own bar).
        auto* child = pack.getSliderChild (1);
        EXPECT_EQ (&child->getLookAndFeel(), laf) << "the children draw with the pack's look-and-feel";
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            // Moves the origin to the slider and limits drawing to its area, as painting the whole
            // pack would do. Just the one child is painted, and whatever the image holds
            // afterwards comes from it.
            g.setOrigin (child->getPosition());
            g.reduceClipRegion (child->getLocalBounds());
            child->paintEntireComponent (g, true);
        }

        const auto column = pack.getSliderBounds (1);
        // Slider 1 has the value 0.25, so a normal bar would fill about the lowest quarter of the
        // column. Red at y = 5 is possible just if the rule's box covers the full height. Such a
        // sheet has to use the "value" variable itself to show the level.
        EXPECT_EQ (image.getPixelAt (column.getCentreX(), 5).getARGB() == 0xffff0000u, styled) << "the top of the column";
        EXPECT_EQ (image.getPixelAt (pack.getSliderBounds (3).getCentreX(), 95).getAlpha(), 0) << "only the slider drawn";

        if (styled)
        {
            auto sheet = shown->css.getForComponent (child);
            ASSERT_NE (sheet, nullptr);
            EXPECT_EQ (sheet->getPropertyVariable ("value"), "0.2500");
            EXPECT_EQ (sheet->getPropertyVariable ("flash"), "0.0000");

            // A flash hands its intensity to that slider's sheet and paints nothing itself; a
            // slider the pack does not have is left alone.
            juce::Image over (juce::Image::ARGB, 200, 100, true);
            {
                juce::Graphics g (over);
                // The second call names slider 7 in a pack of four and must do nothing. The first
                // hands 0.25 to slider 3 as "0.2500", with four decimals like the value, while
                // slider 1 keeps its "0.0000".
                laf->drawSliderPackFlashOverlay (g, pack, 3, pack.getSliderBounds (3), 0.25f);
                laf->drawSliderPackFlashOverlay (g, pack, 7, pack.getSliderBounds (3), 0.5f);
            }

            auto flashed = shown->css.getForComponent (pack.getSliderChild (3));
            ASSERT_NE (flashed, nullptr);
            EXPECT_EQ (flashed->getPropertyVariable ("flash"), "0.2500");
            EXPECT_EQ (sheet->getPropertyVariable ("flash"), "0.0000") << "only the flashed slider";

            int paintedOver = 0;

            for (int y = 0; y < over.getHeight(); ++y)
                for (int x = 0; x < over.getWidth(); ++x)
                    paintedOver += over.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

            EXPECT_EQ (paintedOver, 0) << "the flash itself paints nothing";
        }

        // The waveform's hint: the label rule's box, fitted to the text; else the display's own.
        MultiChannelAudioBufferDisplay display;
        display.setBounds (0, 0, 300, 60);
        host.addAndMakeVisible (display);

        juce::Image text (juce::Image::ARGB, 300, 60, true);
        {
            juce::Graphics g (text);
            laf->drawThumbnailText (g, display.getThumbnail(), "Drop audio file", { 100.0f, 20.0f, 100.0f, 20.0f });
        }

        // Two counts are needed. Blue tells whether the label rule drew a box, and the number of
        // painted pixels shows that the text is there in both cases, also where no rule exists and
        // the display draws it.
        int blue = 0, painted = 0;

        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 300; ++x)
            {
                const auto p = text.getPixelAt (x, y);
                blue += p.getARGB() == 0xff0000ffu ? 1 : 0;
                painted += p.getAlpha() != 0 ? 1 : 0;
            }

        EXPECT_EQ (blue > 0, styled);
        EXPECT_GT (painted, 0);

        // Pack and display are locals of this round, so they leave the host before it ends and the
        // next round starts with a host of its own.
        host.removeChildComponent (&pack);
        host.removeChildComponent (&display);
    }
}

TEST_F (ScriptedLookAndFeelCSSLafTest, TheAutomationMenuTakesTheSheetTheScriptLookNamesOrTheGlobalLook)
{
    // A popup menu is a real window, so this test cannot run on a machine without a display and is
    // skipped there.
    KOBU_SKIP_WITHOUT_DISPLAY();
    buildWith ("const var a = Content.addKnob(\"A\", 0, 0);    a.setLocalLookAndFeel(plain);\n"
               "const var b = Content.addKnob(\"B\", 0, 60);   b.setLocalLookAndFeel(css);\n"
               "const var c = Content.addKnob(\"C\", 0, 120);  c.setLocalLookAndFeel(both);\n"
               "const var d = Content.addKnob(\"D\", 0, 180);\n");

    // The open menu: a component named "menu" on the desktop or below the interface.
    const std::function<juce::Component* (juce::Component&)> findMenuBelow = [&] (juce::Component& c) -> juce::Component*
    {
        if (c.getName() == "menu" && c.isVisible())
            return &c;

        for (auto* child : c.getChildren())
            if (auto* found = findMenuBelow (*child))
                return found;

        return nullptr;
    };

    const auto findMenu = [&]() -> juce::Component*
    {
        // The menu can be a window of its own or a child inside the interface. The desktop's
        // windows are searched first and the interface last; null means that no menu is open,
        // which is also what the wait for closing relies on.
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = findMenuBelow (*desktop.getComponent (i)))
                return found;

        return findMenuBelow (*shown);
    };

    // JUCE closes a menu 10 ms after it finds no window of the process with the focus, which a
    // loaded machine can let happen before the menu is looked for: the interface is shown in a
    // window of its own that holds the focus, as in a host.
    shown->addToDesktop (0);
    shown->setVisible (true);
    // Getting the focus is up to the window system and may take more than one request, so it is
    // asked for again until it is there. The peer is fetched each time, as it exists just while
    // the component is on the desktop.
    ASSERT_TRUE (askUntil ("the interface's window to have the focus", [&]
    {
        if (auto* peer = shown->getPeer())
            peer->grabFocus();
    },
    [&] { return shown->getPeer() != nullptr && shown->getPeer()->isFocused(); }));

    // All cases compare addresses and not types, so this must be the very object that the menu
    // gets. The second call checks that asking again does not create another one.
    auto& global = GlobalLookAndFeelProvider::getFor (&mc);
    ASSERT_NE (dynamic_cast<ScriptedLookAndFeel::Laf*> (&global), nullptr) << "the instance's scripted look";
    EXPECT_EQ (&GlobalLookAndFeelProvider::getFor (&mc), &global) << "one for the instance";

    struct Case
    {
        const char* name;
        const char* expected;
    };

    const Case cases[] = {
        { "A", "global" },      // a script look without a sheet names no popup look
        { "B", "own" },         // a style-sheet look draws its menus itself
        { "C", "sheet part" },  // paint functions and a sheet: the sheet part
        { "D", "global" },      // no script look
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        auto& knob = widget<SliderWrapper> (tc.name, &SliderWrapper::getSlider);
        auto& own = knob.getLookAndFeel();

        // The global look is the answer unless the knob's own look-and-feel has a sheet. For the
        // combined one the menu gets the inner CSS part; that cast is made to a reference, which
        // throws if the type is wrong and so ends the test instead of going on with null.
        juce::LookAndFeel* expected = &global;

        if (juce::String (tc.expected) == "own")
            expected = &own;
        else if (juce::String (tc.expected) == "sheet part")
            expected = dynamic_cast<CombinedLaf&> (own).getStyleSheetLookAndFeel();

        knob.showAutomationPopup();
        // The menu opens through the message loop and not within the call, so its look-and-feel
        // can be read after this wait at the earliest.
        ASSERT_TRUE (runMessageLoopUntil ("the menu to open", [&] { return findMenu() != nullptr; }));
        EXPECT_EQ (&findMenu()->getLookAndFeel(), expected) << tc.expected;

        // Closing takes the message loop as well. Without waiting for it, the next round could
        // find the menu of this one and compare the wrong look-and-feel.
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (runMessageLoopUntil ("the menu to close", [&] { return findMenu() == nullptr; }));
    }

    // The interface was put in a window for this test alone, so it leaves the desktop again before
    // the fixture takes it down.
    shown->removeFromDesktop();
}

} // namespace kobu::test
