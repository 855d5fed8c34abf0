// The AHDSR panel: its registration, the modules it offers, its connection through the
// panel's JSON, and its graph during a note (the envelope's shape and the moving stage
// position, painted at scale 1 and 2).

#include "PanelImageHelpers.h"

#include "modules/modulators/ui/AhdsrEnvelopePanel.h"
#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "ui/tiles/FloatingTileContainer.h"

namespace kobu::test
{

class AhdsrEnvelopePanelTest : public EnvelopePanelTest
{
protected:
    void SetUp() override
    {
        EnvelopePanelTest::SetUp();
        envelope = new AhdsrEnvelope (&mc, "Envelope", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (envelope, nullptr);
        set (*envelope, AhdsrEnvelope::Attack, 300.0f);
        set (*envelope, AhdsrEnvelope::Hold, 50.0f);
        set (*envelope, AhdsrEnvelope::Decay, 200.0f);
        set (*envelope, AhdsrEnvelope::Sustain, -9.0f);
        set (*envelope, AhdsrEnvelope::Release, 400.0f);
        set (*envelope, AhdsrEnvelope::AttackCurve, 0.4f);
        root->prepareToPlay (48000.0, 512);
    }

    /** The panel's JSON for a module; colours, when given, as the "ColourData" texts of
        "bgColour", "itemColour1", "itemColour2" and "itemColour3".
    */
    static juce::var layout (const juce::String& moduleId, const juce::StringArray& colours = {})
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("ProcessorId", moduleId);
        obj->setProperty ("Index", -1);

        if (! colours.isEmpty())
        {
            auto* colourData = new juce::DynamicObject();
            const char* ids[] = { "bgColour", "itemColour1", "itemColour2", "itemColour3" };

            for (int i = 0; i < juce::jmin (4, colours.size()); ++i)
                colourData->setProperty (ids[i], colours[i]);

            obj->setProperty ("ColourData", juce::var (colourData));
        }

        return juce::var (obj);
    }

    AhdsrGraph* connect (const juce::String& moduleId, const juce::StringArray& colours = {})
    {
        panel.fromDynamicObject (layout (moduleId, colours));
        return dynamic_cast<AhdsrGraph*> (panel.getContentComponent());
    }

    AhdsrEnvelope* envelope = nullptr;
    AhdsrEnvelope::Panel panel { &mc, nullptr };
};

TEST_F (AhdsrEnvelopePanelTest, IsRegisteredAndOffersTheEnvelopesOuterFirst)
{
    FloatingTile tile (&mc);
    const auto made = tile.getPanelFactory().createContent ("AHDSRGraph", &tile);
    EXPECT_NE (dynamic_cast<AhdsrEnvelope::Panel*> (made.get()), nullptr);
    EXPECT_EQ (panel.getTypeId().toString(), "AHDSRGraph");
    EXPECT_EQ (panel.getProcessorTypeId().toString(), "AHDSR");

    // An envelope inside an LFO's intensity chain comes after the chain's own envelopes.
    auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
    sine->getGainChain()->getHandler()->add (lfo, nullptr);
    lfo->getIntensityChain()->getHandler()->add (new AhdsrEnvelope (&mc, "Inner", 1, Modulation::Gain), nullptr);

    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_EQ (ids, juce::StringArray ({ "Envelope", "Inner" }));

    // A tree without envelopes offers nothing.
    sine->getGainChain()->getHandler()->remove (lfo);
    sine->getGainChain()->getHandler()->remove (envelope);
    ids.clear();
    panel.fillModuleList (ids);
    EXPECT_TRUE (ids.isEmpty());
    envelope = nullptr;
}

TEST_F (AhdsrEnvelopePanelTest, ConnectsThroughItsJsonAndShowsNothingForOtherModules)
{
    auto* graph = connect ("Envelope");
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getComplexData(), envelope->getDisplayBuffer());
    EXPECT_TRUE (graph->isUsingFlatDesign());

    // The graph's colours 1 to 3 are the panel's item colours in order: the fill under the
    // outline, the outline, the frame.
    using Ids = FloatingTileContent::ColourHolder;
    const auto& colours = panel.getColourHolder();
    EXPECT_EQ (graph->findColour (AhdsrGraph::fillColourId), colours.getColour (Ids::itemColour1));
    EXPECT_EQ (graph->findColour (AhdsrGraph::lineColourId), colours.getColour (Ids::itemColour2));
    EXPECT_EQ (graph->findColour (AhdsrGraph::frameColourId), colours.getColour (Ids::itemColour3));
    EXPECT_NE (colours.getColour (Ids::itemColour1), colours.getColour (Ids::itemColour2));

    const auto saved = panel.toDynamicObject();
    EXPECT_EQ (saved["ProcessorId"].toString(), "Envelope");
    EXPECT_EQ ((int) saved["Index"], -1);
    EXPECT_EQ ((bool) saved["FollowWorkspace"], false);
    EXPECT_EQ (saved["Type"].toString(), "AHDSRGraph");

    // A module that is no AHDSR has no display buffer for the graph.
    EXPECT_EQ (connect ("Sine"), nullptr);
    EXPECT_EQ (panel.getConnectedProcessor(), sine);
}

TEST_F (AhdsrEnvelopePanelTest, TheGraphsFourColoursAreThePanelsBackgroundAndItemColours)
{
    // The graph's ids 0 (background), 1 (fill), 2 (outline) and 3 (frame) take "bgColour",
    // "itemColour1", "itemColour2" and "itemColour3"; the graph is opaque only over an opaque
    // background.
    static_assert (AhdsrGraph::backgroundColourId == 0 && AhdsrGraph::fillColourId == 1
                   && AhdsrGraph::lineColourId == 2 && AhdsrGraph::frameColourId == 3);

    struct Case { juce::StringArray colours; juce::uint32 expected[4]; bool opaque; const char* what; };

    const Case cases[] = {
        { {}, { 0x00000000, 0x1affffff, 0x80ffffff, 0x0dffffff }, false, "the panel's defaults" },
        { { "ff102030", "ff405060", "ff708090", "ffa0b0c0" }, { 0xff102030, 0xff405060, 0xff708090, 0xffa0b0c0 }, true, "from the layout" },
        { { "80a02030", "ff405060", "ff708090", "ffa0b0c0" }, { 0x80a02030, 0xff405060, 0xff708090, 0xffa0b0c0 }, false, "a translucent background" },
    };

    for (const auto& c : cases)
    {
        AhdsrEnvelope::Panel p (&mc, nullptr);
        p.fromDynamicObject (layout ("Envelope", c.colours));

        auto* graph = dynamic_cast<AhdsrGraph*> (p.getContentComponent());
        ASSERT_NE (graph, nullptr) << c.what;

        for (int id = 0; id < 4; ++id)
            EXPECT_EQ (graph->findColour (id).getARGB(), c.expected[id]) << c.what << ", colour id " << id;

        EXPECT_EQ (graph->isOpaque(), c.opaque) << c.what;
    }
}

TEST_F (AhdsrEnvelopePanelTest, InsideATileItConnectsThroughTheTilesControllerAndFillsTheContentArea)
{
    // A split of the envelope panel beside a note: the panel finds the module through its
    // tile's main controller and places the graph below its title bar.
    auto* description = new juce::DynamicObject();
    description->setProperty ("Type", "AHDSRGraph");
    description->setProperty ("ProcessorId", "Envelope");
    description->setProperty ("Index", -1);

    juce::var split (new juce::DynamicObject());
    split.getDynamicObject()->setProperty ("Type", "VerticalTile");
    split.getDynamicObject()->setProperty ("Content", juce::Array<juce::var> { juce::var (description), juce::var() });

    FloatingTile root (&mc, nullptr, split);
    root.setSize (400, 200);

    auto* container = dynamic_cast<FloatingTileContainer*> (root.getCurrentContent());
    ASSERT_NE (container, nullptr);
    auto* tile = container->getComponent (0);
    ASSERT_NE (tile, nullptr);
    auto* inTile = dynamic_cast<AhdsrEnvelope::Panel*> (tile->getCurrentContent());
    ASSERT_NE (inTile, nullptr);
    ASSERT_TRUE (tile->showTitle());

    auto* graph = dynamic_cast<AhdsrGraph*> (inTile->getContentComponent());
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getComplexData(), envelope->getDisplayBuffer());
    EXPECT_EQ (graph->getBounds(), tile->getContentBounds());
    EXPECT_GT (graph->getY(), 0) << "below the title bar";

    // Written back with the tree, the connection stays.
    const auto written = root.getCurrentContent()->toDynamicObject();
    EXPECT_EQ (written["Content"][0]["ProcessorId"].toString(), "Envelope");
}

TEST_F (AhdsrEnvelopePanelTest, DuringANoteShowsTheShapeAndTheMovingPosition)
{
    panel.setSize (320, 160);
    auto* graph = connect ("Envelope", { "ff1d1d1d" });
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getBounds(), panel.getLocalBounds());

    // 150 ms into the 300 ms attack.
    play (14, true);
    ASSERT_TRUE (runMessageLoopUntil ("the attack's position to reach the graph", [graph] { return graph->getPosition() >= 0.0f; }));

    EXPECT_GT (graph->getPosition(), 0.3f);
    EXPECT_LT (graph->getPosition(), 0.7f);
    EXPECT_EQ (graph->getHighlightedSection(), 0);
    EXPECT_FALSE (graph->getEnvelopePath().isEmpty());

    const auto attack1 = paintAtScale (panel, 1.0f);
    const auto attack2 = paintAtScale (panel, 2.0f);
    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "AhdsrPanel-attack");

    EXPECT_EQ (attack1.getBounds(), juce::Rectangle<int> (0, 0, 320, 160));
    EXPECT_EQ (attack2.getBounds(), juce::Rectangle<int> (0, 0, 640, 320));

    // The background fills the panel; the ball sits on the attack, in the left part.
    EXPECT_EQ (attack1.getPixelAt (2, 2).getARGB(), juce::Colour (0xff1d1d1d).getARGB());

    // Under the sustain line the envelope is filled with "itemColour1" over the background.
    const auto fill = juce::Colour (0xff1d1d1d).overlaidWith (juce::Colour (0x1affffff));
    const auto underSustain = attack1.getPixelAt (200, 150);
    EXPECT_NEAR (underSustain.getRed(), fill.getRed(), 2);
    EXPECT_NEAR (underSustain.getBlue(), fill.getBlue(), 2);
    auto ball = graph->getBallPosition();
    ASSERT_TRUE (ball.has_value());
    EXPECT_LT (ball->x, 120.0f);

    // Into the sustain: the position reads 3 however long it lasts.
    play (60, false);
    ASSERT_TRUE (runMessageLoopUntil ("the sustain's position to reach the graph", [graph] { return graph->getPosition() == 3.0f; }));

    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "AhdsrPanel-sustain");
    ball = graph->getBallPosition();
    ASSERT_TRUE (ball.has_value()) << "at the end of the sustain plateau";
    EXPECT_NEAR (ball->x, 0.8f * (float) (graph->getWidth() - 6), 0.5f);

    // Released to the end: idle, -1, nothing highlighted.
    play (60, false, 0);
    ASSERT_TRUE (runMessageLoopUntil ("the idle position to reach the graph", [graph] { return graph->getPosition() == -1.0f; }));
    EXPECT_EQ (graph->getHighlightedSection(), -1);
    EXPECT_FALSE (graph->getBallPosition().has_value());
}

} // namespace kobu::test
