// The about page: the lines its properties choose with their fonts and colours, the keys it
// writes, where the text goes with and without the custom picture, and the picture itself
// served from the project's embedded image pool.

#include "resources/PoolTestHelpers.h"

#include "frontend/controller/MainController.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/SharedPool.h"
#include "resources/zstd/ZCompressor.h"
#include "ui/panels/AboutPagePanel.h"
#include "plugin/ui/ProcessorPanels.h"

#include "../tiles/TileTestHelpers.h"
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

#include <kobu_product_settings.h>

#include <regex>

namespace kobu::test
{

namespace aboutPageTest
{
    /** The font height and colour of each line of the page's text, after the line. */
    juce::StringArray linesOf (const juce::AttributedString& s)
    {
        juce::StringArray lines;
        const auto text = s.getText();
        // Carried over from one attribute to the next instead of being reset to the range's start,
        // so text that no attribute covers would turn up in the next entry and fail the
        // comparison.
        int start = 0;

        for (int i = 0; i < s.getNumAttributes(); ++i)
        {
            const auto& a = s.getAttribute (i);

            // One attribute may span several lines, so its range is cut at each blank line. For
            // the text "A\n\nB\n\n" under one attribute of 0 to 6, the breaks at 1 and 4 give the
            // entries 0 to 3 and 3 to 6.
            for (auto pos = a.range.getStart(); pos < a.range.getEnd(); )
            {
                const auto end = text.indexOf (pos, "\n\n");
                // Without a further break the entry runs to the attribute's end, and a break
                // reaching past that end is clamped to it. Either way lineEnd lies beyond pos, so
                // the loop moves on.
                const auto lineEnd = end < 0 ? a.range.getEnd() : juce::jmin (end + 2, a.range.getEnd());
                // Newlines become bars, which keeps each entry on one row and makes a missing or
                // doubled blank line visible. The colour is written with its alpha, as eight
                // capital hex digits.
                lines.add (text.substring (start, lineEnd).replace ("\n", "|") + " @" + juce::String (a.font.getHeight())
                           + " " + a.colour.toDisplayString (true));
                start = pos = lineEnd;
            }
        }

        return lines;
    }

    // Builds the expected entry in the form linesOf gives. The two bars stand for the blank line
    // that ends each line of the page, the last one included. The height goes through the same
    // juce::String conversion, so its number format can't cause a mismatch.
    juce::String line (const juce::String& text, float height = 14.0f, const char* colour = "FFFFFFFF")
    {
        return text + "|| @" + juce::String (height) + " " + colour;
    }
} // namespace aboutPageTest

TEST (AboutPagePanel, ThePropertiesChooseTheLines)
{
    using aboutPageTest::line;

    const juce::String name (KOBU_PRODUCT_NAME), version (KOBU_PRODUCT_VERSION), framework (KOBU_FRAMEWORK_VERSION);
    // Taken from the panel so that the expected text holds on whichever day the test is built; its
    // form is checked on its own at the end.
    const auto date = AboutPagePanel::getBuildDate();

    struct Case { const char* layout; juce::StringArray runs; };

    const Case cases[] = {
        { "{}", { line (name, 18.0f), line ("Version: " + version), line ("Built with KOBU Version " + framework),
                  line ("Build Time: " + date) } },
        { R"({"ShowVersion": false, "BuildDate": false, "CopyrightNotice": "", "ColourData": {"itemColour1": "ff90ffb1"}})",
          { line (name, 18.0f, "FF90FFB1"), line ("Built with KOBU Version " + framework) } },
        { R"({"ShowProductName": false, "ShowVersion": false, "BuildDate": false, "CopyrightNotice": "(c) The makers",
              "WebsiteURL": "https://example.org", "ColourData": {"textColour": "ffff0000"}})",
          { line ("Built with KOBU Version " + framework, 14.0f, "FFFF0000"), line ("(c) The makers", 14.0f, "FFFF0000"),
            line ("https://example.org", 14.0f, "FFFF0000") } },
    };

    for (const auto& c : cases)
    {
        AboutPagePanel panel (nullptr);
        panel.fromDynamicObject (json (c.layout));
        // The entries hold no newline of their own, so joining them with one is unambiguous, and a
        // failure prints one entry per row.
        EXPECT_EQ (aboutPageTest::linesOf (panel.getAboutText()).joinIntoString ("\n"), c.runs.joinIntoString ("\n")) << c.layout;
    }

    // The compiler's date, as day without leading zero, month and year.
    EXPECT_TRUE (std::regex_match (date.toStdString(), std::regex ("[1-9][0-9]? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4}")))
        << date;
}

TEST (AboutPagePanel, WritesEveryKeyAfterReadingAnEmptyObject)
{
    AboutPagePanel panel (nullptr);
    panel.fromDynamicObject (json ("{}"));
    const auto written = panel.toDynamicObject();

    struct Case { int index; const char* key; juce::var value; };

    // The panel's own properties start at index 7 and run up to 12, the last of the 13; the ones
    // before them are not looked at here.
    const Case cases[] = {
        { 7, "ShowProductName", true }, { 8, "UseCustomImage", false }, { 9, "CopyrightNotice", "" },
        { 10, "ShowVersion", true },    { 11, "BuildDate", true },      { 12, "WebsiteURL", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (panel.getDefaultablePropertyId (c.index).toString(), c.key);
        EXPECT_EQ (panel.getDefaultProperty (c.index), c.value) << c.key;
        // A missing key would read as a void var, so its presence is asserted before the value is
        // compared.
        ASSERT_TRUE (written.hasProperty (c.key)) << c.key;
        EXPECT_EQ (written[c.key], c.value) << c.key;
    }

    EXPECT_EQ (panel.getNumDefaultableProperties(), 13);
    // One past the last index, which answers with a void var and not with some default.
    EXPECT_TRUE (panel.getDefaultProperty (13).isVoid());
    EXPECT_EQ (keysOf (written).fromFirstOccurrenceOf ("ColourData,", false, false),
               "CopyrightNotice,ShowVersion,BuildDate,WebsiteURL,ShowProductName,UseCustomImage");

    // The defaults above would also come out of a panel that ignored its input, so a second one
    // reads values that differ from them and must write them back.
    AboutPagePanel again (nullptr);
    again.fromDynamicObject (json (R"({"CopyrightNotice": "(c) 2026", "ShowVersion": false, "WebsiteURL": "https://example.org"})"));
    const auto rewritten = again.toDynamicObject();
    EXPECT_EQ (rewritten["CopyrightNotice"].toString(), "(c) 2026");
    EXPECT_FALSE ((bool) rewritten["ShowVersion"]);
    EXPECT_EQ (rewritten["WebsiteURL"].toString(), "https://example.org");
}

TEST (AboutPagePanel, WithTheCustomPictureTheTextGoesIntoTheBottomStrip)
{
    struct Case { const char* layout; int width, height; juce::Rectangle<int> area; };

    // The strip is what remains after a margin of 10 on each side, cut to the lowest 130 pixels.
    // In 400 x 300 the inner area is 380 x 280 and ends at y = 290, so the strip starts at 160. At
    // 300 x 100 only 80 pixels remain and all are used. At 10 x 12 the margins take everything,
    // and the size stops at 0 instead of going negative.
    const Case cases[] = {
        { "{}", 400, 300, { 0, 0, 400, 300 } },
        { R"({"UseCustomImage": true})", 400, 300, { 10, 160, 380, 130 } },
        { R"({"UseCustomImage": true})", 300, 100, { 10, 10, 280, 80 } },
        { R"({"UseCustomImage": true})", 10, 12, { 10, 10, 0, 0 } },
    };

    MainController mc;
    FloatingTile tile (&mc, nullptr, json (R"({"Type": "Spacer"})"));

    for (const auto& c : cases)
    {
        // Inside a tile the picture is looked up; this project has none, and the text still
        // goes into the strip.
        AboutPagePanel panel (&tile);
        panel.fromDynamicObject (json (c.layout));
        panel.setSize (c.width, c.height);
        EXPECT_EQ (panel.getTextArea(), c.area) << c.layout << " " << c.width << " x " << c.height;
    }
}

TEST (AboutPagePanel, ThePictureComesFromTheProjectsEmbeddedImagePool)
{
    // A 40 x 20 picture, red on the left and blue on the right, embedded in the project's
    // image pool as an exported product carries it: an index with one item under its project
    // reference, then the PNG's bytes.
    PoolTestController mc;

    // The image isn't cleared on creation, so the two fills have to cover it completely: columns 0
    // to 19 and 20 to 39.
    juce::Image picture (juce::Image::RGB, 40, 20, false);
    picture.clear ({ 0, 0, 20, 20 }, juce::Colour (0xffff0000));
    picture.clear ({ 20, 0, 20, 20 }, juce::Colour (0xff0000ff));

    // No layout below names the picture, so the panel must ask the pool for this very reference by
    // itself. The picture has to be in the pool before a panel looks it up.
    const auto embedded = embedImagesInPool (mc.getProjectPools().getImagePool(), { { "{PROJECT_FOLDER}about.png", picture } });
    ASSERT_TRUE (embedded.wasOk()) << embedded.getErrorMessage();

    FloatingTile tile (&mc, nullptr, json (R"({"Type": "Spacer"})"));

    const struct { const char* layout; bool pictureShown; juce::uint32 background; } cases[] = {
        // Fitted into 400 x 300 and centred: 400 x 200 from y = 50.
        { R"({"UseCustomImage": true})", true, 0xff000000 },
        { R"({"UseCustomImage": true, "ColourData": {"bgColour": "ff00ff00"}})", true, 0xff00ff00 },
        { R"({"UseCustomImage": false})", false, 0xff000000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);
        AboutPagePanel panel (&tile);
        panel.fromDynamicObject (json (c.layout));
        panel.setSize (400, 300);

        const auto image = paintIntoImage (panel);
        // The fitted picture covers rows 50 to 249, so row 30 lies above it and row 270 below.
        // Column 396 is outside the text strip, which ends at x = 390, so no glyph can touch the
        // sampled pixel.
        EXPECT_EQ (image.getPixelAt (200, 30).getARGB(), c.background) << "above the picture";
        EXPECT_EQ (image.getPixelAt (396, 270).getARGB(), c.background) << "below the picture, right of the text";

        if (c.pictureShown)
        {
            // Scaled by 10, the red half fills columns 0 to 199 and the blue half 200 to 399; the
            // samples sit midway across each.
            EXPECT_EQ (image.getPixelAt (100, 100).getARGB(), 0xffff0000u);
            EXPECT_EQ (image.getPixelAt (300, 100).getARGB(), 0xff0000ffu);
        }
        else
        {
            // Antialiased white text on black gives greys, whose red and blue are equal, while a
            // red or a blue picture pixel has them apart. A case without the picture must
            // therefore keep to text and background colours with equal red and blue.
            int coloured = 0;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (const auto p = image.getPixelAt (x, y); p.getRed() != p.getBlue())
                        ++coloured;

            EXPECT_EQ (coloured, 0) << "only the grey text on black";
        }
    }
}

TEST (AboutPagePanel, PaintsWhiteTextOnBlackFromTheTopLeft)
{
    AboutPagePanel panel (nullptr);
    panel.fromDynamicObject (json ("{}"));
    panel.setSize (300, 200);

    const auto image = paintIntoImage (panel);
    EXPECT_EQ (image.getPixelAt (299, 199), juce::Colour (0xff000000)) << "filled with bgColour";
    EXPECT_GT (maxBrightness (image, { 0, 0, 150, 24 }), 0.5f) << "the product name at the top left";
    // Black has a brightness of exactly 0, so the equality catches even a single stray text pixel
    // in rows 150 to 199.
    EXPECT_EQ (maxBrightness (image, { 0, 150, 300, 50 }), 0.0f) << "four lines with gaps end above 150";
}

TEST (AboutPagePanel, TheTileRegistryBuildsIt)
{
    // Has to run before the tile is made, because the tile builds its content from the Type while
    // it is constructed. The WebsiteURL in the same object must reach the panel as well.
    ProcessorPanels::installInterfaceCreators();

    MainController mc;
    FloatingTile tile (&mc, nullptr, json (R"({"Type": "AboutPagePanel", "WebsiteURL": "https://example.org"})"));
    auto* panel = panelOf<AboutPagePanel> (&tile);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->getAboutText().getText().contains ("https://example.org"));
}

} // namespace kobu::test
