// The preset browser drawn through script paint functions: what each function receives, the
// icons a script answers, and the browser's own drawing wherever no function is registered.

#include "../../components/ui/WrapperTestHelpers.h"

#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"
#include "ui/presetbrowser/PresetBrowser.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"
#include "ui/presetbrowser/PresetBrowserPanel.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu::test
{

// The fixture builds a small script, wraps its "laf" object as a C++ look-and-feel and calls
// single draw methods into an off-screen image. A test then has two sides to check: the pixels
// left in the image, and the argument object the script stored in its global "seen", read back
// through eval(). Where no script function is registered, a plain PresetBrowserLookAndFeelMethods
// object paints the same thing for comparison. The last three tests build a real
// PresetBrowserPanel in a FloatingTile instead; build() and any global look-and-feel must come
// before the tile.
class ScriptedLookAndFeelPresetBrowserTest : public WrapperTest
{
protected:
    using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

    // Evaluates in the engine that build() filled, so it can read the script's globals and also
    // assign to them between two draw calls. A script error fails the test but does not stop it;
    // the message carries the expression, since several evals can run in one test.
    juce::var eval (const juce::String& expression)
    {
        juce::Result r = juce::Result::ok();
        auto v = script->getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage() << " in " << expression;
        return v;
    }

    /** A local look-and-feel of the script's "laf" object. */
    std::unique_ptr<ScriptedLookAndFeel::LocalLaf> makeLaf()
    {
        // The raw pointer outlives the temporary var because the script's own "laf" constant still
        // references the object.
        auto* o = dynamic_cast<ScriptedLookAndFeel*> (eval ("laf").getObject());
        // EXPECT, not ASSERT: gtest's fatal assertions return void and cannot be used in a
        // function with a return value. Callers therefore check the returned pointer for null with
        // ASSERT_NE before they use it.
        EXPECT_NE (o, nullptr);
        return o != nullptr ? std::make_unique<ScriptedLookAndFeel::LocalLaf> (o) : nullptr;
    }

    // Lists the property names in the order they were added. StringArray compares element by
    // element, so the tests fix the order of the keys as well as the set. Anything that is not a
    // plain object gives an empty list, which fails the comparison instead of crashing.
    static juce::StringArray keysOf (const juce::var& v)
    {
        juce::StringArray keys;

        if (auto* o = v.getDynamicObject())
            for (const auto& p : o->getProperties())
                keys.add (p.name.toString());

        return keys;
    }

    template <typename DrawFunction>
    static juce::Image draw (int w, int h, DrawFunction&& f)
    {
        // The image starts fully transparent, so a pixel with alpha above zero was painted by the
        // callback. Several checks below depend on this.
        juce::Image img (juce::Image::ARGB, w, h, true);
        juce::Graphics g (img);
        f (g);
        return img;
    }
};

TEST_F (ScriptedLookAndFeelPresetBrowserTest, RowsAndColumnsAreDrawnByScriptWithTheBrowsersColours)
{
    // The functions store the object they receive in "seen", which keeps it readable after the
    // paint call has returned.
    build ("var seen = {};\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawPresetBrowserListItem\", function(g, obj) { seen.item = obj; g.setColour(0xff00ff00); g.fillRect(obj.area); });\n"
           "laf.registerFunction(\"drawPresetBrowserColumnBackground\", function(g, obj) { seen.column = obj; });\n");

    auto laf = makeLaf();
    ASSERT_NE (laf, nullptr);
    // Two distinctive colours, one of them half transparent, show which field ends up under which
    // key and that alpha is kept.
    laf->highlightColour = juce::Colour (0xff112233);
    laf->backgroundColour = juce::Colour (0x80445566);

    juce::Component list;
    list.setSize (300, 26);

    const auto row = draw (300, 26, [&] (juce::Graphics& g)
    {
        laf->drawPresetBrowserListItem (g, list, 2, 4, "Big & Fat", { 0, 1, 300, 24 }, true, true, false);
    });

    EXPECT_EQ (row.getPixelAt (150, 12).getARGB(), 0xff00ff00u) << "the script drew the row";

    const auto item = eval ("seen.item");
    EXPECT_EQ (keysOf (item), juce::StringArray ({ "area", "columnIndex", "rowIndex", "text", "selected", "hover",
                                                   "bgColour", "itemColour", "itemColour2", "textColour" }))
        << "no delete-mode flag and no component properties";
    // The integer rectangle { 0, 1, 300, 24 } arrives as an array of four floating-point numbers
    // in the order x, y, width, height.
    EXPECT_EQ (juce::JSON::toString (item["area"], true), "[0.0, 1.0, 300.0, 24.0]");
    EXPECT_EQ ((int) item["columnIndex"], 2);
    EXPECT_EQ ((int) item["rowIndex"], 4);
    EXPECT_EQ (item["text"].toString(), "Big & Fat");
    EXPECT_TRUE ((bool) item["selected"]);
    // Colours travel as positive 64-bit numbers: 0xff112233 is 4279312947, which does not fit a
    // signed 32-bit int, so the comparison is made in int64.
    EXPECT_EQ ((juce::int64) item["itemColour"], (juce::int64) 0xff112233);
    EXPECT_EQ ((juce::int64) item["bgColour"], (juce::int64) 0x80445566);
    // The test sets neither this colour nor the text colour, so both are the values the
    // look-and-feel starts with.
    EXPECT_EQ ((juce::int64) item["itemColour2"], (juce::int64) 0xb2000000);
    EXPECT_EQ ((juce::int64) item["textColour"], (juce::int64) 0xe6ffffff);

    // The expansion column is -1; the column's hint text reaches the script.
    draw (200, 200, [&] (juce::Graphics& g) { laf->drawPresetBrowserColumnBackground (g, list, -1, { 2, 3, 100, 150 }, "No results"); });
    const auto column = eval ("seen.column");
    EXPECT_EQ (keysOf (column), juce::StringArray ({ "area", "columnIndex", "text", "bgColour", "itemColour", "itemColour2", "textColour" }));
    EXPECT_EQ ((int) column["columnIndex"], -1);
    EXPECT_EQ (column["text"].toString(), "No results");

    // Without a function the browser's own drawing runs: a tag looks as the default draws it.
    PresetBrowserLookAndFeelMethods plain;
    // The highlight must match before the two drawings can be compared, as the scripted object had
    // its own changed above.
    plain.highlightColour = laf->highlightColour;
    juce::Component tag;
    tag.setSize (60, 20);

    const auto scriptedTag = draw (60, 20, [&] (juce::Graphics& g) { laf->drawPresetBrowserTag (g, tag, false, false, true, true, "Lead", { 0, 0, 60, 20 }); });
    const auto plainTag = draw (60, 20, [&] (juce::Graphics& g) { plain.drawPresetBrowserTag (g, tag, false, false, true, true, "Lead", { 0, 0, 60, 20 }); });
    EXPECT_EQ (scriptedTag.getPixelAt (3, 10), plainTag.getPixelAt (3, 10));
    // Guards the comparison before it: two blank images would also have equal pixels.
    EXPECT_GT (plainTag.getPixelAt (3, 10).getAlpha(), 0);
}

// Finds the drawn text by its pixels and compares its bounding box with the list area, so the test
// does not depend on the exact shapes of the glyphs.
TEST_F (ScriptedLookAndFeelPresetBrowserTest, WithoutAFunctionAColumnCentresItsHintTextInTheListArea)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n");

    auto laf = makeLaf();
    ASSERT_NE (laf, nullptr);

    juce::Component list;
    list.setSize (240, 200);

    // A list area away from the column's corner, as a column whose list the script moved.
    const juce::Rectangle<int> listArea (80, 110, 120, 40);
    const auto image = draw (240, 200, [&] (juce::Graphics& g)
    {
        laf->drawPresetBrowserColumnBackground (g, list, 1, listArea, "No results");
    });

    // The text's pixels: light ones (the outline is the highlight colour at alpha 0x1a).
    juce::Rectangle<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x30)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (ink.isEmpty()) << "the hint text is drawn";
    EXPECT_TRUE (listArea.contains (ink)) << ink.toString();
    EXPECT_NEAR (ink.getCentreX(), listArea.getCentreX(), 3);
    EXPECT_NEAR (ink.getCentreY(), listArea.getCentreY(), 3);
}

// One registered function gives a different kind of answer depending on the global "answer". Path
// bounds tell the results apart: the script's rectangle is 7 by 3, and any answer that is not a
// path must leave the built-in icon.
TEST_F (ScriptedLookAndFeelPresetBrowserTest, OnlyAPathObjectReplacesAnIcon)
{
    build ("var answer = 0;\n"
           "const var star = Content.createPath();\n"
           "star.addRectangle([0, 0, 7, 3]);\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"createPresetBrowserIcons\", function(id) {\n"
           "    if (answer == 1) return star;\n"
           "    if (answer == 2) return \"star\";\n"
           "    if (answer == 3) return [1, 2];\n"
           "    return undefined; });\n");

    auto laf = makeLaf();
    ASSERT_NE (laf, nullptr);
    PresetBrowserLookAndFeelMethods plain;
    const auto defaultStar = plain.createPresetBrowserIcons ("favorite_on").getBounds();
    // The built-in icon must have a real shape, or the fallback cases would look the same as an
    // icon that is missing.
    ASSERT_FALSE (defaultStar.isEmpty());

    struct Case { int answer; const char* id; juce::Rectangle<float> expected; const char* what; };

    const Case cases[] = {
        { 1, "favorite_on", { 0.0f, 0.0f, 7.0f, 3.0f }, "a path object" },
        { 0, "favorite_on", defaultStar, "undefined" },
        { 2, "favorite_on", defaultStar, "a string" },
        { 3, "favorite_on", defaultStar, "an array" },
        { 0, "unknown", {}, "an unknown id without an answer" },
    };

    for (const auto& tc : cases)
    {
        // Changes the script's global between calls, so the same look-and-feel and the same
        // function serve all the cases.
        eval ("answer = " + juce::String (tc.answer) + ";");
        EXPECT_EQ (laf->createPresetBrowserIcons (tc.id).getBounds(), tc.expected) << tc.what;
    }
}

TEST_F (ScriptedLookAndFeelPresetBrowserTest, TheSearchBarGetsAFittedIconEveryPaintAndTheDialogItsTexts)
{
    // The icon is pushed before it is cleared, so icons[0] refers to the very object that clear()
    // empties. Only the first paint clears; the second must then receive an intact icon.
    build ("var seen = {}; var icons = [];\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawPresetBrowserSearchBar\", function(g, obj) { seen.search = obj; icons.push(obj.icon); if (icons.length == 1) obj.icon.clear(); });\n"
           "laf.registerFunction(\"drawPresetBrowserDialog\", function(g, obj) { seen.dialog = obj; });\n");

    auto laf = makeLaf();
    ASSERT_NE (laf, nullptr);
    juce::Component c;

    for (int i = 0; i < 2; ++i)
        draw (300, 30, [&] (juce::Graphics& g) { laf->drawPresetBrowserSearchBar (g, c, { 0, 0, 300, 30 }); });

    ASSERT_EQ ((int) eval ("icons.length"), 2);
    EXPECT_FALSE ((bool) eval ("icons[0] == icons[1]")) << "a new path object at every paint";

    // The built-in icon, fitted into (6, 5, 18, 18) around (15, 14); the script's clear() of
    // the first one changed nothing for the second.
    auto expected = PresetBrowserLookAndFeelMethods().createPresetBrowserIcons ("searchIcon");
    PresetBrowserLookAndFeelMethods::scalePathInto (expected, { 6.0f, 5.0f, 18.0f, 18.0f });

    // The "icons" array holds references to both path objects, so these pointers stay valid after
    // the temporary vars are gone.
    auto* first = dynamic_cast<ScriptingObjects::PathObject*> (eval ("icons[0]").getObject());
    auto* second = dynamic_cast<ScriptingObjects::PathObject*> (eval ("icons[1]").getObject());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (first->getPath().isEmpty());

    const auto b = second->getPath().getBounds();
    EXPECT_EQ (b, expected.getBounds());
    // The expected path went through scalePathInto(), so its bounds depend on that helper. These
    // checks use fixed numbers instead: 6 + 18 / 2 = 15 and 5 + 18 / 2 = 14.
    EXPECT_NEAR (b.getCentreX(), 15.0f, 0.01f);
    EXPECT_NEAR (b.getCentreY(), 14.0f, 0.01f);
    EXPECT_EQ (keysOf (eval ("seen.search")), juce::StringArray ({ "area", "bgColour", "itemColour", "itemColour2", "textColour", "icon" }));

    draw (400, 300, [&] (juce::Graphics& g)
    {
        laf->drawPresetBrowserDialog (g, c, { 50, 100, 300, 100 }, { 60, 150, 280, 30 }, "Add new preset", "Enter the name");
    });

    const auto dialog = eval ("seen.dialog");
    EXPECT_EQ (keysOf (dialog), juce::StringArray ({ "area", "labelArea", "title", "text", "bgColour", "itemColour", "itemColour2", "textColour" }));
    // Title and message are adjacent string arguments; different texts show that they were not
    // swapped on the way to the script.
    EXPECT_EQ (dialog["title"].toString(), "Add new preset");
    EXPECT_EQ (dialog["text"].toString(), "Enter the name");
}

// Paints a caption three times at one size: by the scripted look-and-feel for a button inside a
// browser, by the browser's plain methods for that same button, and by the scripted look-and-feel
// for a button with no parent. The first two must match and the third must differ.
TEST_F (ScriptedLookAndFeelPresetBrowserTest, TheButtonsOfAPresetBrowserPanelKeepTheBrowsersCaptions)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n");
    auto laf = makeLaf();
    ASSERT_NE (laf, nullptr);
    laf->highlightColour = juce::Colour (0xff20c040);

    // The creator is installed before the tile is built, because the tile makes its content from
    // the "Type" named in the JSON. The cast below confirms that the panel was really created.
    PresetBrowserPanel::installCreator();
    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "PresetBrowser"})"));
    tile.setSize (810, 500);
    auto* panel = dynamic_cast<PresetBrowserPanel*> (tile.getCurrentContent());
    ASSERT_NE (panel, nullptr);
    auto& inBrowser = panel->getPresetBrowser().getSaveButton();

    juce::TextButton elsewhere ("Save Preset");
    elsewhere.setSize (inBrowser.getWidth(), inBrowser.getHeight());

    PresetBrowserLookAndFeelMethods plain;
    // Highlight and font are copied so that a mismatch can only come from how the caption is
    // drawn, not from different settings.
    plain.highlightColour = laf->highlightColour;
    plain.font = laf->font;

    const int w = inBrowser.getWidth(), h = inBrowser.getHeight();
    // With a width of zero the pixel loop below would have nothing to compare and would report the
    // images as equal.
    ASSERT_GT (w, 0);
    const auto scripted = draw (w, h, [&] (juce::Graphics& g) { laf->drawButtonText (g, inBrowser, false, false); });
    const auto browsers = draw (w, h, [&] (juce::Graphics& g) { plain.drawPresetBrowserButtonText (g, inBrowser, false, false); });
    const auto dialog = draw (w, h, [&] (juce::Graphics& g) { laf->drawButtonText (g, elsewhere, false, false); });

    // Compares pixel by pixel and stops at the first difference. It runs over the size of the
    // first image, which suits all three because they are drawn at w by h.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    EXPECT_TRUE (same (scripted, browsers)) << "the browser's caption in its highlight colour";
    EXPECT_FALSE (same (dialog, browsers)) << "a button outside a preset browser keeps the dialog caption";
}

TEST_F (ScriptedLookAndFeelPresetBrowserTest, APanelMadeUnderAGlobalObjectDrawsTheBrowserAndItsDialogButtonsByScript)
{
    // The global look-and-feel is created before the tile, so the browser finds it while it is
    // being built. Blue and green fills tell the two functions apart in the pixels.
    build ("const var laf = Engine.createGlobalScriptLookAndFeel();\n"
           "laf.registerFunction(\"drawPresetBrowserBackground\", function(g, obj) { g.fillAll(0xff0000ff); });\n"
           "laf.registerFunction(\"drawDialogButton\", function(g, obj) { g.fillAll(0xff00ff00); });\n");

    PresetBrowserPanel::installCreator();
    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "PresetBrowser"})"));
    tile.setSize (810, 500);
    auto* panel = dynamic_cast<PresetBrowserPanel*> (tile.getCurrentContent());
    ASSERT_NE (panel, nullptr);
    auto& browser = panel->getPresetBrowser();

    // Paints the component with its children and returns the middle pixel, so the component needs
    // a size first; the OK button at 100 by 30 is sampled at (50, 15).
    auto centreOf = [] (juce::Component& c)
    {
        const auto image = draw (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
        return image.getPixelAt (c.getWidth() / 2, c.getHeight() / 2).getARGB();
    };

    // The browser draws with the script's look-and-feel, which takes the panel's colours; the
    // browser's own default stays as it was.
    EXPECT_NE (dynamic_cast<ScriptedLookAndFeel::Laf*> (&browser.getLookAndFeel()), nullptr);
    // The JSON has no "ColourData", so this highlight is the panel's own default, passed on to the
    // script's look-and-feel.
    EXPECT_EQ (browser.getPresetBrowserLookAndFeel().highlightColour, juce::Colour (0xff90ffb1));
    EXPECT_NE (browser.getDefaultLookAndFeel().highlightColour, juce::Colour (0xff90ffb1));

    // Calls paint() alone, so no child component can cover the background at the sampled pixel
    // near the bottom left corner.
    const auto image = draw (browser.getWidth(), browser.getHeight(), [&] (juce::Graphics& g) { browser.paint (g); });
    EXPECT_EQ (image.getPixelAt (2, browser.getHeight() - 2).getARGB(), 0xff0000ffu) << "the script drew the background";

    // The buttons of the browser's questions draw as the script's dialog buttons.
    auto& ok = browser.getModalWindow().getOkButton();
    ok.setSize (100, 30);
    EXPECT_EQ (centreOf (ok), 0xff00ff00u) << "the script drew the OK button";
}

TEST_F (ScriptedLookAndFeelPresetBrowserTest, ThePanelsHighlightAndTextColoursReachItsButtonsUnderTheScriptsLookAndFeel)
{
    // The panel's "itemColour1" is the browser's highlight, its "textColour" the text colour.
    build ("var seen = {};\n"
           "const var laf = Engine.createGlobalScriptLookAndFeel();\n");

    PresetBrowserPanel::installCreator();
    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "PresetBrowser",
        "ColourData": {"itemColour1": 4280336448, "textColour": 4280299584}})"));
    tile.setSize (810, 500);
    auto* panel = dynamic_cast<PresetBrowserPanel*> (tile.getCurrentContent());
    ASSERT_NE (panel, nullptr);
    auto& browser = panel->getPresetBrowser();
    auto* laf = dynamic_cast<ScriptedLookAndFeel::Laf*> (&browser.getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    // The decimal numbers in the JSON, which has no hex notation: 4280336448 is 0xff20c040 and
    // 4280299584 is 0xff203040.
    const juce::Colour highlight (0xff20c040), text (0xff203040);
    auto& button = browser.getSaveButton();
    button.setSize (80, 24);
    // Toggled without a notification, so only the button's state changes and its listeners are not
    // called.
    button.setToggleState (true, juce::dontSendNotification);

    // Without a function a toggled button of the browser gets the faint highlight.
    const auto drawn = draw (80, 24, [&] (juce::Graphics& g) { laf->drawButtonBackground (g, button, juce::Colours::black, false, false); });
    // The expected pixel is painted rather than written as a constant: at alpha 0x1a (26 of 255)
    // an ARGB image stores premultiplied values, and reading them back gives rounded colours.
    // Painting the same way rounds the same way. The shape is inset by 3 and 1 pixels, so 80 by 24
    // becomes 74 by 22.
    const auto expected = draw (80, 24, [&] (juce::Graphics& g)
    {
        g.setColour (highlight.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (3.0f, 1.0f, 74.0f, 22.0f, 2.0f);
    });
    EXPECT_EQ (drawn.getPixelAt (40, 12).getARGB(), expected.getPixelAt (40, 12).getARGB());

    // A dialog-button function receives the browser's text colour.
    ASSERT_TRUE (run ("laf.registerFunction(\"drawDialogButton\", function(g, obj) { seen.button = obj; });").wasOk());
    draw (80, 24, [&] (juce::Graphics& g) { laf->drawButtonBackground (g, button, juce::Colours::black, false, false); });
    EXPECT_EQ ((juce::int64) eval ("seen.button.textColour"), (juce::int64) text.getARGB());
}

} // namespace kobu::test
