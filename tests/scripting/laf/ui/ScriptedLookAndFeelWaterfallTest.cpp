// The wavetable waterfall drawn through script paint functions: the background and one call
// per drawn table, each with what the waterfall passes (the table's path and its bounding box,
// the table indexes), the module of the processor panel around it, and the waterfall's own
// drawing for a part without a function.

#include "../../components/ui/WrapperTestHelpers.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/generators/WavetableSynth.h"
#include "core/synth/WavetableSound.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/panels/WaterfallComponent.h"
#include "modules/generators/ui/WaterfallComponentPanel.h"

#include <cmath>
#include <vector>

namespace kobu::test
{

using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

namespace
{
    /** numTables tables of tableSize values morphing from a sine to a sawtooth. */
    juce::ValueTree scriptedWaterfallTables (int numTables, int tableSize)
    {
        // One flat buffer holds the tables back to back: value i of table k is at k * tableSize +
        // i, so with 128 values table 2 starts at 256.
        std::vector<float> samples ((size_t) (numTables * tableSize));

        for (int k = 0; k < numTables; ++k)
        {
            // Runs from 0 at the first table to 1 at the last: of 8 tables, table 7 gets 7 / 7 =
            // 1. A single table stays a pure sine, which also avoids dividing by zero.
            const auto morph = numTables > 1 ? (float) k / (float) (numTables - 1) : 0.0f;

            for (int i = 0; i < tableSize; ++i)
            {
                const auto phase = (float) i / (float) tableSize;
                const auto sine = std::sin (juce::MathConstants<float>::twoPi * phase);
                // The two weights add up to 1 and both shapes stay within -1 to 1, so no value
                // goes beyond 0.8. The sawtooth rises from -1 at phase 0 through 0 at phase 0.5,
                // so the last table starts at -0.8.
                samples[(size_t) (k * tableSize + i)] = 0.8f * (sine * (1.0f - morph) + (2.0f * phase - 1.0f) * morph);
            }
        }

        juce::ValueTree child ("wavetable");
        child.setProperty (SamplePropertyIds::Root, 60, nullptr);
        child.setProperty (SamplePropertyIds::LoKey, 0, nullptr);
        child.setProperty (SamplePropertyIds::HiKey, 127, nullptr);
        // Has to agree with the data block, as the tree carries no table size: 8 tables of 128
        // floats are 4096 bytes, and only the count tells how to split them.
        child.setProperty ("amount", numTables, nullptr);
        child.setProperty ("reversed", false, nullptr);
        // The block copies the floats, so the tree stays valid after the local vector is gone.
        child.setProperty ("data", juce::MemoryBlock (samples.data(), samples.size() * sizeof (float)), nullptr);
        return child;
    }

    WaterfallComponent::SoundPtr scriptedWaterfallSound (int numTables)
    {
        juce::String error;
        WavetableSound::Ptr s (WavetableSound::create (scriptedWaterfallTables (numTables, 128), 44100.0, error));
        // A failed load is reported here together with its error text, but does not end the test:
        // the null sound is still returned to the caller.
        EXPECT_NE (s, nullptr) << error;
        return s;
    }

    /** Shows the table at the normalised position through the display function. */
    void scriptedWaterfallPlay (WaterfallComponent& wc, WaterfallComponent::SoundPtr s, float position)
    {
        // The sound is captured by value, so the function keeps its own reference for as long as
        // the waterfall holds it.
        wc.displayFunction = [s, position] { return WaterfallComponent::DisplayData { position, s }; };
        // Called by hand so that the new position is taken over at once, without a running message
        // loop. The display function has to be set before this.
        wc.timerCallback();
    }

    // Each function stores its argument object before drawing, so the tests can read afterwards
    // what was passed. The two colours are far apart in brightness, which lets a test tell strokes
    // from the background fill. "seen" is a var because forgetSeen() assigns it anew.
    const char* const scriptedWaterfallRecordingScript =
        "var seen = { backgrounds: [], paths: [] };\n"
        "const var laf = Content.createLocalLookAndFeel();\n"
        "laf.registerFunction(\"drawWavetableBackground\", function(g, obj) { seen.backgrounds.push(obj); g.fillAll(0xff102030); });\n"
        "laf.registerFunction(\"drawWavetablePath\", function(g, obj) {\n"
        "    seen.paths.push(obj);\n"
        "    g.setColour(0xffffff00);\n"
        "    g.drawPath(obj.path, obj.area, 1.0);\n"
        "});\n";
} // namespace

// The helpers that read or reset "seen" work only after a test has built the recording script,
// which declares it.
class ScriptedLookAndFeelWaterfallTest : public WrapperTest
{
protected:
    juce::var seen (const char* key)
    {
        return eval (juce::String ("seen[\"") + key + "\"]");
    }

    void forgetSeen()
    {
        // Assigns a fresh object instead of emptying the arrays, so results fetched earlier keep
        // their contents. A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE (run ("seen = { backgrounds: [], paths: [] };").wasOk());
    }

    /** A waterfall of numTables tables, each shown, drawn directly (no prerendered image). */
    std::unique_ptr<WaterfallComponent> makeDirectWaterfall (WaterfallComponent::SoundPtr s, int numTables)
    {
        auto wc = std::make_unique<WaterfallComponent> (&mc, nullptr, s);
        wc->setComponentID ("WT");
        wc->numDisplayTables = numTables;
        // This is a copy; the change takes effect only through setAlphaData().
        auto ad = wc->getAlphaData();
        ad.prerenderBackground = false;
        wc->setAlphaData (ad);
        // The size comes last because resizing is what renders the background image when
        // prerendering is on. By now it is off, so the script is not called for an image before
        // the test paints.
        wc->setSize (240, 120);
        return wc;
    }
};

TEST_F (ScriptedLookAndFeelWaterfallTest, EachDrawnTableIsHandedToTheScriptWithItsPathAndIndexes)
{
    build (scriptedWaterfallRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // Declared before the waterfall and therefore destroyed after it, so the component never
    // points to a look-and-feel that is gone.
    ScriptedLookAndFeel::LocalLaf laf (o);

    auto s = scriptedWaterfallSound (8);
    auto wc = makeDirectWaterfall (s, 8);
    wc->setLookAndFeel (&laf);
    scriptedWaterfallPlay (*wc, s, 0.5f);
    ASSERT_EQ (wc->getPaths().size(), 8);
    ASSERT_EQ (wc->getCurrentIndex(), 4);

    const auto image = paintIntoImage (*wc);
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff102030u) << "the background function filled the waterfall";
    // The brightest channel of the background fill is 0x30, 48 of 255 or about 0.19, so only the
    // yellow strokes can exceed 0.9.
    EXPECT_GT (maxBrightness (image), 0.9f) << "the paths the script stroked are there";

    const auto backgrounds = seen ("backgrounds");
    ASSERT_EQ (backgrounds.size(), 1);
    EXPECT_EQ (backgrounds[0]["id"].toString(), "WT");
    EXPECT_EQ (juce::JSON::toString (backgrounds[0]["area"], true), "[0.0, 0.0, 240.0, 120.0]");
    EXPECT_FALSE ((bool) backgrounds[0]["isEmpty"]);
    EXPECT_FALSE (backgrounds[0].hasProperty ("processorId")) << "no processor panel above the waterfall";
    // Compared as 64-bit values: with an alpha of ff the top bit is set, and a 32-bit int would
    // turn negative.
    EXPECT_EQ ((juce::int64) backgrounds[0]["bgColour"], (juce::int64) 0xff222222);
    EXPECT_EQ ((juce::int64) backgrounds[0]["itemColour"], (juce::int64) 0xffffffff);
    EXPECT_EQ ((juce::int64) backgrounds[0]["itemColour2"], (juce::int64) 0x0dffffff) << "the frame colour, not the tables'";
    EXPECT_EQ ((juce::int64) backgrounds[0]["textColour"], (juce::int64) 0x33ffffff);

    // The background pass from the back table to the front, then the current table on top.
    std::vector<int> expectedOrder;

    for (auto k : wc->getDrawnIndexes())
        expectedOrder.push_back (k);

    // The current table is expected once more even if the background pass already drew it, so
    // table 4 can appear twice in the list.
    expectedOrder.push_back (4);

    const auto paths = seen ("paths");
    // Has to hold before the loop, which uses the same index for both lists.
    ASSERT_EQ (paths.size(), (int) expectedOrder.size());

    for (int i = 0; i < paths.size(); ++i)
    {
        const auto& call = paths[i];
        const auto k = (int) call["tableIndex"];
        SCOPED_TRACE ("call " + juce::String (i) + ", table " + juce::String (k));

        EXPECT_EQ (k, expectedOrder[(size_t) i]);
        EXPECT_EQ ((int) call["currentTableIndex"], 4);
        EXPECT_EQ ((int) call["numTables"], 8);
        EXPECT_FALSE ((bool) call["isStereo"]);
        // The index comes back from the script and is used for getReference() below, so an invalid
        // one has to end the test here.
        ASSERT_TRUE (juce::isPositiveAndBelow (k, wc->getPaths().size()));

        const auto bounds = wc->getPaths().getReference (k).getBounds();
        // Both sides go through the same conversion and text form, so the comparison does not
        // depend on how the numbers are written.
        EXPECT_EQ (juce::JSON::toString (call["area"], true),
                   juce::JSON::toString (ScriptedLookAndFeel::Laf::rectangleToScriptValue (bounds), true))
            << "the path's bounding box, not the waterfall's bounds";
        EXPECT_LT ((double) call["area"][2], 240.0);

        auto* path = dynamic_cast<ScriptingObjects::PathObject*> (call["path"].getObject());
        // Catches a missing value as well as an object of another type, since the cast gives null
        // for both.
        ASSERT_NE (path, nullptr);
        EXPECT_EQ (path->getPath().getBounds(), bounds) << "a copy of the table's path";
    }
}

TEST_F (ScriptedLookAndFeelWaterfallTest, APrerenderedBackgroundAsksTheScriptOnlyForTheCurrentTableAtEachPaint)
{
    build (scriptedWaterfallRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    auto s = scriptedWaterfallSound (8);
    auto wc = std::make_unique<WaterfallComponent> (&mc, nullptr, s);
    wc->numDisplayTables = 8;
    // Set before the size, so the first rendering of the image already goes through the script.
    // The alpha data keeps its defaults here, and the valid image below confirms that they
    // prerender.
    wc->setLookAndFeel (&laf);
    wc->setSize (240, 120);     // renders the background image through the script
    ASSERT_TRUE (wc->getBackgroundImage().isValid());
    EXPECT_EQ (seen ("backgrounds").size(), 1);
    EXPECT_EQ (seen ("paths").size(), wc->getDrawnIndexes().size()) << "every table once into the image";

    // Drops the calls made while rendering the image, so that what follows counts the paint alone.
    forgetSeen();
    scriptedWaterfallPlay (*wc, s, 0.0f);
    const auto image = paintIntoImage (*wc);
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff102030u) << "the image holds the script's background";
    EXPECT_EQ (seen ("backgrounds").size(), 0);

    const auto paths = seen ("paths");
    ASSERT_EQ (paths.size(), 1);
    EXPECT_EQ ((int) paths[0]["tableIndex"], 0);
    EXPECT_EQ ((int) paths[0]["currentTableIndex"], 0);
}

TEST_F (ScriptedLookAndFeelWaterfallTest, AWaterfallWithoutTablesSaysSoToTheBackgroundAndDrawsNoPath)
{
    build (scriptedWaterfallRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    // Without a sound there are no tables to draw, even though eight are asked for; the background
    // function is still called.
    auto wc = makeDirectWaterfall (nullptr, 8);
    wc->setLookAndFeel (&laf);
    paintIntoImage (*wc);

    const auto backgrounds = seen ("backgrounds");
    ASSERT_EQ (backgrounds.size(), 1);
    EXPECT_TRUE ((bool) backgrounds[0]["isEmpty"]);
    EXPECT_EQ (seen ("paths").size(), 0);
}

TEST_F (ScriptedLookAndFeelWaterfallTest, PartsWithoutAFunctionAreTheWaterfallsOwnDrawing)
{
    // Only the background is scripted (and only for a waterfall that has no tables); the
    // paths of a waterfall with tables look exactly as without a script look-and-feel.
    build ("var calls = 0;\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { calls++; });\n");
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    auto s = scriptedWaterfallSound (8);

    for (bool prerender : { false, true })
    {
        SCOPED_TRACE (prerender ? "prerendered" : "direct");
        auto scripted = makeDirectWaterfall (s, 8);
        auto plain = makeDirectWaterfall (s, 8);

        for (auto* wc : { scripted.get(), plain.get() })
        {
            auto ad = wc->getAlphaData();
            // Overrides the direct drawing chosen by the helper, so both ways of painting are
            // compared. Both waterfalls get the same values, leaving the look-and-feel as the only
            // difference.
            ad.prerenderBackground = prerender;
            ad.neighbourGlow = 0.5f;
            wc->setAlphaData (ad);
        }

        scripted->setLookAndFeel (&laf);
        // The size was set before the alpha data changed, and setting the same size again would
        // not call resized(). Calling it directly rebuilds what depends on the new settings.
        scripted->resized();
        plain->resized();
        scriptedWaterfallPlay (*scripted, s, 0.5f);
        scriptedWaterfallPlay (*plain, s, 0.5f);

        const auto a = paintIntoImage (*scripted);
        const auto b = paintIntoImage (*plain);
        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
        scripted->setLookAndFeel (nullptr);
    }

    // The registered function makes the look-and-feel a scripted one, yet a waterfall never asks
    // for a rotary slider.
    EXPECT_EQ ((int) eval ("calls"), 0);
}

TEST_F (ScriptedLookAndFeelWaterfallTest, AWaterfallInsideAConnectedPanelNamesTheSynthesiser)
{
    build (scriptedWaterfallRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    auto* synth = new WavetableSynth (&mc, "Wavetable", 4);
    // The synthesiser is handed to the root's handler and not deleted here. It has to be in place
    // with its tables loaded before the panel's layout refers to it by the name "Wavetable".
    root->getHandler()->add (synth, nullptr);
    juce::ValueTree data ("wavetableData");
    data.appendChild (scriptedWaterfallTables (4, 128), nullptr);
    ASSERT_TRUE (synth->loadWavetablesFromTree (data).wasOk());

    WaterfallComponent::Panel panel (&mc, nullptr);
    panel.setSize (240, 120);
    auto layout = juce::var (new juce::DynamicObject());
    layout.getDynamicObject()->setProperty ("ProcessorId", "Wavetable");
    layout.getDynamicObject()->setProperty ("Index", -1);
    layout.getDynamicObject()->setProperty ("NumDisplayTables", 4);
    panel.fromDynamicObject (layout);

    auto* wc = panel.getWaterfall();
    ASSERT_NE (wc, nullptr);
    wc->setLookAndFeel (&laf);
    wc->setAlphaData ([&] { auto ad = wc->getAlphaData(); ad.prerenderBackground = false; return ad; }());
    wc->resized();
    // Without paths the script would get no path calls, and the check of their processor ids would
    // have nothing to look at.
    ASSERT_FALSE (wc->getPaths().isEmpty());
    // Setting the look-and-feel and laying out again may already have called the script; only the
    // paint below should count.
    forgetSeen();
    paintIntoImage (*wc);

    const auto backgrounds = seen ("backgrounds");
    const auto paths = seen ("paths");
    ASSERT_EQ (backgrounds.size(), 1);
    ASSERT_GT (paths.size(), 0);
    EXPECT_EQ (backgrounds[0]["processorId"].toString(), "Wavetable");

    for (const auto& call : *paths.getArray())
        EXPECT_EQ (call["processorId"].toString(), "Wavetable");

    wc->setLookAndFeel (nullptr);
}

TEST_F (ScriptedLookAndFeelWaterfallTest, AScriptDrawnStackLooksAsBefore)
{
    // The further back a table, the fainter its line: of 16 tables, index 4 has depth 0.25 and
    // alpha 0.7 - 0.125 = 0.575. Depth stays below 1, so alpha stays above 0.2. The current table
    // is drawn opaque and thicker.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawWavetableBackground\", function(g, obj) {\n"
           "    g.setGradientFill([0xff0c1420, 0, 0, 0xff1c2c40, 0, obj.area[3]]);\n"
           "    g.fillRect(obj.area);\n"
           "});\n"
           "laf.registerFunction(\"drawWavetablePath\", function(g, obj) {\n"
           "    var current = obj.tableIndex == obj.currentTableIndex;\n"
           "    var depth = obj.tableIndex / obj.numTables;\n"
           "    g.setColour(current ? 0xffffc040 : Colours.withAlpha(0xff40c0ff, 0.7 - 0.5 * depth));\n"
           "    g.drawPath(obj.path, obj.area, current ? 2.5 : 1.0);\n"
           "});\n");
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    ScriptedLookAndFeel::LocalLaf laf (o);

    auto s = scriptedWaterfallSound (16);
    auto wc = std::make_unique<WaterfallComponent> (&mc, nullptr, s);
    wc->numDisplayTables = 16;
    wc->setLookAndFeel (&laf);
    wc->setSize (320, 160);
    scriptedWaterfallPlay (*wc, s, 0.4f);

    EXPECT_MATCHES_REFERENCE_IMAGES (*wc, "scripted-waterfall");
    wc->setLookAndFeel (nullptr);
}

} // namespace kobu::test
