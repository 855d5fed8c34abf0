// The boxes of containers in the graph: how vertical chains and side-by-side containers
// place their children and markers, how they follow the tree, how nodes are dragged, dropped
// and copied between them, the lasso, the clone range display and the cables drawn from
// modulation sources to their targets.

#include "../network/NetworkModelHelpers.h"
#include "GraphGestureTestHelpers.h"
#include "ProductLookAndFeel.h"

#include "nodegraph/container/CloneNode.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/ContainerParameterComponent.h"
#include "nodegraph/ui/DeactivatedComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/LockedContainerExtraComponent.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/DuplicateComponent.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/ParallelNodeComponent.h"
#include "support/RecordingGraphics.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "nodegraph/ui/SerialNodeComponent.h"
#include "nodegraph/ui/TextQuestion.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    // Many tests rely on this order: "a", "b" and "c" sit at indices 0 to 2 and the split "side"
    // at 3. Only "b" is a math.mul, so a copy of "a" can be recognised by its factory path.
    const char* threeNodeChain = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="a" FactoryPath="math.add"/>
      <Node ID="b" FactoryPath="math.mul"/>
      <Node ID="c" FactoryPath="math.add"/>
      <Node ID="side" FactoryPath="container.split">
        <Nodes>
          <Node ID="s1" FactoryPath="math.add"/>
          <Node ID="s2" FactoryPath="math.add"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    /** A network with undo shown in a graph view. */
    struct GraphFixture
    {
        explicit GraphFixture (const char* xml)
            : network (parseNetwork (xml), nullptr)
        {
            // Undo is switched on before the graph exists, so that every drop a test makes through
            // the graph can be taken back with network.undo().
            network.setUndoEnabled (true);
            graph = std::make_unique<DspNetworkGraph> (network, &updater);
            // The boxes get their sizes and positions here; geometry read before this call would
            // not match the layout.
            graph->resizeNodes();
        }

        ~GraphFixture()
        {
            // The view goes first: its boxes hold the nodes.
            graph = nullptr;
        }

        // Fetched from the graph on each call, because a rebuild replaces the boxes and a kept
        // reference would dangle. The cast must succeed: a graph whose root is no container box
        // would be dereferenced as null.
        ContainerComponent& root()                  { return *dynamic_cast<ContainerComponent*> (graph->getRootComponent()); }

        // Searches all boxes below the graph by node id. Null means that no container box is on
        // screen for it, for instance because a parent is folded or the container is shown as a
        // locked parameter box.
        ContainerComponent* containerOf (const juce::String& id)
        {
            juce::Array<ContainerComponent*> all;
            collectAll (graph.get(), all);

            for (auto* c : all)
                if (c->getNode() != nullptr && c->getNode()->getId() == id)
                    return c;

            return nullptr;
        }

        // Adds a component before its children, so outer containers come before the ones nested in
        // them.
        static void collectAll (juce::Component* c, juce::Array<ContainerComponent*>& list)
        {
            if (auto* cc = dynamic_cast<ContainerComponent*> (c))
                list.add (cc);

            for (auto* child : c->getChildren())
                collectAll (child, list);
        }

        // Reads the order from the model and not from the boxes, so a drop can be checked before
        // the graph has rebuilt itself.
        juce::StringArray childIds (const juce::String& id)
        {
            juce::StringArray ids;

            for (const auto& child : network.getNodeWithId (id)->getValueTree().getChildWithName ("Nodes"))
                ids.add (child["ID"].toString());

            return ids;
        }

        // The declaration order is the order of lifetime: the registry and the updater come before
        // the network and the graph that use them, and go after them.
        NodePropertyRegistry::ScopedReference registry;
        kobu::PooledUIUpdater updater;
        DspNetwork network;
        std::unique_ptr<DspNetworkGraph> graph;
    };

    /** A mouse event on a component at a point, pressed at another, with modifiers. */
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> position, juce::Point<int> downPosition, juce::ModifierKeys mods = {})
    {
        // The left button is added to whatever modifiers are given, also for a release. The event
        // counts as dragged when the two points differ, and both times are the same, so nothing
        // may depend on how long the button was held.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods.withFlags (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPosition.toFloat(), now, 1,
                 position != downPosition };
    }

    // Counts the messages and ignores their contents, so a test can tell one combined change from
    // several small ones.
    struct CountingSelectionListener : public DspNetwork::SelectionListener
    {
        void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>&) override { ++numChanges; }
        int numChanges = 0;
    };

    /** Answers every text question at once (or cancels it). */
    struct ScopedAnswer
    {
        // The handler answers inside the call that asks, so the result can be checked on the next
        // line. It captures this object, and the destructor therefore has to remove it. Only one
        // may live at a time, since a second would replace the first one's handler and then clear
        // it.
        ScopedAnswer (bool answer, juce::String text)
        {
            TextQuestion::setHandler ([this, answer, text] (const juce::String&, const juce::String& message,
                                                            const juce::String& proposal, TextQuestion::Answer onAnswer)
            {
                lastMessage = message;
                lastProposal = proposal;
                onAnswer (answer, answer ? text : juce::String());
            });
        }

        ~ScopedAnswer()                             { TextQuestion::setHandler ({}); }

        juce::String lastMessage, lastProposal;
    };

    /** Puts a graph of the network into the viewport, laid out; its root box, or null. */
    ContainerComponent* showGraphIn (kobu::ZoomableViewport& viewport, DspNetwork& network, kobu::PooledUIUpdater& updater)
    {
        // The viewport takes ownership of the graph, so the returned box lives only as long as the
        // viewport keeps this content. The network and the updater must outlive the viewport.
        viewport.setContent (std::make_unique<DspNetworkGraph> (network, &updater));
        auto* graph = dynamic_cast<DspNetworkGraph*> (viewport.getContentComponent());

        if (graph == nullptr)
            return nullptr;

        graph->resizeNodes();
        return dynamic_cast<ContainerComponent*> (graph->getRootComponent());
    }
} // namespace

//==============================================================================
TEST (ContainerComponent, TheGraphShowsContainersAsTheirKindOfBox)
{
    GraphFixture f (threeNodeChain);

    ASSERT_NE (dynamic_cast<SerialNodeComponent*> (f.graph->getRootComponent()), nullptr);
    auto& root = f.root();
    ASSERT_EQ (root.getNumChildComponents(), 4);
    // The fourth box is the split, and its type shows that the graph chose the box by the
    // container's orientation.
    EXPECT_NE (dynamic_cast<ParallelNodeComponent*> (root.getChildComponent (3)), nullptr);
    EXPECT_FALSE (root.getRootButton().isVisible()) << "the root shows no root button";
    EXPECT_TRUE (f.containerOf ("side")->getRootButton().isVisible());

    // The root box is as big as the layout says, and the children stack below the header.
    EXPECT_EQ (root.getBounds().withZeroOrigin(), NodeBoxLayout::getGraphBounds (*f.network.getRootNode(), {}, &f.updater).withZeroOrigin());

    // Walks down the stack the way the layout does: every box must start where the one before
    // ended plus 10. After the loop y is already 10 below the last box, so only the bottom band of
    // 24 is missing from the total height.
    auto y = NodeBoxLayout::containerTop;

    for (int i = 0; i < root.getNumChildComponents(); ++i)
    {
        auto* c = root.getChildComponent (i);
        EXPECT_EQ (c->getY(), y) << i;
        EXPECT_EQ (c->getX(), (root.getWidth() - c->getWidth()) / 2) << "centred " << i;
        y = c->getBottom() + 10;
    }

    EXPECT_EQ (root.getHeight(), y + 24);

    // Side by side, from x 10 with gaps of 10.
    auto& side = *f.containerOf ("side");
    ASSERT_EQ (side.getNumChildComponents(), 2);
    // The first child starts at y 58, the same header height that the vertical container leaves
    // above its children.
    EXPECT_EQ (side.getChildComponent (0)->getPosition(), juce::Point<int> (10, 58));
    EXPECT_EQ (side.getChildComponent (1)->getX(), side.getChildComponent (0)->getRight() + 10);
}

TEST (ContainerComponent, ALockedContainerIsShownAsAParameterBoxHoldingItsLockedEditorAtItsSize)
{
    // Both variants run through the same checks; the only difference is the control.locked_mod
    // child, which gives the editor its drag handle.
    for (const bool withHandle : { false, true })
    {
        SCOPED_TRACE (withHandle ? "with a drag handle" : "without a drag handle");

        const juce::String xml = juce::String (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="locked" FactoryPath="container.chain" Locked="1">
        <Nodes>
          <Node ID="g" FactoryPath="core.gain"/>)") + (withHandle ? R"(
          <Node ID="drag" FactoryPath="control.locked_mod"/>)" : "") + R"(
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

        GraphFixture f (xml.toRawUTF8());
        auto& root = f.root();
        ASSERT_EQ (root.getNumChildComponents(), 1);

        // The locked container is not shown as a container box, so containerOf would not find it;
        // it is the root's only child and is reached by index.
        auto* box = dynamic_cast<DefaultParameterNodeComponent*> (root.getChildComponent (0));
        ASSERT_NE (box, nullptr) << "a plain parameter box";

        auto* locked = f.network.getNodeWithId ("locked");
        EXPECT_EQ (box->getBounds().withZeroOrigin(), NodeBoxLayout::getGraphBounds (*locked, {}, &f.updater).withZeroOrigin());

        auto* editor = dynamic_cast<LockedContainerExtraComponent*> (box->getExtraComponentOfBox());
        ASSERT_NE (editor, nullptr);
        // The height must match exactly, while the width may be larger, as the box can be wider
        // than its editor asks for.
        EXPECT_EQ (editor->getHeight(), withHandle ? LockedContainerExtraComponent::heightWithHandle
                                                   : LockedContainerExtraComponent::heightWithoutHandle);
        EXPECT_GE (editor->getWidth(), withHandle ? LockedContainerExtraComponent::widthWithHandle
                                                  : LockedContainerExtraComponent::widthWithoutHandle);
        EXPECT_EQ (editor->getDragHandle() != nullptr, withHandle);
    }
}

TEST (ContainerComponent, ALockedContainerOpenedAsRootShowsItsChildren)
{
    GraphFixture f (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="locked" FactoryPath="container.chain" Locked="1">
        <Nodes>
          <Node ID="g" FactoryPath="core.gain"/>
          <Node ID="drag" FactoryPath="control.locked_mod"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)");

    auto* locked = f.network.getNodeWithId ("locked");
    // Looks the editor up anew on each call, because changing the displayed root rebuilds the
    // boxes and an earlier pointer would be stale.
    auto lockedEditor = [&f]
    {
        auto* box = dynamic_cast<DefaultParameterNodeComponent*> (f.root().getChildComponent (0));
        return box != nullptr ? dynamic_cast<LockedContainerExtraComponent*> (box->getExtraComponentOfBox()) : nullptr;
    };

    auto* editor = lockedEditor();
    ASSERT_NE (editor, nullptr);
    // JUCE delivers a triggered click as a posted message, so nothing has happened until the
    // messages are dispatched. The editor must not be used after that, since its box is replaced.
    editor->getGotoButton().triggerClick();
    kobu::test::dispatchPendingMessages();

    // Opened as the graph's root, the container holds the boxes of its children.
    ASSERT_EQ (f.graph->getDisplayedRoot(), locked);
    auto* shown = dynamic_cast<SerialNodeComponent*> (f.graph->getRootComponent());
    ASSERT_NE (shown, nullptr) << "the container's own box, not its locked parameter box";

    juce::StringArray shownIds;

    // Other components may sit among the children, so only node boxes that have a node are
    // counted, in their order on screen.
    for (auto* child : shown->getChildren())
        if (auto* nc = dynamic_cast<NodeComponent*> (child); nc != nullptr && nc->getNode() != nullptr)
            shownIds.add (nc->getNode()->getId());

    EXPECT_EQ (shownIds, juce::StringArray ({ "g", "drag" }));
    EXPECT_FALSE (dynamic_cast<NodeContainer*> (locked)->isLayoutFlagRaised());

    // Back in the network's root it is the locked box again.
    EXPECT_TRUE (f.graph->getRootUndoManager().undo());
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.graph->getDisplayedRoot(), f.network.getRootNode());
    EXPECT_NE (lockedEditor(), nullptr);
}

TEST (ContainerComponent, DropIndicesAndMarkersFollowTheChildren)
{
    GraphFixture f (threeNodeChain);
    auto& root = f.root();
    auto& side = *f.containerOf ("side");

    // The points are in the container's own coordinates, since a child's bounds are relative to
    // its parent.
    const auto middleOf = [] (juce::Component* c) { return c->getBounds().getCentre(); };

    struct Case { ContainerComponent* container; juce::Point<int> p; int index; };

    // A child's middle is the border: a point on it or beyond counts as after the child, one pixel
    // before it still counts as before. The index is thus the number of children whose middle has
    // been reached: on the first child's middle it is 1, one pixel higher 0.
    const Case cases[] = {
        { &root, { 20, 0 }, 0 },
        { &root, middleOf (root.getChildComponent (0)).translated (0, -1), 0 },
        { &root, middleOf (root.getChildComponent (0)), 1 },
        { &root, middleOf (root.getChildComponent (3)).translated (0, 1), 4 },
        { &side, { 0, 40 }, 0 },
        { &side, middleOf (side.getChildComponent (1)).translated (-1, 0), 1 },
        { &side, middleOf (side.getChildComponent (1)), 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.container->getDropIndexAt (c.p), c.index) << c.container->getName() << " at " << c.p.toString();

    // Markers: above a child, or 7 above the bottom band past the last one.
    EXPECT_EQ (root.getInsertMarkerArea (1), juce::Rectangle<float> (10.0f, (float) root.getChildComponent (1)->getY() - 7.0f, (float) root.getWidth() - 20.0f, 5.0f));
    // Past the last child there is no box to stand above, so the marker hangs on the bottom band
    // instead. The band starts 10 below the last child, so the marker still lies 3 pixels under
    // that child, as it does between two boxes.
    EXPECT_EQ (root.getInsertMarkerArea (4).getY(), (float) (root.getHeight() - 24 - 7));
    // Side by side the marker is upright: 5 wide and from the title bar's lower edge at 24 to the
    // bottom. With the first child at x 10 it stands at x 3.
    EXPECT_EQ (side.getInsertMarkerArea (0), juce::Rectangle<float> ((float) side.getChildComponent (0)->getX() - 7.0f, 24.0f, 5.0f, (float) side.getHeight() - 24.0f));
    EXPECT_EQ (side.getInsertMarkerArea (2).getX(), (float) side.getWidth() - 7.0f);

    // (0, 0) on the root clears the indicators of every nested container.
    side.setDropTarget ({ 5, 40 });
    root.setDropTarget ({ 20, 5 });
    // Setting a target on the root leaves the nested container's indicator alone; only the empty
    // point clears both. That is why the cases above use (20, 0) and not (0, 0) for the root.
    EXPECT_EQ (side.getDropIndex(), 0);
    EXPECT_EQ (root.getDropIndex(), 0);
    root.setDropTarget ({});
    EXPECT_EQ (side.getDropIndex(), -1);
    EXPECT_EQ (root.getDropIndex(), -1);
}

TEST (ContainerComponent, CablesRunPerChannelThroughTheChildren)
{
    GraphFixture f (threeNodeChain);
    auto& root = dynamic_cast<SerialNodeComponent&> (f.root());

    // Channels 24 apart, centred: one at the middle, two at +-12, three at -24, 0, 24.
    struct Case { int channel, numChannels, width; float offset; };

    // The offset is (channel - (numChannels - 1) / 2) * 24: channel 0 of 3 gives -1 * 24 = -24.
    // The width matters only when it is odd: half of 201 in whole pixels is 100, half a pixel left
    // of the exact middle, hence -0.5.
    for (auto c : { Case { 0, 1, 200, 0.0f }, Case { 0, 2, 200, -12.0f }, Case { 1, 2, 200, 12.0f },
                    Case { 0, 3, 200, -24.0f }, Case { 2, 3, 200, 24.0f }, Case { 0, 1, 201, -0.5f } })
        EXPECT_EQ (SerialNodeComponent::getChannelOffset (c.channel, c.numChannels, c.width), c.offset)
            << c.channel << " of " << c.numChannels;

    const auto points = root.getCablePoints (0);
    ASSERT_EQ (points.arrows.size(), 2);
    // The arrow uses the whole-pixel half of the width, while the cables' ends at a child use the
    // exact half; for an odd width the two differ by half a pixel.
    EXPECT_EQ (points.arrows[0], juce::Point<float> ((float) (root.getWidth() / 2), 24.0f + 12.0f));
    EXPECT_EQ (points.arrows[1].getY(), (float) (root.getHeight() - 10));
    // With four children there are three gaps between neighbours, and the cables into the first
    // and out of the last make five.
    ASSERT_EQ (points.segments.size(), 2 + 3) << "in, out and one between each pair of neighbours";

    auto* first = root.getChildComponent (0);
    EXPECT_EQ (points.segments[0].getEnd(), juce::Point<float> ((float) first->getX() + (float) first->getWidth() / 2.0f, (float) first->getY()));

    // A split with few children connects each of them to both points.
    auto& side = dynamic_cast<ParallelNodeComponent&> (*f.containerOf ("side"));
    // Two children with one cable in and one out each give 2 * 2 = 4 segments, as a split feeds
    // every child from the same top point and collects them all at the bottom point.
    EXPECT_EQ (side.getCableSegments (0).size(), 4);
    const auto [top, bottom] = side.getChannelPoints (0);
    EXPECT_EQ (top, juce::Point<float> ((float) side.getWidth() / 2.0f, 41.0f));
    EXPECT_EQ (bottom.getY(), (float) (side.getHeight() - 17));

    // A bypassed split keeps its arrows and draws no cables (painting must not fail).
    f.network.getNodeWithId ("side")->setBypassed (true);
    juce::Image image (juce::Image::ARGB, side.getWidth(), side.getHeight(), true);
    juce::Graphics g (image);
    // There is nothing to compare here: the check is that painting the bypassed box and its
    // children runs through.
    side.paintEntireComponent (g, false);
}

TEST (ContainerComponent, SideBySideCablesFollowTheKindOfContainer)
{
    // path, children, cable segments of channel 0
    struct Case { const char* path; int numChildren; int segments; };

    // Each type wires its children differently. A split uses two cables per child, 3 * 2 = 6, but
    // draws a reduced set of 5 when there are 8. A branch draws a single way in and out, and a
    // chain runs in, between and out: 1 + 2 + 1 = 4.
    for (auto c : { Case { "container.split", 0, 0 }, Case { "container.split", 3, 6 }, Case { "container.split", 8, 5 },
                    Case { "container.branch", 3, 2 }, Case { "container.chain", 3, 4 } })
    {
        juce::String xml;
        // IsVertical is set to 0 for every type, so that the chain, too, is shown in the
        // side-by-side box and the cast below succeeds.
        xml << "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
            << "<Node ID=\"box\" FactoryPath=\"" << c.path << "\"><Properties><Property ID=\"IsVertical\" Value=\"0\"/></Properties><Nodes>";

        for (int i = 0; i < c.numChildren; ++i)
            xml << "<Node ID=\"x" << i << "\" FactoryPath=\"math.add\"/>";

        xml << "</Nodes></Node></Nodes></Node></Network>";

        GraphFixture f (xml.toRawUTF8());
        auto* box = dynamic_cast<ParallelNodeComponent*> (f.containerOf ("box"));
        ASSERT_NE (box, nullptr) << c.path;
        ASSERT_EQ (box->getNumChildComponents(), c.numChildren) << c.path;
        EXPECT_EQ (box->getCableSegments (0).size(), c.segments) << c.path << " with " << c.numChildren;

        if (c.numChildren == 0)
        {
            // With no child to stand beside, the 5 pixel wide marker goes to the middle: its left
            // edge is 2 pixels left of the centre.
            EXPECT_EQ (box->getInsertMarkerArea (0).getX(), (float) (box->getWidth() / 2 - 2));
        }

        // A chain asks the toolbar's factory for its orientation icon, which leaves no marks.
        kobu::test::RecordingGraphics painted (box->getWidth(), box->getHeight());
        // Calls paint directly and not paintEntireComponent, so the recording holds only the box's
        // own marks and nothing that its children draw.
        box->paint (painted.get());
        const auto isChain = juce::String (c.path) == "container.chain";
        EXPECT_EQ (box->getIconFactory().iconIds.contains ("swap-orientation"), isChain) << c.path;

        // Runs for every type, so neither the chain, which asks for the icon, nor the others may
        // leave a fill in this faint white.
        for (const auto& fill : painted.getFills())
            EXPECT_NE (fill.getFirstColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x1a)) << c.path << " " << fill.bounds.toString();
    }
}

TEST (ContainerComponent, AChildAndItsCommentAreCentredTogether)
{
    GraphFixture f (threeNodeChain);
    f.network.getValueTree().setProperty ("ShowComments", true, nullptr);
    auto* b = f.network.getNodeWithId ("b");
    b->getValueTree().setProperty ("Comment", "A comment beside the node", nullptr);
    // The comment is read through posted messages; without this call the help would still be empty
    // and the area below would not include the text.
    kobu::test::dispatchPendingMessages();

    juce::SharedResourcePointer<HelpManager::Registry> helps;
    ASSERT_TRUE (helps->getFor (*b).getComment().isNotEmpty());
    const auto area = ContainerComponent::getCommentArea (*b);
    // The area includes margins of 30 and 20 around the text, so only larger values prove that the
    // text itself takes room.
    ASSERT_GT (area.x, 30);
    ASSERT_GT (area.y, 20);

    // Makes the boxes again with the comment's size known, and therefore the root and its children
    // are fetched only after it.
    f.graph->rebuildNodes();
    auto& root = f.root();
    auto* box = root.getChildComponent (1);
    // Box and comment are centred as one block with the box on its left. In a root 400 wide, a box
    // of 200 with a comment area of 100 starts at (400 - 300) / 2 = 50.
    EXPECT_EQ (box->getX(), (root.getWidth() - (area.x + box->getWidth())) / 2);
    // The next child must clear the taller of the two, the box or the comment beside it.
    EXPECT_EQ (root.getChildComponent (2)->getY(), box->getY() + juce::jmax (area.y, box->getHeight()) + 10);

    // Collapsed, the comment takes a 30 x 30 button's room.
    helps->getFor (*b).setCommentCollapsed (true);
    EXPECT_EQ (ContainerComponent::getCommentArea (*b), juce::Point<int> (30, 30));
}

TEST (ContainerComponent, WithoutShowCommentsTheCommentsOfTheChildrenCollapseToTheirButtons)
{
    // The first two rows expect the same result: a missing ShowComments counts as false.
    const struct
    {
        const char* name;
        const char* networkAttribute;
        bool hidden;
    } cases[] = {
        { "a network without the property", "", true },
        { "ShowComments false", R"( ShowComments="0")", true },
        { "ShowComments true", R"( ShowComments="1")", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto xml = juce::String (R"(<Network ID="n")") + c.networkAttribute + R"(>
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="a" FactoryPath="math.add"/>
      <Node ID="b" FactoryPath="math.mul" Comment="The first line&#10;and a second one that is a little longer"/>
    </Nodes>
  </Node>
</Network>)";

        GraphFixture f (xml.toRawUTF8());
        auto* b = f.network.getNodeWithId ("b");
        ASSERT_NE (b, nullptr);

        juce::SharedResourcePointer<HelpManager::Registry> helps;
        auto& help = helps->getFor (*b);
        // The text is laid out asynchronously, and its height stays 0 until then. All sizes below
        // depend on it, so the test waits for it and does not rely on a fixed number of messages.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the help to read the comment", [&] { return help.getHeight() > 0.0f; }));

        // The chain holds the button of its child's comment, visible while the comment is hidden.
        auto& root = f.root();
        auto* box = root.getChildComponent (1);
        auto* button = help.getCommentButton();
        ASSERT_NE (box, nullptr);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getParentComponent(), &root);
        EXPECT_EQ (button->getName(), "comment");
        // The tooltip takes only the text up to the line break and puts "[...]" in place of the
        // rest.
        EXPECT_EQ (button->getTooltip(), "The first line [...] (click to show full content)");
        EXPECT_EQ (help.isCommentCollapsed(), c.hidden);
        EXPECT_EQ (button->isVisible(), c.hidden);

        // The same margins as in the previous test, 30 beside and 20 below the text, built here
        // from the help's own size.
        const juce::Point<int> fullArea (juce::roundToInt (help.getWidth()) + 30, juce::roundToInt (help.getHeight()) + 20);
        EXPECT_EQ (ContainerComponent::getCommentArea (*b), c.hidden ? juce::Point<int> (30, 30) : fullArea);

        // Painted: beside the box either the comment's text or only the button, 3 pixels
        // inside the 30 x 30 area at the box's top right.
        const auto image = kobu::test::paintIntoImage (root);
        // Starts 30 pixels right of the box, past the room of the button, so that the button's own
        // bright pixels are not taken for the comment's text.
        const juce::Rectangle<int> besideTheButton (box->getRight() + 30, box->getY(), fullArea.x - 30, fullArea.y);
        EXPECT_EQ (kobu::test::maxBrightness (image, besideTheButton) > 0.5f, ! c.hidden) << "the comment's text";

        // What follows clicks the button, which is visible only in the rows where the comment is
        // hidden.
        if (! c.hidden)
            continue;

        // The button's 24 pixels with 3 on either side fill the collapsed area of 30.
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (box->getRight() + 3, box->getY() + 3, 24, 24));

        // A click shows the comment in full and the graph makes room for it.
        const auto widthBefore = f.graph->getWidth();
        button->triggerClick();
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the click", [&] { return ! help.isCommentCollapsed(); }));
        EXPECT_FALSE (button->isVisible());
        EXPECT_EQ (ContainerComponent::getCommentArea (*b), fullArea);
        EXPECT_GT (f.graph->getWidth(), widthBefore);

        // Folding the chain's child list away takes the button with the boxes.
        f.network.getRootTree().setProperty ("Folded", true, nullptr);
        // Runs the container's pending update at once, so the result can be checked without the
        // message loop.
        root.flushPendingUpdate();
        EXPECT_EQ (root.getNumChildComponents(), 0);
        // The help still has the button after the box has let it go, so the pointer stays usable
        // and only its parent is gone.
        EXPECT_EQ (button->getParentComponent(), nullptr);
    }
}

TEST (ContainerComponent, TreeChangesRepaintRemakeOrRebuild)
{
    GraphFixture f (threeNodeChain);
    auto* side = f.containerOf ("side");
    // A safe pointer turns null when its component is deleted. It tells a repaint, which keeps the
    // child box, from a remake, which replaces it at the same index.
    juce::Component::SafePointer<juce::Component> firstChild (side->getChildComponent (0));

    // Bypassing a child repaints: the child boxes stay.
    f.network.getNodeWithId ("s1")->getValueTree().setProperty ("Bypassed", true, nullptr);
    side->flushPendingUpdate();
    EXPECT_EQ (side->getChildComponent (0), firstChild.getComponent());

    // Showing the parameters makes them again under the strip.
    f.network.getNodeWithId ("side")->getValueTree().setProperty ("ShowParameters", true, nullptr);
    side->flushPendingUpdate();
    // The strip does not count among the child boxes: it is visible and there are still two.
    ASSERT_EQ (side->getNumChildComponents(), 2);
    EXPECT_EQ (firstChild.getComponent(), nullptr) << "made again";
    EXPECT_TRUE (side->getParameterStrip()->isVisible());
    EXPECT_NE (dynamic_cast<ContainerParameterComponent*> (side->getParameterStrip()), nullptr) << "the container's knobs and toolbar";
    EXPECT_EQ (side->getParameterStrip()->getHeight(), NodeBoxLayout::getParameterStripHeight (*f.network.getNodeWithId ("side")));

    // Folding leaves no child boxes.
    f.network.getNodeWithId ("side")->getValueTree().setProperty ("Folded", true, nullptr);
    side->flushPendingUpdate();
    EXPECT_EQ (side->getNumChildComponents(), 0);

    // A chain turned side by side becomes the other kind of box after the graph's rebuild.
    f.network.getRootNode()->setNodeProperty ("IsVertical", false);
    // This takes two steps in this order: the container's update notices the change and asks the
    // graph for a rebuild, and the second call carries it out. Flushing only the first would leave
    // the old kind of box.
    f.root().flushPendingUpdate();
    f.graph->flushPendingRebuild();
    EXPECT_NE (dynamic_cast<ParallelNodeComponent*> (f.graph->getRootComponent()), nullptr);

    // A new child rebuilds the graph with a box for it.
    f.network.getRootTree().getChildWithName ("Nodes").appendChild (treeOf ("d", "math.add"), nullptr);
    f.root().flushPendingUpdate();
    f.graph->flushPendingRebuild();
    // The root is fetched again because the rebuild replaced it. It now holds the four earlier
    // children and "d".
    EXPECT_EQ (f.root().getNumChildComponents(), 5);
}

TEST (ContainerComponent, AClickInsertsAfterTheSelectedNode)
{
    GraphFixture f (threeNodeChain);
    // Starts at -2 because -1 is a real result of the call, so a value left untouched would stand
    // out.
    int index = -2;

    EXPECT_EQ (f.root().findInsertTarget (index), nullptr) << "no selection, no insert position";

    // A selected node: its container, right after it.
    f.network.addToSelection (f.network.getNodeWithId ("b"), {});
    EXPECT_EQ (f.root().findInsertTarget (index), &f.root());
    EXPECT_EQ (index, 2);

    f.network.addToSelection (f.network.getNodeWithId ("s2"), {});
    EXPECT_EQ (f.root().findInsertTarget (index), f.containerOf ("side"));
    EXPECT_EQ (index, 2);

    // A selected container with a parent: that container, at its insert position.
    f.network.addToSelection (f.network.getNodeWithId ("side"), {});
    EXPECT_EQ (f.root().findInsertTarget (index), f.containerOf ("side"));
    // The mouse is not over the split, so its insert position is -1, and the call passes that on
    // in place of an index.
    EXPECT_EQ (index, -1);
}

TEST (ContainerComponent, AClickOpensTheNodeBrowserInTheGraphsViewportWhereItFits)
{
    // Created before the viewports of all cases and shared by them, so it outlives every graph
    // shown in this test.
    auto network = std::make_unique<DspNetwork> (parseNetwork (threeNodeChain), nullptr);
    kobu::PooledUIUpdater updater;

    juce::Point<int> popupSize;
    {
        // Builds the browser once only to learn its size, in a block of its own so that it is gone
        // before the first case. The cases are relative to this size and stay right if the
        // browser's layout changes.
        KeyboardPopup measure (network->getRootNode(), 0, &updater);
        popupSize = { measure.getWidth(), measure.getHeight() };
    }

    // How much larger than the browser the viewport is, each way.
    struct Case { const char* name; int wider, higher; bool shown; };
    // The border lies between three and four pixels: a browser that is up to 3 pixels too large is
    // still shown, while 4 in one direction alone is enough to refuse it.
    const Case cases[] = {
        { "a roomy viewport", 400, 300, true },
        { "as large as the browser", 0, 0, true },
        { "three pixels smaller each way", -3, -3, true },
        { "four pixels narrower", -4, 0, false },
        { "four pixels lower", 0, -4, false },
    };

    // The browser inserts after the selected node.
    network->addToSelection (network->getNodeWithId ("b"), {});

    for (const auto& c : cases)
    {
        kobu::ZoomableViewport viewport;
        viewport.setSize (popupSize.x + c.wider, popupSize.y + c.higher);
        auto* root = showGraphIn (viewport, *network, updater);
        ASSERT_NE (root, nullptr);

        root->mouseDown (gesturetest::mouseEventOn (*root, {}));
        auto* window = viewport.getCurrentModalWindow();
        // Expects a window exactly in the cases that fit, so a missing and an unwanted window both
        // fail.
        ASSERT_EQ (window != nullptr, c.shown) << c.name;

        if (window != nullptr)
        {
            EXPECT_NE (dynamic_cast<KeyboardPopup*> (window->getContent()), nullptr) << c.name;
        }

        // (The viewport, with the browser and the graph, goes before the network.)
    }
}

TEST (ContainerComponent, AClickOpensABrowserForEveryBoxWithAnInsertPositionAndTheDeepestStays)
{
    auto network = std::make_unique<DspNetwork> (parseNetwork (threeNodeChain), nullptr);
    kobu::PooledUIUpdater updater;

    kobu::ZoomableViewport viewport;
    // Large enough that the browser's size cannot be the reason for a missing window.
    viewport.setSize (2000, 2000);
    auto* root = showGraphIn (viewport, *network, updater);
    ASSERT_NE (root, nullptr);

    juce::Array<ContainerComponent*> containers;
    ContainerComponent::collectShowingContainers (viewport.getContentComponent(), containers);
    // The containers are listed from the outside in, so the last one is the split; the assertion
    // makes sure of it before the test relies on it.
    auto* side = containers.getLast();
    ASSERT_EQ (side->getNode(), network->getNodeWithId ("side"));

    // The mouse over an insert marker of each box (as when one box was left without its exit).
    for (auto* c : { root, side })
    {
        // Looks for the first point of the box with a drop index and moves the mouse there,
        // without assuming where the markers lie. Every second column is enough, since only one
        // hit is needed.
        bool placed = false;

        for (int y = 0; y < c->getHeight() && ! placed; ++y)
        {
            for (int x = 0; x < c->getWidth() && ! placed; x += 2)
            {
                if (c->getDropIndexAt ({ x, y }) != -1)
                {
                    c->mouseMove (gesturetest::mouseEventOn (*c, {}).withNewPosition (juce::Point<float> ((float) x, (float) y)));
                    placed = true;
                }
            }
        }

        ASSERT_NE (c->getInsertPosition(), -1) << c->getNode()->getId();
    }

    // The targets come from the outer to the inner box, each with the position its own mouse move
    // left. This order decides which browser is opened last and therefore stays.
    const auto targets = root->findInsertTargets();
    ASSERT_EQ (targets.size(), 2);
    EXPECT_EQ (targets[0].component, root);
    EXPECT_EQ (targets[0].index, root->getInsertPosition());
    EXPECT_EQ (targets[1].component, side);
    EXPECT_EQ (targets[1].index, side->getInsertPosition());

    // One browser is shown at a time: the one opened last, for the inner box at its position.
    root->mouseDown (gesturetest::mouseEventOn (*root, {}));
    auto* window = viewport.getCurrentModalWindow();
    ASSERT_NE (window, nullptr);
    auto* popup = dynamic_cast<KeyboardPopup*> (window->getContent());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getContainer(), side->getNode());
    EXPECT_EQ (popup->getInsertionIndex(), side->getInsertPosition());
}

//==============================================================================
TEST (ContainerDragAndDrop, MovingTheSecondBelowTheThirdPutsItLastAndUndoes)
{
    GraphFixture f (threeNodeChain);
    const juce::StringArray before { "a", "b", "c", "side" };
    ASSERT_EQ (f.childIds ("n"), before);

    auto& root = f.root();
    auto* dragged = root.getChildComponent (1);
    // Two pixels under the middle of "c" is past its border, so the index becomes 3, after "c".
    const auto belowThird = root.getChildComponent (2)->getBounds().getCentre().translated (0, 2);

    ASSERT_TRUE (f.graph->startNodeDrag (*dragged, { 5, 5 }, false));
    EXPECT_EQ (f.graph->getDraggedComponent(), dragged);
    // The placeholder keeps the dragged box's index, so the other children do not move up and drop
    // indices count as before the drag.
    EXPECT_NE (dynamic_cast<DeactivatedComponent*> (root.getChildComponent (1)), nullptr) << "a placeholder where it was";

    // The graph takes positions in its own coordinates, so a point found in the root box has to be
    // converted.
    f.graph->dragNodeTo (f.graph->getLocalPoint (&root, belowThird), false);
    EXPECT_EQ (f.graph->getCurrentDropTarget(), static_cast<NodeDropTarget*> (&root));
    EXPECT_EQ (root.getDropIndex(), 3);

    f.graph->endNodeDrag();
    // Index 3 was counted with "b" still in its place. Taking "b" out moves "c" from 2 to 1, so
    // the node lands at 2 and not at 3.
    EXPECT_EQ (f.childIds ("n"), juce::StringArray ({ "a", "c", "b", "side" }));
    EXPECT_EQ (f.graph->getDraggedComponent(), nullptr);
    // Lets the rebuild that the move asked for finish before the undo changes the tree again.
    kobu::test::dispatchPendingMessages();

    EXPECT_TRUE (f.network.undo());
    EXPECT_EQ (f.childIds ("n"), before);
}

TEST (ContainerDragAndDrop, AHeaderDragCarriesTheBoxAndDropsIt)
{
    GraphFixture f (threeNodeChain);
    auto& root = f.root();
    auto& header = root.getChildComponent (0)->getHeader();
    const juce::Point<int> down (40, 10);

    // Short of the threshold the box stays in its container.
    header.mouseDrag (mouseAt (header, down.translated (0, 20), down));
    EXPECT_EQ (f.graph->getDraggedComponent(), nullptr);

    // Beyond it, the graph carries the box; the drop goes below the third node, with Alt.
    const auto target = root.getChildComponent (2)->getBounds().getCentre().translated (0, 2);
    header.mouseDrag (mouseAt (header, down.translated (0, 40), down));
    ASSERT_NE (f.graph->getDraggedComponent(), nullptr);
    EXPECT_NE (f.graph->getDraggedComponent()->getCachedComponentImage(), nullptr) << "the carried box is drawn from an image";
    // The events go on to the same header although the graph now carries its box; the target is
    // converted to the header's coordinates, which move with it.
    header.mouseDrag (mouseAt (header, header.getLocalPoint (&root, target), down, juce::ModifierKeys::altModifier));
    EXPECT_EQ (root.getDropIndex(), 3);

    header.mouseUp (mouseAt (header, header.getLocalPoint (&root, target), down, juce::ModifierKeys::altModifier));
    kobu::test::dispatchPendingMessages();

    const auto ids = f.childIds ("n");
    // With Alt the original keeps its place, so the copy goes in at index 3 unshifted: "a", "b",
    // "c", the copy, "side".
    ASSERT_EQ (ids.size(), 5) << "a copy joined";
    EXPECT_EQ (ids[0], "a");
    EXPECT_EQ (f.network.getNodeWithId (ids[3])->getValueTree()["FactoryPath"].toString(), "math.add");
    EXPECT_EQ (ids[4], "side");
}

TEST (ContainerDragAndDrop, AHeaderDropCopiesExactlyWhenAltWasHeldAtTheLastDragStep)
{
    // The columns give Alt at the last drag step and at the release separately, and the expected
    // result equals the first of them in each row.
    const struct { const char* what; bool altAtLastStep, altAtRelease, copies; } cases[] = {
        { "Alt held throughout",                true,  true,  true },
        { "Alt let go just before the release", true,  false, true },
        { "Alt pressed only at the release",    false, true,  false },
        { "no Alt",                             false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GraphFixture f (threeNodeChain);
        auto& root = f.root();
        auto& header = root.getChildComponent (0)->getHeader();
        const juce::Point<int> down (40, 10);
        const auto alt = [] (bool held) { return held ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys(); };

        const auto target = root.getChildComponent (2)->getBounds().getCentre().translated (0, 2);
        // This step has the opposite Alt state of the next one, so a drop that went by the start
        // of the drag would fail every row.
        header.mouseDrag (mouseAt (header, down.translated (0, 40), down, alt (! c.altAtLastStep)));
        ASSERT_NE (f.graph->getDraggedComponent(), nullptr);
        header.mouseDrag (mouseAt (header, header.getLocalPoint (&root, target), down, alt (c.altAtLastStep)));
        EXPECT_EQ (f.graph->isCopyDrag(), c.altAtLastStep) << "the marker shows what the drop will do";

        header.mouseUp (mouseAt (header, header.getLocalPoint (&root, target), down, alt (c.altAtRelease)));
        kobu::test::dispatchPendingMessages();

        const auto ids = f.childIds ("n");
        EXPECT_EQ (ids.size(), c.copies ? 5 : 4);
        EXPECT_EQ (ids.contains ("a"), true);
        // A move leaves "b" first, as in "b", "c", "a", "side"; a copy keeps "a" in front.
        EXPECT_EQ (ids[0] == "a", c.copies) << "a move takes the node from its place";
    }
}

TEST (ContainerDragAndDrop, TheCarriedBoxShowsTheCopyMarkerWhileAltIsHeld)
{
    GraphFixture f (threeNodeChain);
    auto& root = f.root();
    // The graph is made at least 600 by 400, so the marker's square around the carried box lies
    // inside the painted image.
    f.graph->setSize (juce::jmax (f.graph->getWidth(), 600), juce::jmax (f.graph->getHeight(), 400));
    auto& header = root.getChildComponent (0)->getHeader();
    const juce::Point<int> down (40, 10);

    header.mouseDrag (mouseAt (header, down.translated (0, 40), down));
    auto* carried = f.graph->getDraggedComponent();
    ASSERT_NE (carried, nullptr);

    // The white pixels of the marker's square in the middle of the carried box, as the graph
    // draws it.
    const auto markerPixels = [&]
    {
        juce::Image image (juce::Image::ARGB, f.graph->getWidth(), f.graph->getHeight(), true);
        {
            juce::Graphics g (image);
            f.graph->paintEntireComponent (g, false);
        }

        // Takes the middle from the box's present bounds, so the square follows it if a drag step
        // moves it.
        const auto square = juce::Rectangle<int> (32, 32).withCentre (carried->getBounds().getCentre());
        int n = 0;

        for (int y = square.getY(); y < square.getBottom(); ++y)
            for (int x = square.getX(); x < square.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

        return n;
    };

    // Drag steps that leave the box where it is: only Alt changes.
    const auto at = f.graph->getLocalPoint (&header, down.translated (0, 40));
    const auto step = [&] (bool alt) { f.graph->dragNodeTo (at, alt); };

    step (false);
    // The box may have bright pixels of its own in the square, so the counts are compared with
    // this one and not with zero.
    const auto without = markerPixels();
    step (true);
    // The margin of 20 pixels keeps a few changed edge pixels from passing as the marker.
    EXPECT_GT (markerPixels(), without + 20) << "Alt shows the marker";
    step (false);
    EXPECT_EQ (markerPixels(), without) << "letting Alt go takes it away";

    // Ends the drag, so that the box is no longer carried when the fixture is taken down.
    header.mouseUp (mouseAt (header, down.translated (0, 40), down));
    kobu::test::dispatchPendingMessages();
}

TEST (ContainerComponent, TheRootButtonAndF3ShowTheContainerAsRoot)
{
    GraphFixture f (threeNodeChain);

    f.containerOf ("side")->getRootButton().triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.graph->getDisplayedRoot(), f.network.getNodeWithId ("side"));

    EXPECT_TRUE (f.graph->getRootUndoManager().undo());
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.graph->getDisplayedRoot(), f.network.getRootNode());

    // The key handler returns true when it used the key; the change of root itself arrives through
    // the messages dispatched next.
    EXPECT_TRUE (f.containerOf ("side")->keyPressed (juce::KeyPress (juce::KeyPress::F3Key)));
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (f.graph->getDisplayedRoot(), f.network.getNodeWithId ("side"));
    // F3 works only without modifiers: with shift the box returns false and the key stays free for
    // other handlers.
    EXPECT_FALSE (f.root().keyPressed (juce::KeyPress (juce::KeyPress::F3Key, juce::ModifierKeys::shiftModifier, 0)));
}

TEST (ContainerDragAndDrop, DroppingWhereItWasOrNowhereChangesNothing)
{
    GraphFixture f (threeNodeChain);
    const auto before = f.childIds ("n");

    // Back at its own place.
    {
        auto& root = f.root();
        auto* dragged = root.getChildComponent (1);
        // One pixel above its own middle gives the index the box already has, 1, so the drop must
        // leave the order alone.
        const auto overItself = dragged->getBounds().getCentre().translated (0, -1);
        ASSERT_TRUE (f.graph->startNodeDrag (*dragged, {}, false));
        f.graph->dragNodeTo (f.graph->getLocalPoint (&root, overItself), false);
        EXPECT_EQ (root.getDropIndex(), 1);
        f.graph->endNodeDrag();
        EXPECT_EQ (f.childIds ("n"), before);
    }

    // Outside every container.
    {
        // Fetched again because the drop before may have rebuilt the boxes; the two blocks keep
        // old references from being used by mistake.
        auto& root = f.root();
        ASSERT_TRUE (f.graph->startNodeDrag (*root.getChildComponent (0), {}, false));
        // A point beyond the graph's lower right corner lies in no container, so there is no drop
        // target and the end of the drag has nowhere to put the node.
        f.graph->dragNodeTo ({ f.graph->getWidth() + 50, f.graph->getHeight() + 50 }, false);
        EXPECT_EQ (f.graph->getCurrentDropTarget(), nullptr);
        f.graph->endNodeDrag();
        EXPECT_EQ (f.childIds ("n"), before);
        EXPECT_EQ (f.root().getNumChildComponents(), 4) << "the rebuild restores the boxes";
    }

    kobu::test::dispatchPendingMessages();
}

TEST (ContainerDragAndDrop, AltInsertsACopyWithNewIdsIntoAnotherContainer)
{
    GraphFixture f (threeNodeChain);
    auto& root = f.root();
    auto& side = *f.containerOf ("side");

    // Drag "a" into the split, after its last child, with Alt held during the drag.
    ASSERT_TRUE (f.graph->startNodeDrag (*root.getChildComponent (0), {}, false));
    // Five pixels right of the last child's middle is past its border, which gives index 2 in a
    // split of two.
    const auto pastLast = side.getChildComponent (1)->getBounds().getCentre().translated (5, 0);
    f.graph->dragNodeTo (f.graph->getLocalPoint (&side, pastLast), true);
    EXPECT_EQ (f.graph->getCurrentDropTarget(), static_cast<NodeDropTarget*> (&side));
    EXPECT_EQ (root.getDropIndex(), -1) << "the container left shows nothing";
    f.graph->endNodeDrag();

    EXPECT_EQ (f.childIds ("n"), juce::StringArray ({ "a", "b", "c", "side" })) << "the original stays";
    const auto inSide = f.childIds ("side");
    ASSERT_EQ (inSide.size(), 3);
    EXPECT_EQ (inSide[0], "s1");
    // The copy needs an id of its own, since nodes are looked up by id and a second "a" could not
    // be told from the first.
    EXPECT_NE (inSide[2], "a");
    EXPECT_EQ (f.network.getNodeWithId ("side")->getValueTree().getChildWithName ("Nodes").getChild (2)["FactoryPath"].toString(), "math.add");
    EXPECT_NE (f.network.getNodeWithId (inSide[2]), nullptr) << "the copy has a node";

    kobu::test::dispatchPendingMessages();
    // A single undo removes the copy completely, so the insertion and the new ids form one step.
    EXPECT_TRUE (f.network.undo());
    EXPECT_EQ (f.childIds ("side"), juce::StringArray ({ "s1", "s2" }));
}

TEST (ContainerDragAndDrop, ALassoSelectsOnlyTheOutermostNodes)
{
    GraphFixture f (threeNodeChain);
    auto& root = f.root();
    auto& side = *f.containerOf ("side");

    // Over the split and its children: the split alone, never the network's root.
    juce::Array<juce::WeakReference<NodeBase>> items;
    // The area is given in the graph's coordinates, whichever container does the search. As the
    // split itself is covered, its children are left out.
    root.findLassoItemsInArea (items, f.graph->getLocalArea (&side, side.getLocalBounds()));
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0].get(), f.network.getNodeWithId ("side"));

    // From inside the split: its children.
    items.clear();
    // The container that searches is not a candidate itself, so from inside the split the same
    // area yields "s1" and "s2".
    side.findLassoItemsInArea (items, f.graph->getLocalArea (&side, side.getLocalBounds()));
    ASSERT_EQ (items.size(), 2);
    EXPECT_EQ (items[0].get(), f.network.getNodeWithId ("s1"));

    // Over everything: the four children of the root.
    items.clear();
    root.findLassoItemsInArea (items, f.graph->getLocalBounds());
    // "a", "b", "c" and "side": the two nodes inside the split are covered as well but do not add
    // to the count.
    EXPECT_EQ (items.size(), 4);

    // The gesture inside the split: shift down starts it, the drag selects what it covers.
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Free ground inside the split: under the title bar of 24, and above and left of the first
    // child at (10, 58).
    const juce::Point<int> start (2, 30);
    side.mouseDown (mouseAt (side, start, start, shift));
    ASSERT_TRUE (side.isLassoActive());

    const auto end = side.getLocalBounds().getBottomRight().translated (-2, -2);
    // Without shift during the drag the covered nodes become the selection; the later drag with
    // shift adds to it instead.
    side.mouseDrag (mouseAt (side, end, start));
    ASSERT_EQ (f.network.getSelection().size(), 2);
    EXPECT_TRUE (f.network.isSelected (f.network.getNodeWithId ("s1")));
    EXPECT_TRUE (f.network.isSelected (f.network.getNodeWithId ("s2")));

    side.mouseUp (mouseAt (side, end, start));
    EXPECT_FALSE (side.isLassoActive());

    // With command held at the start the earlier selection stays; shift during the drag adds.
    const auto firstBox = root.getChildComponent (0)->getBounds();
    // The events are handed directly to the root box, so the start point may lie on a child
    // without the child taking the click. "s1" and "s2" are kept and "a" joins them, which makes
    // three.
    root.mouseDown (mouseAt (root, firstBox.getTopLeft().translated (1, 1), firstBox.getTopLeft().translated (1, 1),
                             juce::ModifierKeys (shift | juce::ModifierKeys::commandModifier)));
    root.mouseDrag (mouseAt (root, firstBox.getBottomRight().translated (-1, -1), firstBox.getTopLeft().translated (1, 1), shift));
    EXPECT_EQ (f.network.getSelection().size(), 3);
    EXPECT_TRUE (f.network.isSelected (f.network.getNodeWithId ("a")));
    root.mouseUp (mouseAt (root, firstBox.getBottomRight(), firstBox.getTopLeft()));
}

TEST (ContainerDragAndDrop, ALassoWithShiftSelectsExactlyItsNodesAndTheEarlierSelection)
{
    // The split selected, then a lasso inside it with command at the start (the selection
    // stays) and shift during the drag (it is added): the split and both its children, in the
    // lasso's order, with one change message per drag step.
    GraphFixture f (threeNodeChain);
    auto& side = *f.containerOf ("side");
    // Selected before the listener is added, so its counter starts at zero and counts only what
    // the lasso does.
    f.network.addToSelection (f.network.getNodeWithId ("side"), {});

    CountingSelectionListener listener;
    f.network.addSelectionListener (&listener);

    const auto shift = juce::ModifierKeys::shiftModifier;
    const juce::Point<int> start (2, 30);
    const auto end = side.getLocalBounds().getBottomRight().translated (-2, -2);
    side.mouseDown (mouseAt (side, start, start, juce::ModifierKeys (shift | juce::ModifierKeys::commandModifier)));
    ASSERT_EQ (f.network.getSelection().size(), 1) << "command keeps the earlier selection";

    side.mouseDrag (mouseAt (side, end, start, shift));
    // The split stays in the selection beside its own children: leaving out nested nodes applies
    // to what the lasso finds, not to what was selected before.
    ASSERT_EQ (f.network.getSelection().size(), 3);

    for (const auto* id : { "side", "s1", "s2" })
        EXPECT_TRUE (f.network.isSelected (f.network.getNodeWithId (id))) << id;

    // Two nodes are added but one message is sent, so the drag step has to build the whole
    // selection first and then set it once.
    EXPECT_EQ (listener.numChanges, 1);

    side.mouseDrag (mouseAt (side, end, start, shift));
    EXPECT_EQ (listener.numChanges, 1) << "the same result is no change";

    side.mouseUp (mouseAt (side, end, start));
    // The listener is declared after the fixture and is destroyed before it, so it must be taken
    // out of the network while both exist.
    f.network.removeSelectionListener (&listener);
}

//==============================================================================
namespace
{
    // ShowClones is off and no range is set, so the graph starts with the first of the five clones
    // and the display beside it.
    const char* cloneRangeNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="clones" FactoryPath="container.clone" ShowClones="0">
        <Nodes>
          <Node ID="c1" FactoryPath="container.chain"/>
          <Node ID="c2" FactoryPath="container.chain"/>
          <Node ID="c3" FactoryPath="container.chain"/>
          <Node ID="c4" FactoryPath="container.chain"/>
          <Node ID="c5" FactoryPath="container.chain"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";
} // namespace

TEST (CloneRangeDisplay, HiddenClonesAreCountedAndTheRangeIsAsked)
{
    GraphFixture f (cloneRangeNetwork);
    auto& clones = *f.containerOf ("clones");
    auto* node = f.network.getNodeWithId ("clones");

    ASSERT_EQ (clones.getNumChildComponents(), 1) << "only the first clone";
    ASSERT_NE (clones.getCloneDisplay(), nullptr);
    // Five clones less the one shown. The empty brackets stand for a range that has not been set.
    EXPECT_EQ (clones.getCloneDisplay()->getCountText(), "+4");
    EXPECT_EQ (clones.getCloneDisplay()->getRangeText(), "[]");
    EXPECT_EQ (clones.getCloneDisplay()->getTooltip(), "Click to edit range of displayed clones");

    // Cancelling keeps the range: the empty answer is not stored.
    node->getValueTree().setProperty ("DisplayedClones", "1,3", nullptr);
    {
        ScopedAnswer cancel (false, {});
        // Makes the children again for the new range. The display is fetched anew after each
        // refresh, since the earlier one may have been replaced.
        clones.refreshChildComponents();
        ASSERT_NE (clones.getCloneDisplay(), nullptr);
        clones.getCloneDisplay()->askForRange();
        EXPECT_EQ (node->getValueTree()["DisplayedClones"].toString(), "1,3");
        // The proposed text does not come from the stored range, which is "1,3" at this point.
        EXPECT_EQ (cancel.lastProposal, "1-3,5,8");
        EXPECT_TRUE (cancel.lastMessage.endsWith ("> Number of clones: **5**"));
    }

    // "2-4" is stored exactly and undoes.
    {
        ScopedAnswer answer (true, "2-4");
        // A transaction of its own keeps the answer apart from earlier edits, so the one undo
        // below takes back just this range. The "1,3" was written without an undo manager and is
        // what comes back.
        f.network.getUndoManager()->beginNewTransaction();
        clones.getCloneDisplay()->askForRange();
        EXPECT_EQ (node->getValueTree()["DisplayedClones"].toString(), "2-4");
        clones.refreshChildComponents();
        // "2-4" covers three clones, which leaves 5 - 3 = 2 hidden.
        EXPECT_EQ (clones.getNumChildComponents(), 3);
        EXPECT_EQ (clones.getCloneDisplay()->getCountText(), "+2");
        EXPECT_TRUE (f.network.undo());
        EXPECT_EQ (node->getValueTree()["DisplayedClones"].toString(), "1,3");
    }

    // All clones named: the display stays with nothing hidden.
    node->getValueTree().setProperty ("DisplayedClones", "1-5", nullptr);
    clones.refreshChildComponents();
    EXPECT_EQ (clones.getNumChildComponents(), 5);
    ASSERT_NE (clones.getCloneDisplay(), nullptr);
    // ShowClones is still off, so the display stays in place and counts zero instead of vanishing.
    EXPECT_EQ (clones.getCloneDisplay()->getCountText(), "+0");
}

TEST (CloneRangeDisplay, TheRangeIsWrittenInTheEmbeddedCodeFace)
{
    // Set up before the fixture, so the boxes are made and painted with the product's fonts, and
    // it lasts until they are gone.
    test::ScopedProductLookAndFeel productLook;
    GraphFixture f (cloneRangeNetwork);
    auto& clones = *f.containerOf ("clones");
    f.network.getNodeWithId ("clones")->getValueTree().setProperty ("DisplayedClones", "2-4", nullptr);
    clones.refreshChildComponents();

    auto* display = clones.getCloneDisplay();
    ASSERT_NE (display, nullptr);
    // The recording takes its size from the display, so an empty one would record nothing and the
    // counts would fail for the wrong reason.
    ASSERT_FALSE (display->getBounds().isEmpty());

    kobu::test::RecordingGraphics rg (display->getWidth(), display->getHeight());
    display->paintEntireComponent (rg.get(), false);

    int rangeGlyphs = 0, countGlyphs = 0;

    // Each drawn character is recorded as one glyph. They are sorted by typeface, the range in the
    // monospaced face and the count in the bold one, and a glyph in another face fails the test.
    for (const auto& fill : rg.getFills())
    {
        if (fill.kind != kobu::test::RecordedFill::Kind::glyph)
            continue;

        if (test::usesEmbeddedMonospacedFace (fill.font))
            ++rangeGlyphs;
        else if (fill.font.getTypefacePtr() == kobu::StaticTypefaces::getBold())
            ++countGlyphs;
        else
            ADD_FAILURE() << "a glyph in " << fill.font.getTypefacePtr()->getName();
    }

    // "[2-4]" has five characters and "+2" has two. Matching numbers show that neither text was
    // shortened or drawn in the other's face.
    EXPECT_EQ (rangeGlyphs, juce::String ("[2-4]").length());
    EXPECT_EQ (countGlyphs, display->getCountText().length());
}

TEST (CloneRangeDisplay, GhostBoxesStepDownWithFallingAlpha)
{
    juce::Array<juce::Rectangle<float>> boxes;
    juce::Array<float> alphas;

    // 8 hidden in 300 x 128: 280 x 108 inside, a step of 12.5.
    DuplicateComponent::getGhostBoxes ({ 300, 128 }, 8, boxes, alphas);
    ASSERT_GE (boxes.size(), 8);
    // The step is 108 / 8 - 1 = 12.5, and boxes are one pixel apart: 10 + 12.5 + 1 = 23.5, then
    // 37. Each box is also inset by one pixel on both sides, so the second is 278 wide from x 11.
    EXPECT_EQ (boxes[0], juce::Rectangle<float> (10.0f, 10.0f, 280.0f, 12.5f));
    EXPECT_EQ (boxes[1], juce::Rectangle<float> (11.0f, 23.5f, 278.0f, 12.5f));
    EXPECT_EQ (boxes[2].getY(), 37.0f);
    EXPECT_NEAR (alphas[0], 0.9f, 1.0e-5f);
    EXPECT_NEAR (alphas[1], 0.8f, 1.0e-5f);
    // The alpha falls by 0.1 per box from 0.9, so the eighth is the first to reach the lower
    // limit.
    EXPECT_NEAR (alphas.getLast(), 0.2f, 1.0e-5f) << "never below 0.2";

    // None hidden counts as one: a single box over the area (its step is the height - 1).
    boxes.clear();
    // Both arrays are emptied between the calls, so that the sizes checked next count the boxes of
    // one call only.
    alphas.clear();
    DuplicateComponent::getGhostBoxes ({ 300, 128 }, 0, boxes, alphas);
    ASSERT_EQ (boxes.size(), 1);
    EXPECT_EQ (boxes[0], juce::Rectangle<float> (10.0f, 10.0f, 280.0f, 107.0f));

    // Higher than wide: the boxes step to the right.
    boxes.clear();
    alphas.clear();
    DuplicateComponent::getGhostBoxes ({ 100, 200 }, 4, boxes, alphas);
    ASSERT_GE (boxes.size(), 2);
    // Inside 80 by 180 the step is now taken from the width: 80 / 4 - 1 = 19, and the second box
    // starts at 10 + 19 + 1 = 30. Here y stays at 10 and the height drops by one per box.
    EXPECT_EQ (boxes[0], juce::Rectangle<float> (10.0f, 10.0f, 19.0f, 180.0f));
    EXPECT_EQ (boxes[1], juce::Rectangle<float> (30.0f, 10.0f, 19.0f, 179.0f));
}

//==============================================================================
namespace
{
    // The order of the two connections matters: the test expects the cables in this order, "left"
    // before "right". The source sits in another container than its targets, so the cables cross
    // box borders.
    const char* modulatedNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="mods" FactoryPath="container.modchain">
        <Nodes>
          <Node ID="rnd" FactoryPath="control.random">
            <ModulationTargets>
              <Connection NodeId="left" ParameterId="Value"/>
              <Connection NodeId="right" ParameterId="Value"/>
            </ModulationTargets>
          </Node>
        </Nodes>
      </Node>
      <Node ID="split" FactoryPath="container.split">
        <Nodes>
          <Node ID="left" FactoryPath="math.mul"/>
          <Node ID="right" FactoryPath="math.add"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";
} // namespace

TEST (GraphCables, AModulationSourceDrawsACableToEveryShownTarget)
{
    // Must come before the fixture, because the graph asks for the nodes' editors while it makes
    // the boxes, and the random node's editor holds the source that the cables start from.
    control::Factory::installEditors();
    GraphFixture f (modulatedNetwork);

    const auto cables = f.graph->getCables();
    ASSERT_EQ (cables.size(), 2);

    auto* source = dynamic_cast<ModulationSourceBaseComponent*> (cables[0].source);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getSourceNodeFromParent(), f.network.getNodeWithId ("rnd"));

    for (int i = 0; i < 2; ++i)
    {
        auto* knob = dynamic_cast<ParameterSlider*> (cables[i].target);
        ASSERT_NE (knob, nullptr);
        // The cables are listed in the order of the source's connections.
        EXPECT_EQ (knob->getNode()->getId(), i == 0 ? "left" : "right");
        // A cable ends at the top middle of the knob, converted to the graph's coordinates since
        // knob and source have different parents.
        EXPECT_EQ (cables[i].end, f.graph->getLocalPoint (knob, juce::Point<float> ((float) knob->getWidth() / 2.0f, 0.0f)));
    }

    // The anchor: the published offsets from the centre and bottom edge, else the bottom middle.
    EXPECT_EQ (cables[0].start, f.graph->getLocalPoint (source, DspNetworkGraph::getCableAnchor (*source)));
    // A bare component without the two properties shows the fallback, the middle of its bottom
    // edge: 256 / 2 = 128 and 28.
    juce::Component plain;
    plain.setSize (256, 28);
    EXPECT_EQ (DspNetworkGraph::getCableAnchor (plain), juce::Point<float> (128.0f, 28.0f));
    // The offsets count from that same point, so negative values go left and up: 128 - 114 = 14
    // and 28 - 17 = 11.
    plain.getProperties().set ("circleOffsetX", -114.0);
    plain.getProperties().set ("circleOffsetY", -17.0);
    EXPECT_EQ (DspNetworkGraph::getCableAnchor (plain), juce::Point<float> (14.0f, 11.0f));

    // The cables follow the source's targets.
    auto targets = f.network.getNodeWithId ("rnd")->getValueTree().getChildWithName ("ModulationTargets");
    // No update is flushed after the removal, so getCables has to read the connections when it is
    // called and cannot return a stored list.
    targets.removeChild (0, nullptr);
    const auto left = f.graph->getCables();
    ASSERT_EQ (left.size(), 1);
    // The remaining cable must end where the second one did before, which proves that the right
    // connection was dropped.
    EXPECT_EQ (left[0].end, cables[1].end) << "the one to the right node";
}

} // namespace vantra

namespace vantra
{

TEST (ContainerCables, ASidechainContainerShowsTheChannelsItsChildrenProcess)
{
    // In a stereo network the sidechain's children see four channels, the other containers'
    // children the network's two.
    GraphFixture f (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="side" FactoryPath="container.sidechain">
        <Nodes>
          <Node ID="a" FactoryPath="math.add"/>
        </Nodes>
      </Node>
      <Node ID="plain" FactoryPath="container.chain">
        <Nodes>
          <Node ID="b" FactoryPath="math.add"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)");

    // The channel count is set before preparing, because prepareToPlay is what hands it down to
    // the containers; the boxes were made earlier and ask for it when called.
    f.network.setNumChannels (2);
    f.network.prepareToPlay (44100.0, 512);

    ASSERT_NE (f.containerOf ("side"), nullptr);
    ASSERT_NE (f.containerOf ("plain"), nullptr);
    // The sidechain doubles the network's two channels for its children, and its cables follow the
    // children. The plain chain beside it and the root show that the doubling stays inside that
    // container.
    EXPECT_EQ (f.containerOf ("side")->getNumCableChannels(), 4);
    EXPECT_EQ (f.containerOf ("plain")->getNumCableChannels(), 2);
    EXPECT_EQ (f.root().getNumCableChannels(), 2);
}

} // namespace vantra
