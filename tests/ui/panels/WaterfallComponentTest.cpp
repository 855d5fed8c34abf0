// The wavetable waterfall: which tables become paths and in which order, the highlighted
// tables of a pass (also with more highlights than tables), the neighbour glow, the
// "AlphaData" record, the panel's properties and connection, and how a stack of 32 tables looks.

#include "ProcessorPanelTestHelpers.h"

#include "core/modules/Chain.h"
#include "frontend/controller/GlobalAsyncModuleHandler.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/generators/WavetableSynth.h"
#include "core/synth/WavetableSound.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "plugin/ui/ProcessorPanels.h"
#include "modules/generators/ui/WaterfallComponentPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kobu::test
{

namespace
{
    /** Table k holds the constant (k + 1) / (2 numTables) unless shapes is set, in which case
        it morphs from a sine to a sawtooth; the tables listed in silent are all 0.
    */
    juce::ValueTree makeWaterfallTables (int numTables, int tableSize, bool shapes, bool reversed = false,
                                         std::vector<int> silent = {}, bool stereo = false)
    {
        // All tables lie one after the other in one block, table k starting at k * tableSize.
        std::vector<float> samples ((size_t) (numTables * tableSize));

        for (int k = 0; k < numTables; ++k)
        {
            const auto isSilent = std::find (silent.begin(), silent.end(), k) != silent.end();
            // Runs from 0 for the first table to 1 for the last. A single table takes 0, which
            // avoids a division by zero.
            const auto morph = numTables > 1 ? (float) k / (float) (numTables - 1) : 0.0f;

            for (int i = 0; i < tableSize; ++i)
            {
                const auto phase = (float) i / (float) tableSize;
                const auto sine = std::sin (juce::MathConstants<float>::twoPi * phase);
                const auto saw = 2.0f * phase - 1.0f;
                // The constants give each table its own height, so a drawn line tells which table
                // it came from: 4 tables hold 0.125, 0.25, 0.375 and 0.5. The shapes are scaled by
                // 0.8 to stay below full scale.
                const auto value = shapes ? 0.8f * (sine * (1.0f - morph) + saw * morph)
                                          : (float) (k + 1) / (float) (2 * numTables);
                samples[(size_t) (k * tableSize + i)] = isSilent ? 0.0f : value;
            }
        }

        // The block holds the raw floats and copies them, so the tree does not depend on the local
        // vector.
        const juce::MemoryBlock data (samples.data(), samples.size() * sizeof (float));
        juce::ValueTree child ("wavetable");
        child.setProperty (SamplePropertyIds::Root, 60, nullptr);
        child.setProperty (SamplePropertyIds::LoKey, 0, nullptr);
        child.setProperty (SamplePropertyIds::HiKey, 127, nullptr);
        // The tree states how many tables there are but not how long one is; that is left to the
        // size of the data.
        child.setProperty ("amount", numTables, nullptr);
        child.setProperty ("reversed", reversed, nullptr);
        child.setProperty ("data", data, nullptr);

        if (stereo)
            child.setProperty ("data1", data, nullptr);

        return child;
    }

    // A failure is recorded with the error text but does not stop the test, so the caller then
    // gets a null sound.
    WavetableSound::Ptr makeWaterfallSound (const juce::ValueTree& child)
    {
        juce::String error;
        WavetableSound::Ptr s (WavetableSound::create (child, 44100.0, error));
        EXPECT_NE (s, nullptr) << error;
        return s;
    }

    /** The y of the first point of a path that a line leads to. */
    float firstLineY (const juce::Path& p)
    {
        // The start of a sub-path is no line and is passed over. For a line, x1 and y1 are its end
        // point. The -1 for a path without lines lies outside the drawing area and so cannot pass
        // for a real height.
        juce::Path::Iterator it (p);

        while (it.next())
            if (it.elementType == juce::Path::Iterator::lineTo)
                return it.y1;

        return -1.0f;
    }
} // namespace

// Builds waterfalls straight from a sound, with no panel or module between, and polls them by
// hand, so these helpers do not depend on a running timer.
class WaterfallComponentTest : public ProcessorPanelTest
{
protected:
    // The default size of 210 x 110 leaves a content area of 200 x 100 inside a margin of 5, which
    // keeps the expected coordinates simple. The number of tables is set before the size, so that
    // whatever is laid out on resizing already uses it.
    std::unique_ptr<WaterfallComponent> makeWaterfall (WavetableSound::Ptr s, int numDisplayTables, int w = 210, int h = 110)
    {
        auto wc = std::make_unique<WaterfallComponent> (&mc, nullptr, s);
        wc->numDisplayTables = numDisplayTables;
        wc->setSize (w, h);
        return wc;
    }

    /** Plays the table at the normalised position through the display function. */
    static void showPosition (WaterfallComponent& wc, WavetableSound::Ptr s, float position)
    {
        // The function keeps its own counted reference to the sound, so the sound lives at least
        // as long as the function. Calling the timer's callback directly makes one poll at once.
        wc.displayFunction = [s, position] { return WaterfallComponent::DisplayData { position, s }; };
        wc.timerCallback();
    }
};

TEST_F (WaterfallComponentTest, TablesBecomePathsInOrderReversedOnlyWhenEveryTableIsShown)
{
    struct Case { int numTables; int numDisplayTables; bool reversed; std::vector<int> silent; int expectedPaths; int tableOfPathZero; };
    const Case cases[] = {
        { 4, 4, false, {}, 4, 0 },
        { 4, 4, true, {}, 4, 3 },       // as many tables as shown: path 0 is the last table
        { 8, 4, true, {}, 4, 0 },       // any other count is not reversed
        { 4, 1, false, {}, 1, 0 },      // one path, from table 0
        { 4, 4, false, { 1, 2 }, 2, 0 },// silent tables make no path
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numTables) + " tables, " + juce::String (c.numDisplayTables) + " shown");
        auto s = makeWaterfallSound (makeWaterfallTables (c.numTables, 64, false, c.reversed, c.silent));
        auto wc = makeWaterfall (s, c.numDisplayTables);
        // With no offset and no shear the tables lie on top of each other, and the height of a
        // line depends on its value alone. The fields are set first, as rebuildPaths works from
        // them.
        wc->displacement = {};
        wc->isometricFactor = 0.0f;
        wc->rebuildPaths();

        // Checked with ASSERT because path 0 is read below.
        ASSERT_EQ (wc->getPaths().size(), c.expectedPaths);
        ASSERT_EQ (wc->getBoxes().size(), c.expectedPaths);

        // Without displacement and shear the fit keeps the area: a constant v is drawn at
        // margin + (1 - v) * half the height.
        const auto v = (float) (c.tableOfPathZero + 1) / (float) (2 * c.numTables);
        // In the first row table 0 holds 0.125, so y = 5 + 0.875 * 50 = 48.75; reversed, table 3
        // holds 0.5 and y is 30. In the third row table 0 of 8 holds 0.0625, which gives 51.875,
        // while a reversed order would give 30 there too.
        EXPECT_NEAR (firstLineY (wc->getPaths()[0]), 5.0f + (1.0f - v) * 50.0f, 0.01f);
    }
}

TEST_F (WaterfallComponentTest, TablesBetweenTwoAreInterpolatedAndTheStackFillsTheContentArea)
{
    auto s = makeWaterfallSound (makeWaterfallTables (2, 64, false));
    auto wc = makeWaterfall (s, 4);
    wc->displacement = {};
    wc->isometricFactor = 0.0f;
    wc->rebuildPaths();
    // Index 1 of 4 shown over 2 tables is position 1 * 2 / 4 = 0.5. The level is then 0.25 + 0.5 *
    // 0.25 = 0.375, and its line lies at 5 + 0.625 * 50 = 36.25.
    ASSERT_EQ (wc->getPaths().size(), 4);

    // Display index 1 lies half way between table 0 (0.25) and table 1 (0.5).
    EXPECT_NEAR (firstLineY (wc->getPaths()[1]), 5.0f + (1.0f - 0.375f) * 50.0f, 0.01f);

    // With the displacement and shear the union of the boxes is stretched onto the area.
    wc->displacement = { 4.0f, -8.0f };
    wc->isometricFactor = 0.5f;
    wc->rebuildPaths();
    juce::Rectangle<float> u;

    // Corners 0 and 5 of a box are taken as opposite ends of its extent. A rectangle made from two
    // points puts them in order itself, so the direction of the displacement does not matter.
    for (const auto& box : wc->getBoxes())
        u = u.isEmpty() ? juce::Rectangle<float> (box[0], box[5]) : u.getUnion ({ box[0], box[5] });

    // All four edges must be met, at 5 and 210 - 5 across and at 5 and 110 - 5 down. A fit that
    // kept the proportions would in general miss two of them.
    EXPECT_NEAR (u.getX(), 5.0f, 0.01f);
    EXPECT_NEAR (u.getY(), 5.0f, 0.01f);
    EXPECT_NEAR (u.getRight(), 205.0f, 0.01f);
    EXPECT_NEAR (u.getBottom(), 105.0f, 0.01f);
}

TEST_F (WaterfallComponentTest, HighlightsAreEvenlySpacedAndNeverMoreThanTheTables)
{
    // There are as many tables as shown paths, so a pass stands for one whole table and no two are
    // blended.
    auto s = makeWaterfallSound (makeWaterfallTables (32, 64, true));
    auto wc = makeWaterfall (s, 32);

    struct Case { int numHighlights; juce::uint32 colour; std::vector<int> highlightedPasses; };
    // For 32 tables and 4 highlights the step is 32 / 4 = 8, and the last table of each group is
    // lit, hence 7, 15, 23 and 31. A count of 40 is limited to 32, so the step does not fall below
    // 1.
    const Case cases[] = {
        { 4, 0xffff0000, { 7, 15, 23, 31 } },   // the 8th, 16th, 24th and 32nd drawn
        { 4, 0x00ff0000, {} },                  // a transparent colour turns it off
        { 32, 0xffff0000, {} },                 // every table (filled below)
        { 40, 0xffff0000, {} },                 // more than tables: as many as tables
        { 0, 0xffff0000, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("highlights " + juce::String (c.numHighlights));
        // The record is a copy here, so changes take effect only once it is handed back through
        // setAlphaData.
        auto ad = wc->getAlphaData();
        ad.numHighlights = c.numHighlights;
        ad.highlightColour = juce::Colour (c.colour);
        // Without the prerendered background the tables are drawn in the direct pass, the one
        // painted at the end of the loop.
        ad.prerenderBackground = false;
        wc->setAlphaData (ad);

        for (int pass = 0; pass < 32; ++pass)
        {
            auto expected = std::find (c.highlightedPasses.begin(), c.highlightedPasses.end(), pass) != c.highlightedPasses.end();

            // Fills in the two rows that light every table, whose lists are empty above. The shift
            // leaves the alpha byte, so a transparent colour stays unlit whatever the count.
            if (c.numHighlights >= 32 && c.colour >> 24 != 0)
                expected = true;

            EXPECT_EQ (wc->isHighlightedInPass (pass, 32), expected) << "pass " << pass;
        }

        // Also paints with 0 and with 40 highlights, the counts at which the spacing could go
        // wrong.
        EXPECT_TRUE (paintsSomething (*wc)) << "the direct pass paints with these highlights";
    }
}

TEST_F (WaterfallComponentTest, NeighboursGlowBySmoothstepAndTheCurrentTableFollowsThePoll)
{
    auto s = makeWaterfallSound (makeWaterfallTables (32, 64, true));
    auto wc = makeWaterfall (s, 32);
    ASSERT_EQ (wc->getPaths().size(), 32);

    // Position 0 is the first path and 1 the last, so 10 / 31 of the way falls on index 10 of 32.
    showPosition (*wc, s, 10.0f / 31.0f);
    EXPECT_EQ (wc->getCurrentIndex(), 10);

    auto ad = wc->getAlphaData();
    ad.neighbourGlow = 0.5f;
    wc->setAlphaData (ad);

    // Two paths away among 32: t = 1 - 2/32 = 0.9375.
    const auto t = 0.9375f;
    // Smoothstep is t * t * (3 - 2t): 0.8789 * 1.125 = 0.9888, and half of that is 0.494. The next
    // line repeats the result as a plain number, so that a slip shared by both formulas would
    // still show.
    EXPECT_NEAR (wc->getNeighbourIntensity (12, 32), 0.5f * t * t * (3.0f - 2.0f * t), 1.0e-5f);
    EXPECT_NEAR (wc->getNeighbourIntensity (12, 32), 0.494f, 0.001f);

    // The range now starts above t = 0.9375, so the same neighbour falls below it and gets
    // nothing.
    ad.smoothRange = { 0.95f, 1.0f };
    wc->setAlphaData (ad);
    EXPECT_EQ (wc->getNeighbourIntensity (12, 32), 0.0f) << "outside the smooth range";

    // A new sound is polled with the old path count: nothing is shown, so no current table.
    auto wc2 = makeWaterfall (nullptr, 32);
    // This waterfall starts without a sound and so without paths. The first poll brings the sound
    // and builds 32 paths, but the index was worked out while there were none, which gives -1.
    showPosition (*wc2, s, 1.0f);
    EXPECT_EQ (wc2->getPaths().size(), 32);
    EXPECT_EQ (wc2->getCurrentIndex(), -1) << "computed with the old path count";
    // The second poll finds the 32 paths, and position 1 lands on the last one, 1 * 31.
    wc2->timerCallback();
    EXPECT_EQ (wc2->getCurrentIndex(), 31);
}

TEST_F (WaterfallComponentTest, AlphaDataIsReadWithDefaultsAndWrittenWithSignedColours)
{
    // A value that is no object gives the whole default record and no error.
    const auto defaults = WaterfallComponent::AlphaData::fromVar (juce::var ("not an object"));
    EXPECT_EQ (defaults.peakGain, 1.0f);
    EXPECT_TRUE (defaults.prerenderBackground);
    EXPECT_EQ (defaults.decay3D, 0.9f);

    auto* obj = new juce::DynamicObject();
    // Colours are read both from a hex string and from a number. The number is cast to 64 bits so
    // that 0x80112233 stays positive.
    obj->setProperty ("HighlightColour", "0xFF00FF00");
    obj->setProperty ("ActiveGlowColour", (juce::int64) 0x80112233);
    // The limits are given the wrong way round on purpose: 1.0 and 0.25 must be read as the range
    // from 0.25 to 1.0.
    obj->setProperty ("SmoothRange", juce::Array<juce::var> { 1.0, 0.25 });
    obj->setProperty ("NumHighlights", 3);
    obj->setProperty ("PrerenderBackground", false);
    const auto read = WaterfallComponent::AlphaData::fromVar (juce::var (obj));

    EXPECT_EQ (read.highlightColour, juce::Colour (0xff00ff00));
    EXPECT_EQ (read.activeGlowColour, juce::Colour (0x80112233));
    EXPECT_EQ (read.smoothRange, juce::Range<float> (0.25f, 1.0f));
    EXPECT_EQ (read.numHighlights, 3);
    EXPECT_FALSE (read.prerenderBackground);
    EXPECT_EQ (read.peakGain, 1.0f) << "a missing key takes its default";

    const auto written = read.toVar();
    // Taken as a signed 32 bit number, 0xff00ff00 is -16711936. Writing it as positive would
    // change the stored form although the colour is the same.
    EXPECT_EQ ((juce::int64) written["HighlightColour"], (juce::int64) (juce::int32) 0xff00ff00) << "opaque colours are negative";
    EXPECT_LT ((juce::int64) written["HighlightColour"], 0);
    // The negative number must read back as the same colour, which closes the circle from string
    // to number to colour.
    const auto again = WaterfallComponent::AlphaData::fromVar (written);
    EXPECT_EQ (again.highlightColour, read.highlightColour);
    EXPECT_EQ (again.smoothRange, read.smoothRange);
}

TEST_F (WaterfallComponentTest, ThePanelShowsTheSynthsSoundAndKeepsItsPropertiesInTheComponent)
{
    ProcessorPanels::installInterfaceCreators();
    auto* synth = new WavetableSynth (&mc, "Wavetable", 4);
    root->getHandler()->add (synth, nullptr);

    juce::ValueTree data ("wavetableData");
    data.appendChild (makeWaterfallTables (8, 64, true), nullptr);
    // The tables must be loaded before a panel connects, since the panel is expected to show the
    // synthesiser's first sound.
    ASSERT_TRUE (synth->loadWavetablesFromTree (data).wasOk());

    WaterfallComponent::Panel empty (&mc, nullptr);
    EXPECT_EQ (empty.getWaterfall(), nullptr);
    const auto defaults = empty.toDynamicObject();
    EXPECT_EQ ((int) defaults["NumDisplayTables"], 32) << "no component: the defaults are written";
    // The displacement is written as an array of x and y, so index 1 is the y part.
    EXPECT_EQ ((float) defaults["Displacement"][1], -1.0f);

    WaterfallComponent::Panel panel (&mc, nullptr);
    panel.setSize (300, 150);

    // This one layout object is changed and read again several times below. Properties that are
    // not touched, such as the module id, stay in force for the later reads.
    auto layout = connection ("Wavetable", -1);
    layout.getDynamicObject()->setProperty ("NumDisplayTables", 8);
    layout.getDynamicObject()->setProperty ("DownsamplingFactor", 20.0);
    layout.getDynamicObject()->setProperty ("Displacement", juce::Array<juce::var> { 2.0, -3.0 });
    panel.fromDynamicObject (layout);

    auto* wc = panel.getWaterfall();
    ASSERT_NE (wc, nullptr);
    EXPECT_EQ (wc->getSound(), synth->getSound (0).get()) << "index -1 shows the first sound";
    EXPECT_EQ (wc->numDisplayTables, 8);
    // The layout's 20 is limited to 8 here, and the 0.1 further down to 0.25, so the factor is
    // held between 0.25 and 8.
    EXPECT_EQ (wc->downsamplingFactor, 8.0f);
    EXPECT_EQ (wc->displacement, juce::Point<float> (2.0f, -3.0f));
    EXPECT_EQ (wc->getAlphaData().peakGain, 1.0f) << "the panel's default record replaces the component's 7";

    // After reading a layout again the waterfall is fetched anew from the panel; wc is not used
    // past this point, as the component may have been replaced.
    layout.getDynamicObject()->setProperty ("DownsamplingFactor", 0.1);
    panel.fromDynamicObject (layout);
    ASSERT_NE (panel.getWaterfall(), nullptr);
    EXPECT_EQ (panel.getWaterfall()->downsamplingFactor, 0.25f);

    const auto written = panel.toDynamicObject();
    EXPECT_EQ ((int) written["NumDisplayTables"], 8);
    // The limited value is written, not the 0.1 of the layout, so the panel's state comes from the
    // component.
    EXPECT_EQ ((float) written["DownsamplingFactor"], 0.25f);
    EXPECT_TRUE (written["AlphaData"].isObject());

    // A point that is no array of two numbers reads as (0, 0), as a script's point does.
    layout.getDynamicObject()->setProperty ("Displacement", "2, -3");
    // One number is not taken as x with y missing: the whole point falls back to (0, 0), just as
    // the text "2, -3" above does.
    layout.getDynamicObject()->setProperty ("LineThickness", juce::Array<juce::var> { 3.0 });
    panel.fromDynamicObject (layout);
    ASSERT_NE (panel.getWaterfall(), nullptr);
    EXPECT_EQ (panel.getWaterfall()->displacement, juce::Point<float>());
    EXPECT_EQ (panel.getWaterfall()->lineThickness[0], 0.0f);
    EXPECT_EQ (panel.getWaterfall()->lineThickness[1], 0.0f);

    // A module that is not a wavetable synthesiser gives no component.
    panel.fromDynamicObject (connection ("Sine", -1));
    // The id does name an existing module, so it is the module's type that leads to no component,
    // and the waterfall shown before must go too.
    EXPECT_EQ (panel.getWaterfall(), nullptr);
}

TEST_F (WaterfallComponentTest, APanelWithoutTileLetsGoOfItsContentWhenItsSynthesiserIsRemoved)
{
    // Once through the interface's removal (the module's listeners are told, then it goes),
    // once by a chain that deletes it at once without telling anyone.
    for (bool told : { true, false })
    {
        SCOPED_TRACE (told ? "removed through the module handler" : "deleted by its chain");
        // Both rounds use the same name, which works because the first synthesiser has left the
        // chain by the end of its round.
        auto* synth = new WavetableSynth (&mc, "Wavetable", 4);
        root->getHandler()->add (synth, nullptr);

        juce::ValueTree data ("wavetableData");
        data.appendChild (makeWaterfallTables (8, 64, true), nullptr);
        ASSERT_TRUE (synth->loadWavetablesFromTree (data).wasOk());

        // Declared inside the loop, so the panel is gone before the next round and before the
        // fixture takes the modules down.
        WaterfallComponent::Panel panel (&mc, nullptr);
        panel.setSize (300, 150);
        panel.fromDynamicObject (connection ("Wavetable", -1));
        ASSERT_NE (panel.getWaterfall(), nullptr);
        EXPECT_EQ (panel.getDisplayTitle(), "WavetableWaterfall: Wavetable");

        if (told)
        {
            // The function is handed over to run later, so the parent is looked up when it runs.
            // If that is not a chain, the removal is given up as aborted.
            mc.getGlobalAsyncModuleHandler().removeAsync (synth, [] (Processor* p)
            {
                auto* chain = dynamic_cast<Chain*> (ProcessorHelpers::findParentProcessor (p));

                if (chain == nullptr)
                    return SafeFunctionCall::aborted;

                chain->getHandler()->remove (p, false);
                return SafeFunctionCall::succeeded;
            });
        }
        else
        {
            // The synthesiser is deleted within this call, so synth dangles afterwards and must
            // not be touched; the panel has to find out without being told.
            root->getHandler()->remove (synth);
        }

        // The panel lets go through the message loop and not within the removal, so the test has
        // to keep it running until the waterfall is gone.
        ASSERT_TRUE (runMessageLoopUntil ("the panel to let go of the synthesiser",
                                          [&] { return panel.getWaterfall() == nullptr; }));
        EXPECT_EQ (panel.getConnectedProcessor(), nullptr);
        EXPECT_EQ (panel.getDisplayTitle(), "WavetableWaterfall") << "the title falls back to the panel's own";
        // Shows that the removal itself took place in both ways and that the fixture's own
        // generator was left alone.
        EXPECT_EQ (root->getHandler()->getNumProcessors(), 1) << "only the sine generator is left";
    }
}

TEST_F (WaterfallComponentTest, TheActiveTableGlowsInTheRecordsColourAndKeepsItsBlurredMask)
{
    auto s = makeWaterfallSound (makeWaterfallTables (8, 64, true));

    // Pixels whose colour leans to one channel: the tables are white and grey, the
    // background dark grey, so only a glow makes them.
    const auto countTinted = [] (const juce::Image& image, bool red)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Grey pixels have equal channels and so no lead. The margin of 40 keeps slight
                // differences from blending out of the count.
                const int lead = red ? c.getRed() : c.getGreen();
                const int other = red ? c.getGreen() : c.getRed();
                n += lead > other + 40 ? 1 : 0;
            }

        return n;
    };

    // The control: the same sound and position without a glow colour must give no tinted pixel, or
    // the counts below would mean nothing.
    auto plain = makeWaterfall (s, 8);
    showPosition (*plain, s, 0.5f);
    EXPECT_EQ (countTinted (paintIntoImage (*plain), true), 0) << "no glow colour, no glow";

    auto glowing = makeWaterfall (s, 8);
    auto ad = glowing->getAlphaData();
    ad.activeGlowColour = juce::Colour (0xffff0000);
    ad.activeGlowRadius = 6.0f;
    glowing->setAlphaData (ad);
    showPosition (*glowing, s, 0.5f);

    // A reference, not a copy, so that the counter can be read again after later paints.
    auto& glow = glowing->getMethods().glow;
    const auto red = paintIntoImage (*glowing);
    EXPECT_GT (countTinted (red, true), 50) << "a red glow around the active table";
    EXPECT_TRUE (matchesReferenceImage (red, "waterfall-glow.png"));
    // The number is kept for comparison. How many masks one paint makes is left open; there must
    // just be at least one.
    const auto masks = glow.getNumMasksMade();
    EXPECT_GE (masks, 1);

    // Only the side effect matters here: a second paint of the same path must leave the counter as
    // it is.
    paintIntoImage (*glowing);
    EXPECT_EQ (glow.getNumMasksMade(), masks) << "the same path glows from the kept mask";

    // A new colour shows at once and needs no new mask; a new radius does.
    ad.activeGlowColour = juce::Colour (0xff00ff00);
    glowing->setAlphaData (ad);
    const auto green = paintIntoImage (*glowing);
    // The green must show and the red must be gone. With the counter unchanged, this proves that
    // the mask holds the blurred shape and that the colour is added on painting.
    EXPECT_GT (countTinted (green, false), 50);
    EXPECT_EQ (countTinted (green, true), 0);
    EXPECT_EQ (glow.getNumMasksMade(), masks);

    // The radius shapes the blur itself, so the kept mask no longer fits and a new one has to be
    // made.
    ad.activeGlowRadius = 12.0f;
    glowing->setAlphaData (ad);
    paintIntoImage (*glowing);
    EXPECT_GT (glow.getNumMasksMade(), masks);
}

TEST_F (WaterfallComponentTest, AStackOfThirtyTwoTablesLooksAsBefore)
{
    auto s = makeWaterfallSound (makeWaterfallTables (32, 256, true));
    auto wc = makeWaterfall (s, 32, 400, 220);

    auto ad = wc->getAlphaData();
    // Highlights, glow and a faint fill are all turned on together, so one picture covers how they
    // mix. The highlight colour is a quarter opaque (0x40), which lets the tables behind show
    // through.
    ad.numHighlights = 4;
    ad.highlightColour = juce::Colour (0x40ffb000);
    ad.neighbourGlow = 0.6f;
    ad.fillGain = 0.15f;
    wc->setAlphaData (ad);
    wc->setColour (WaterfallComponent::tableColour, juce::Colour (0x30ffffff));
    // Called by hand after the colour and the record were changed, so that the work done on
    // resizing runs again with them although the size stays at 400 x 220.
    wc->resized();
    // Position 0.5 of 32 tables is 0.5 * 31 = 15.5, the middle of the stack, which leaves
    // neighbours on both sides to glow.
    showPosition (*wc, s, 0.5f);

    EXPECT_MATCHES_REFERENCE_IMAGES (*wc, "waterfall-32-tables");
}

} // namespace kobu::test
