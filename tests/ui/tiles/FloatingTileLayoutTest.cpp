// The layout JSON: a tree of tiles built from one description and written back unchanged,
// the container keys, the layout objects the tiles keep, and the text form with its refusals.

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/panels/Note.h"

#include "TileTestHelpers.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** Three levels: a vertical split holding a note, tabs of two panels and a horizontal
        split of a spacer and a folded note.
    */
    const char* const nestedLayout = R"({
        "Type": "VerticalTile", "Title": "Main", "Dynamic": false,
        "ColourData": {"bgColour": "ff202020"},
        "LayoutData": {"ID": "root"},
        "Content": [
            {"Type": "Note", "Text": "first line\nsecond line", "LayoutData": {"ID": "memo", "Size": 200.0}},
            {"Type": "Tabs", "CurrentTab": 1, "CycleKeyPress": "ctrl + T", "LayoutData": {"ID": "tabs", "Size": -0.7},
             "Content": [
                {"Type": "MPEPanel", "Title": "Keys", "KeyWidth": 14, "LayoutData": {"Folded": 0}},
                {"Type": "Empty", "LayoutData": {"Folded": 0}}
             ]},
            {"Type": "HorizontalTile", "LayoutData": {"ID": "split", "Size": -0.3},
             "Content": [
                {"Type": "Spacer", "ColourData": {"bgColour": "ff00ff00"}, "LayoutData": {"Size": 20.0}},
                {"Type": "Note", "LayoutData": {"Folded": 1, "MinSize": 40}}
             ]}
        ]})";
}

TEST (FloatingTileLayout, WritingReadingAndWritingAgainGivesTheSameText)
{
    // The MPE panel's creator comes from its own folder's interface side; a test of the same
    // process may have installed it already, and then the real panel is made instead of the
    // placeholder that keeps the keys it was read with.
    const bool mpePlaceholder = ! FloatingTileContent::Factory::isRegistered ("MPEPanel");

    auto first = makeTree (nestedLayout, 900, 600);
    const auto written = writeTree (*first);

    auto second = makeTree (written, 900, 600);
    EXPECT_EQ (writeTree (*second), written);

    // The tree that was read is the one described.
    auto* split = panelOf<VerticalTile> (second.get());
    ASSERT_NE (split, nullptr);
    ASSERT_EQ (split->getNumComponents(), 3);
    EXPECT_FALSE (split->isDynamic());
    EXPECT_EQ (split->getColour (FloatingTileContent::ColourHolder::bgColour), juce::Colour (0xff202020));

    auto* note = panelOf<Note> (split->getComponent (0));
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->getEditor().getText(), "first line\nsecond line");

    auto* tabs = panelOf<FloatingTabComponent> (split->getComponent (1));
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getNumTabs(), 2);
    EXPECT_EQ (tabs->getCurrentTabIndex(), 1);
    EXPECT_EQ (tabs->getCycleKeyPress(), "ctrl + T");

    auto* inner = panelOf<HorizontalTile> (split->getComponent (2));
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getTile (1).getLayoutData().getFoldState(), 1);
    EXPECT_EQ (inner->getTile (0).getLayoutData().getCurrentSize(), 20.0);

    // Every key a tile was given is written back, in the order it was given.
    const auto again = json (written);
    EXPECT_EQ (keysOf (again), "Type,Title,StyleData,Font,FontSize,LayoutData,ColourData,Dynamic,Content");
    EXPECT_EQ (keysOf (again["Content"][1]), "Type,StyleData,Font,FontSize,LayoutData,ColourData,Content,CurrentTab,CycleKeyPress");
    if (mpePlaceholder)
    {
        EXPECT_EQ (again["Content"][1]["Content"][0]["KeyWidth"], juce::var (14)) << "a placeholder keeps its own keys";
    }
}

TEST (FloatingTileLayout, ContainerKeys)
{
    struct Case
    {
        const char* what;
        const char* layout;
        const char* expectedKeys;
    };

    const Case cases[] = {
        { "a dynamic split writes no Dynamic", R"({"Type": "HorizontalTile"})",
          "Type,StyleData,Font,FontSize,LayoutData,ColourData,Content" },
        { "a split that is not dynamic", R"({"Type": "HorizontalTile", "Dynamic": false})",
          "Type,StyleData,Font,FontSize,LayoutData,ColourData,Dynamic,Content" },
        { "tabs always write their keys", R"({"Type": "Tabs"})",
          "Type,StyleData,Font,FontSize,LayoutData,ColourData,Content,CurrentTab,CycleKeyPress" },
    };

    for (const auto& c : cases)
    {
        auto tile = makeTree (c.layout);
        const auto object = tile->getCurrentContent()->toDynamicObject();
        EXPECT_EQ (keysOf (object), c.expectedKeys) << c.what;
    }

    auto split = makeTree (R"({"Type": "HorizontalTile", "Dynamic": false})");
    EXPECT_EQ (writeTree (*split).contains ("\"Dynamic\": false"), true);

    // Without "Content" a container has no tiles and writes an empty array; an element that
    // is an empty object (or not an object) becomes an empty tile.
    auto* none = panelOf<HorizontalTile> (split.get());
    ASSERT_NE (none, nullptr);
    EXPECT_EQ (none->getNumComponents(), 0);
    EXPECT_TRUE (json (writeTree (*split))["Content"].isArray());
    EXPECT_EQ (json (writeTree (*split))["Content"].size(), 0);

    auto withEmpty = makeTree (R"({"Type": "HorizontalTile", "Content": [{}, 5]})");
    auto* two = panelOf<HorizontalTile> (withEmpty.get());
    ASSERT_NE (two, nullptr);
    ASSERT_EQ (two->getNumComponents(), 2);
    EXPECT_NE (panelOf<EmptyComponent> (two->getComponent (0)), nullptr);
    EXPECT_NE (panelOf<EmptyComponent> (two->getComponent (1)), nullptr);
}

TEST (FloatingTileLayout, TabsAreNeverFolded)
{
    auto tile = makeTree (R"({"Type": "Tabs", "Content": [{"Type": "Note", "LayoutData": {"Folded": 1}},)"
                          R"( {"Type": "Note", "LayoutData": {"Folded": 1, "ID": "b"}}]})");
    auto* tabs = panelOf<FloatingTabComponent> (tile.get());
    ASSERT_NE (tabs, nullptr);
    ASSERT_EQ (tabs->getNumComponents(), 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (tabs->getTile (i).getLayoutData().getFoldState(), 0) << i;
        EXPECT_EQ (tabs->getTile (i).getLayoutData().toDynamicObject()["Folded"], juce::var (0)) << i;
    }
}

TEST (FloatingTileLayout, TilesKeepTheirDescriptionsLayoutObjects)
{
    // A tile keeps the description's "LayoutData" object itself: two tiles read from one
    // object share it, and the tile's own changes show in it.
    auto description = json (R"({"Type": "Note", "LayoutData": {"ID": "shared"}})");

    FloatingTile a (nullptr, nullptr, description);
    FloatingTile b (nullptr, nullptr, description);
    EXPECT_EQ (a.getLayoutData().toDynamicObject().getDynamicObject(), b.getLayoutData().toDynamicObject().getDynamicObject());

    a.getLayoutData().setVisible (false);
    EXPECT_FALSE (b.getLayoutData().isVisible());
    EXPECT_EQ (description["LayoutData"]["Visible"], juce::var (false));

    // Without "LayoutData" every property reads as its default, and the tile keeps what is
    // stored in an object of its own, written with the tile (only what was stored).
    FloatingTile c (nullptr, nullptr, json (R"({"Type": "Note"})"));
    EXPECT_EQ (c.getLayoutData().getCurrentSize(), -0.5);
    EXPECT_EQ (c.getLayoutData().getFoldState(), 0);
    EXPECT_TRUE (writeTree (c).contains ("\"LayoutData\": {}"));
    c.getLayoutData().setCurrentSize (150.0);
    EXPECT_EQ (c.getLayoutData().getCurrentSize(), 150.0);
    EXPECT_TRUE (writeTree (c).contains ("\"LayoutData\": {\"Size\": 150.0}")) << writeTree (c);

    // A tile made without a description holds the nine defaults in order.
    FloatingTile fresh (nullptr);
    EXPECT_EQ (keysOf (fresh.getLayoutData().toDynamicObject()),
               "ID,Size,Folded,Visible,ForceFoldButton,ForceShowTitle,MinSize,FocusKeyPress,FoldKeyPress");
}

TEST (FloatingTileLayout, TheTextFormRefusesWhatIsNoLayoutAndChangesNothing)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };

    const Case cases[] = {
        { "an object", R"({"Type": "Note"})", true },
        { "an array (an empty panel)", "[1, 2]", true },
        { "a number", "42", false },
        { "truncated", R"({"Type": "Note", "Content": [)", false },
        { "a bare word", "Note", false },
        { "nested 128 deep", juce::String::repeatedString ("[", 128) + juce::String::repeatedString ("]", 128), true },
        { "nested 129 deep", juce::String::repeatedString ("[", 129) + juce::String::repeatedString ("]", 129), false },
        { "brackets inside strings do not count", "{\"a\": \"" + juce::String::repeatedString ("[", 500) + "\"}", true },
        { "an escaped quote keeps the string open", "{\"a\": \"\\\"" + juce::String::repeatedString ("{", 500) + "\"}", true },
        { "nested a million deep", juce::String::repeatedString ("{\"a\":", 1000000), false },
    };

    for (const auto& c : cases)
    {
        juce::var description ("untouched");
        const auto result = FloatingTile::parseLayoutText (c.text, description);
        EXPECT_EQ (result.wasOk(), c.accepted) << c.what << ": " << result.getErrorMessage();

        if (! c.accepted)
        {
            EXPECT_EQ (description, juce::var ("untouched")) << c.what;
            EXPECT_TRUE (result.getErrorMessage().startsWith ("The layout ")) << c.what;
        }
    }

    // What a tile reads from an accepted text that is no object: an empty panel.
    juce::var array;
    ASSERT_TRUE (FloatingTile::parseLayoutText ("[1, 2]", array).wasOk());
    FloatingTile tile (nullptr, nullptr, array);
    EXPECT_NE (panelOf<EmptyComponent> (&tile), nullptr);
}

} // namespace kobu::test
