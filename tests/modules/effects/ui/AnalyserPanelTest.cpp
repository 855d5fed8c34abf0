// The analyser effect's displays and their floating-tile panel: what the panel lists and makes,
// the colours a display takes inside and outside a panel, and the three displays as they
// paint an analyser's ring.

#include "../EffectModuleTestHelpers.h"

#include "complexdata/SimpleRingBuffer.h"
#include "core/modulation/ui/WaveformComponent.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/SlotFX.h"
#include "modules/effects/ui/AudioAnalyserComponent.h"
#include "modules/effects/ui/FFTDisplay.h"
#include "modules/effects/ui/Goniometer.h"
#include "modules/effects/ui/Oscilloscope.h"
#include "modules/modulators/LfoModulator.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

namespace kobu::test
{

class AnalyserPanelTest : public BuiltInEffectTest
{
protected:
    using Panel = AudioAnalyserComponent::Panel;

    void SetUp() override
    {
        analyser = owner->add (new AnalyserEffect (&mc, "Analyser1"));
        owner->prepareToPlay (44100.0, 512);
        panel = std::make_unique<Panel> (&mc, nullptr);
    }

    /** About two seconds of a test signal through the analyser: a sine on the left, the same
        sine a quarter period later and quieter on the right, with a fifth harmonic. The length
        is a multiple of the rings' lengths, so that a short ring, which reads position by
        position, reads in time order too.
    */
    void feedSignal()
    {
        juce::AudioBuffer<float> b (2, 86 * 1024);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double t = juce::MathConstants<double>::twoPi * 441.0 * i / 44100.0;
            b.setSample (0, i, (float) (0.7 * std::sin (t) + 0.1 * std::sin (5.0 * t)));
            b.setSample (1, i, (float) (0.4 * std::cos (t) + 0.1 * std::sin (5.0 * t)));
        }

        renderInBlocks (*analyser, b, 512);

        // The display tick: the ring reads what was written into the read buffer its displays
        // show.
        auto* ring = analyser->getDisplayBuffer (0);
        ASSERT_TRUE (runMessageLoopUntil ("the display tick", [ring]
        {
            return ring->getPendingEvent() == ComplexDataUIUpdaterBase::EventType::Idle;
        }));
    }

    void setColours (juce::Colour background, juce::Colour item1, juce::Colour item2)
    {
        auto& c = panel->getColourHolder();
        c.setColour (FloatingTileContent::ColourHolder::bgColour, background);
        c.setColour (FloatingTileContent::ColourHolder::itemColour1, item1);
        c.setColour (FloatingTileContent::ColourHolder::itemColour2, item2);
    }

    /** The panel's display for the index, refreshed from the ring and laid out at the size. */
    AudioAnalyserComponent* show (int index, int width, int height)
    {
        panel->setSize (width, height);
        panel->setContentWithUndo (analyser, index);
        auto* display = dynamic_cast<AudioAnalyserComponent*> (panel->getContentComponent());

        if (auto* ring = ringDisplayOf (display))
            ring->refresh();

        return display;
    }

    /** The ring-buffer part of a display. */
    static RingBufferComponentBase* ringDisplayOf (juce::Component* display)
    {
        return dynamic_cast<RingBufferComponentBase*> (display);
    }

    AnalyserEffect* analyser = nullptr;
    std::unique_ptr<Panel> panel;
};

TEST_F (AnalyserPanelTest, ListsItsDisplaysAndTheAnalysersOfTheTree)
{
    EXPECT_EQ (Panel::getPanelTypeId().toString(), "AudioAnalyser");
    EXPECT_EQ (panel->getTypeId(), Panel::getPanelTypeId());
    EXPECT_EQ (panel->getProcessorTypeId(), Panel::getPanelTypeId());
    EXPECT_EQ (panel->getTitle(), "Analyser");
    EXPECT_TRUE (panel->hasSubIndex());

    juce::StringArray indexList;
    panel->fillIndexList (indexList);
    EXPECT_EQ (indexList, juce::StringArray ({ "Goniometer", "Oscilloscope", "Spectral Analyser" }));

    // Analysers at several depths, each module before its children, children in order.
    auto* slot = owner->add (new SlotFX (&mc, "Slot"));
    ASSERT_TRUE (slot->setEffect ("Analyser", false));
    owner->add (new AnalyserEffect (&mc, "Analyser2"));
    mc.setMainSynthChain (owner.get());

    juce::StringArray modules;
    panel->fillModuleList (modules);
    EXPECT_EQ (modules, juce::StringArray ({ "Analyser1", "Slot_Analyser", "Analyser2" }));

    // The tile's factory makes the panel once its type is registered.
    Panel::registerContentType();
    ASSERT_TRUE (FloatingTile::ContentFactory::isRegistered ("AudioAnalyser"));

    auto* description = new juce::DynamicObject();
    description->setProperty ("Type", "AudioAnalyser");

    FloatingTile tile (&mc);
    tile.setSize (300, 200);
    tile.setContent (juce::var (description));

    auto* inTile = dynamic_cast<Panel*> (tile.getCurrentContent());
    ASSERT_NE (inTile, nullptr);
    EXPECT_EQ (inTile->getPanelMainController(), &mc);

    juce::StringArray inTileModules;
    inTile->fillModuleList (inTileModules);
    EXPECT_EQ (inTileModules, modules);
}

// A layout connects the panel to its module by "ProcessorId" and "Index", and the panel's own
// description gives both back.
TEST_F (AnalyserPanelTest, ALayoutConnectsThePanelAndTheDescriptionKeepsTheConnection)
{
    mc.setMainSynthChain (owner.get());
    Panel::registerContentType();

    auto* description = new juce::DynamicObject();
    description->setProperty ("Type", "AudioAnalyser");
    description->setProperty ("ProcessorId", "Analyser1");
    description->setProperty ("Index", 1);

    FloatingTile tile (&mc);
    tile.setSize (300, 200);
    tile.setContent (juce::var (description));

    auto* inTile = dynamic_cast<Panel*> (tile.getCurrentContent());
    ASSERT_NE (inTile, nullptr);
    EXPECT_EQ (inTile->getConnectedProcessor(), analyser);
    EXPECT_EQ (inTile->getCurrentIndex(), 1);
    EXPECT_NE (dynamic_cast<Oscilloscope*> (inTile->getContentComponent()), nullptr);
    EXPECT_EQ (inTile->getDisplayTitle(), "Analyser: Analyser1") << "the panel's own title names the module";

    const auto stored = inTile->toDynamicObject();
    EXPECT_EQ (stored["ProcessorId"].toString(), "Analyser1");
    EXPECT_EQ ((int) stored["Index"], 1);

    // The stored description makes the same connection again; choosing another display is
    // one undoable step.
    FloatingTile again (&mc);
    again.setSize (300, 200);
    again.setContent (stored);
    auto* restored = dynamic_cast<Panel*> (again.getCurrentContent());
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getConnectedProcessor(), analyser);
    EXPECT_NE (dynamic_cast<Oscilloscope*> (restored->getContentComponent()), nullptr);

    mc.getControlUndoManager()->beginNewTransaction();
    restored->setContentWithUndo (analyser, 2);
    EXPECT_NE (dynamic_cast<FFTDisplay*> (restored->getContentComponent()), nullptr);
    ASSERT_TRUE (mc.getControlUndoManager()->undo());
    EXPECT_NE (dynamic_cast<Oscilloscope*> (restored->getContentComponent()), nullptr);
    EXPECT_EQ (restored->getCurrentIndex(), 1);
}

TEST_F (AnalyserPanelTest, MakesTheDisplayOfTheIndexOrNothing)
{
    struct Case
    {
        int index;
        const char* expected;
    };

    const Case cases[] = { { 0, "Goniometer" }, { 1, "Oscilloscope" }, { 2, "FFTDisplay" }, { 3, nullptr }, { -1, nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto component = panel->createDisplay (analyser, c.index);

        if (c.expected == nullptr)
        {
            EXPECT_EQ (component, nullptr);
            continue;
        }

        ASSERT_NE (component, nullptr);
        auto* display = dynamic_cast<AudioAnalyserComponent*> (component.get());
        ASSERT_NE (display, nullptr);
        EXPECT_EQ (display->getAnalyser(), analyser);
        ASSERT_NE (ringDisplayOf (display), nullptr);
        EXPECT_EQ (ringDisplayOf (display)->getComplexData(), analyser->getAnalyserBuffer());

        const bool isExpectedKind = (c.index == 0 && dynamic_cast<Goniometer*> (display) != nullptr)
                                    || (c.index == 1 && dynamic_cast<Oscilloscope*> (display) != nullptr)
                                    || (c.index == 2 && dynamic_cast<FFTDisplay*> (display) != nullptr);
        EXPECT_TRUE (isExpectedKind) << c.expected;
    }

    // Another module with display buffers gets the editor of the buffer of that index.
    auto eq = create<CurveEq> ("CurveEq");
    setColours (juce::Colour (0xff102030), juce::Colours::red, juce::Colours::blue);
    auto editor = panel->createDisplay (eq.get(), 0);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->findColour (0), juce::Colour (0xff102030));
    EXPECT_EQ (editor->findColour (1), juce::Colours::red);
    EXPECT_EQ (panel->createDisplay (eq.get(), 1), nullptr);
    EXPECT_EQ (panel->createDisplay (nullptr, 0), nullptr);

    // A panel connected with index 3 shows nothing.
    panel->setContentWithUndo (analyser, 3);
    EXPECT_EQ (panel->getContentComponent(), nullptr);
}

TEST_F (AnalyserPanelTest, DisplaysTakeThePanelsColoursAndItsOpacity)
{
    // Outside a panel: grey items on the display's own transparent background.
    Goniometer alone (analyser);
    EXPECT_EQ (alone.getColourForAnalyserBase (13), juce::Colour (0xff555555));
    EXPECT_EQ (alone.getColourForAnalyserBase (14), juce::Colour (0xff555555));
    EXPECT_EQ (alone.getColourForAnalyserBase (12), juce::Colours::transparentBlack);
    EXPECT_EQ (alone.getColourForAnalyserBase (15), juce::Colours::transparentBlack);

    setColours (juce::Colour (0x80112233), juce::Colour (0xff445566), juce::Colour (0xff778899));
    auto* display = show (1, 300, 200);
    ASSERT_NE (display, nullptr);
    EXPECT_FALSE (display->isOpaque());
    EXPECT_EQ (ringDisplayOf (display)->getColourForAnalyserBase (12), juce::Colour (0x80112233));
    EXPECT_EQ (ringDisplayOf (display)->getColourForAnalyserBase (13), juce::Colour (0xff445566));
    EXPECT_EQ (ringDisplayOf (display)->getColourForAnalyserBase (14), juce::Colour (0xff778899));
    EXPECT_EQ (ringDisplayOf (display)->getColourForAnalyserBase (11), juce::Colours::transparentBlack);

    setColours (juce::Colour (0xff112233), juce::Colour (0xff445566), juce::Colour (0xff778899));
    EXPECT_TRUE (show (1, 300, 200)->isOpaque());
}

TEST_F (AnalyserPanelTest, TheThreeDisplaysDrawTheAnalysersRing)
{
    setColours (juce::Colour (0xff1b1d21), juce::Colour (0xff7fb8ff).withAlpha (0.6f), juce::Colour (0xffe8f0ff));

    struct Case
    {
        int previewType, bufferSize, index, width, height;
        const char* name;
    };

    // The ring's length carries over from one preview type to the next (within each kind's
    // limits): the spectrum asks for its frame of 8192 samples again.
    const Case cases[] = {
        { 2, 8192, 0, 200, 200, "analyser-goniometer" },
        { 3, 1024, 1, 400, 160, "analyser-oscilloscope" },
        { 4, 8192, 2, 400, 200, "analyser-spectrum" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        analyser->setAttribute (AnalyserEffect::PreviewType, (float) c.previewType, dispatch::dontDispatch);
        analyser->setAttribute (AnalyserEffect::BufferSize, (float) c.bufferSize, dispatch::dontDispatch);

        feedSignal();

        auto* display = show (c.index, c.width, c.height);
        ASSERT_NE (display, nullptr);
        EXPECT_GT (ringDisplayOf (display)->getShownValues().getNumSamples(), 0);
        EXPECT_MATCHES_REFERENCE_IMAGES (*panel, c.name);
    }
}

TEST_F (AnalyserPanelTest, AGoniometerWithoutARingShowsItsBackgroundAlone)
{
    // The panel's goniometer on the analyser's ring draws its diagonals and dots; once the
    // ring is gone, nothing but the panel's background (no grid).
    const juce::Colour background (0xff1b1d21);
    setColours (background, juce::Colour (0xff7fb8ff), juce::Colour (0xffe8f0ff));
    analyser->setAttribute (AnalyserEffect::PreviewType, 2.0f, dispatch::dontDispatch);
    feedSignal();

    auto* display = show (0, 256, 256);
    ASSERT_NE (dynamic_cast<Goniometer*> (display), nullptr);

    const auto countOtherThanBackground = [&]
    {
        const auto image = paintIntoImage (*display);
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) != background ? 1 : 0;

        return n;
    };

    EXPECT_GT (countOtherThanBackground(), 256) << "the diagonals and the dots";

    ringDisplayOf (display)->setComplexDataUIBase (nullptr);
    EXPECT_EQ (countOtherThanBackground(), 0);

    // Made without one, likewise.
    Goniometer alone (analyser);
    alone.setSize (256, 256);
    EXPECT_FALSE (isPaintedIn (paintIntoImage (alone))) << "its own background is transparent";
}

TEST_F (AnalyserPanelTest, AnLfosDisplayBufferShowsItsWaveInTheWaveformTile)
{
    WaveformComponent::registerAsRingDisplay();
    auto lfo = std::make_unique<LfoModulator> (&mc, "LFO", Modulation::Gain);

    // The panel connected to the LFO with index 0 shows its display buffer, a ring of the
    // LFO's wave: the waveform tile, attached to that ring.
    auto shown = panel->createDisplay (lfo.get(), 0);
    auto* tile = dynamic_cast<WaveformComponent*> (shown.get());
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (tile->getComplexData(), static_cast<ComplexDataUIBase*> (lfo->getDisplayBuffer (0)));
    EXPECT_EQ (tile->getBroadcaster(), static_cast<WaveformBroadcaster*> (lfo.get()));

    tile->setSize (100, 50);
    EXPECT_EQ (tile->getWaveformPath().getBounds().getRight(), 100.0f) << "one point per column, closed at the right";
    shown.reset();
}

} // namespace kobu::test
