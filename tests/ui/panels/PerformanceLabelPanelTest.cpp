// The performance label: the text of its figures, the sample memory it adds up, the colour
// and font of its text, and the refresh from the main controller.

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "modules/sampler/ui/PerformanceLabelPanel.h"
#include "ui/tiles/FloatingTile.h"

#include "../tiles/TileTestHelpers.h"
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// Tests the performance label from its text outwards: first the static function that formats plain
// numbers, then a panel refreshed from an idle main controller, then the look of panels that have
// no parent tile. The timer callback is called by hand, so no test waits for the timer.
TEST (PerformanceLabelPanel, TheTextOfTheFigures)
{
    struct Case { float cpu; juce::uint64 bytes; int voices; const char* text; };

    // The CPU figure is cut, not rounded, and not limited to 100: 3.7 gives 3, 99.99 gives 99 and
    // 150 stays. RAM is bytes / 1048576 with one decimal, so 1572864 gives 1.5 and a single byte
    // 0.0. The ull suffix keeps 5 * 1024 * 1024 * 1024 from overflowing an int.
    const Case cases[] = {
        { 3.7f, 0, 0, "CPU: 3%, RAM: 0.0MB , Voices: 0" },
        { 0.0f, 1572864, 12, "CPU: 0%, RAM: 1.5MB , Voices: 12" },
        { 99.99f, 5ull * 1024 * 1024 * 1024, 256, "CPU: 99%, RAM: 5120.0MB , Voices: 256" },
        { 150.0f, 1, 1, "CPU: 150%, RAM: 0.0MB , Voices: 1" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PerformanceLabelPanel::createStatisticsText (c.cpu, c.bytes, c.voices), c.text);
}

TEST (PerformanceLabelPanel, RefreshesFromTheMainController)
{
    MainController mc;
    FloatingTile tile (&mc, nullptr, json (R"({"Type": "Spacer"})"));
    PerformanceLabelPanel panel (&tile);
    panel.setSize (300, 24);

    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 200);
    EXPECT_EQ (panel.getLabel().getBounds(), panel.getLocalBounds());

    panel.timerCallback();
    EXPECT_EQ (PerformanceLabelPanel::getSampleMemory (mc), 0u) << "nothing loaded";
    EXPECT_EQ (panel.getLabel().getText(), "CPU: 0%, RAM: 0.0MB , Voices: 0");
}

TEST (PerformanceLabelPanel, TheTextTakesTextColourAndThePanelFont)
{
    struct Case { const char* layout; juce::uint32 colour; };

    // Without colour data the text is white. The second layout asks for size 20 with an empty font
    // name, and the checks below still expect height 14: the size has no effect unless a font is
    // named.
    const Case cases[] = {
        { "{}", 0xffffffff },
        { R"({"ColourData": {"textColour": "ffff0000"}, "Font": "", "FontSize": 20})", 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        PerformanceLabelPanel panel (nullptr);
        panel.fromDynamicObject (json (c.layout));
        auto& label = panel.getLabel();

        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), c.colour) << c.layout;
        EXPECT_EQ (label.getFont().getTypefacePtr(), StaticTypefaces::getBold()) << c.layout;
        EXPECT_EQ (label.getFont().getHeight(), 14.0f) << "an empty font keeps Lato Bold at 14: " << c.layout;
        EXPECT_FALSE (label.isEditable());
    }

    // Red text drawn in red; the transparent background draws nothing else.
    PerformanceLabelPanel panel (nullptr);
    panel.fromDynamicObject (json (R"({"ColourData": {"textColour": "ffff0000"}})"));
    panel.setSize (300, 24);
    panel.getLabel().setText ("CPU: 3%, RAM: 0.0MB , Voices: 0", juce::dontSendNotification);

    const auto image = paintIntoImage (panel);
    bool sawRed = false, sawOther = false;

    // Pixels with alpha of 200 or less are passed over, which leaves out the background and the
    // soft glyph edges. Each remaining pixel sets one of the two flags, so a single opaque pixel
    // that is not red fails the test.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 200)
                (p.getRed() > 200 && p.getGreen() < 40 && p.getBlue() < 40 ? sawRed : sawOther) = true;

    EXPECT_TRUE (sawRed);
    EXPECT_FALSE (sawOther);
}

} // namespace kobu::test
