// The "SampleMapBrowser" panel: made by the tile's registry once the sampler's interface side
// installed its creator, its two properties beside the base ones, its colours and its columns.

#include "frontend/controller/MainController.h"
#include "modules/sampler/ui/SampleMapBrowser.h"
#include "resources/handlers/FrontendHandler.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// Goes the way a saved layout does: a description object names the type, the tile looks it up in
// the registry and the creator builds the panel. The creator must therefore be installed before
// the tile gets its content.
TEST (SampleMapBrowser, TheTileRegistryMakesItOnceTheSamplerInstalledItsCreator)
{
    MainController mc;
    SamplerSetup::installInterfaceCreators();
    ASSERT_TRUE (FloatingTile::ContentFactory::isRegistered ("SampleMapBrowser"));

    // Reference-counted, and owned by nobody until the juce::var below takes it, so it needs no
    // delete.
    auto* description = new juce::DynamicObject();
    description->setProperty ("Type", "SampleMapBrowser");

    FloatingTile tile (&mc);
    // Sized before the content is set; the panel is expected to fill the whole tile without
    // another resize.
    tile.setSize (300, 200);
    tile.setContent (juce::var (description));

    auto* browser = dynamic_cast<SampleMapBrowser*> (tile.getCurrentContent());
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getTypeId().toString(), "SampleMapBrowser");
    EXPECT_EQ (browser->getParentTile(), &tile);
    EXPECT_EQ (browser->getMainController(), &mc);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (browser->getScriptProcessor(), nullptr) << "no script interface above the tile";

    // Installing the type again keeps the first creator; types built here take none.
    EXPECT_FALSE (FloatingTile::ContentFactory::registerContentType ("SampleMapBrowser", [] (FloatingTile*)
    {
        return std::unique_ptr<juce::Component>();
    }));

    EXPECT_NE (dynamic_cast<SampleMapBrowser*> (tile.getPanelFactory().createContent ("SampleMapBrowser", &tile).get()), nullptr);
}

TEST (SampleMapBrowser, ANewPanelWritesAnEmptySamplerIdAndSampleListBesideTheBaseProperties)
{
    SampleMapBrowser browser (nullptr);

    // Seven base properties come first, at 0 to 6, so the panel's own two are at 7 and 8. The
    // index is a position in this order, and anything outside 0 to 8 gives a null id.
    EXPECT_EQ (browser.getNumDefaultableProperties(), 9);

    const char* ids[] = { "Type", "Title", "StyleData", "ColourData", "LayoutData", "Font", "FontSize", "SamplerId", "SampleList" };

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (browser.getDefaultablePropertyId (i).toString(), ids[i]) << i;

    EXPECT_TRUE (browser.getDefaultablePropertyId (9).isNull());
    EXPECT_TRUE (browser.getDefaultablePropertyId (-1).isNull());
    EXPECT_EQ (browser.getDefaultProperty (7), juce::var (juce::String()));
    EXPECT_TRUE (browser.getDefaultProperty (8).isArray());
    EXPECT_TRUE (browser.getDefaultProperty (9).isVoid());
    EXPECT_TRUE (browser.getDefaultProperty (0).isVoid()) << "the type has no default";

    const auto obj = browser.toDynamicObject();
    ASSERT_TRUE (obj.isObject());
    EXPECT_EQ (obj["Type"], juce::var ("SampleMapBrowser"));
    // The type is checked apart from the text, because a missing value would also turn into an
    // empty string.
    EXPECT_TRUE (obj["SamplerId"].isString());
    EXPECT_EQ (obj["SamplerId"].toString(), "");
    ASSERT_TRUE (obj["SampleList"].isArray());
    EXPECT_EQ (obj["SampleList"].size(), 0);
    EXPECT_TRUE (obj.hasProperty ("ColourData"));
    EXPECT_TRUE (obj.hasProperty ("FontSize"));

    // Its own properties are not read back; the base ones are.
    auto* changed = new juce::DynamicObject();
    // A non-empty id, so that reading it back by mistake could not be confused with the untouched
    // empty one. The title beside it proves that the object was read at all.
    changed->setProperty ("SamplerId", "Sampler1");
    changed->setProperty ("Title", "Samples");
    browser.fromDynamicObject (juce::var (changed));
    EXPECT_EQ (browser.getSamplerId(), "");
    EXPECT_EQ (browser.getTitleProperty(), "Samples");

    const auto& colours = browser.getColourHolder();
    using Holder = FloatingTileContent::ColourHolder;

    for (auto [id, colour] : { std::pair { Holder::bgColour, juce::Colour (0xf7000000) },
                               std::pair { Holder::itemColour1, juce::Colour (0xff90ffb1) } })
    {
        EXPECT_EQ (colours.getColour (id), colour);
        // With no colour set by a description, the current colour and the default have to agree.
        EXPECT_EQ (colours.getDefaultColour (id), colour);
    }

    EXPECT_EQ (colours.getColour (Holder::itemColour3).getAlpha(), 0x99);
}

TEST (SampleMapBrowser, ColumnsShareTheWidthWithAMarginOfThreePixels)
{
    struct Case
    {
        int width, height, numColumns;
        std::vector<juce::Rectangle<int>> bounds;
    };

    // Each column gets the width divided by the count, less 3 pixels on every side: 300 / 3 = 100
    // gives 94, starting at 3, 103 and 203. The division is in whole pixels, so 301 / 2 = 150
    // gives 144 and leaves one pixel over at the right. At a width of 5 the margins exceed the
    // space, and the size stops at 0 and does not turn negative.
    const Case cases[] = {
        { 300, 100, 3, { { 3, 3, 94, 94 }, { 103, 3, 94, 94 }, { 203, 3, 94, 94 } } },
        { 5, 5, 1, { { 3, 3, 0, 0 } } },
        { 301, 50, 2, { { 3, 3, 144, 44 }, { 153, 3, 144, 44 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        SampleMapBrowser browser (nullptr);
        // The size is set before the columns exist and does not change afterwards, so adding a
        // column has to lay out all of them again by itself.
        browser.setSize (c.width, c.height);

        for (int i = 0; i < c.numColumns; ++i)
            browser.addColumn (std::make_unique<juce::Component>());

        ASSERT_EQ (browser.getNumColumns(), c.numColumns);

        for (int i = 0; i < c.numColumns; ++i)
        {
            auto* column = browser.getColumn (i);
            ASSERT_NE (column, nullptr);
            EXPECT_EQ (column->getBounds(), c.bounds[(size_t) i]) << i;
            // A new juce::Component starts hidden, so the panel has to show it when it takes it
            // over.
            EXPECT_TRUE (column->isVisible());
        }
    }

    // Without columns a resize does nothing.
    SampleMapBrowser empty (nullptr);
    empty.setSize (100, 100);
    EXPECT_EQ (empty.getNumColumns(), 0);
}

} // namespace kobu::test
