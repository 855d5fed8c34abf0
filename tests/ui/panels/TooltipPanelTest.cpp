// The tooltip panel: its bar over the whole panel, the colours and font it passes on, its
// fixed strip height in a stacking container, and its place in the tile registry.

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/panels/TooltipPanel.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"

#include "../tiles/TileTestHelpers.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// The panel is built without a tile, so the values checked come from the layout and the panel's
// own defaults alone.
TEST (TooltipPanel, PassesItsColoursAndFontToTheBar)
{
    struct Case { const char* layout; juce::uint32 background, icon, text; };

    // The empty layout shows the defaults: opaque dark grey, white at 20 percent for the icon
    // (0x33 of 0xff) and white at 80 percent for the text (0xcc). The second row replaces all
    // three with hex strings whose first two digits are the alpha.
    const Case cases[] = {
        { "{}", 0xff383838, 0x33ffffff, 0xccffffff },
        { R"({"ColourData": {"bgColour": "ff000000", "itemColour1": "ff00ff00", "textColour": "ffff0000"}})",
          0xff000000, 0xff00ff00, 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        TooltipPanel panel (nullptr);
        panel.fromDynamicObject (json (c.layout));
        auto& bar = panel.getTooltipBar();

        EXPECT_EQ (bar.findColour (TooltipBar::backgroundColour).getARGB(), c.background) << c.layout;
        EXPECT_EQ (bar.findColour (TooltipBar::iconColour).getARGB(), c.icon) << c.layout;
        EXPECT_EQ (bar.findColour (TooltipBar::textColour).getARGB(), c.text) << c.layout;
        // Typefaces are compared by pointer, so a second copy of the same face would not pass.
        EXPECT_EQ (bar.getFont().getTypefacePtr(), StaticTypefaces::getBold()) << c.layout;
        EXPECT_EQ (bar.getFont().getHeight(), 14.0f) << c.layout;
        EXPECT_TRUE (bar.isTimerRunning());
    }
}

TEST (TooltipPanel, IsAStripThirtyPixelsHighWhateverItsLayoutSays)
{
    ProcessorPanels::installInterfaceCreators();

    MainController mc;
    // The layout asks for a size of 200 in a container 300 high, yet the strip must stay at 30.
    // The spacer is there to take the remaining height.
    FloatingTile root (&mc, nullptr, json (R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [
        {"Type": "Spacer"}, {"Type": "TooltipPanel", "LayoutData": {"Size": 200.0}}]})"));
    root.setSize (400, 300);

    auto* container = panelOf<ResizableFloatingTileContainer> (&root);
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 2);

    // Index 1 is the tooltip panel, as the spacer comes first.
    auto& tile = container->getTile (1);
    auto* panel = panelOf<TooltipPanel> (&tile);
    ASSERT_NE (panel, nullptr) << "the registry builds the tooltip panel";

    EXPECT_EQ (tile.getHeight(), 30);
    EXPECT_FALSE (panel->wantsTitleBar());
    // With no title bar taking a part of the panel, the bar covers it fully, over the container's
    // whole width of 400.
    EXPECT_EQ (panel->getTooltipBar().getBounds(), panel->getLocalBounds());
    EXPECT_EQ (panel->getTooltipBar().getWidth(), 400);
}

} // namespace kobu::test
