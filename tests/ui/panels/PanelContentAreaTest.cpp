// Panels that fill their whole area: inside a tile that shows its title bar they paint and
// place their children below the 18-pixel title band, which stays the tile's own.

#include "scripting/components/ui/MidiLearnPanel.h"
#include "ui/panels/AboutPagePanel.h"
#include "ui/panels/ActivityLedPanel.h"
#include "ui/panels/FrontendMacroPanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTileContainer.h"

#include "../tiles/TileTestHelpers.h"
#include "ProcessorPanelTestHelpers.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

// Puts each panel into a tile with a forced title, paints the tile with and without the panel, and
// compares the title band of the two images. A table pairs each panel type with a callback that
// checks the inside of the content area; the loop does the building, painting and comparing they
// share. Frontend macros are switched on for these tests and off again before the base tear-down.
class PanelContentAreaTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();
        mc.setFrontendMacrosEnabled (true);
    }

    void TearDown() override
    {
        mc.setFrontendMacrosEnabled (false);
        ProcessorPanelTest::TearDown();
    }
};

TEST_F (PanelContentAreaTest, PanelsThatFillTheirTileLeaveItsTitleBandAlone)
{
    using Check = std::function<void (juce::Component& panel, juce::Rectangle<int> content, const juce::Image&)>;

    const struct
    {
        // This name goes into the tile's JSON and is compared with the created content's type id.
        // The callback downcasts the panel by reference, so a pair that does not match throws
        // std::bad_cast.
        const char* type;
        Check insideTheContent;
    } cases[] = {
        { "AboutPagePanel", [] (juce::Component& panel, juce::Rectangle<int> content, const juce::Image& image)
          {
              auto& about = dynamic_cast<AboutPagePanel&> (panel);
              EXPECT_EQ (about.getTextArea(), content);
              EXPECT_EQ (image.getPixelAt (content.getRight() - 2, content.getBottom() - 2), juce::Colour (0xff000000)) << "the page's black";
          } },
        { "ActivityLed", [] (juce::Component&, juce::Rectangle<int> content, const juce::Image& image)
          {
              // The unlit lamp (itemColour2, black): a circle as high as the content area at its right edge.
              const auto h = content.getHeight();
              // A circle of diameter h touching the right edge has its centre h / 2 from the right
              // and h / 2 below the top.
              EXPECT_EQ (image.getPixelAt (content.getRight() - h / 2, content.getY() + h / 2), juce::Colour (0xff000000));
              EXPECT_EQ (image.getPixelAt (content.getRight() - h / 2, content.getY() + 2), juce::Colour (0xff000000))
                  << "the circle's top lies at the top of the content area";
          } },
        { "FrontendMacroPanel", [] (juce::Component& panel, juce::Rectangle<int> content, const juce::Image&)
          {
              EXPECT_EQ (dynamic_cast<TableFloatingTileBase&> (panel).getTable().getBounds(), content);
          } },
        { "MidiLearnPanel", [] (juce::Component& panel, juce::Rectangle<int> content, const juce::Image&)
          {
              EXPECT_EQ (dynamic_cast<TableFloatingTileBase&> (panel).getTable().getBounds(), content);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // The raw string is cut in two to insert the type name. The panel sits in a child of a
        // vertical container, because the title belongs to that child tile and not to the root.
        FloatingTile root (&mc, nullptr, json (R"({"Type": "VerticalTile", "Content": [{"Type": ")" + juce::String (c.type)
                                               + R"(", "Title": "Panel", "LayoutData": {"ForceShowTitle": 2}}]})"));
        root.setSize (300, 120);

        auto* split = panelOf<FloatingTileContainer> (&root);
        ASSERT_NE (split, nullptr);
        auto& tile = *split->getComponent (0);
        ASSERT_EQ (tile.getCurrentContent()->getTypeId().toString(), juce::String (c.type));
        ASSERT_TRUE (tile.showTitle());

        auto& panel = *tile.getCurrentPanelComponent();
        const auto content = tile.getContentBounds();
        ASSERT_EQ (content.getY(), 18);
        // This also makes the callbacks' comparisons valid: panel and tile share their origin, so
        // content, given in tile coordinates, can be compared with the bounds of the panel's
        // children.
        ASSERT_EQ (panel.getBounds(), tile.getLocalBounds()) << "the panel covers the whole tile";

        // At scale 1 an image pixel is one unit of the tile, so component coordinates can be used
        // to read pixels.
        const auto withPanel = paintAtScale (tile, 1.0f);
        keepScreenshotIfAsked (withPanel, juce::String ("panel-in-titled-tile-") + c.type + ".png");
        // Hiding the panel leaves the tile's own painting. The panel is shown again before the
        // callback looks at it.
        panel.setVisible (false);
        const auto tileAlone = paintAtScale (tile, 1.0f);
        panel.setVisible (true);

        // The band shows what the tile paints there by itself, pixel for pixel.
        const juce::Rectangle<int> band (0, 0, tile.getWidth(), 18);
        // A clipped image still refers to the pixels of the whole one; the copy gives each band an
        // image of its own for the comparison.
        EXPECT_TRUE (haveSamePixels (withPanel.getClippedImage (band).createCopy(), tileAlone.getClippedImage (band).createCopy()))
            << "the panel paints over the title band";

        c.insideTheContent (panel, content, withPanel);
    }
}

} // namespace kobu::test
