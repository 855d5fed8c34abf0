// The tile as a component: what it holds after construction, when it shows its title bar,
// where its buttons go, how it folds and closes, its keys, and what it paints.

#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/SpacerPanel.h"
#include "ui/tiles/panels/Note.h"
#include "ui/widgets/TopLevelWindowWithKeyMappings.h"

#include "TileTestHelpers.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** The root tile itself (index -1) or a child of its container; null when there is none. */
    FloatingTile* tileOf (FloatingTile& root, int childIndex)
    {
        if (childIndex < 0)
            return &root;

        auto* container = dynamic_cast<FloatingTileContainer*> (root.getCurrentContent());
        return container != nullptr ? container->getComponent (childIndex) : nullptr;
    }

    /** A panel of a fixed size that wants no title bar unless told. */
    struct SizedPanel : public juce::Component,
                        public FloatingTileContent
    {
        explicit SizedPanel (FloatingTile* t, int w = 0, int h = 0, bool title = true)
            : FloatingTileContent (t), width (w), height (h), wantsTitle (title) {}

        juce::Identifier getTypeId() const override     { return "SizedPanel"; }
        int getFixedWidth() const override              { return width; }
        int getFixedHeight() const override             { return height; }
        bool wantsTitleBar() const override             { return wantsTitle; }

        int width, height;
        bool wantsTitle;
    };
}

TEST (FloatingTile, AVoidDescriptionGivesAnEmptyPanelAndTheNineLayoutDefaults)
{
    FloatingTile tile (nullptr);

    EXPECT_EQ (tile.getName(), "Empty");
    EXPECT_TRUE (tile.isOpaque());
    EXPECT_NE (dynamic_cast<dummy::DummyProfiledComponent*> (&tile), nullptr) << "a profiler finds the tile";
    EXPECT_NE (panelOf<EmptyComponent> (&tile), nullptr);
    EXPECT_EQ (tile.getPanelFactory().getNumTypes(), 43);

    const auto& layout = tile.getLayoutData();
    EXPECT_EQ (layout.getIdOrAnonymous(), "anonymous");
    EXPECT_EQ (layout.getCurrentSize(), -0.5);
    EXPECT_EQ (layout.getFoldState(), 0);
    EXPECT_TRUE (layout.isVisible());
    EXPECT_EQ (layout.getMinSize(), -1);

    // An empty type is "Empty"; an unknown one the spacer.
    tile.setContent (json (R"({"Type": ""})"));
    EXPECT_NE (panelOf<EmptyComponent> (&tile), nullptr);
    tile.setContent (json (R"({"Type": "NoSuchPanel"})"));
    EXPECT_NE (panelOf<SpacerPanel> (&tile), nullptr);

    // Setting a ready-made container makes a tile with one unfoldable, also one read from a
    // description without "LayoutData".
    tile.setContentComponent (std::make_unique<VerticalTile> (&tile));
    EXPECT_EQ (tile.getLayoutData().getFoldState(), -1);

    FloatingTile fresh (nullptr);
    fresh.setContentComponent (std::make_unique<VerticalTile> (&fresh));
    EXPECT_EQ (fresh.getLayoutData().getFoldState(), -1);
    EXPECT_FALSE (fresh.canBeFolded());
}

TEST (FloatingTile, TheTitleBarRules)
{
    struct Case
    {
        const char* what;
        const char* layout;
        int childIndex;          ///< -1: the root tile itself
        bool showsTitle;
    };

    const Case cases[] = {
        { "a root tile with a panel", R"({"Type": "Note"})", -1, false },
        { "a root tile forced to show it", R"({"Type": "Note", "LayoutData": {"ForceShowTitle": 2}})", -1, true },
        { "a root tile with a dynamic container", R"({"Type": "HorizontalTile"})", -1, true },
        { "... unless forced off", R"({"Type": "HorizontalTile", "LayoutData": {"ForceShowTitle": 1}})", -1, false },
        { "a root container that is not dynamic", R"({"Type": "HorizontalTile", "Dynamic": false})", -1, false },
        { "a panel in a split", R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {}]})", 0, true },
        { "a spacer in a split", R"({"Type": "VerticalTile", "Content": [{"Type": "Spacer"}, {}]})", 0, false },
        { "a panel in tabs", R"({"Type": "Tabs", "Content": [{"Type": "Note"}]})", 0, false },
        { "forced off even when folded", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note", "LayoutData": {"Folded": 1, "ForceShowTitle": 1}}, {}]})", 0, false },
        { "folded in a horizontal tile", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note", "LayoutData": {"Folded": 1}}, {}]})", 0, true },
        { "folded in a vertical tile", R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"Folded": 1}}, {}]})", 0, false },
        { "a fold button forced, open", R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"ForceFoldButton": 1}}, {}]})", 0, false },
        { "a container in a split", R"({"Type": "VerticalTile", "Content": [{"Type": "HorizontalTile"}, {}]})", 0, true },
        { "an unfoldable container in a split", R"({"Type": "VerticalTile", "Content": [{"Type": "HorizontalTile", "LayoutData": {"Folded": -1}}, {}]})", 0, false },
        { "... with a title", R"({"Type": "VerticalTile", "Content": [{"Type": "HorizontalTile", "Title": "T", "LayoutData": {"Folded": -1}}, {}]})", 0, true },
    };

    for (const auto& c : cases)
    {
        auto root = makeTree (c.layout);
        auto* tile = tileOf (*root, c.childIndex);
        ASSERT_NE (tile, nullptr) << c.what;
        EXPECT_EQ (tile->showTitle(), c.showsTitle) << c.what;
        EXPECT_EQ (tile->getContentBounds().getY(), (c.showsTitle && ! tile->isFolded()) ? 18 : 0) << c.what;

        if (tile->isFolded())
        {
            EXPECT_TRUE (tile->getContentBounds().isEmpty()) << c.what;
        }
    }
}

TEST (FloatingTile, EveryTileNotMarkedUnfoldableCanFoldButOnlyATitleBarShowsTheFoldButton)
{
    struct Case
    {
        const char* what;
        const char* layout;
        int childIndex;          ///< -1: the root tile itself
        bool canFold;
        bool showsFoldButton;
    };

    const Case cases[] = {
        { "a root tile with a panel", R"({"Type": "Note"})", -1, true, false },
        { "a root tile marked unfoldable", R"({"Type": "Note", "LayoutData": {"Folded": -1}})", -1, false, false },
        { "a root tile with a dynamic container", R"({"Type": "HorizontalTile"})", -1, true, true },
        { "a panel in tabs", R"({"Type": "Tabs", "Content": [{"Type": "Note"}]})", 0, true, false },
        { "... with the fold button forced", R"({"Type": "Tabs", "Content": [{"Type": "Note", "LayoutData": {"ForceFoldButton": 1}}]})", 0, true, true },
        { "a panel side by side", R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {}]})", 0, true, true },
        { "... with its title forced off", R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"ForceShowTitle": 1}}, {}]})", 0, true, false },
        { "a panel stacked under its title", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {}]})", 0, true, true },
        { "a spacer stacked, without a title", R"({"Type": "HorizontalTile", "Content": [{"Type": "Spacer"}, {}]})", 0, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto root = makeTree (c.layout);
        auto* tile = tileOf (*root, c.childIndex);
        ASSERT_NE (tile, nullptr);
        tile->setSize (300, 200);
        EXPECT_EQ (tile->canBeFolded(), c.canFold);
        EXPECT_EQ (tile->showFoldButton(), c.showsFoldButton);
        EXPECT_EQ (tile->getFoldButton().isVisible(), c.showsFoldButton);

        // A hidden fold button takes no clicks from the top of the panel.
        if (! c.showsFoldButton)
        {
            EXPECT_NE (tile->getComponentAt (tile->getWidth() / 2, 8), &tile->getFoldButton());
        }
    }
}

TEST (FloatingTile, ThePanelCoversTheTileInItsOwnUnits)
{
    struct Case { float sx, sy; juce::Rectangle<int> expected; };

    for (const auto& c : { Case { 1.0f, 1.0f, { 0, 0, 300, 200 } }, Case { 2.0f, 2.0f, { 0, 0, 150, 100 } },
                           Case { 1.0f, 3.0f, { 0, 0, 150, 100 } } })
    {
        FloatingTile tile (nullptr);
        tile.setContent (json (R"({"Type": "Note"})"));
        tile.getCurrentPanelComponent()->setTransform (juce::AffineTransform::scale (c.sx, c.sy));
        tile.setSize (300, 200);
        EXPECT_EQ (tile.getCurrentPanelComponent()->getBounds(), c.expected) << c.sx << " " << c.sy;
    }
}

TEST (FloatingTile, TheCloseButtonAndTheTitleSpan)
{
    // A note beside another tile in a dynamic vertical split: the close button is placed.
    auto root = makeTree (R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Note"}]})");
    auto* split = panelOf<VerticalTile> (root.get());
    ASSERT_NE (split, nullptr);
    auto* tile = split->getComponent (0);
    ASSERT_NE (tile, nullptr);

    struct Case { int width; bool visible; int x, titleRight; };

    for (const auto& c : { Case { 34, false, 16, 16 }, Case { 35, true, 17, 17 }, Case { 200, true, 182, 182 } })
    {
        tile->setSize (c.width, 100);
        EXPECT_EQ (tile->getCloseButton().isVisible(), c.visible) << c.width;
        EXPECT_EQ (tile->getCloseButton().getBounds(), juce::Rectangle<int> (c.x, 0, 16, 16)) << c.width;
        EXPECT_EQ (tile->getTitleRight(), c.titleRight) << c.width;
        EXPECT_EQ (tile->getTitleLeft(), 16) << "a tile side by side can fold";
    }

    // No close button: inside tabs, for containers, for the only empty tile, when the split
    // is not dynamic.
    struct Hidden { const char* what; const char* layout; };

    for (const auto& h : { Hidden { "tabs", R"({"Type": "Tabs", "Content": [{"Type": "Note"}, {"Type": "Note"}]})" },
                           Hidden { "a container", R"({"Type": "VerticalTile", "Content": [{"Type": "HorizontalTile"}, {}]})" },
                           Hidden { "the only empty tile", R"({"Type": "VerticalTile", "Content": [{}]})" },
                           Hidden { "not dynamic", R"({"Type": "VerticalTile", "Dynamic": false, "Content": [{"Type": "Note"}, {}]})" } })
    {
        auto t = makeTree (h.layout);
        auto* container = dynamic_cast<FloatingTileContainer*> (t->getCurrentContent());
        ASSERT_NE (container, nullptr) << h.what;
        auto* child = container->getComponent (0);
        ASSERT_NE (child, nullptr) << h.what;
        child->setSize (200, 100);
        EXPECT_FALSE (child->getCloseButton().isVisible()) << h.what;
    }

    // The only empty tile gets its close button once it has a sibling.
    auto one = makeTree (R"({"Type": "VerticalTile", "Content": [{}]})");
    auto* container = panelOf<VerticalTile> (one.get());
    container->addNewTile();
    container->getTile (0).setSize (200, 100);
    EXPECT_TRUE (container->getTile (0).getCloseButton().isVisible());
    EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient&> (container->getTile (0).getCloseButton()).getTooltip(), "Delete Empty");

    // The close button of an empty tile can be clicked although the tile takes the panel's clicks.
    auto* emptyTile = container->getComponent (0);
    EXPECT_EQ (emptyTile->getComponentAt (emptyTile->getCloseButton().getBounds().getCentre()), &emptyTile->getCloseButton());
    EXPECT_EQ (emptyTile->getComponentAt (100, 60), emptyTile) << "clicks on the empty panel go to the tile";
}

TEST (FloatingTile, ClosingEmptiesATileOrRemovesAnEmptyOne)
{
    auto root = makeTree (R"({"Type": "VerticalTile", "Content": [)"
                          R"({"Type": "Note", "Text": "keep?", "LayoutData": {"Size": 120.0, "ID": "n"}},)"
                          R"({"Type": "Tabs", "Content": [{"Type": "Note"}, {"Type": "Note"}, {"Type": "Note"}]},)"
                          R"({}]})");
    auto* split = panelOf<VerticalTile> (root.get());
    ASSERT_EQ (split->getNumComponents(), 3);

    // A panel: the tile stays with an empty panel and all layout defaults.
    auto* noteTile = split->getComponent (0);
    noteTile->closeTile();
    ASSERT_EQ (split->getNumComponents(), 3);
    EXPECT_NE (panelOf<EmptyComponent> (noteTile), nullptr);
    EXPECT_EQ (noteTile->getLayoutData().getCurrentSize(), -0.5);
    EXPECT_EQ (noteTile->getLayoutData().getFoldState(), 0);
    EXPECT_EQ (noteTile->getLayoutData().getIdOrAnonymous(), "anonymous");

    // A tab container: its three tiles go first, then it is replaced.
    auto* tabsTile = split->getComponent (1);
    auto* tabs = panelOf<FloatingTabComponent> (tabsTile);
    ASSERT_EQ (tabs->getNumComponents(), 3);
    juce::Component::SafePointer<juce::Component> lastTab (tabs->getComponent (2));
    tabsTile->closeTile();
    EXPECT_EQ (lastTab, nullptr);
    EXPECT_NE (panelOf<EmptyComponent> (tabsTile), nullptr);

    // An empty panel: the tile itself goes.
    juce::Component::SafePointer<juce::Component> emptyTile (split->getComponent (2));
    split->getTile (2).closeTile();
    EXPECT_EQ (emptyTile, nullptr);
    EXPECT_EQ (split->getNumComponents(), 2);
}

TEST (FloatingTile, FoldingActsOnTheTileOrTheNearestEnclosingTileThatCanFold)
{
    struct Case
    {
        const char* what;
        const char* layout;
        int folded;                 ///< the child of the root split whose fold runs
        const char* expectedFolds;  ///< "Folded" of every child of the root split afterwards
    };

    const Case cases[] = {
        { "two relative tiles: folding A unfolds B",
          R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {}}, {"Type": "Note", "LayoutData": {"Folded": 1}}]})", 0, "1,0" },
        { "A relative, B in pixels: nothing unfolds",
          R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {}}, {"Type": "Note", "LayoutData": {"Folded": 1, "Size": 100.0}}]})", 0, "1,1" },
        { "unfolding",
          R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"Folded": 1}}, {"Type": "Note"}]})", 0, "0,0" },
        { "a tile that cannot fold",
          R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"Folded": -1}}, {"Type": "Note"}]})", 0, "-1,0" },
        { "tiles written without layout data fold as well",
          R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Note"}]})", 1, "0,1" },
    };

    for (const auto& c : cases)
    {
        auto root = makeTree (c.layout);
        auto* split = panelOf<VerticalTile> (root.get());
        split->getTile (c.folded).toggleFold();

        juce::StringArray folds;

        for (int i = 0; i < split->getNumComponents(); ++i)
            folds.add (juce::String (split->getTile (i).getLayoutData().getFoldState()));

        EXPECT_EQ (folds.joinIntoString (","), c.expectedFolds) << c.what;
    }

    // The only visible tile of a container folds the tile that holds the container.
    auto root = makeTree (R"({"Type": "VerticalTile", "Content": [{"Type": "HorizontalTile", "LayoutData": {}, "Content": [{"Type": "Note"}]}, {"Type": "Note"}]})");
    auto* outer = panelOf<VerticalTile> (root.get());
    ASSERT_NE (outer, nullptr);
    auto* inner = panelOf<HorizontalTile> (outer->getComponent (0));
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getTile (0).toggleFold(), outer->getComponent (0));
    EXPECT_EQ (outer->getTile (0).getLayoutData().getFoldState(), 1);
    EXPECT_EQ (inner->getTile (0).getLayoutData().getFoldState(), 0);

    // The walk never folds the root: the only visible tile of the root's own container, or of
    // a container whose enclosing tiles cannot fold, changes nothing.
    for (const auto* layout : { R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}]})",
                                R"({"Type": "VerticalTile", "Content": [{"Type": "HorizontalTile", "LayoutData": {"Folded": -1}, "Content": [{"Type": "Note"}]}]})" })
    {
        auto tree = makeTree (layout);
        auto* tile = tree.get();

        while (auto* container = dynamic_cast<FloatingTileContainer*> (tile->getCurrentContent()))
            tile = &container->getTile (0);

        EXPECT_EQ (tile->toggleFold(), nullptr) << layout;
        EXPECT_EQ (tree->getLayoutData().getFoldState(), 0) << layout;
        EXPECT_EQ (tile->getLayoutData().getFoldState(), 0) << layout;
    }

    // A root tile takes no part.
    FloatingTile alone (nullptr, nullptr, json (R"({"Type": "Note"})"));
    EXPECT_EQ (alone.toggleFold(), nullptr);
}

TEST (FloatingTile, TheRootTileHandlesTheKeysOfTheTree)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: keys go to showing tiles only (run under Xvfb)";

    // The window's key mappings name the keys: the tab container's cycle key is always a
    // mapping's name, a tile's keys are one after a "$" and key descriptions otherwise.
    struct KeyWindow : public juce::Component, public TopLevelWindowWithKeyMappings {};
    KeyWindow window;
    window.addShortcut ("cycle_tabs", "Cycle tabs", juce::KeyPress::createFromDescription ("ctrl + T"));
    window.addShortcut ("fold_it", "Fold", juce::KeyPress (juce::KeyPress::F2Key));
    window.addShortcut ("focus_it", "Focus", juce::KeyPress (juce::KeyPress::F3Key));

    auto root = makeTree (R"({"Type": "VerticalTile", "Content": [)"
                          R"({"Type": "Tabs", "CycleKeyPress": "cycle_tabs", "Content": [{"Type": "Note"}, {"Type": "Note"}]},)"
                          R"({"Type": "Note", "LayoutData": {"FoldKeyPress": "$fold_it", "FocusKeyPress": "$focus_it"}},)"
                          R"({"Type": "Note", "LayoutData": {"FoldKeyPress": "F4", "FocusKeyPress": "F4", "Visible": true}},)"
                          R"({"Type": "Note", "LayoutData": {"FoldKeyPress": "F6", "Folded": -1}},)"
                          R"({"Type": "Note", "LayoutData": {"FocusKeyPress": "F7", "Visible": false}}]})", 800, 400);
    window.setSize (800, 400);
    window.addAndMakeVisible (*root);
    window.addToDesktop (0);
    window.setVisible (true);

    auto* split = panelOf<VerticalTile> (root.get());
    auto* tabs = panelOf<FloatingTabComponent> (split->getComponent (0));
    ASSERT_NE (tabs, nullptr);

    // The cycle key on the last tab selects the first; the mapping's name is no key
    // description ("cycle_tabs" read as one would be a key of its own).
    tabs->setCurrentTabIndex (1);
    EXPECT_FALSE (root->keyPressed (juce::KeyPress::createFromDescription ("cycle_tabs")));
    EXPECT_EQ (tabs->getCurrentTabIndex(), 1);
    EXPECT_TRUE (root->keyPressed (juce::KeyPress::createFromDescription ("ctrl + T")));
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);

    // A fold key folds; a key that is both focus and fold key gives the focus only.
    EXPECT_TRUE (root->keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_EQ (split->getTile (1).getLayoutData().getFoldState(), 1);

    EXPECT_TRUE (root->keyPressed (juce::KeyPress (juce::KeyPress::F4Key)));
    EXPECT_EQ (split->getTile (2).getLayoutData().getFoldState(), 0);

    // The focus moves only while the window is the display's focused one: windows of tests
    // running beside this one on the same display may take it, so the key is pressed again
    // (it only gives the focus) now and then until the window has it back.
    ASSERT_TRUE (askUntil ("the focus to move",
                           [&] { window.toFront (true); root->keyPressed (juce::KeyPress (juce::KeyPress::F4Key)); },
                           [&] { return split->getTile (2).getCurrentPanelComponent()->hasKeyboardFocus (true); }));
    EXPECT_EQ (split->getTile (2).getLayoutData().getFoldState(), 0);

    // The fold key of a tile that cannot fold is used and changes nothing; a hidden tile's
    // keys are not used; keys nobody has are not used; only the root takes keys.
    EXPECT_TRUE (root->keyPressed (juce::KeyPress (juce::KeyPress::F6Key)));
    EXPECT_EQ (split->getTile (3).getLayoutData().getFoldState(), -1);
    EXPECT_FALSE (root->keyPressed (juce::KeyPress (juce::KeyPress::F7Key)));
    EXPECT_FALSE (root->keyPressed (juce::KeyPress (juce::KeyPress::F9Key)));
    EXPECT_FALSE (split->getTile (1).keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));

    // Outside a window with the mappings the names give no key; the focus key by name gives
    // the focus.
    EXPECT_TRUE (root->keyPressed (juce::KeyPress (juce::KeyPress::F3Key)));
    window.removeChildComponent (root.get());
    root->addToDesktop (0);
    root->setVisible (true);
    split->getTile (1).getLayoutData().setFolded (0);
    EXPECT_FALSE (root->keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_EQ (split->getTile (1).getLayoutData().getFoldState(), 0);
    EXPECT_FALSE (root->keyPressed (juce::KeyPress::createFromDescription ("ctrl + T")));

    root->removeFromDesktop();
    window.removeFromDesktop();
}

TEST (FloatingTile, FixedSizesBecomeTheSizeAlongTheContainersAxis)
{
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [{"LayoutData": {}}, {}]})");
    auto* stack = panelOf<HorizontalTile> (root.get());
    ASSERT_NE (stack, nullptr);
    auto* tile = stack->getComponent (0);
    ASSERT_NE (tile, nullptr);

    tile->setContentComponent (std::make_unique<SizedPanel> (tile, 80, 30));
    EXPECT_EQ (tile->getLayoutData().getCurrentSize(), 30.0) << "stacked tiles are sized by their height";

    auto side = makeTree (R"({"Type": "VerticalTile", "Content": [{"LayoutData": {}}, {}]})");
    auto* row = panelOf<VerticalTile> (side.get());
    auto* t2 = row->getComponent (0);
    t2->setContentComponent (std::make_unique<SizedPanel> (t2, 0, 30));
    EXPECT_EQ (t2->getLayoutData().getCurrentSize(), -0.5) << "side by side only a fixed width counts";

    auto tabs = makeTree (R"({"Type": "Tabs", "Content": [{"LayoutData": {}}]})");
    auto* tabsPanel = panelOf<FloatingTabComponent> (tabs.get());
    ASSERT_NE (tabsPanel, nullptr);
    auto* t3 = tabsPanel->getComponent (0);
    ASSERT_NE (t3, nullptr);
    t3->setContentComponent (std::make_unique<SizedPanel> (t3, 80, 30));
    EXPECT_EQ (t3->getLayoutData().getCurrentSize(), -0.5) << "tabs take no fixed size";

    // A tile whose description has no layout data keeps the size of its new panel, and a
    // container put into it makes it unfoldable.
    auto bare = makeTree (R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {"Type": "Note"}]})");
    auto* bareStack = panelOf<HorizontalTile> (bare.get());
    ASSERT_NE (bareStack, nullptr);
    auto* t4 = bareStack->getComponent (0);
    t4->setContentComponent (std::make_unique<SizedPanel> (t4, 80, 30));
    EXPECT_EQ (t4->getLayoutData().getCurrentSize(), 30.0);
    t4->setContentComponent (std::make_unique<VerticalTile> (t4));
    EXPECT_EQ (t4->getLayoutData().getFoldState(), -1);
    EXPECT_FALSE (t4->canBeFolded());
}

TEST (FloatingTile, TreeWalksVisitPanelsOuterFirstAndMoveTilesWithinTheirList)
{
    auto root = makeTree (R"({"Type": "Tabs", "Title": "outer", "Content": [)"
                          R"({"Type": "Tabs", "Title": "inner", "Content": [{"Type": "Note", "Title": "a"}]},)"
                          R"({"Type": "VerticalTile", "Title": "split", "Content": [{"Type": "Note", "Title": "b"}, {"Type": "Note", "Title": "c"}]}]})");

    juce::StringArray visited;
    FloatingTile::visitPanels (root.get(), [&] (FloatingTileContent& p) { visited.add (p.getTitleProperty()); return false; });
    EXPECT_EQ (visited.joinIntoString (","), "outer,inner,a,split,b,c");

    visited.clear();
    EXPECT_TRUE (FloatingTile::visitPanels (root.get(), [&] (FloatingTileContent& p)
    {
        visited.add (p.getTitleProperty());
        return p.getTitleProperty() == "split";
    }));
    EXPECT_EQ (visited.joinIntoString (","), "outer,inner,a,split") << "the first that takes it ends the walk";

    FloatingTile::TabCollector collector;
    FloatingTile::collectTabComponents (collector, root.get());
    ASSERT_EQ (collector.tabs.size(), 2);
    EXPECT_EQ (collector.tabs[0]->getTitleProperty(), "outer");
    EXPECT_EQ (collector.tabs[1]->getTitleProperty(), "inner");

    collector = {};
    collector.excludedTile = root.get();
    FloatingTile::collectTabComponents (collector, root.get());
    EXPECT_EQ (collector.tabs.size(), 1);

    // moveTile changes the list only.
    auto* outer = panelOf<FloatingTabComponent> (root.get());
    ASSERT_NE (outer, nullptr);
    auto* split = dynamic_cast<FloatingTileContainer*> (outer->getTile (1).getCurrentContent());
    ASSERT_NE (split, nullptr);
    split->addNewTile();

    const auto order = [split]
    {
        juce::StringArray titles;

        for (int i = 0; i < split->getNumComponents(); ++i)
            titles.add (split->getTile (i).getCurrentContent()->getDisplayTitle());

        return titles.joinIntoString (",");
    };

    struct Case { int from, to; const char* expected; };

    for (const auto& c : { Case { 0, 2, "c,Empty,b" }, Case { 1, 1, "c,Empty,b" }, Case { 0, 9, "Empty,b,c" }, Case { 5, 0, "Empty,b,c" } })
    {
        split->moveTile (c.from, c.to);
        EXPECT_EQ (order(), c.expected) << c.from << " to " << c.to;
    }
}

TEST (FloatingTile, ThePopupMenuLookAndFeelSizesItsItems)
{
    FloatingTile::TilePopupLookAndFeel laf;

    struct Case { const char* text; bool separator; int standardHeight; int width, height; };

    const auto font = laf.getPopupMenuFont();
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat ("Export Tab as JSON"));

    for (const auto& c : { Case { "", true, 20, 50, 10 }, Case { "", true, 0, 50, 10 }, Case { "", true, 31, 50, 15 },
                           Case { "Export Tab as JSON", false, 0, textWidth + 52, 26 } })
    {
        int w = 0, h = 0;
        laf.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, w, h);
        EXPECT_EQ (w, c.width) << c.text << " " << c.standardHeight;
        EXPECT_EQ (h, c.height) << c.text << " " << c.standardHeight;
    }
}

TEST (FloatingTile, TilesLookAsBefore)
{
    // A vertical split of a note with text, a folded note (its icon on the strip) and an
    // empty tile, under the red veil of a hovered close button on the last one.
    auto root = makeTree (R"({"Type": "VerticalTile", "Title": "Layout", "Content": [)"
                          R"({"Type": "Note", "Title": "Notes", "Text": "Chorus: double the strings\nBridge: solo piano"},)"
                          R"({"Type": "Note", "LayoutData": {"Folded": 1}},)"
                          R"({"Type": "Tabs", "Title": "Tabs", "CurrentTab": 0, "Content": [{"Type": "Note", "Title": "Lead", "Text": "Saw, two voices"}, {"Type": "Note", "Title": "Pad"}]}]})",
                          480, 240);

    auto* split = panelOf<VerticalTile> (root.get());
    split->getTile (0).setCloseButtonHovered (true);

    EXPECT_MATCHES_REFERENCE_IMAGES (*root, "tiles-vertical-split");
}

} // namespace kobu::test
