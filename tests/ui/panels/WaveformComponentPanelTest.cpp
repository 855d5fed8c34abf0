// The waveform panel: made by the registry, the table of the connected module it shows (an
// LFO's wave, a shape effect's transfer curve), its colours, modules without a wave, and one
// redraw for many changes of the module.

#include "ProcessorPanelTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/PolyshapeFX.h"
#include "modules/effects/ShapeFX.h"
#include "modules/generators/WaveSynth.h"
#include "modules/modulators/LfoModulator.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "complexdata/ui/RingBufferComponentBase.h"
#include "support/RecordingGraphics.h"
#include "ui/panels/ComplexDataEditorPanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/panels/WaveformComponentPanel.h"
#include "update/events/KobuEventBuffer.h"

#include <functional>

namespace kobu::test
{

// Every test starts from the module tree of the base fixture with an LFO, id "LFO", added to the
// sine's gain chain. A test builds a panel, connects it by module id and wave index through
// fromDynamicObject, then casts the panel's content to WaveformComponent and reads its path,
// colours or broadcaster. Most checks read the path's geometry rather than pixels, so the numbers
// in them depend on the size given to the component.
class WaveformComponentPanelTest : public ProcessorPanelTest
{
protected:
    // The base set-up runs first, because the lines after it use the inherited mc and sine. The
    // modulator is created and then handed to the gain chain's handler.
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();
        lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (lfo, nullptr);
    }

    // Extends the layout of connection() by a nested ColourData object that holds bgColour and
    // nothing else, so the other colours stay at what the panel uses when none are given. The new
    // DynamicObject is reference counted: the juce::var around it takes it over, and nobody
    // deletes it by hand.
    static juce::var withBackground (const juce::String& moduleId, int index, const juce::String& colour)
    {
        auto layout = connection (moduleId, index);
        auto* colours = new juce::DynamicObject();
        colours->setProperty ("bgColour", colour);
        layout.getDynamicObject()->setProperty ("ColourData", juce::var (colours));
        return layout;
    }

    // A plain pointer to the module that SetUp gave to the gain chain. The fixture never deletes
    // it.
    LfoModulator* lfo = nullptr;
};

TEST_F (WaveformComponentPanelTest, ShowsTheFirstTableOfTheConnectedModule)
{
    FloatingTile tile (&mc);
    // Only the type is checked here. Nothing keeps the created panel, so the checks below use one
    // that is built directly.
    EXPECT_NE (dynamic_cast<WaveformComponent::Panel*> (tile.getPanelFactory().createContent ("Waveform", &tile).get()), nullptr);

    WaveformComponent::Panel panel (&mc, nullptr);
    panel.setSize (300, 100);
    // The index -1 names no wave. The component is expected to settle on wave 0, as if index 0 had
    // been given.
    panel.fromDynamicObject (connection ("LFO", -1));

    auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getWaveIndex(), 0);
    EXPECT_EQ (c->getBroadcaster(), static_cast<WaveformBroadcaster*> (lfo));
    EXPECT_FALSE (c->getWaveformPath().isEmpty());

    juce::StringArray ids;
    // The gain chain is left out of the choices, yet it can still be set as the content directly,
    // which the last step of this test does.
    panel.fillModuleList (ids);
    EXPECT_TRUE (ids.contains ("LFO"));
    EXPECT_TRUE (ids.contains ("Sine"));
    EXPECT_FALSE (ids.contains (sine->getGainChain()->getId()));

    // A module that publishes no wave: only the background.
    panel.setContentWithUndo (sine->getGainChain(), -1);
    // Fetched again, because the old pointer need not be the panel's content any more once another
    // module is connected.
    c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getBroadcaster(), nullptr);
    EXPECT_TRUE (c->getWaveformPath().isEmpty());
}

TEST_F (WaveformComponentPanelTest, ComponentTakesThePanelsColoursAndIsOpaqueOnlyOverAnOpaqueBackground)
{
    // The first two hex digits are the alpha: ff covers everything behind the component, 80 lets
    // about half through. An opaque component promises JUCE to fill its whole area, as what lies
    // behind it is then not painted, so a translucent background must not claim it.
    struct Case { const char* background; bool opaque; };

    for (const auto& tc : { Case { "ff102030", true }, Case { "80a02030", false } })
    {
        WaveformComponent::Panel panel (&mc, nullptr);
        panel.fromDynamicObject (withBackground ("LFO", 0, tc.background));

        auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->isOpaque(), tc.opaque) << tc.background;
        // Colour::toString writes lower-case hex without leading zeros. The backgrounds in the
        // table therefore have to be lower case and have an alpha of at least 10 hex, or the texts
        // would differ for equal colours.
        EXPECT_EQ (c->findColour (WaveformComponent::backgroundColourId).toString(), juce::String (tc.background));
        // The layout sets only bgColour, so this and the next line check the panel's defaults:
        // opaque white and white at half alpha.
        EXPECT_EQ (c->findColour (WaveformComponent::pathColourId), juce::Colour (0xffffffff)) << "itemColour1";
        EXPECT_EQ (c->findColour (WaveformComponent::secondPathColourId), juce::Colour (0x80ffffff)) << "itemColour2";
    }
}

TEST_F (WaveformComponentPanelTest, AnLfosWaveFillsTheHeightAndItsHeldLevelsAreNotSloped)
{
    // Four steps alternating between 1 and 0.
    auto* steps = lfo->getSliderPack (0);
    ASSERT_NE (steps, nullptr);
    steps->setNumSliders (4);

    // (i + 1) % 2 gives 1, 0, 1, 0 for i = 0 to 3. Neighbouring steps always differ, so every
    // change of step is a full jump.
    for (int i = 0; i < 4; ++i)
        steps->setValue (i, (float) ((i + 1) % 2), juce::dontSendNotification, false);

    // onlyTheTwoLevels marks the waveform that holds its values. A sine passes through all
    // heights, so only its bounds are checked.
    struct Case { LfoModulator::Waveform waveform; bool onlyTheTwoLevels; const char* what; };

    const Case cases[] = {
        { LfoModulator::Sine, false, "a sine from 1 down to 0" },
        { LfoModulator::Steps, true, "steps of 1 and 0" },
    };

    for (const auto& c : cases)
    {
        // Set before the panel exists. No message loop runs in this test, so the path has to show
        // this waveform as soon as the component is connected and sized.
        lfo->setAttribute (LfoModulator::WaveFormType, (float) c.waveform, dispatch::dontDispatch);

        // 300 columns over 512 values: most columns lie between two values.
        WaveformComponent::Panel panel (&mc, nullptr);
        panel.setSize (300, 100);
        panel.fromDynamicObject (connection ("LFO", 0));
        auto* component = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
        ASSERT_NE (component, nullptr) << c.what;
        // The component gets its size directly, whatever area the panel gave it: the heights below
        // hold for a component 100 pixels high.
        component->setSize (300, 100);

        // 1 lies one pixel below the top, 0 one pixel above the bottom.
        const auto bounds = component->getWaveformPath().getBounds();
        // With one pixel free at each end, 98 pixels are left for the range: y = 1 + (1 - value) *
        // 98, so 1 gives 1, 0.5 gives 50 and 0 gives 99.
        EXPECT_NEAR (bounds.getY(), 1.0f, 0.5f) << c.what;
        EXPECT_NEAR (bounds.getBottom(), 99.0f, 0.5f) << c.what;

        if (! c.onlyTheTwoLevels)
            continue;

        // Every column but the two ends on the middle line sits on one of the two levels.
        int column = 0, numElsewhere = 0;

        // Element 0 is the starting point, elements 1 to 300 are the columns, and what follows is
        // the end. If a column between two values were interpolated, a jump from 1 to 0 could give
        // y = 50, which is 49 away from both levels and would be counted.
        for (juce::Path::Iterator it (component->getWaveformPath()); it.next(); ++column)
            if (column > 0 && column <= 300 && std::abs (it.y1 - 1.0f) > 0.01f && std::abs (it.y1 - 99.0f) > 0.01f)
                ++numElsewhere;

        EXPECT_EQ (numElsewhere, 0) << c.what;
    }
}

TEST_F (WaveformComponentPanelTest, AWaveformGeneratorsOscillatorsFillTheHeight)
{
    // The generator shows the shared LFO tables, whose values lie between 0 and 1: its
    // displays draw them as a wave from -1 to 1, as the oscillators play them.
    auto* wave = new WaveSynth (&mc, "Wave", 8);
    // The panel is connected by the id "Wave", so the generator has to be in the module tree
    // before the loop.
    root->getHandler()->add (wave, nullptr);
    wave->setAttribute (WaveSynth::WaveForm1, 4.0f, dispatch::dontDispatch);    // pulse: the square table
    wave->setAttribute (WaveSynth::WaveForm2, 3.0f, dispatch::dontDispatch);    // sawtooth: the ramp table

    // index counts the waves from 0, so oscillator 1 is index 0.
    struct Case { int index; const char* what; };

    for (const auto& tc : { Case { 0, "oscillator 1, a square" }, Case { 1, "oscillator 2, a ramp" } })
    {
        WaveformComponent::Panel panel (&mc, nullptr);
        panel.setSize (300, 100);
        panel.fromDynamicObject (connection ("Wave", tc.index));
        auto* component = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
        ASSERT_NE (component, nullptr) << tc.what;
        ASSERT_EQ (component->getBroadcaster(), static_cast<WaveformBroadcaster*> (wave)) << tc.what;
        component->setSize (300, 100);

        // 1 lies one pixel below the top, 0 (drawn as -1) one pixel above the bottom.
        const auto bounds = component->getWaveformPath().getBounds();
        // On a scale from -1 to 1 an unmapped 0 would lie on the middle line at y = 50, and the
        // check of the bottom would miss 99 by far.
        EXPECT_NEAR (bounds.getY(), 1.0f, 0.5f) << tc.what;
        EXPECT_NEAR (bounds.getBottom(), 99.0f, 0.5f) << tc.what;
    }
}

TEST_F (WaveformComponentPanelTest, ManyChangesOfTheModuleWithinOneTickRedrawOnce)
{
    // Stands in for a display: it asks for wave 0 and counts how often a table arrives and how
    // long the last one was. The values themselves are not kept.
    struct Counter : public WaveformBroadcaster::DisplayListener
    {
        int getWaveIndex() const override                       { return 0; }
        void setWaveData (const float*, int n, float) override  { ++deliveries; numValues = n; }
        int deliveries = 0, numValues = 0;
    } counter;

    lfo->addWaveformListener (&counter);
    // Lets deliveries that are already pending, or caused by adding the listener, arrive first.
    // The count is then set back, so that only the changes below are counted.
    runMessageLoopFor (100);
    counter.deliveries = 0;

    // i % 4 runs through four successive waveforms, so each call sets another value than the one
    // before and none is a repetition. The last, i = 49, gives Sine + 1.
    for (int i = 0; i < 50; ++i)
        lfo->setAttribute (LfoModulator::WaveFormType, (float) (LfoModulator::Sine + i % 4), dispatch::dontDispatch);

    ASSERT_TRUE (runMessageLoopUntil ("the LFO's table to be delivered", [&] { return counter.deliveries > 0; }));
    // The wait above ends at the first delivery. Running on for 100 ms gives a second one the time
    // to arrive and be counted.
    runMessageLoopFor (100);
    EXPECT_EQ (counter.deliveries, 1);
    EXPECT_EQ (counter.numValues, LfoModulator::tableSize);

    // The counter is a local object and the LFO lives on after this test body, so it must be
    // removed before it goes out of scope.
    lfo->removeWaveformListener (&counter);
}

TEST_F (WaveformComponentPanelTest, LooksAsBefore)
{
    lfo->setAttribute (LfoModulator::WaveFormType, (float) LfoModulator::Triangle, dispatch::dontDispatch);

    WaveformComponent::Panel panel (&mc, nullptr);
    // The opaque background and the fixed size below keep the picture independent of the panel's
    // own defaults for them.
    panel.fromDynamicObject (withBackground ("LFO", 0, "ff202020"));

    auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    c->setSize (200, 80);
    EXPECT_MATCHES_REFERENCE_IMAGES (*c, "waveform-lfo-triangle");
}

TEST_F (WaveformComponentPanelTest, AModulesDisplayBufferShowsItsWaveInTheWaveformTile)
{
    // Has to come before createDefaultEditor, which is expected to choose the waveform component
    // for the ring.
    WaveformComponent::registerAsRingDisplay();

    // The LFO's display buffer is a ring of its wave: the data panel shows it in the
    // waveform tile, attached to the ring and drawing with the LFO's mapping.
    auto* ring = lfo->getDisplayBuffer (0);
    ASSERT_NE (ring, nullptr);
    // shown owns the editor; c below is only a view of it and is valid as long as shown is.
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

    // 64 columns plus the starting and the end point: 64 + 2 = 66.
    EXPECT_EQ (numPoints, 66);
    EXPECT_EQ (c->getWaveformPath().getBounds().getRight(), 64.0f);
}

// The shape effects of the module tree show their transfer curves (512 points over the input
// range the gain or drive gives), and the display follows their changes.
TEST_F (WaveformComponentPanelTest, TheShapeEffectsShowTheirTransferCurves)
{
    auto* shape = new ShapeFX (&mc, "Shape");
    // The two effects sit in different places: this one in the root's effect chain, the other in
    // the sine's own.
    root->getEffectChain()->getHandler()->add (shape, nullptr);
    auto* poly = new PolyshapeFX (&mc, "Poly", 8);
    sine->getEffectChain()->getHandler()->add (poly, nullptr);

    shape->setAttribute (ShapeFX::Mode, 2.0f, dispatch::dontDispatch);      // Atan
    shape->setAttribute (ShapeFX::Gain, 12.0f, dispatch::dontDispatch);
    poly->setAttribute (PolyshapeFX::Mode, 2.0f, dispatch::dontDispatch);

    // One panel serves both cases, so the second round also tests moving a connected panel from
    // one module to another. The component is fetched anew in each round.
    WaveformComponent::Panel panel (&mc, nullptr);
    panel.setSize (256, 100);

    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_TRUE (ids.contains ("Shape"));
    EXPECT_TRUE (ids.contains ("Poly"));

    // id connects the panel, module is what the component's broadcaster is compared with, and
    // change alters the module so that its curve must differ.
    struct Case { const char* id; Processor* module; std::function<void()> change; };

    const Case cases[] = {
        { "Shape", shape, [shape] { shape->setAttribute (ShapeFX::Mode, 1.0f, dispatch::dontDispatch); } },   // Linear
        // The drive reaches the curve through its chain's value, which a playing voice gives.
        { "Poly", poly, [this, poly]
          {
              // Preparing comes before rendering, and the buffer matches the 512 samples announced
              // here. The block carries a note-on and no note-off, so a voice has been started
              // when the drive is set afterwards.
              root->prepareToPlay (48000.0, 512);
              juce::AudioBuffer<float> out (2, 512);
              KobuEventBuffer events;
              KobuEvent on (KobuEvent::Type::NoteOn, 1, 64, 100);
              on.setEventId (1);
              events.addEvent (on);
              root->renderWithModulators (out, events);
              poly->setAttribute (PolyshapeFX::Drive, 18.0f, dispatch::dontDispatch);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        panel.fromDynamicObject (connection (c.id, -1));

        auto* component = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->getBroadcaster(), dynamic_cast<WaveformBroadcaster*> (c.module));
        component->setSize (256, 100);

        const float* values = nullptr;
        int numValues = 0;
        float gain = 0.0f;
        component->getBroadcaster()->getWaveformTableValues (0, &values, numValues, gain);
        // Stops the test if the table is shorter, since entries 384 and 511 are read below.
        ASSERT_EQ (numValues, 512);
        EXPECT_LT (values[0], 0.0f);
        EXPECT_GT (values[511], 0.0f);

        // Rising through the middle: below it on the left, above it on the right.
        ASSERT_TRUE (runMessageLoopUntil ("the curve to be drawn", [component] { return ! component->getWaveformPath().isEmpty(); }));
        const auto drawn = component->getWaveformPath().getBounds();
        // The middle of the 100 pixels is 50. The curve has to leave a band of 5 pixels on both
        // sides of it, so a flat line would fail.
        EXPECT_LT (drawn.getY(), 45.0f);
        EXPECT_GT (drawn.getBottom(), 55.0f);

        const auto image = paintIntoImage (*component);
        // The two areas are x 0 to 40 below y = 55 and x 216 to 256 above y = 45. A falling curve
        // could have the same bounds as a rising one and pass the checks above, but not these.
        EXPECT_TRUE (isPaintedIn (image, { 0, 55, 40, 45 })) << "the left end below the middle";
        EXPECT_TRUE (isPaintedIn (image, { 216, 0, 40, 45 })) << "the right end above it";

        // A change of the module reaches the display at the next tick.
        const auto before = values[384];
        c.change();
        // The table is asked for again on each poll rather than read through the old pointer.
        ASSERT_TRUE (runMessageLoopUntil ("the changed curve to reach the display", [&]
        {
            component->getBroadcaster()->getWaveformTableValues (0, &values, numValues, gain);
            return values[384] != before;
        }));

        const auto path = component->getWaveformPath().toString();
        // The text of a path lists its points, so comparing it shows whether the curve was built
        // anew.
        ASSERT_TRUE (runMessageLoopUntil ("the display to redraw", [&] { return component->getWaveformPath().toString() != path; }));
    }
}

TEST_F (WaveformComponentPanelTest, ALookAndFeelOfTheAnalyserDisplaysFillsTheWaveWithoutAnOutline)
{
    // Adds no code of its own. What matters is that it is both a JUCE look-and-feel and the
    // drawing interface of the ring buffer displays, whose default drawing it inherits.
    struct AnalyserLookAndFeel : public juce::LookAndFeel_V4,
                                 public RingBufferComponentBase::LookAndFeelMethods
    {
    };

    WaveformComponent::Panel panel (&mc, nullptr);
    panel.setSize (300, 100);
    panel.fromDynamicObject (connection ("LFO", 0));
    auto* c = dynamic_cast<WaveformComponent*> (panel.getContentComponent());
    ASSERT_NE (c, nullptr);
    ASSERT_FALSE (c->getWaveformPath().isEmpty());

    // Two colours that are easy to tell apart, so the recorded drawing shows which of fill and
    // outline was used.
    c->setColour (WaveformComponent::pathColourId, juce::Colour (0xff2080c0));
    c->setColour (WaveformComponent::secondPathColourId, juce::Colour (0xffc04020));
    AnalyserLookAndFeel laf;
    c->setSpecialLookAndFeel (&laf, false);

    RecordingGraphics g (c->getWidth(), c->getHeight());
    c->paint (g.get());
    // laf is declared after panel and is therefore destroyed before it. The component must let go
    // of it first.
    c->setSpecialLookAndFeel (nullptr, false);

    EXPECT_TRUE (g.usedColour (juce::Colour (0xff2080c0))) << "the wave filled in colour 13";
    EXPECT_FALSE (g.usedColour (juce::Colour (0xffc04020))) << "no outline in colour 14";
}

} // namespace kobu::test
