// Showing a container as the graph's root: the undoable switch, the zoom step of the
// snapshot (inwards and outwards), the rebuild after 350 ms, and a graph that goes before its
// posted rebuild.

#include "NodeBoxTestNodes.h"

#include "nodegraph/ui/DspNetworkGraph.h"
#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "ui/widgets/ZoomableViewport.h"
#include "support/Display.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace boxtest;

namespace
{
    // Builds a network whose root holds one container, "inner", and shows it in a graph inside an
    // 800 by 600 viewport. The graph is handed over to the viewport, so the fixture only keeps
    // pointers to the graph and to the container's node.
    struct NavigationFixture
    {
        NavigationFixture()
        {
            juce::ValueTree inner ("Node", { { "ID", "inner" }, { "FactoryPath", "container.chain" } });
            // The container is added as plain tree data, without an undo manager; the lookup on
            // the next line then fetches the node object that the network made for it.
            net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (inner, nullptr);
            container = net.network.getNodeWithId ("inner");

            viewport.setSize (800, 600);
            auto g = std::make_unique<DspNetworkGraph> (net.network, &updater);
            // The pointer is taken before the move, since g is empty afterwards.
            graph = g.get();
            viewport.setContent (std::move (g));
            graph->resizeNodes();
        }

        // The order of these members matters. They are destroyed in reverse, so the viewport and
        // the graph in it go while the updater and the network, both handed to the graph, still
        // exist.
        ChainNetwork net;
        kobu::PooledUIUpdater updater;
        kobu::ZoomableViewport viewport;
        // Borrowed from the viewport; it dangles once the viewport's content has been replaced.
        DspNetworkGraph* graph = nullptr;
        // Null when the network finds no node with that id, which the ASSERT_NE at the start of a
        // test catches.
        NodeBase* container = nullptr;
    };
} // namespace

TEST (GraphRootNavigation, EnteringAndLeavingZoomTheSnapshotAndRebuildLater)
{
    NavigationFixture f;
    ASSERT_NE (f.container, nullptr) << f.net.network.getLastCreationError();

    // The cases share one fixture and depend on their order: the second leaves the container that
    // the first has entered.
    const struct
    {
        const char* name;
        bool enter;
        float step;
    } cases[] = {
        { "into the container", true, DspNetworkGraph::zoomStepInwards },
        { "back out to the network's root", false, DspNetworkGraph::zoomStepOutwards },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // In the second case this is 2, left by the first. It must still be 2 right after the
        // switch, although the rebuild will bring it to 0.
        const auto breadcrumbsBefore = f.graph->getNumBreadcrumbButtons();
        // Read before the switch, so that the measured span covers the whole delay. The check
        // further down is only a lower bound, as a busy machine may take longer, and the unsigned
        // subtraction also holds when the counter wraps round.
        const auto started = juce::Time::getMillisecondCounter();

        // Null stands for the network's root. The second argument decides whether the switch can
        // be undone, the third whether it zooms a snapshot and rebuilds later; with false there,
        // the breadcrumbs are new as soon as the call returns.
        f.graph->setCurrentRootNode (c.enter ? f.container : nullptr, false, true);

        // These four checks look at the state between the switch and its posted rebuild, so no
        // message may be dispatched before them.
        EXPECT_TRUE (f.viewport.hasSwapSnapshot());
        EXPECT_FLOAT_EQ (f.viewport.getSwapScaleStep(), c.step);
        EXPECT_FALSE (f.graph->isVisible()) << "the snapshot stands in for the graph";
        EXPECT_EQ (f.graph->getNumBreadcrumbButtons(), breadcrumbsBefore) << "not rebuilt yet";

        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the rebuild", [&] { return ! f.viewport.hasSwapSnapshot(); }));
        EXPECT_GE (juce::Time::getMillisecondCounter() - started, (juce::uint32) DspNetworkGraph::rebuildDelayMilliseconds);
        EXPECT_FALSE (f.viewport.hasSwapSnapshot());
        EXPECT_TRUE (f.graph->isVisible());
        EXPECT_EQ (f.graph->getDisplayedRoot(), c.enter ? f.container : f.net.network.getRootNode());
        // Inside the container there is one crumb for the network's root and one for the
        // container; at the network's root there are none.
        EXPECT_EQ (f.graph->getNumBreadcrumbButtons(), c.enter ? 2 : 0);
    }
}

TEST (GraphRootNavigation, UndoReturnsToTheParent)
{
    NavigationFixture f;
    ASSERT_NE (f.container, nullptr);

    // The shown root again records nothing.
    f.graph->setCurrentRootNode (f.net.network.getRootNode(), true, false);
    EXPECT_FALSE (f.graph->getRootUndoManager().canUndo());

    f.graph->setCurrentRootNode (f.container, true, true);
    EXPECT_EQ (f.graph->getRootUndoManager().getUndoDescription(), "show inner as root");
    // Both conditions are needed: the undo below has to start from a finished switch, not from one
    // whose snapshot is still shown.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the container shown", [&]
    {
        return f.graph->getDisplayedRoot() == f.container && ! f.viewport.hasSwapSnapshot();
    }));

    EXPECT_TRUE (f.graph->getRootUndoManager().undo());
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the parent shown again", [&]
    {
        return f.graph->getDisplayedRoot() == f.net.network.getRootNode() && ! f.viewport.hasSwapSnapshot();
    }));
    // The single transaction has moved to the redo side. Had undoing recorded a switch of its own,
    // canUndo would be true, and the new transaction would have thrown away the redo.
    EXPECT_FALSE (f.graph->getRootUndoManager().canUndo());
    EXPECT_TRUE (f.graph->getRootUndoManager().canRedo()) << "undo added no transaction of its own";
}

TEST (GraphRootNavigation, AGraphDeletedBeforeItsRebuildIsLeftAlone)
{
    NavigationFixture f;
    ASSERT_NE (f.container, nullptr);

    f.graph->setCurrentRootNode (f.container, false, true);
    // This deletes the graph while its rebuild is still pending. From here on f.graph dangles, so
    // the test touches only the message loop, which runs 100 ms past the delay to be sure that the
    // rebuild's time has come.
    f.viewport.setContent (nullptr);
    kobu::test::runMessageLoopFor (DspNetworkGraph::rebuildDelayMilliseconds + 100);   // the posted rebuild finds no graph
    SUCCEED();
}

TEST (GraphRootNavigation, BreadcrumbsShowEachContainersIconAndNameInItsColour)
{
    NavigationFixture f;
    // Set before the switch, so that the crumbs are built with it. The value goes in as a 64-bit
    // integer because 0xff3366cc, with its alpha of ff, is larger than a signed 32-bit integer can
    // hold.
    f.container->getValueTree().setProperty ("NodeColour", (juce::int64) 0xff3366cc, nullptr);
    f.graph->setCurrentRootNode (f.container, false, false);
    ASSERT_EQ (f.graph->getNumBreadcrumbButtons(), 2);

    const auto font = kobu::StaticTypefaces::getDefaultFont (14.0f);

    for (int i = 0; i < 2; ++i)
    {
        auto* b = f.graph->getBreadcrumbButton (i);
        auto* n = b->getNode();
        ASSERT_NE (n, nullptr);
        // The width follows the name: a text measuring 30.2 is rounded up to 31 and gives a button
        // 115 wide.
        EXPECT_EQ (b->getWidth(), (int) std::ceil (font.getStringWidthFloat (n->getName())) + 84) << i;
        EXPECT_EQ (b->getHeight(), 32);
        EXPECT_EQ (b->getTooltip(), "Show " + n->getName() + " as root node");
        EXPECT_EQ (b->isShownRoot(), n == f.container);
        EXPECT_FALSE (b->getNodeIcon().isEmpty()) << "the icon of its container kind";
    }

    // The shown container in its own colour; the root, hosted by no module, in the grey.
    auto* shown = f.graph->getBreadcrumbButton (1);
    EXPECT_EQ (shown->getBaseColour(), juce::Colour (0xff3366cc));
    EXPECT_EQ (f.graph->getBreadcrumbButton (0)->getBaseColour(), juce::Colour (0xff999999));

    kobu::test::RecordingGraphics g (shown->getWidth(), shown->getHeight());
    shown->paintButton (g.get(), false, false);

    bool iconInColour = false;

    // One path fill with the right first colour is enough, so the check does not depend on the
    // number or the order of the fills. A fill of another kind in that colour does not count.
    for (const auto& fill : g.getFills())
        iconInColour = iconInColour || (fill.kind == kobu::test::RecordedFill::Kind::path
                                        && fill.getFirstColour() == juce::Colour (0xff3366cc));

    EXPECT_TRUE (iconInColour) << "the frame and the icon are drawn in the container's colour";
}

} // namespace vantra

namespace vantra
{

TEST (GraphRootNavigation, ARootSwitchIsAnnouncedMarkedOnTheNetworkAndFocusesTheGraph)
{
    // Keyboard focus needs a real window, so this comes before anything is built.
    KOBU_SKIP_WITHOUT_DISPLAY();
    NavigationFixture f;
    // The node colour is set only to show later that the crumb of a modulation chain ignores it.
    juce::ValueTree mods ("Node", { { "ID", "mods" }, { "FactoryPath", "container.modchain" }, { "NodeColour", (juce::int64) 0xff3366cc } });
    f.net.network.getRootTree().getChildWithName ("Nodes").appendChild (mods, nullptr);
    auto* modChain = f.net.network.getNodeWithId ("mods");
    ASSERT_NE (modChain, nullptr) << f.net.network.getLastCreationError();

    // Collects the announced roots in order. The object is declared after the fixture and so dies
    // before the graph's broadcaster; the macro lets weak references to it turn null then.
    struct Announcements
    {
        juce::Array<NodeBase*> roots;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Announcements)
    } announced;

    // The counts of 1 and 2 below rely on no call being made for the root that is already shown at
    // this point.
    f.graph->rootBroadcaster.addListener (announced, [] (Announcements& a, NodeBase* n) { a.roots.add (n); }, false);

    // The view on a window of its own, holding the keyboard focus.
    f.viewport.setWantsKeyboardFocus (true);
    f.viewport.addToDesktop (0);
    f.viewport.setVisible (true);
    // The viewport has to hold the focus first; only then does the graph's focus after the switch
    // prove that the switch moved it.
    ASSERT_TRUE (kobu::test::giveKeyboardFocus (f.viewport));

    f.graph->setCurrentRootNode (modChain, false, false);
    EXPECT_TRUE (f.graph->hasKeyboardFocus (false)) << "the graph takes the keys";
    EXPECT_TRUE (f.net.network.isShowingSubRoot());
    // Focus and the network's mark change within the call, but the announcement arrives through
    // the message loop.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the new root announced", [&] { return announced.roots.size() == 1; }));
    EXPECT_EQ (announced.roots[0], modChain);

    // The modulation chain's crumb has the chain's own colour, whatever its node colour.
    ASSERT_EQ (f.graph->getNumBreadcrumbButtons(), 2);
    EXPECT_EQ (f.graph->getBreadcrumbButton (1)->getNode(), modChain);
    EXPECT_EQ (f.graph->getBreadcrumbButton (1)->getBaseColour(), juce::Colour (0xffbe952c));

    // A drag from a crumb scrolls the view near its edges; mouse up ends it.
    auto* crumb = f.graph->getBreadcrumbButton (0);
    // Makes a left-button drag event from a point in the viewport. The point is converted to the
    // crumb's own coordinates because the event names the crumb as its component; the last
    // argument marks the mouse as dragged.
    const auto at = [&] (juce::Point<int> inViewport)
    {
        const auto p = crumb->getLocalPoint (&f.viewport, inViewport).toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, crumb, crumb, now, p, now, 1, true);
    };

    crumb->mouseDrag (at ({ 400, 300 }));
    // At x = 790 the mouse is 10 pixels from the right edge of the 800 wide viewport, so the
    // horizontal depth becomes positive and the timer starts. The drag before it was at the
    // centre.
    crumb->mouseDrag (at ({ 790, 300 }));
    EXPECT_GT (f.viewport.getDragScrollDepth().x, 0);
    EXPECT_TRUE (f.viewport.isScrollTimerRunning());
    crumb->mouseUp (at ({ 790, 300 }));
    EXPECT_FALSE (f.viewport.isDragScrollArmed());
    EXPECT_FALSE (f.viewport.isScrollTimerRunning());

    f.graph->setCurrentRootNode (nullptr, false, false);
    EXPECT_FALSE (f.net.network.isShowingSubRoot());
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the network's root announced", [&] { return announced.roots.size() == 2; }));
    EXPECT_EQ (announced.roots[1], f.net.network.getRootNode());

    f.viewport.removeFromDesktop();
}

} // namespace vantra

namespace vantra
{

TEST (GraphRootNavigation, ReleasingACrumbShowsItsNodeAsTheRoot)
{
    NavigationFixture f;
    ASSERT_NE (f.container, nullptr);

    // Plays a whole press on a crumb: down at its centre, a drag if asked for, then up at the
    // given point of the viewport. The crumb is looked up on each call, since a root switch
    // rebuilds the crumbs.
    const auto release = [&] (int crumbIndex, juce::Point<int> inViewport, bool dragFirst)
    {
        auto* crumb = f.graph->getBreadcrumbButton (crumbIndex);
        const auto now = juce::Time::getCurrentTime();
        // The mouse-down position stays at the crumb's centre while p varies, so a far release
        // reads as a long drag.
        const auto event = [&] (juce::Point<float> p)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, crumb, crumb, now, crumb->getLocalBounds().getCentre().toFloat(),
                                     now, 1, dragFirst);
        };

        // Called through the Component base, where mouseDown is public; juce::Button overrides it
        // as protected.
        static_cast<juce::Component*> (crumb)->mouseDown (event (crumb->getLocalBounds().getCentre().toFloat()));

        const auto e = event (crumb->getLocalPoint (&f.viewport, inViewport).toFloat());

        if (dragFirst)
            crumb->mouseDrag (e);

        crumb->mouseUp (e);
    };

    const struct
    {
        const char* name;
        bool awayFromTheCrumb;
    } cases[] = {
        { "a click on the network's crumb", false },
        { "a drag from it released far away", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.graph->setCurrentRootNode (f.container, false, false);
        // Each case starts with an empty history, so canUndo and the description below speak of
        // this case alone.
        f.graph->getRootUndoManager().clearUndoHistory();
        ASSERT_EQ (f.graph->getNumBreadcrumbButtons(), 2);

        // The crumb of the shown root changes nothing and records nothing.
        const auto shownCrumb = f.graph->getBreadcrumbButton (1)->getBoundsInParent().getCentre();
        release (1, f.viewport.getLocalPoint (f.graph, shownCrumb), false);
        // A switch would come as a posted message, so the queue has to be emptied before its
        // absence means anything.
        kobu::test::dispatchPendingMessages();
        EXPECT_FALSE (f.graph->getRootUndoManager().canUndo());
        EXPECT_EQ (f.graph->getDisplayedRoot(), f.container);

        const auto rootCrumb = f.viewport.getLocalPoint (f.graph, f.graph->getBreadcrumbButton (0)->getBoundsInParent().getCentre());
        release (0, c.awayFromTheCrumb ? juce::Point<int> (700, 500) : rootCrumb, c.awayFromTheCrumb);
        // The switch waits because it takes the crumbs away, and one of them is still handling its
        // mouse up.
        EXPECT_EQ (f.graph->getDisplayedRoot(), f.container) << "switched after the mouse event";

        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the network's root shown", [&]
        {
            return f.graph->getDisplayedRoot() == f.net.network.getRootNode() && ! f.viewport.hasSwapSnapshot();
        }));

        EXPECT_EQ (f.graph->getRootUndoManager().getUndoDescription(), "show " + f.net.network.getValueTree()["ID"].toString() + " as root");
        EXPECT_EQ (f.graph->getNumBreadcrumbButtons(), 0);
    }
}

} // namespace vantra
