// The MIDI activity lamp: its stored properties, where it draws the label and the lamp, its
// path shape, and one block with MIDI lighting it for exactly one tick.

#include "frontend/controller/MainController.h"
#include "ui/panels/ActivityLedPanel.h"
#include "ui/tiles/FloatingTile.h"

#include "../tiles/TileTestHelpers.h"
#include "ProcessorPanelTestHelpers.h"
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

TEST (ActivityLedPanel, WritesEveryPropertyWithItsDefault)
{
    ActivityLedPanel panel (nullptr);
    panel.fromDynamicObject (json ("{}"));

    const auto object = panel.toDynamicObject();

    EXPECT_EQ (object["ShowMidiLabel"], juce::var (true));
    EXPECT_EQ (object["MidiLabel"].toString(), "MIDI");
    EXPECT_EQ (object["UseMidiPath"], juce::var (false));
    // A missing key would also read as an empty string, so its presence is asserted first.
    ASSERT_TRUE (object.hasProperty ("Base64MidiPath"));
    EXPECT_EQ (object["Base64MidiPath"].toString(), "");

    EXPECT_EQ (panel.getNumDefaultableProperties(), 11);
    EXPECT_EQ (panel.getDefaultablePropertyId (8).toString(), "MidiLabel");
    EXPECT_TRUE (panel.getDefaultProperty (11).isVoid());
    // The timer callback is what switches the lamp, so the timer has to run even without a parent
    // tile, ten times a second.
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 100);
}

TEST (ActivityLedPanel, LabelAtTheLeftAndTheLampAtTheRightEdge)
{
    struct Case { const char* layout; bool labelInk; };

    // Nothing has lit the lamp, so it is drawn in its off colour, itemColour2.
    const Case cases[] = {
        { R"({"ColourData": {"itemColour2": "ffff0000"}})", true },
        { R"({"ColourData": {"itemColour2": "ffff0000"}, "ShowMidiLabel": false})", false },
    };

    for (const auto& c : cases)
    {
        ActivityLedPanel panel (nullptr);
        panel.fromDynamicObject (json (c.layout));
        panel.setSize (100, 20);

        const auto image = paintIntoImage (panel);

        // The lamp is a square as wide as the panel is high, set against the right edge: 100 - 20
        // = 80, with its centre at (90, 10). Column 78 lies just left of it and must stay
        // transparent.
        EXPECT_EQ (image.getPixelAt (90, 10).getARGB(), 0xffff0000u) << "the circle in (80, 0, 20, 20): " << c.layout;
        EXPECT_EQ (image.getPixelAt (78, 10).getAlpha(), 0) << c.layout;

        bool ink = false;
        // Any clearly opaque pixel in the left 30 columns counts as label; the limit of 100 passes
        // over faint edges.
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 20; ++y)
                ink = ink || image.getPixelAt (x, y).getAlpha() > 100;

        EXPECT_EQ (ink, c.labelInk) << c.layout;
    }
}

TEST (ActivityLedPanel, APathShapeIsScaledIntoThePanel)
{
    juce::Path triangle;
    triangle.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 10.0f);
    juce::MemoryOutputStream out;
    triangle.writePathToStream (out);

    // Has no owner until juce::var (obj) below takes it; the var counts references and frees it.
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("UseMidiPath", true);
    obj->setProperty ("ShowMidiLabel", false);
    // JUCE's encoding writes the byte count, a dot and then the data, which is how one of the bad
    // texts below can claim a size it doesn't hold.
    obj->setProperty ("Base64MidiPath", out.getMemoryBlock().toBase64Encoding());

    ActivityLedPanel panel (nullptr);
    panel.setSize (42, 22);
    panel.fromDynamicObject (juce::var (obj));

    const auto b = panel.getMidiPath().getBounds();
    EXPECT_FALSE (panel.getMidiPath().isEmpty());
    // The triangle is 10 high and the panel 22, less 1 pixel at top and bottom: scaled by 2 it is
    // 20 high, and its centre is at 42 / 2 = 21.
    EXPECT_NEAR (b.getHeight(), 20.0f, 0.01f);
    EXPECT_NEAR (b.getCentreX(), 21.0f, 0.01f);

    // Text that is no path data (or whose size claims more than it holds) loads nothing.
    for (const char* bad : { "not base64 at all", "99999999.abc" })
    {
        ActivityLedPanel other (nullptr);
        other.fromDynamicObject (json (juce::String (R"({"UseMidiPath": true, "Base64MidiPath": ")") + bad + "\"}"));
        EXPECT_TRUE (other.getMidiPath().isEmpty()) << bad;
    }
}

class ActivityLedPanelTest : public ProcessorPanelTest {};

TEST_F (ActivityLedPanelTest, OneBlockWithMidiLightsTheLampForExactlyOneTick)
{
    FloatingTile tile (&mc, nullptr, json (R"({"Type": "Spacer"})"));
    ActivityLedPanel panel (&tile);
    panel.fromDynamicObject (json ("{}"));
    panel.setSize (100, 20);

    mc.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    mc.processAudioBlock (buffer, midi);
    panel.timerCallback();
    EXPECT_FALSE (panel.isLampOn()) << "a block without MIDI";

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    mc.processAudioBlock (buffer, midi);
    midi.clear();
    // An empty block follows the note before the next tick, so the activity has to be kept until a
    // tick reads it; looking at the latest block alone would miss it.
    mc.processAudioBlock (buffer, midi);

    const bool ticks[] = { true, false, false };

    for (const bool expected : ticks)
    {
        // Called directly, so the test needs no message loop and no waiting. The first tick takes
        // the activity, the second finds none and turns the lamp off.
        panel.timerCallback();
        EXPECT_EQ (panel.isLampOn(), expected);

        const auto lamp = paintIntoImage (panel).getPixelAt (90, 10);
        // With the default colours the lamp is green when on and black when off.
        EXPECT_EQ (lamp.getARGB(), expected ? 0xff008000u : 0xff000000u);
    }
}

} // namespace kobu::test
