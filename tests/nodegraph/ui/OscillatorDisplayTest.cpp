// The oscillator's slot editor: the display of one cycle of the node's current wave, at its
// defined size, drawn where the wave lies, and redrawn when the ring tells it to read again.

#include "frontend/controller/NodePropertyRegistry.h"
#include "networks/hosts/FrontendHostFactory.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/data/ui/osc_display.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DataEditors.h"
#include "nodegraph/ui/complex_ui_laf.h"
#include "support/ComponentImage.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantra::oscillator_display_tests
{

using OscDisplay = kobu::OscillatorDisplayProvider::osc_display;
using OscEditor = data::ui::pimpl::editorT<data::dynamic::displaybuffer, kobu::SimpleRingBuffer, OscDisplay, false>;

namespace
{
    void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f);
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f);
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f);
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f);
    }

    /** The brightest pixel of the column range's top rows of the drawing area. */
    float topBrightness (const juce::Image& image, juce::Rectangle<int> area, float from, float to)
    {
        const auto x0 = area.getX() + juce::roundToInt (area.getWidth() * from);
        const auto x1 = area.getX() + juce::roundToInt (area.getWidth() * to);
        return kobu::test::maxBrightness (image, { x0, area.getY(), x1 - x0, 3 });
    }
} // namespace

TEST (OscillatorDisplay, TheEditorDrawsOneCycleOfTheCurrentWave)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::FrontendHostFactory::installEditorCreators();
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    auto* node = dynamic_cast<WrapperNode*> (network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "osc" }, { "FactoryPath", "core.oscillator" } })));
    ASSERT_NE (node, nullptr);

    std::unique_ptr<juce::Component> component (node->createExtraComponent (nullptr));
    auto* editor = dynamic_cast<OscEditor*> (component.get());
    ASSERT_NE (editor, nullptr);

    // The editor takes the display's size and lays it out beside its button column.
    auto* display = dynamic_cast<OscDisplay*> (editor->getDataEditor());
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 300, 60));
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (28, 3, 244, 57));
    EXPECT_EQ (display->getDrawingArea(), juce::Rectangle<int> (32, 3, 180, 51));

    // A sine from zero: up to the top in the first half only.
    const auto area = display->getDrawingArea();
    ASSERT_EQ (display->getShownValues().getNumSamples(), 256);
    EXPECT_NEAR (display->getShownValues().getSample (0, 64), 1.0f, 1.0e-3f);
    expectNear (display->getWavePath().getBounds(), area.toFloat());

    auto image = kobu::test::paintIntoImage (*display);
    const auto sineRising = topBrightness (image, area, 0.2f, 0.3f);
    EXPECT_GT (sineRising, topBrightness (image, area, 0.7f, 0.8f));
    EXPECT_FALSE (kobu::test::isPaintedIn (image, { 0, 0, area.getX() - 3, display->getHeight() })) << "left of the background";

    // A square a quarter on: high in its first and last quarter, after the ring's event.
    node->getParameter ("Mode")->setValueSync (3.0);
    node->getParameter ("Phase")->setValueSync (0.25);
    auto* holder = editor->getObject();
    ASSERT_NE (holder, nullptr);
    auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (holder->getCurrentData());
    ASSERT_NE (ring, nullptr);
    ring->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);

    EXPECT_NEAR (display->getShownValues().getSample (0, 32), 1.0f, 1.0e-3f);
    EXPECT_NEAR (display->getShownValues().getSample (0, 128), -1.0f, 1.0e-3f);
    image = kobu::test::paintIntoImage (*display);
    EXPECT_GT (topBrightness (image, area, 0.05f, 0.2f), topBrightness (image, area, 0.4f, 0.6f));
}

TEST (OscillatorDisplay, InTheSlotEditorItIsDrawnByTheNodeEditorsLook)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::FrontendHostFactory::installEditorCreators();
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    auto* node = dynamic_cast<WrapperNode*> (network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "osc" }, { "FactoryPath", "core.oscillator" } })));
    ASSERT_NE (node, nullptr);

    std::unique_ptr<juce::Component> component (node->createExtraComponent (nullptr));
    auto* editor = dynamic_cast<OscEditor*> (component.get());
    ASSERT_NE (editor, nullptr);
    auto* display = dynamic_cast<OscDisplay*> (editor->getDataEditor());
    ASSERT_NE (display, nullptr);
    ASSERT_NE (dynamic_cast<complex_ui_laf*> (&display->getLookAndFeel()), nullptr);

    // The panel around the drawing area: its outline on the edge, its fill inside it.
    const auto area = display->getDrawingArea();
    const auto image = kobu::test::paintIntoImage (*display);
    EXPECT_EQ (image.getPixelAt (area.getX() - 3, area.getCentreY()), juce::Colour (complex_ui_laf::outlineColour)) << "the outline";
    EXPECT_EQ (image.getPixelAt (area.getX() - 2, area.getCentreY()), juce::Colour (complex_ui_laf::panelColour)) << "the panel";
}

TEST (OscillatorDisplay, TheWaveAreaIsCentredBetweenTenPixelMarginsAndAtMost180Wide)
{
    // Width min (W, 186) - 6 and height H - 6, centred in the width less 10 on each side and
    // in the height less 3 above and below; the halves are truncated.
    struct Case { int w, h; juce::Rectangle<int> area; };

    const Case cases[] = {
        { 300, 60, { 60, 3, 180, 54 } },
        { 244, 57, { 32, 3, 180, 51 } },
        { 189, 60, { 5, 3, 180, 54 } },     // (169 - 180) / 2 truncates to -5
        { 187, 40, { 4, 3, 180, 34 } },
        { 100, 30, { 3, 3, 94, 24 } },
        { 10, 60, { 8, 3, 4, 54 } },        // narrower than the margins: centred on x = 10
    };

    OscDisplay display;

    for (const auto& c : cases)
    {
        display.setSize (c.w, c.h);
        EXPECT_EQ (display.getDrawingArea(), c.area) << c.w << " x " << c.h;
    }

    // The background lies 3 pixels around the wave's area.
    display.setSize (300, 60);
    kobu::test::RecordingGraphics g (300, 60);
    display.paint (g.get());
    ASSERT_FALSE (g.getFills().empty());
    EXPECT_EQ (g.getFills().front().bounds, juce::Rectangle<float> (57.0f, 0.0f, 186.0f, 60.0f));
}

TEST (OscillatorDisplay, ThePathRunsFromTheStartValueThroughEveryPointBackToZero)
{
    juce::AudioSampleBuffer values (1, 256);

    for (int i = 0; i < 256; ++i)
        values.setSample (0, i, i < 128 ? 1.0f : -1.0f);

    const juce::Rectangle<float> target (10.0f, 5.0f, 100.0f, 40.0f);
    const auto p = OscDisplay::createPath (values, target, 0.0f);
    expectNear (p.getBounds(), target);
    EXPECT_TRUE (p.contains (10.0f + 100.0f * 0.25f, 5.0f + 40.0f * 0.25f)) << "the upper half filled in the first half";
    EXPECT_FALSE (p.contains (10.0f + 100.0f * 0.25f, 5.0f + 40.0f * 0.75f));

    // A flat wave has no height: the path keeps its own coordinates.
    values.clear();
    EXPECT_EQ (OscDisplay::createPath (values, target, 0.0f).getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 255.0f, 0.0f));
    EXPECT_TRUE (OscDisplay::createPath (juce::AudioSampleBuffer(), target, 0.0f).isEmpty());
}

} // namespace vantra::oscillator_display_tests
