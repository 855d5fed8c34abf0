// The visibility toggle bar: which tiles get an icon, where the icons sit, the ids it waits
// for, and what a click on an icon shows and hides.

#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/VisibilityToggleBar.h"

#include "TileTestHelpers.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    // Null when the root holds no container or the tile at the index holds another panel. The
    // layouts here put the bar first, hence the default of 0.
    VisibilityToggleBar* barIn (FloatingTile& root, int index = 0)
    {
        auto* c = dynamic_cast<FloatingTileContainer*> (root.getCurrentContent());
        return c != nullptr ? panelOf<VisibilityToggleBar> (c->getComponent (index)) : nullptr;
    }

    // In the bar's own coordinates, each as x, y, width and height.
    juce::String iconBounds (VisibilityToggleBar& bar)
    {
        juce::StringArray b;

        for (int i = 0; i < bar.getNumIcons(); ++i)
            b.add (bar.getIcon (i)->getBounds().toString());

        return b.joinIntoString (" | ");
    }
}

// Empty tiles and spacers are no panels to show or hide: they get no icon, while each sibling
// that holds a panel gets one.
TEST (VisibilityToggleBar, EmptyTilesAndSpacersGetNoIcon)
{
    // The empty braces make an Empty tile, so of the three siblings only the keyboard counts. The
    // bar gets no icon for itself either.
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [{"Type": "VisibilityToggleBar"},)"
                          R"( {"Type": "Keyboard"}, {}, {"Type": "Spacer"}]})");
    auto* bar = barIn (*root);
    ASSERT_NE (bar, nullptr);
    ASSERT_EQ (bar->getNumIcons(), 1);
    EXPECT_EQ (bar->getIcon (0)->getTile()->getCurrentContent()->getTypeId().toString(), "Keyboard");

    // Three other tiles with panels: three icons; no container: no icons.
    auto three = makeTree (R"({"Type": "HorizontalTile", "Content": [{"Type": "VisibilityToggleBar"}, {"Type": "Note"}, {"Type": "Keyboard"}, {"Type": "Tabs"}]})");
    EXPECT_EQ (barIn (*three)->getNumIcons(), 3);

    // The bar is the content of the root here, so there is no container whose tiles it could list.
    FloatingTile alone (nullptr, nullptr, json (R"({"Type": "VisibilityToggleBar"})"));
    EXPECT_EQ (panelOf<VisibilityToggleBar> (&alone)->getNumIcons(), 0);
}

// Icons are squares as large as the bar is thick, at most 40, with 5 pixels between them. Centring
// counts the icons without the gaps: three of 26 leave 200 - 78 = 122, half of it is 61, and the
// next ones follow at 61 + 31 = 92 and at 123. In a vertical tile the same runs downwards: (300 -
// 64) / 2 = 118, then 118 + 37 = 155.
TEST (VisibilityToggleBar, IconsAreCentredOrStartAtTheTopLeft)
{
    struct Case
    {
        const char* what;
        const char* container;
        // The alignment is the number of a juce::Justification: 36 is centred, 1 is left.
        int alignment, barWidth, barHeight, numIcons;
        const char* expected;
    };

    const Case cases[] = {
        { "three in a horizontal tile, centred", "HorizontalTile", 36, 200, 26, 3, "61 0 26 26 | 92 0 26 26 | 123 0 26 26" },
        { "three in a horizontal tile, left", "HorizontalTile", 1, 200, 26, 3, "0 0 26 26 | 31 0 26 26 | 62 0 26 26" },
        { "two in a vertical tile, centred", "VerticalTile", 36, 32, 300, 2, "0 118 32 32 | 0 155 32 32" },
        { "a high bar uses icons of 40", "HorizontalTile", 36, 200, 60, 1, "80 0 40 40" },
    };

    for (const auto& c : cases)
    {
        juce::String content = "{\"Type\": \"VisibilityToggleBar\", \"Alignment\": " + juce::String (c.alignment) + "}";

        // The notes are there only to give the bar one icon each.
        for (int i = 0; i < c.numIcons; ++i)
            content << ", {\"Type\": \"Note\"}";

        auto root = makeTree ("{\"Type\": \"" + juce::String (c.container) + "\", \"Dynamic\": false, \"Content\": [" + content + "]}", 400, 400);
        auto* bar = barIn (*root);
        ASSERT_NE (bar, nullptr) << c.what;
        ASSERT_EQ (bar->getNumIcons(), c.numIcons) << c.what;

        // Has to come after makeTree, because the container's layout gives the bar a size of its
        // own. The icons must follow at once.
        bar->setSize (c.barWidth, c.barHeight);
        EXPECT_EQ (iconBounds (*bar), c.expected) << c.what;
    }

    // In a tile that respects fixed sizes the bar is 26 pixels high (or 32 wide).
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [{"Type": "VisibilityToggleBar", "LayoutData": {}}, {"Type": "Note"}]})");
    auto* bar = barIn (*root);
    ASSERT_NE (bar, nullptr);
    // Positive, so these are pixels and not a share of the container.
    EXPECT_EQ (bar->getParentTile()->getLayoutData().getCurrentSize(), 26.0);
}

// While one listed id is missing, the bar shows its siblings as if it had no list, and all listed
// ids stay pending, even Keys, whose tile is there already.
TEST (VisibilityToggleBar, ListedIdsWaitUntilEveryOneOfThemIsThere)
{
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [)"
                          R"({"Type": "VisibilityToggleBar", "IconIds": ["Keys", "Nope"]},)"
                          R"({"Type": "Keyboard", "LayoutData": {"ID": "Keys"}}, {"Type": "Note", "LayoutData": {"ID": "Other"}}]})");
    auto* bar = barIn (*root);

    EXPECT_EQ (bar->getPendingIconIds().joinIntoString (","), "Keys,Nope");
    EXPECT_EQ (bar->getNumIcons(), 2) << "meanwhile the siblings";

    // Written back: only ids of tiles the bar controls.
    EXPECT_EQ (bar->toDynamicObject()["IconIds"].size(), 0);

    // The missing tile arrives and the container reports it.
    auto* container = dynamic_cast<FloatingTileContainer*> (root->getCurrentContent());
    // The new tile gets the container as its parent and is owned by it from here on.
    container->addFloatingTile (std::make_unique<FloatingTile> (nullptr, container, json (R"({"Type": "Note", "LayoutData": {"ID": "Nope"}})")));
    // Makes the bar look for its ids again. Both are found now, so the list replaces the sibling
    // icons: of three siblings, the one called Other loses its icon, which is why the count is
    // still 2.
    bar->siblingsChanged();

    EXPECT_TRUE (bar->getPendingIconIds().isEmpty());
    ASSERT_EQ (bar->getNumIcons(), 2);
    EXPECT_EQ (bar->getIcon (0)->getTile()->getLayoutData().getIdOrAnonymous(), "Keys");
    EXPECT_EQ (bar->getIcon (1)->getTile()->getLayoutData().getIdOrAnonymous(), "Nope");

    const auto written = bar->toDynamicObject();
    // The list that was written empty above is back, now that the icons stand for its ids.
    EXPECT_EQ (juce::JSON::toString (written["IconIds"], true), "[\"Keys\", \"Nope\"]");
    EXPECT_EQ (written["Alignment"], juce::var (36));

    // A fresh bar writes both keys at their defaults.
    FloatingTile tile (nullptr, nullptr, json (R"({"Type": "VisibilityToggleBar"})"));
    const auto fresh = tile.getCurrentContent()->toDynamicObject();
    EXPECT_TRUE (fresh["IconIds"].isArray());
    EXPECT_EQ (fresh["IconIds"].size(), 0);
    EXPECT_EQ (fresh["Alignment"], juce::var (36));
}

// A click changes the tile's layout data as well as the visible state of the component, so a
// hidden tile is also written as hidden.
TEST (VisibilityToggleBar, AClickHidesAndShowsTheTile)
{
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [{"Type": "VisibilityToggleBar"},)"
                          R"( {"Type": "Keyboard", "Title": "Keys", "LayoutData": {}}, {"Type": "Note"}]})", 300, 300);
    auto* bar = barIn (*root);
    ASSERT_NE (bar, nullptr);
    auto* icon = bar->getIcon (0);
    ASSERT_NE (icon, nullptr);
    auto* keys = icon->getTile();
    ASSERT_NE (keys, nullptr);

    // The tooltip says what the next click will do, followed by the tile's title; its LayoutData
    // has no ID.
    EXPECT_EQ (icon->getButton().getTooltip(), "Hide Keys");
    EXPECT_TRUE (keys->isVisible());

    icon->getButton().triggerClick();
    // The click is only posted: without this the checks below would see the old state.
    dispatchPendingMessages();
    EXPECT_EQ (keys->getLayoutData().toDynamicObject()["Visible"], juce::var (false));
    EXPECT_FALSE (keys->isVisible());
    EXPECT_EQ (icon->getButton().getTooltip(), "Show Keys");
    EXPECT_FALSE (icon->isShown());

    // Hiding a tile does not remove its icon, so the same icon brings the tile back.
    icon->getButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (keys->getLayoutData().toDynamicObject()["Visible"], juce::var (true));
    EXPECT_TRUE (keys->isVisible());
    EXPECT_EQ (icon->getButton().getTooltip(), "Hide Keys");
}

TEST (VisibilityToggleBar, TheBarLooksAsBefore)
{
    auto root = makeTree (R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"Type": "VisibilityToggleBar", "LayoutData": {}},)"
                          R"( {"Type": "Note", "Title": "Lyrics"}, {"Type": "Tabs", "LayoutData": {"Visible": false}}, {"Type": "VerticalTile"}]})", 200, 200);
    // The Tabs tile starts hidden and still gets its icon, so the picture has icons for shown and
    // hidden tiles.
    auto* bar = barIn (*root);
    ASSERT_EQ (bar->getNumIcons(), 3);

    EXPECT_MATCHES_REFERENCE_IMAGES (*bar, "toggle-bar-three-icons");
}

} // namespace kobu::test
