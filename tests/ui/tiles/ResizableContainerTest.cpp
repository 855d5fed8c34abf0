// The resizable containers: how a horizontal tile stacks and a vertical tile lines up its
// tiles with 4-pixel resizer bars, the relative and absolute sizes, folded and hidden tiles,
// a resizer drag, the add button, and the refresh order of a nested tree.

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"

#include "TileTestHelpers.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** The bounds of a container's tiles and resizers, as one text. */
    juce::String placesOf (ResizableFloatingTileContainer& c)
    {
        // Each entry is x, y, width and height in the container's coordinates, in the order tile,
        // the bar after it, next tile.
        juce::StringArray places;

        for (int i = 0; i < c.getNumComponents(); ++i)
        {
            places.add (c.getTile (i).getBounds().toString() + (c.getTile (i).isVisible() ? "" : " hidden"));

            // There is one bar fewer than tiles, and getResizer is also asked for the last tile's
            // index, so it has to accept an index that has no bar.
            if (auto* r = c.getResizer (i); r != nullptr && i < c.getNumComponents() - 1)
                places.add ("bar " + r->getBounds().toString());
        }

        return places.joinIntoString (" | ");
    }

    /** A mouse event on the resizer, at a point in the container's coordinates, as if the
        mouse had been pressed at another.
    */
    /** A container that notes its layouts by its title. */
    struct CountingTile : public HorizontalTile
    {
        explicit CountingTile (FloatingTile* t) : HorizontalTile (t) {}

        // The title is noted after the base call, so a container laid out from within that call
        // comes before this one in the list.
        void refreshLayout() override
        {
            HorizontalTile::refreshLayout();
            order.add (getTitleProperty());
        }

        // Shared by all tiles of this type, so a test clears it after building its tree and before
        // the refresh it wants to count.
        static inline juce::StringArray order;
    };

    // Both points are given in the container's coordinates and turned into the target's own,
    // because a bar moves while it is dragged. Build each event just before sending it: the
    // conversion uses the target's place at that moment.
    juce::MouseEvent dragEvent (juce::Component& target, juce::Component& container, juce::Point<int> down, juce::Point<int> now)
    {
        const auto local = target.getLocalPoint (&container, now).toFloat();
        const auto downLocal = target.getLocalPoint (&container, down).toFloat();
        // The press point is part of the event, so the drag distance does not depend on the real
        // mouse.
        return { juce::Desktop::getInstance().getMainMouseSource(), local, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &target, &target, juce::Time::getCurrentTime(), downLocal, juce::Time::getCurrentTime(), 1, false };
    }
}

// Bars take 4 pixels each, positive sizes take their pixels, and negative sizes share the rest in
// proportion. With -0.5, 100 and -0.25 in 400 pixels, 400 - 8 - 100 = 292 are left; the shares add
// up to 0.75, so the tiles get 292 * 0.5 / 0.75 = 194.67 and 97.33, cut to 194 and 97. The
// fractions are not handed out: the last tile ends at 399.
TEST (ResizableContainer, LayoutsOfStackedAndSideBySideTiles)
{
    struct Case
    {
        const char* what;
        const char* layout;
        // The size of the root. Heights of 404 and 424 leave room for one bar, and for a bar and
        // the title bar, so that 400 pixels remain to share.
        int width, height;
        const char* expected;
    };

    // The 16-pixel minimum is taken off before sharing: an absolute 10 leaves 400 - 16 - 4 = 380
    // for its neighbour, not 386. The tile with a MinSize gets 0.1 * 400 = 40, which is not above
    // 100, so it is hidden but keeps its 40 pixels and its bar. A tile with Visible false between
    // two others gives up both: 404 - 4 leaves 200 for each of them.
    const Case cases[] = {
        { "three tiles stacked with two bars",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{}, {}, {}]})", 300, 400,
          "0 0 300 130 | bar 0 130 300 4 | 0 134 300 130 | bar 0 264 300 4 | 0 268 300 130" },
        { "three tiles side by side",
          R"({"Type": "VerticalTile", "Dynamic": false, "Content": [{}, {}, {}]})", 400, 100,
          "0 0 130 100 | bar 130 0 4 100 | 134 0 130 100 | bar 264 0 4 100 | 268 0 130 100" },
        { "relative, absolute and relative",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {"Size": -0.5}}, {"LayoutData": {"Size": 100.0}}, {"LayoutData": {"Size": -0.25}}]})", 300, 400,
          "0 0 300 194 | bar 0 194 300 4 | 0 198 300 100 | bar 0 298 300 4 | 0 302 300 97" },
        { "a folded tile takes 16 pixels",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {"Folded": 1}}, {}]})", 300, 400,
          "0 0 300 16 | bar 0 16 300 4 | 0 20 300 380" },
        { "an absolute tile below 16 pixels is placed 16 long and the next one follows it",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {"Size": 10.0}}, {}]})", 300, 400,
          "0 0 300 16 | bar 0 16 300 4 | 0 20 300 380" },
        { "a hidden tile leaves no bar",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{}, {"LayoutData": {"Visible": false}}, {}]})", 300, 404,
          "0 0 300 200 | bar 0 0 0 0 | 0 0 0 0 hidden | bar 0 200 300 4 | 0 204 300 200" },
        { "a relative tile not above its MinSize is hidden in its place",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {"Size": -0.1, "MinSize": 100}}, {"LayoutData": {"Size": -0.9}}]})", 300, 404,
          "0 0 300 40 hidden | bar 0 40 300 4 | 0 44 300 360" },
        { "one visible tile of relative size fills the area",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{}, {"LayoutData": {"Visible": false}}]})", 300, 400,
          "0 0 300 400 | bar 0 0 0 0 | 0 0 300 400 hidden" },
        { "one visible tile of absolute size keeps it at the start",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {"Size": 50.0}}]})", 300, 400,
          "0 0 300 50" },
        { "relative sizes of zero share nothing",
          R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {"Size": 0}}, {"LayoutData": {"Size": 0}}]})", 300, 400,
          "0 0 300 16 | bar 0 16 300 4 | 0 20 300 16" },
        { "with the title bar the tiles start 20 pixels down",
          R"({"Type": "HorizontalTile", "Content": [{}, {}]})", 300, 424,
          "0 20 300 200 | bar 0 220 300 4 | 0 224 300 200" },
    };

    for (const auto& c : cases)
    {
        // The places are read straight after this, so the whole tree has to be laid out by the
        // time makeTree returns, with no message dispatched in between.
        auto root = makeTree (c.layout, c.width, c.height);
        auto* container = panelOf<ResizableFloatingTileContainer> (root.get());
        ASSERT_NE (container, nullptr) << c.what;
        EXPECT_EQ (placesOf (*container), c.expected) << c.what;
    }
}

// A bar is dragged along the direction in which the tiles follow each other: up and down in a
// horizontal tile, left and right in a vertical one.
TEST (ResizableContainer, TheResizersCursorAndWhetherItIsDraggable)
{
    auto stacked = makeTree (R"({"Type": "HorizontalTile", "Content": [{}, {}]})");
    auto* h = panelOf<HorizontalTile> (stacked.get());
    ASSERT_EQ (h->getNumResizers(), 1);
    auto* hr = h->getResizer (0);
    ASSERT_NE (hr, nullptr);
    EXPECT_EQ (hr->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    auto side = makeTree (R"({"Type": "VerticalTile", "Content": [{}, {}]})");
    auto* v = panelOf<VerticalTile> (side.get());
    auto* vr = v->getResizer (0);
    ASSERT_NE (vr, nullptr);
    EXPECT_EQ (vr->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    // Only relatively sized, open tiles are moved: the lists of a resizer hold all of them
    // before and after the bar, not only its neighbours.
    auto mixed = makeTree (R"({"Type": "VerticalTile", "Content": [{}, {"LayoutData": {"Size": 50.0}}, {}, {"LayoutData": {"Folded": 1}}]})");
    // Tile 1 (50 pixels) and tile 3 (folded) are in no list. Bar 0 has tile 0 before it and tile 2
    // after it; bar 2 has tiles 0 and 2 before it and nothing movable after it.
    auto* m = panelOf<VerticalTile> (mixed.get());
    ASSERT_EQ (m->getNumResizers(), 3);
    EXPECT_EQ (m->getResizer (0)->prevTiles.size(), 1);
    EXPECT_EQ (m->getResizer (0)->nextTiles.size(), 1);
    EXPECT_EQ (m->getResizer (2)->prevTiles.size(), 2);
    EXPECT_EQ (m->getResizer (2)->nextTiles.size(), 0);
    EXPECT_TRUE (m->getResizer (0)->isDraggable());

    // A fresh container: one empty tile, no resizer.
    auto fresh = makeTree (R"({"Type": "VerticalTile"})");
    auto* f = panelOf<VerticalTile> (fresh.get());
    // A container without tiles has to get through a layout too.
    f->refreshLayout();
    EXPECT_EQ (f->getNumComponents(), 0) << "a description without Content has no tiles";

    FloatingTile tile (nullptr);
    // Made without a description, the container keeps the one empty tile it starts with; in the
    // loaded one above, the missing Content means no tiles.
    tile.setContentComponent (std::make_unique<HorizontalTile> (&tile));
    auto* made = panelOf<HorizontalTile> (&tile);
    EXPECT_EQ (made->getNumComponents(), 1);
    EXPECT_NE (panelOf<EmptyComponent> (made->getComponent (0)), nullptr);
    EXPECT_EQ (made->getNumResizers(), 0);
}

TEST (ResizableContainer, DraggingABarMovesTheSharesAroundIt)
{
    struct Case
    {
        const char* what;
        int drag;                           ///< pixels down from the bar
        // Relative sizes as they are stored, so negative: -0.599 is a share of 0.599.
        double expectedFirst, expectedSecond;
        // False where the limits change the shares so that they no longer add up to 1.
        bool sumStays;
    };

    // 404 pixels of area; the drag is measured against them.
    const Case cases[] = {
        { "down", 40, -0.599, -0.401, true },
        { "up", -81, -0.2995, -0.7005, true },
        { "beyond the start stops at the edge", -10000, -0.00495, -0.99505, true },
        { "beyond the end stops at the edge, the shares limited", 10000, -1.0, -0.001, false },
    };

    // The far drags end at the container's edges, counted from the press at 200. Towards the start
    // 200 pixels are left: 200 / 404 = 0.49505, giving shares of 0.00495 and 0.99505. Towards the
    // end 204 are left: 204 / 404 = 0.50495 would give 1.00495 and -0.00495, which are limited to
    // 1 and 0.001 and add up to 1.001.
    for (const auto& c : cases)
    {
        auto root = makeTree (R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {}}, {"LayoutData": {}}]})", 300, 404);
        auto* container = panelOf<HorizontalTile> (root.get());
        ASSERT_NE (container, nullptr);
        auto* bar = container->getResizer (0);
        ASSERT_NE (bar, nullptr);

        // The first tile is (404 - 4) / 2 = 200 pixels high, so this is the top edge of the bar.
        const juce::Point<int> down (150, 200);
        // Has to come before the drags, which start from the sizes it finds.
        bar->mouseDown (dragEvent (*bar, *container, down, down));

        // Every drag event starts from the sizes at mouse-down: only the last one counts.
        bar->mouseDrag (dragEvent (*bar, *container, down, down + juce::Point<int> (0, c.drag / 2)));
        // If drags added up from event to event, the half step before would count as well: 20 + 40
        // pixels instead of 40.
        bar->mouseDrag (dragEvent (*bar, *container, down, down + juce::Point<int> (0, c.drag)));
        bar->mouseUp (dragEvent (*bar, *container, down, down + juce::Point<int> (0, c.drag)));

        const auto first = container->getTile (0).getLayoutData().getCurrentSize();
        const auto second = container->getTile (1).getLayoutData().getCurrentSize();

        // The expected shares are rounded, hence the wide tolerance; the sum is not and is held to
        // 1.0e-9.
        EXPECT_NEAR (first, c.expectedFirst, 0.0005) << c.what;
        EXPECT_NEAR (second, c.expectedSecond, 0.0005) << c.what;

        if (c.sumStays)
        {
            EXPECT_NEAR (first + second, -1.0, 1.0e-9) << c.what << ": the sum stays";
        }
    }

    // Exactly 10 % of the length: -0.6 and -0.4.
    auto root = makeTree (R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {}}, {"LayoutData": {}}]})", 300, 400);
    auto* container = panelOf<HorizontalTile> (root.get());
    ASSERT_NE (container, nullptr);
    auto* bar = container->getResizer (0);
    ASSERT_NE (bar, nullptr);
    const juce::Point<int> down (150, 200);
    bar->mouseDown (dragEvent (*bar, *container, down, down));
    bar->mouseDrag (dragEvent (*bar, *container, down, down + juce::Point<int> (0, 40)));
    EXPECT_DOUBLE_EQ (container->getTile (0).getLayoutData().getCurrentSize(), -0.6);
    EXPECT_DOUBLE_EQ (container->getTile (1).getLayoutData().getCurrentSize(), -0.4);

    // Shares of zero move nothing (and never become numbers that are not finite).
    auto zero = makeTree (R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [{"LayoutData": {"Size": 0}}, {"LayoutData": {"Size": 0}}]})", 300, 400);
    // With a total share of 0, scaling by the shares would divide zero by zero. The result would
    // be NaN, which equals nothing, so the comparison with 0.0 below would fail.
    auto* z = panelOf<HorizontalTile> (zero.get());
    ASSERT_NE (z, nullptr);
    auto* zbar = z->getResizer (0);
    ASSERT_NE (zbar, nullptr);
    // The bar is at 16 to 20 here and the press at 200 lies off it; that does not matter, as the
    // event goes straight to the bar.
    zbar->mouseDown (dragEvent (*zbar, *z, down, down));
    zbar->mouseDrag (dragEvent (*zbar, *z, down, down + juce::Point<int> (0, 40)));
    EXPECT_EQ (z->getTile (0).getLayoutData().getCurrentSize(), 0.0);
    EXPECT_TRUE (writeTree (*zero).contains ("\"Size\": 0"));
}

TEST (ResizableContainer, TheAddButtonAppendsAnEmptyTile)
{
    auto root = makeTree (R"({"Type": "VerticalTile", "Content": [{}]})", 400, 200);
    auto* container = panelOf<VerticalTile> (root.get());
    ASSERT_NE (container, nullptr);
    auto& add = container->getAddButton();

    EXPECT_TRUE (add.isVisible()) << "a dynamic container under its title bar";
    // The plain place of the button is x = 1, as in the unfoldable tile below; the fold button
    // before it moves it 17 pixels to the right.
    EXPECT_EQ (add.getBounds(), juce::Rectangle<int> (18, 1, 30, 15)) << "room for the fold button";

    // triggerClick only posts the click, so no tile is added until the messages are dispatched.
    add.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (container->getNumComponents(), 2);
    EXPECT_EQ (container->getNumResizers(), 1);

    // Inside a side-by-side container the tile can fold and the button moves right.
    auto nested = makeTree (R"({"Type": "VerticalTile", "Content": [{"Type": "HorizontalTile", "Content": [{}]}, {}]})", 400, 200);
    auto* outer = panelOf<VerticalTile> (nested.get());
    ASSERT_NE (outer, nullptr);
    auto* inner = panelOf<HorizontalTile> (outer->getComponent (0));
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getAddButton().getBounds(), juce::Rectangle<int> (18, 1, 30, 15));

    // Folded is 1 for a folded tile, as in the layouts above, and -1 for one that cannot fold.
    // Without a fold button the add button keeps x = 1.
    auto unfoldable = makeTree (R"({"Type": "VerticalTile", "Title": "T", "LayoutData": {"Folded": -1}, "Content": [{}]})");
    auto* unfoldablePanel = panelOf<VerticalTile> (unfoldable.get());
    ASSERT_NE (unfoldablePanel, nullptr);
    EXPECT_EQ (unfoldablePanel->getAddButton().getBounds(), juce::Rectangle<int> (1, 1, 30, 15));

    // With Dynamic false no tiles can be added by hand, so the button stays hidden although the
    // description asks for the title.
    auto fixed = makeTree (R"({"Type": "VerticalTile", "Dynamic": false, "LayoutData": {"ForceShowTitle": 2}, "Content": [{}]})");
    auto* fixedPanel = panelOf<VerticalTile> (fixed.get());
    ASSERT_NE (fixedPanel, nullptr);
    EXPECT_FALSE (fixedPanel->getAddButton().isVisible());
}

TEST (ResizableContainer, RefreshingTheRootLaysOutEveryContainerOnceInnerBeforeOuter)
{
    FloatingTile root (nullptr);
    root.setSize (300, 300);
    root.setContentComponent (std::make_unique<CountingTile> (&root));
    auto* top = panelOf<CountingTile> (&root);
    top->setTitleProperty ("top");

    // Each container starts with one empty tile, and the next container is put into that tile,
    // which gives three levels without any JSON.
    auto* middleTile = top->getComponent (0);
    middleTile->setContentComponent (std::make_unique<CountingTile> (middleTile));
    auto* middle = panelOf<CountingTile> (middleTile);
    middle->setTitleProperty ("middle");

    auto* innerTile = middle->getComponent (0);
    innerTile->setContentComponent (std::make_unique<CountingTile> (innerTile));
    panelOf<CountingTile> (innerTile)->setTitleProperty ("inner");

    // Drops whatever the building of the tree has noted.
    CountingTile::order.clear();
    top->refreshLayout();

    EXPECT_EQ (CountingTile::order.joinIntoString (","), "inner,middle,top");

    // A deep chain of containers is laid out in time proportional to its depth.
    FloatingTile deep (nullptr);
    auto* t = &deep;

    // Each round fills the current tile with a container and moves on to that container's own
    // first tile. The chain stays owned by deep, and t only walks down it.
    for (int i = 0; i < 40; ++i)
    {
        t->setContentComponent (std::make_unique<CountingTile> (t));
        auto* c = panelOf<CountingTile> (t);
        ASSERT_NE (c, nullptr);
        t = c->getComponent (0);
        ASSERT_NE (t, nullptr);
    }

    auto* outermost = panelOf<CountingTile> (&deep);
    ASSERT_NE (outermost, nullptr);
    CountingTile::order.clear();
    outermost->refreshLayout();
    // One layout per container. If every level laid out its inner one twice, the innermost would
    // be laid out 2^39 times.
    EXPECT_EQ (CountingTile::order.size(), 40);
}

TEST (ResizableContainer, SplitsLookAsBefore)
{
    // One picture covers both bar directions, a nested container and a folded tile: a note, a
    // side-by-side pair of spacer and note, and a folded note, stacked.
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [)"
                          R"({"Type": "Note", "Title": "Verse", "Text": "Strings enter at bar 9"},)"
                          R"({"Type": "VerticalTile", "Content": [{"Type": "Spacer", "ColourData": {"bgColour": "ff2b4f3f"}}, {"Type": "Note", "Title": "Mix"}]},)"
                          R"({"Type": "Note", "LayoutData": {"Folded": 1}}]})", 400, 300);

    EXPECT_MATCHES_REFERENCE_IMAGES (*root, "split-horizontal-nested");
}

} // namespace kobu::test
