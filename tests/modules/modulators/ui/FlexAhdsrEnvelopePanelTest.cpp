// The flexible AHDSR panel: its properties and their defaults, the modules and display
// buffers it offers, the kind of buffer it shows, its graph during a note (painted at scale 1
// and 2), its value text in the panel's text colour and a drag on the graph that becomes an
// attribute change of the module.

#include "PanelImageHelpers.h"

#include "modules/modulators/ui/FlexAhdsrEnvelopePanel.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"

namespace kobu::test
{

class FlexAhdsrEnvelopePanelTest : public EnvelopePanelTest
{
protected:
    using Graph = vantra::envelope::ui::flex_ahdsr_graph;

    void SetUp() override
    {
        EnvelopePanelTest::SetUp();
        envelope = new FlexAhdsrEnvelope (&mc, "Flex", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (envelope, nullptr);
        set (*envelope, FlexAhdsrEnvelope::Attack, 400.0f);
        set (*envelope, FlexAhdsrEnvelope::Decay, 300.0f);
        set (*envelope, FlexAhdsrEnvelope::Sustain, 0.4f);
        set (*envelope, FlexAhdsrEnvelope::Release, 600.0f);
        set (*envelope, FlexAhdsrEnvelope::AttackCurve, 0.3f);
        root->prepareToPlay (48000.0, 512);
    }

    Graph* connect (const juce::var& properties)
    {
        panel.fromDynamicObject (properties);
        return panel.getGraph();
    }

    static juce::var description (const juce::String& moduleId, int index)
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("ProcessorId", moduleId);
        obj->setProperty ("Index", index);
        return juce::var (obj);
    }

    /** A drag on the graph from one point to another (press, one move, release). */
    static void drag (Graph& g, juce::Point<float> from, juce::Point<float> to)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> p, bool dragged)
        {
            return juce::MouseEvent (source, p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &g, &g, now, from, now, 1, dragged);
        };

        // The mouse arrives first: its place chooses what the drag changes.
        g.mouseMove (event (from, false));
        g.mouseDown (event (from, false));
        g.mouseDrag (event (to, true));
        g.mouseUp (event (to, true));
    }

    FlexAhdsrEnvelope* envelope = nullptr;
    FlexAhdsrEnvelope::Panel panel { &mc, nullptr };
};

TEST_F (FlexAhdsrEnvelopePanelTest, PropertiesAndTheirDefaults)
{
    FloatingTile tile (&mc);
    const auto made = tile.getPanelFactory().createContent ("FlexAHDSRGraph", &tile);
    auto* madePanel = dynamic_cast<FlexAhdsrEnvelope::Panel*> (made.get());
    ASSERT_NE (madePanel, nullptr);
    EXPECT_EQ (panel.getTypeId().toString(), "FlexAHDSRGraph");

    // Made by a tile or directly, the panel has the registry's colours (a black background,
    // fill 0x1affffff, line 0x80ffffff, third 0x0dffffff), with white value text, and writes
    // none of them.
    const juce::uint32 colours[] = { 0xff000000, 0xffffffff, 0x1affffff, 0x80ffffff, 0x0dffffff };

    for (auto* p : { madePanel, &panel })
    {
        for (int slot = 0; slot < 5; ++slot)
        {
            EXPECT_EQ (p->getColour (slot), juce::Colour (colours[slot])) << "slot " << slot;
            EXPECT_EQ (p->getColourHolder().getDefaultColour (slot), juce::Colour (colours[slot])) << "slot " << slot;
        }

        EXPECT_EQ (p->toDynamicObject()["ColourData"].getDynamicObject()->getProperties().size(), 0);
    }

    EXPECT_EQ (panel.getProcessorTypeId().toString(), "FlexAHDSR");
    EXPECT_EQ (panel.getNumDefaultableProperties(), 12);

    const char* ids[] = { "Type", "Title", "StyleData", "ColourData", "LayoutData", "Font", "FontSize",
                          "ProcessorId", "Index", "FollowWorkspace", "UseOneDimensionDrag", "CurvePointTolerance" };

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (panel.getDefaultablePropertyId (i).toString(), ids[i]);

    EXPECT_TRUE (panel.getDefaultablePropertyId (12).isNull());
    EXPECT_EQ ((bool) panel.getDefaultProperty (FlexAhdsrEnvelope::Panel::UseOneDimensionDrag), true);
    EXPECT_EQ ((int) panel.getDefaultProperty (FlexAhdsrEnvelope::Panel::CurvePointTolerance), 20);

    // A panel without a graph saves the defaults.
    const auto saved = panel.toDynamicObject();
    EXPECT_EQ ((int) saved["CurvePointTolerance"], 20);
    EXPECT_EQ ((bool) saved["UseOneDimensionDrag"], true);
    EXPECT_EQ (saved["ProcessorId"].toString(), "");

    // A description without the two gives a graph with the defaults; saving stores its own.
    auto* graph = connect (description ("Flex", -1));
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getCurvePointTolerance(), 20.0f);
    EXPECT_TRUE (graph->isUsingOneDimensionDrag());

    auto custom = description ("Flex", 0);
    custom.getDynamicObject()->setProperty ("CurvePointTolerance", 8);
    custom.getDynamicObject()->setProperty ("UseOneDimensionDrag", false);
    graph = connect (custom);
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getCurvePointTolerance(), 8.0f);
    EXPECT_FALSE (graph->isUsingOneDimensionDrag());
    EXPECT_EQ ((int) panel.toDynamicObject()["CurvePointTolerance"], 8);
}

TEST_F (FlexAhdsrEnvelopePanelTest, TheStoredDragSettingsOutliveAChangeOfModule)
{
    auto* second = new FlexAhdsrEnvelope (&mc, "Flex2", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (second, nullptr);

    // Stored while the module is not there yet: no graph shows, the layout keeps them.
    auto custom = description ("Missing", 0);
    custom.getDynamicObject()->setProperty ("CurvePointTolerance", 8);
    custom.getDynamicObject()->setProperty ("UseOneDimensionDrag", false);
    EXPECT_EQ (connect (custom), nullptr);
    EXPECT_EQ ((int) panel.toDynamicObject()["CurvePointTolerance"], 8);
    EXPECT_FALSE ((bool) panel.toDynamicObject()["UseOneDimensionDrag"]);

    // The user picks one module, then another one: each graph gets the panel's settings.
    for (auto* module : { (Processor*) envelope, (Processor*) second })
    {
        panel.setContentWithUndo (module, 0);
        auto* graph = panel.getGraph();
        ASSERT_NE (graph, nullptr) << module->getId();
        EXPECT_EQ (graph->getCurvePointTolerance(), 8.0f) << module->getId();
        EXPECT_FALSE (graph->isUsingOneDimensionDrag()) << module->getId();
    }

    EXPECT_EQ ((int) panel.toDynamicObject()["CurvePointTolerance"], 8);
}

TEST_F (FlexAhdsrEnvelopePanelTest, OffersModulesWithDataAndShowsOnlyFlexibleBuffers)
{
    auto* velocity = new VelocityModulator (&mc, "Velocity", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (velocity, nullptr);

    juce::StringArray modules;
    panel.fillModuleList (modules);
    EXPECT_TRUE (modules.contains ("Flex"));
    EXPECT_TRUE (modules.contains ("Velocity"));
    EXPECT_FALSE (modules.contains ("Sine"));
    EXPECT_LT (modules.indexOf ("Flex"), modules.indexOf ("Velocity"));

    // "Index" -1 shows the first display buffer; there is no second one.
    EXPECT_NE (connect (description ("Flex", -1)), nullptr);

    juce::StringArray indexes;
    panel.fillIndexList (indexes);
    EXPECT_EQ (indexes, juce::StringArray ({ "DisplayBuffer #1" }));

    EXPECT_EQ (connect (description ("Flex", 1)), nullptr);
    EXPECT_EQ (connect (description ("Velocity", 0)), nullptr);

    // A display buffer of another kind gives an empty panel.
    auto* ring = envelope->getDisplayBuffer (0);
    ring->setPropertyObject (new SimpleRingBuffer::PropertyObject (ring));
    EXPECT_EQ (connect (description ("Flex", 0)), nullptr);
}

TEST_F (FlexAhdsrEnvelopePanelTest, DuringANoteShowsTheCurveAndThePlayingStage)
{
    panel.setSize (360, 180);
    auto* graph = connect (description ("Flex", -1));
    ASSERT_NE (graph, nullptr);

    // 200 ms into the 400 ms attack.
    play (19, true);
    ASSERT_TRUE (runMessageLoopUntil ("the attack's position to reach the graph",
                                      [graph] { return graph->getStage() == Graph::Attack; }));

    EXPECT_GT (graph->getStageFraction(), 0.3f);
    EXPECT_LT (graph->getStageFraction(), 0.7f);
    EXPECT_FLOAT_EQ (graph->getValues()[0], 400.0f);
    EXPECT_FLOAT_EQ (graph->getValues()[3], 0.4f);

    const auto image1 = paintAtScale (panel, 1.0f);
    const auto image2 = paintAtScale (panel, 2.0f);
    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "FlexAhdsrPanel-attack");

    EXPECT_EQ (image1.getBounds(), juce::Rectangle<int> (0, 0, 360, 180));
    EXPECT_EQ (image2.getBounds(), juce::Rectangle<int> (0, 0, 720, 360));
    EXPECT_EQ (image1.getPixelAt (358, 2).getARGB(), juce::Colour (0xff000000).getARGB());

    // The curve is drawn over the panel's width in the half-white line colour; the playing
    // attack is marked on its left, brighter than the line.
    EXPECT_TRUE (isPaintedIn (image1));
    EXPECT_GT (maxBrightness (image1, { 0, 0, 90, 180 }), 0.7f);
    EXPECT_GT (maxBrightness (image1, { 270, 0, 90, 180 }), 0.45f);

    // Into the sustain.
    play (80, false);
    ASSERT_TRUE (runMessageLoopUntil ("the sustain's position to reach the graph",
                                      [graph] { return graph->getStage() == Graph::Sustain; }));
    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "FlexAhdsrPanel-sustain");
}

TEST_F (FlexAhdsrEnvelopePanelTest, TheValueTextIsDrawnInThePanelsTextColour)
{
    panel.setSize (600, 180);

    auto layout = description ("Flex", -1);
    auto* colours = new juce::DynamicObject();
    colours->setProperty ("textColour", "ffff0000");
    layout.getDynamicObject()->setProperty ("ColourData", juce::var (colours));

    auto* graph = connect (layout);
    ASSERT_NE (graph, nullptr);
    graph->onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 0);

    // The pointer over the release: its time is written at the top right.
    const auto release = graph->getSegmentArea (Graph::Release);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> over { release.getX() + 2.0f, release.getBottom() - 2.0f };
    graph->mouseMove (juce::MouseEvent (source, over, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, graph, graph,
                                        juce::Time::getCurrentTime(), over, juce::Time::getCurrentTime(), 1, false));
    ASSERT_TRUE (graph->getHoverText().startsWith ("Release")) << graph->getHoverText();

    const auto image = paintIntoImage (panel);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int red = 0, white = 0;

    for (int y = 10; y < 30; ++y)
    {
        for (int x = 300; x < 590; ++x)
        {
            const auto p = pixels.getPixelColour (x, y);
            red += (p.getRed() > 160 && p.getGreen() < 60 && p.getBlue() < 60) ? 1 : 0;
            white += (p.getRed() > 160 && p.getGreen() > 160 && p.getBlue() > 160) ? 1 : 0;
        }
    }

    EXPECT_GT (red, 20) << "the value text takes the panel's text colour";
    EXPECT_EQ (white, 0) << "and none of the graph's own white";
}

TEST_F (FlexAhdsrEnvelopePanelTest, ADragOnTheGraphChangesTheModule)
{
    panel.setSize (600, 180);
    auto* graph = connect (description ("Flex", -1));
    ASSERT_NE (graph, nullptr);
    graph->onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 0);

    // Along the release, away from its curve point, in one dimension: a longer release only.
    const auto release = graph->getSegmentArea (Graph::Release);
    const float releaseStart = release.getX();
    drag (*graph, { releaseStart + 2.0f, release.getBottom() - 2.0f }, { releaseStart + 32.0f, 100.0f });

    EXPECT_GT (envelope->getAttribute (FlexAhdsrEnvelope::Release), 600.0f);
    EXPECT_FLOAT_EQ (envelope->getAttribute (FlexAhdsrEnvelope::Sustain), 0.4f);

    // The sustain drags its level only.
    const float sustainX = graph->getSegmentArea (Graph::Sustain).getCentreX();
    drag (*graph, { sustainX, 108.0f }, { sustainX + 40.0f, 72.0f });
    EXPECT_GT (envelope->getAttribute (FlexAhdsrEnvelope::Sustain), 0.5f);
}

} // namespace kobu::test
