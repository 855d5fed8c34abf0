// The boxes of containers in the graph: their header and parameter strip, their children
// top to bottom or side by side, their title and toolbar widths and the clone display.

#include "../network/NetworkModelHelpers.h"

#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/ContainerToolbars.h"
#include "nodegraph/ui/NodeBoxLayout.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    /** The toolbar creators that the product's editor installs, for the test's lifetime (the
        ones before come back); without them a container makes no toolbar.
    */
    struct ToolbarCreatorsForTest
    {
        // Without the install flag the creators are replaced by an empty map, which is how a test
        // gets containers that make no toolbar at all. The map is shared by every container, so
        // one instance changes it for the whole process until it is destroyed.
        explicit ToolbarCreatorsForTest (bool install = true)
        {
            if (install)
                ContainerToolbars::registerCreators();
            else
                NodeContainer::setToolbarCreators ({});
        }

        ~ToolbarCreatorsForTest()                            { NodeContainer::setToolbarCreators (before); }

        // This initializer runs before the constructor's body, so it copies the map while the
        // earlier creators are still in place. Filling it in after the body's calls would save the
        // replaced map and the destructor could not bring the old one back.
        std::map<juce::String, NodeContainer::ToolbarCreator> before = NodeContainer::getToolbarCreators();
    };

    /** A network whose root chain holds one container of a type, with the given parameters
        ("Page" and "SubGroup" per parameter) and child nodes.
    */
    struct ContainerNetwork
    {
        // The root chain "n" is written straight into the network's tree. The container under test
        // joins it afterwards as a child, so its node is made by the network's reaction to the
        // tree change.
        explicit ContainerNetwork (const juce::String& path, bool vertical = true)
            : network (juce::ValueTree ("Network", { { "ID", "n" } }, { treeOf ("n", "container.chain") }), nullptr)
        {
            auto tree = treeOf ("box", path);
            network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (tree, nullptr);
            node = network.getNodeWithId ("box");
            // GoogleTest's fatal assertions cannot be used in a constructor, so a failed creation
            // is only reported here and node stays null. The other methods dereference it without
            // a check.
            EXPECT_NE (node, nullptr) << network.getLastCreationError();

            // IsVertical is written only to turn a container sideways. With the default argument
            // the type keeps its own orientation, so "container.split" still lays out side by
            // side.
            if (! vertical && node != nullptr)
                node->setNodeProperty ("IsVertical", false);
        }

        NodeContainer& container()                  { return *dynamic_cast<NodeContainer*> (node); }
        juce::ValueTree tree()                      { return node->getValueTree(); }

        // An empty page or sub-group leaves the property out instead of storing an empty string,
        // so the layout sees a parameter that was given none.
        void addParameter (const juce::String& id, const juce::String& page = {}, const juce::String& subGroup = {})
        {
            juce::ValueTree p ("Parameter", { { "ID", id }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.0 } });

            if (page.isNotEmpty())
                p.setProperty ("Page", page, nullptr);

            if (subGroup.isNotEmpty())
                p.setProperty ("SubGroup", subGroup, nullptr);

            tree().getOrCreateChildWithName ("Parameters", nullptr).appendChild (p, nullptr);
        }

        // Returns null when the network made no node for the path, which callers can assert on.
        // The append goes without an undo manager.
        NodeBase* addChild (const juce::String& id, const juce::String& path)
        {
            tree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (treeOf (id, path), nullptr);
            return network.getNodeWithId (id);
        }

        // The empty position puts the box at (0, 0), so tests can compare whole rectangles. The
        // orientation is asked from the node on each call and follows later property changes.
        juce::Rectangle<int> bounds()
        {
            return NodeBoxLayout::getContainerBounds (container(), NodeBoxLayout::isVerticalContainer (*node), {}, nullptr);
        }

        // The order of these members matters: the creators and the registry reference must exist
        // before the network builds its nodes, and they are released only after the network is
        // gone.
        ToolbarCreatorsForTest toolbars;
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
        NodeBase* node = nullptr;
    };

    // The width of a box without parameters or children: the largest of the title plus 96, 128 and
    // the standard toolbar. The 20 pixels that a vertical container adds are left to the caller,
    // and the title sum is cut to whole pixels before the comparison.
    int emptyWidth (NodeBase& node)
    {
        return juce::jmax ((int) (NodeBoxLayout::getTitleWidth (node) + 96.0f), 128, NodeBoxLayout::standardToolbarWidth);
    }
} // namespace

TEST (ContainerBounds, TheStripHeightsFollowPagesIndexAndSubGroups)
{
    // One row describes parameters by two parallel lists, so pages and subGroups need the same
    // length. A void pageIndex means that CurrentPageIndex is not written at all.
    struct Case
    {
        const char* what;
        juce::StringArray pages, subGroups;
        juce::var pageIndex;
        int expectedHeight;
    };

    // The strip starts at 106 pixels, and a row for pages and a row for sub-groups add 20 each:
    // two pages with sub-groups give 106 + 20 + 20 = 146. Index -1 drops both rows, so the same
    // parameters fall back to 106.
    const Case cases[] = {
        { "no parameters shown",               {},                   {},                   {},  82 },
        { "plain parameters",                  { "", "" },           { "", "" },           0,   82 + 106 },
        { "two pages",                         { "A", "B" },         { "", "" },           0,   82 + 126 },
        { "two pages, all shown (-1)",         { "A", "B" },         { "", "" },           -1,  82 + 106 },
        { "one page, sub-groups",              { "A", "" },          { "x", "y" },         0,   82 + 126 },
        { "two pages with sub-groups",         { "A", "B" },         { "x", "y" },         1,   82 + 146 },
        { "two pages with sub-groups, -1",     { "A", "B" },         { "x", "y" },         -1,  82 + 106 },
    };

    for (const auto& c : cases)
    {
        ContainerNetwork net ("container.chain");

        for (int i = 0; i < c.pages.size(); ++i)
            net.addParameter ("P" + juce::String (i), c.pages[i], c.subGroups[i]);

        if (! c.pageIndex.isVoid())
            net.tree().setProperty ("CurrentPageIndex", c.pageIndex, nullptr);

        // The row without parameters also switches the strip off, which leaves the bare 82 pixels:
        // 58 above the children and 24 below them.
        net.tree().setProperty ("ShowParameters", ! c.pages.isEmpty(), nullptr);
        EXPECT_EQ (net.bounds().getHeight(), c.expectedHeight) << c.what;
    }
}

TEST (ContainerBounds, EmptyContainersTakeTheirTitleAndHeader)
{
    // The vertical box is 20 wider than its content and 58 + 24 = 82 high. The split gets no extra
    // width but a taller bottom, 58 + 34 = 92.
    ContainerNetwork vertical ("container.chain");
    EXPECT_EQ (vertical.bounds(), juce::Rectangle<int> (0, 0, emptyWidth (*vertical.node) + 20, 82));

    ContainerNetwork split ("container.split");
    EXPECT_EQ (split.bounds(), juce::Rectangle<int> (0, 0, emptyWidth (*split.node), 92));

    // The height follows the orientation and not the type: a chain turned sideways gets the 92 of
    // a split.
    ContainerNetwork sideBySide ("container.chain", false);
    EXPECT_EQ (sideBySide.bounds().getHeight(), 92);

    // A long name widens the box; the point only moves it.
    vertical.tree().setProperty ("Name", "A chain with a rather long name for its box", nullptr);
    const auto wide = (int) (NodeBoxLayout::getTitleWidth (*vertical.node) + 96.0f);
    // Guards the example: if the name were too short, the 128 minimum would decide the width and
    // the next check would say nothing about the title.
    ASSERT_GT (wide, 128);
    EXPECT_EQ (NodeBoxLayout::getContainerBounds (vertical.container(), true, { 7, 9 }, nullptr),
               juce::Rectangle<int> (7, 9, wide + 20, 82));
}

TEST (ContainerBounds, ParameterColumnsWidenTheBoxBesideTheToolbar)
{
    ContainerNetwork net ("container.chain");

    for (int i = 0; i < 4; ++i)
        net.addParameter ("P" + juce::String (i));

    // The toolbar's 32, four columns of 100 and the vertical margin of 20 make 452.
    EXPECT_EQ (net.bounds().getWidth(), 32 + 400 + 20);

    // Paged: the widest page counts, unless all are shown at once (-1).
    ContainerNetwork paged ("container.split");
    // The parameter count so far numbers the ids, P0 to P8, so they stay unique. Page A gets three
    // parameters and page B six, which makes B the widest page at 600; all nine together need 900.
    for (auto* page : { "A", "A", "A", "B", "B", "B", "B", "B", "B" })
        paged.addParameter (juce::String ("P") + juce::String (paged.node->getNumParameters()), page);

    EXPECT_EQ (paged.bounds().getWidth(), 32 + 600);
    paged.tree().setProperty ("CurrentPageIndex", -1, nullptr);
    EXPECT_EQ (paged.bounds().getWidth(), 32 + 900);
}

TEST (ContainerBounds, TheToolbarTakesTheWidthOfTheToolbarTheStripShows)
{
    // toolbarWidth is the part of the box's width that the toolbar should claim beside the
    // parameter columns.
    struct Case { const char* what; const char* path; bool creatorsInstalled; int toolbarWidth; };

    const Case cases[] = {
        { "a chain's own parameter toolbar",            "container.chain",        true,  32 },
        { "an oversampling container's empty toolbar",  "container.oversample2x", true,  0 },
        { "no toolbar made at all",                     "container.chain",        false, 0 },
    };

    for (const auto& c : cases)
    {
        ContainerNetwork net (c.path);
        ASSERT_NE (net.node, nullptr) << c.what;
        // Declared after the network, so it overrides the creators that the network's own member
        // installed and hands them back first. In the last row the container already exists when
        // the creators vanish, so the width has to follow the creators present at layout time.
        ToolbarCreatorsForTest toolbars (c.creatorsInstalled);

        for (int i = 0; i < 4; ++i)
            net.addParameter ("P" + juce::String (i));

        // The oversampling containers bring a parameter of their own.
        const auto columns = net.tree().getChildWithName ("Parameters").getNumChildren();
        ASSERT_GE (columns, 4) << c.what;
        // The orientation is asked from the node since the rows mix container types, and only
        // vertical boxes add the margin.
        const auto margin = NodeBoxLayout::isVerticalContainer (*net.node) ? 20 : 0;
        EXPECT_EQ (net.bounds().getWidth(), c.toolbarWidth + 100 * columns + margin) << c.what;
    }
}

TEST (ContainerBounds, ChildrenStackOrSitSideBySide)
{
    ContainerNetwork chain ("container.chain");
    auto* a = chain.addChild ("a", "container.chain");
    auto* b = chain.addChild ("b", "container.chain");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    const auto boxA = NodeBoxLayout::getGraphBounds (*a, {}, nullptr);
    const auto boxB = NodeBoxLayout::getGraphBounds (*b, {}, nullptr);
    // Pins the child height that the next sum builds on: 58 + 82 + 10 + 82 + 10 + 24 = 266.
    ASSERT_EQ (boxA.getHeight(), 82);

    // Top to bottom: each child and a gap of 10 under the header, 24 at the bottom.
    EXPECT_EQ (chain.bounds().getHeight(), 58 + boxA.getHeight() + 10 + boxB.getHeight() + 10 + 24);
    EXPECT_EQ (chain.bounds().getWidth(), juce::jmax (emptyWidth (*chain.node), boxA.getWidth(), boxB.getWidth()) + 20);

    // Side by side: the children from x 10 with gaps of 10, the tallest one sets the height.
    ContainerNetwork split ("container.split");
    // The two children differ in height on purpose, an empty chain with 82 and an empty split with
    // 92, so the taller one decides: 58 + 92 + 34 = 184.
    split.addChild ("c", "container.chain");
    split.addChild ("d", "container.split");
    const auto c = NodeBoxLayout::getGraphBounds (*split.network.getNodeWithId ("c"), {}, nullptr);
    const auto d = NodeBoxLayout::getGraphBounds (*split.network.getNodeWithId ("d"), {}, nullptr);

    EXPECT_EQ (split.bounds().getWidth(), juce::jmax (emptyWidth (*split.node), 10 + c.getWidth() + 10 + d.getWidth() + 10));
    EXPECT_EQ (split.bounds().getHeight(), 58 + juce::jmax (c.getHeight(), d.getHeight()) + 34);

    // A folded child is only its title bar high.
    split.network.getNodeWithId ("c")->getValueTree().setProperty ("Folded", true, nullptr);
    // Both children are folded, since one left open would still set the height. The box shrinks to
    // 58 + 24 + 34 = 116.
    split.network.getNodeWithId ("d")->getValueTree().setProperty ("Folded", true, nullptr);
    EXPECT_EQ (split.bounds().getHeight(), 58 + 24 + 34);
}

TEST (ContainerBounds, AClonesDisplayTakesItsRoomWhenClonesAreHidden)
{
    ContainerNetwork clones ("container.clone");

    for (auto* id : { "c1", "c2", "c3" })
        ASSERT_NE (clones.addChild (id, "container.chain"), nullptr);

    const auto nodes = clones.tree().getChildWithName ("Nodes");
    // The count is read from the tree and not assumed to be three, so the checks below hold if the
    // container has children besides those added here.
    const auto numClones = nodes.getNumChildren();
    ASSERT_GE (numClones, 3);
    ASSERT_FALSE (NodeBoxLayout::isVerticalContainer (*clones.node)) << "clones sit side by side";

    auto* first = clones.network.getNodeWithId (nodes.getChild (0)["ID"].toString());
    ASSERT_NE (first, nullptr);
    const auto child = NodeBoxLayout::getGraphBounds (*first, {}, nullptr);

    clones.tree().setProperty ("ShowClones", true, nullptr);
    // Kept as the reference for the width with every clone visible; the named range further down
    // must give exactly this plus the display.
    const auto all = clones.bounds();
    EXPECT_FALSE (NodeBoxLayout::showsCloneDisplay (*clones.node));

    // Hidden clones: only the first is shown, and the display takes 128 pixels beside it.
    clones.tree().setProperty ("ShowClones", false, nullptr);

    for (int i = 0; i < numClones; ++i)
        EXPECT_EQ (NodeBoxLayout::isChildShown (*clones.node, i), i == 0) << i;

    // emptyWidth does not fit here because the clone container's own parameters can widen the
    // strip: its toolbar plus 100 for each parameter joins the comparison.
    const auto minimum = juce::jmax ((int) (NodeBoxLayout::getTitleWidth (*clones.node) + 96.0f), 128,
                                     NodeBoxLayout::getToolbarWidth (clones.container()) + 100 * clones.node->getNumParameters());

    EXPECT_TRUE (NodeBoxLayout::showsCloneDisplay (*clones.node));
    EXPECT_EQ (clones.bounds().getWidth(), juce::jmax (minimum, 10 + child.getWidth() + 10) + 128);

    // Every clone named: none is hidden, the display stays for the range.
    clones.tree().setProperty ("DisplayedClones", "1-" + juce::String (numClones), nullptr);
    // DisplayedClones counts from one while isChildShown counts from zero, so "1-3" reaches index
    // 2. ShowClones is still false, and that keeps the display although nothing is hidden.
    EXPECT_TRUE (NodeBoxLayout::showsCloneDisplay (*clones.node));
    EXPECT_TRUE (NodeBoxLayout::isChildShown (*clones.node, numClones - 1));
    EXPECT_EQ (clones.bounds().getWidth(), all.getWidth() + 128);

    // A range that names the second only.
    clones.tree().setProperty ("DisplayedClones", "2", nullptr);
    // The named range replaces the rule that the first clone is shown: "2" hides index 0 and shows
    // index 1.
    EXPECT_FALSE (NodeBoxLayout::isChildShown (*clones.node, 0));
    EXPECT_TRUE (NodeBoxLayout::isChildShown (*clones.node, 1));
}

} // namespace vantra
