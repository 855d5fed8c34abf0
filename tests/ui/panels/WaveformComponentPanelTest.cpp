// The waveform panel: made by the registry, the table of the connected module it shows, its
// colours, modules without a wave, and one redraw for many changes of the module.

#include "ProcessorPanelTestHelpers.h"

#include "modules/modulators/LfoModulator.h"
#include "support/ReferenceImage.h"
#include "complexdata/ui/analyser_display.h"
#include "support/RecordingGraphics.h"
#include "ui/panels/ComplexDataEditorPanel.h"
#include "ui/panels/ProcessorPanels.h"
#include "ui/panels/WaveformComponentPanel.h"

namespace kobu::test
{

class WaveformComponentPanelTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();
        lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (lfo, nullptr);
    }

    static juce::var withBackground (const juce::String& moduleId, int index, const juce::String& colour)
    {
        auto layout = connection (moduleId, index);
        auto* colours = new juce::DynamicObject();
        colours->setProperty ("bgColour", colour);
        layout.getDynamicObject()->setProperty ("ColourData", juce::var (colours));
        return layout;
    }

    LfoModulator* lfo = nullptr;
};

TEST_F (WaveformComponentPanelTest, ShowsTheFirstTableOfTheConnectedModule)
{
    FloatingTile tile (&mc);
    EXPECT_NE (dynamic_cast<WaveformComponent::Panel*> (tile.getPanelFactory().createContent ("Waveform", &tile).get()), nullptr);

    WaveformComponent::Panel panel (&mc, nullptr);
    panel.setSize (300, 100);
    panel.fromDynamicObject (connection ("LFO", -1));

    auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getWaveIndex(), 0);
    EXPECT_EQ (c->getBroadcaster(), static_cast<WaveformBroadcaster*> (lfo));
    EXPECT_FALSE (c->getWaveformPath().isEmpty());

    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_TRUE (ids.contains ("LFO"));
    EXPECT_TRUE (ids.contains ("Sine"));
    EXPECT_FALSE (ids.contains (sine->getGainChain()->getId()));

    // A module that publishes no wave: only the background.
    panel.setContentWithUndo (sine->getGainChain(), -1);
    c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getBroadcaster(), nullptr);
    EXPECT_TRUE (c->getWaveformPath().isEmpty());
}

TEST_F (WaveformComponentPanelTest, ComponentTakesThePanelsColoursAndIsOpaqueOnlyOverAnOpaqueBackground)
{
    struct Case { const char* background; bool opaque; };

    for (const auto& tc : { Case { "ff102030", true }, Case { "80a02030", false } })
    {
        WaveformComponent::Panel panel (&mc, nullptr);
        panel.fromDynamicObject (withBackground ("LFO", 0, tc.background));

        auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->isOpaque(), tc.opaque) << tc.background;
        EXPECT_EQ (c->findColour (WaveformComponent::backgroundColourId).toString(), juce::String (tc.background));
        EXPECT_EQ (c->findColour (WaveformComponent::pathColourId), juce::Colour (0xffffffff)) << "itemColour1";
        EXPECT_EQ (c->findColour (WaveformComponent::secondPathColourId), juce::Colour (0x80ffffff)) << "itemColour2";
    }
}

TEST_F (WaveformComponentPanelTest, ManyChangesOfTheModuleWithinOneTickRedrawOnce)
{
    struct Counter : public WaveformBroadcaster::DisplayListener
    {
        int getWaveIndex() const override                       { return 0; }
        void setWaveData (const float*, int n, float) override  { ++deliveries; numValues = n; }
        int deliveries = 0, numValues = 0;
    } counter;

    lfo->addWaveformListener (&counter);
    runMessageLoopFor (100);
    counter.deliveries = 0;

    for (int i = 0; i < 50; ++i)
        lfo->setAttribute (LfoModulator::WaveFormType, (float) (LfoModulator::Sine + i % 4), dispatch::dontDispatch);

    ASSERT_TRUE (runMessageLoopUntil ("the LFO's table to be delivered", [&] { return counter.deliveries > 0; }));
    runMessageLoopFor (100);
    EXPECT_EQ (counter.deliveries, 1);
    EXPECT_EQ (counter.numValues, LfoModulator::tableSize);

    lfo->removeWaveformListener (&counter);
}

TEST_F (WaveformComponentPanelTest, LooksAsBefore)
{
    lfo->setAttribute (LfoModulator::WaveFormType, (float) LfoModulator::Triangle, dispatch::dontDispatch);

    WaveformComponent::Panel panel (&mc, nullptr);
    panel.fromDynamicObject (withBackground ("LFO", 0, "ff202020"));

    auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    c->setSize (200, 80);
    EXPECT_MATCHES_REFERENCE_IMAGES (*c, "waveform-lfo-triangle");
}

TEST_F (WaveformComponentPanelTest, AModulesDisplayBufferShowsItsWaveInTheWaveformTile)
{
    WaveformComponent::registerAsRingDisplay();

    // The LFO's display buffer is a ring of its wave: the data panel shows it in the
    // waveform tile, attached to the ring and drawing with the LFO's mapping.
    auto* ring = lfo->getDisplayBuffer (0);
    ASSERT_NE (ring, nullptr);
    auto shown = ComplexDataEditorPanel::createDefaultEditor (brel::ExternalData::DataType::DisplayBuffer, ring);
    auto* c = dynamic_cast<WaveformComponent*> (shown.get());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getComplexData(), static_cast<ComplexDataUIBase*> (ring));
    EXPECT_EQ (c->getBroadcaster(), static_cast<WaveformBroadcaster*> (lfo));
    EXPECT_EQ (lfo->getNumWaveformListeners(), 0) << "the ring's events redraw it, not the broadcaster";

    // One point per pixel column of the ring's 128 values, closed on the middle line.
    c->setSize (64, 40);
    int numPoints = 0;

    for (juce::Path::Iterator it (c->getWaveformPath()); it.next();)
        ++numPoints;

    EXPECT_EQ (numPoints, 66);
    EXPECT_EQ (c->getWaveformPath().getBounds().getRight(), 64.0f);
}

TEST_F (WaveformComponentPanelTest, ALookAndFeelOfTheAnalyserDisplaysFillsTheWaveWithoutAnOutline)
{
    struct AnalyserLookAndFeel : public juce::LookAndFeel_V4,
                                 public vantra::analyse::ui::analyser_display::LookAndFeelMethods
    {
    };

    WaveformComponent::Panel panel (&mc, nullptr);
    panel.setSize (300, 100);
    panel.fromDynamicObject (connection ("LFO", 0));
    auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    ASSERT_FALSE (c->getWaveformPath().isEmpty());

    c->setColour (WaveformComponent::pathColourId, juce::Colour (0xff2080c0));
    c->setColour (WaveformComponent::secondPathColourId, juce::Colour (0xffc04020));
    AnalyserLookAndFeel laf;
    c->setLookAndFeel (&laf);

    RecordingGraphics g (c->getWidth(), c->getHeight());
    c->paint (g.get());
    c->setLookAndFeel (nullptr);

    EXPECT_TRUE (g.usedColour (juce::Colour (0xff2080c0))) << "the wave filled in colour 13";
    EXPECT_FALSE (g.usedColour (juce::Colour (0xffc04020))) << "no outline in colour 14";
}

} // namespace kobu::test
