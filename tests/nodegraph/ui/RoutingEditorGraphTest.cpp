// The routing editors inside the graph: a local cable's show button selects and unfolds every
// node of its id and nothing else, and the global cable editor hides its node's "Value"
// slider while the node's output drives parameters, and dragging a send's editor near the
// edge of the graph's view scrolls it (and every step of the drag repaints the graph).

#include "../routing/RoutingTestNetwork.h"

#include "nodegraph/routing/Factory.h"
#include "nodegraph/routing/LocalCableHelpers.h"
#include "nodegraph/routing/ui/GlobalCableNodeEditor.h"
#include "nodegraph/routing/ui/cable_editor.h"
#include "nodegraph/routing/ui/local_cable_editor.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/NodeComponent.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "ui/widgets/ZoomableViewport.h"

#include <gtest/gtest.h>

namespace vantra::routing_tests
{

namespace
{
    juce::ValueTree graphNode (const juce::String& id, const juce::String& path, bool folded = false)
    {
        juce::ValueTree t ("Node", { { "ID", id }, { "FactoryPath", path } });

        if (folded)
            t.setProperty ("Folded", true, nullptr);

        return t;
    }

    /** Root n holds the folded chain outer (holding the folded chain inner with the folded
        local cable lc1), the local cables lc2 and lc3 (lc3 folded) and a gain g.
    */
    struct RoutingGraphFixture
    {
        RoutingGraphFixture()
        {
            routing::Factory::installEditors();

            auto inner = graphNode ("inner", "container.chain", true);
            inner.getOrCreateChildWithName ("Nodes", nullptr).appendChild (graphNode ("lc1", "routing.local_cable", true), nullptr);
            auto outer = graphNode ("outer", "container.chain", true);
            outer.getOrCreateChildWithName ("Nodes", nullptr).appendChild (inner, nullptr);

            auto nodes = network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr);
            nodes.appendChild (outer, nullptr);
            nodes.appendChild (graphNode ("lc2", "routing.local_cable"), nullptr);
            nodes.appendChild (graphNode ("lc3", "routing.local_cable", true), nullptr);
            nodes.appendChild (graphNode ("g", "core.gain"), nullptr);

            for (const auto& [id, localId] : { std::pair<const char*, const char*> { "lc1", "x" }, { "lc2", "x" }, { "lc3", "y" } })
                if (auto* n = network.getNodeWithId (id))
                    n->setNodeProperty ("LocalId", localId);
        }

        bool isFolded (const juce::String& id)      { return (bool) network.getNodeWithId (id)->getValueTree()["Folded"]; }

        juce::StringArray selectedIds()
        {
            juce::StringArray ids;

            for (const auto& n : network.getSelection())
                if (n != nullptr)
                    ids.add (n->getId());

            return ids;
        }

        ControllerHolder holder;
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network { juce::ValueTree ("Network", { { "ID", "n" } }, { graphNode ("n", "container.chain") }), &holder };
    };
} // namespace

TEST (RoutingEditorGraph, TheShowButtonSelectsAndUnfoldsEveryNodeOfItsIdAndNothingElse)
{
    RoutingGraphFixture f;
    ASSERT_NE (f.network.getNodeWithId ("lc1"), nullptr) << f.network.getLastCreationError();
    f.network.addToSelection (f.network.getNodeWithId ("g"), {});

    DspNetworkGraph graph (f.network, f.holder.mc.getGlobalUIUpdater());
    auto box = NodeComponent::createFor (f.network.getNodeWithId ("lc2"), f.holder.mc.getGlobalUIUpdater());
    graph.addAndMakeVisible (*box);

    auto* editor = dynamic_cast<routing::local_cable_base::editor*> (box->getExtraComponent());
    ASSERT_NE (editor, nullptr);
    editor->timerCallback();
    ASSERT_EQ (editor->getIdBox().getText(), "x");
    ASSERT_TRUE (editor->getShowButton().isVisible());

    editor->getShowButton().triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the selection", [&] { return f.selectedIds().contains ("lc1"); }));

    auto selected = f.selectedIds();
    selected.sort (false);
    EXPECT_EQ (selected.joinIntoString (","), "lc1,lc2") << "g is deselected, lc3 carries another id";

    for (const auto* id : { "outer", "inner", "lc1", "lc2" })
        EXPECT_FALSE (f.isFolded (id)) << id;

    EXPECT_TRUE (f.isFolded ("lc3")) << "a node of another id stays folded";

    // A node below a selected container is left to it; the empty id selects nothing.
    f.network.deselectAll();
    routing::LocalCableHelpers::showAllOccurrences (f.network, "");
    EXPECT_TRUE (f.selectedIds().isEmpty());
}

TEST (RoutingEditorGraph, TheCableEditorHidesTheValueSliderWhileItsOutputIsConnected)
{
    RoutingGraphFixture f;
    auto nodes = f.network.getRootTree().getChildWithName ("Nodes");
    nodes.appendChild (graphNode ("c", "routing.global_cable"), nullptr);
    auto* cable = f.network.getNodeWithId ("c");
    ASSERT_NE (cable, nullptr) << f.network.getLastCreationError();

    auto box = std::make_unique<DefaultParameterNodeComponent> (cable, f.holder.mc.getGlobalUIUpdater());
    box->setExtraComponent (routing::GlobalCableNode::Editor::createExtraComponent (cable, f.holder.mc.getGlobalUIUpdater()));
    auto* editor = dynamic_cast<routing::GlobalCableNode::Editor*> (box->getExtraComponentOfBox());
    ASSERT_NE (editor, nullptr);
    auto* slider = editor->findValueSlider();
    ASSERT_NE (slider, nullptr) << "the box shows the node's slider";

    auto targets = cable->getValueTree().getOrCreateChildWithName ("ModulationTargets", nullptr);
    const struct
    {
        const char* name;
        bool connect;
    } steps[] = { { "unconnected", false }, { "connected", true }, { "the connection removed", false } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);

        if (s.connect)
            targets.appendChild (juce::ValueTree ("Connection", { { "NodeId", "g" }, { "ParameterId", "Gain" } }), nullptr);
        else
            targets.removeAllChildren (nullptr);

        editor->timerCallback();
        EXPECT_EQ (editor->isOutputConnected(), s.connect);
        EXPECT_EQ (slider->isVisible(), ! s.connect);
    }
}

TEST (RoutingEditorGraph, DraggingASendEditorRepaintsTheGraphAndNearTheViewsEdgeScrollsIt)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    RoutingGraphFixture f;
    f.network.getRootTree().getChildWithName ("Nodes").appendChild (graphNode ("s", "routing.send"), nullptr);
    auto* send = f.network.getNodeWithId ("s");
    ASSERT_NE (send, nullptr) << f.network.getLastCreationError();

    /** Counts its paints. */
    struct Counting : public juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    // The window holds the graph's view and, beside it, a panel that has nothing to do with
    // the graph.
    Counting window, panel;
    kobu::ZoomableViewport viewport;
    window.setSize (800, 600);
    window.addAndMakeVisible (viewport);
    window.addAndMakeVisible (panel);
    viewport.setBounds (0, 0, 600, 600);
    panel.setBounds (600, 0, 200, 600);

    auto content = std::make_unique<juce::Component>();
    content->setSize (600, 600);
    DspNetworkGraph graph (f.network, f.holder.mc.getGlobalUIUpdater());
    content->addAndMakeVisible (graph);
    graph.setBounds (0, 0, 600, 600);
    auto box = NodeComponent::createFor (send, f.holder.mc.getGlobalUIUpdater());
    auto* editor = dynamic_cast<cable::dynamic::editor*> (box->getExtraComponent());
    ASSERT_NE (editor, nullptr);
    graph.addAndMakeVisible (*box);
    viewport.setContent (std::move (content));

    const auto at = [&] (juce::Point<int> inViewport)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto p = editor->getLocalPoint (&viewport, inViewport).toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor, editor, now, p, now, 1, false);
    };

    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the window's first paint", [&] { return window.paints > 0 && panel.paints > 0; }));
    kobu::test::runMessageLoopFor (100);
    const auto windowPaintsBefore = window.paints;
    const auto panelPaintsBefore = panel.paints;

    // A step of the drag repaints the graph (the window paints behind it), and only the graph:
    // the panel beside it is painted in the same pass when its area is marked too.
    editor->mouseDrag (at ({ 300, 300 }));
    EXPECT_EQ (viewport.getDragScrollDepth(), juce::Point<int> ()) << "the middle scrolls nothing";
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the graph to repaint as the drag goes on", [&] { return window.paints > windowPaintsBefore; }));
    EXPECT_EQ (panel.paints, panelPaintsBefore) << "a drag step repaints the graph, not the whole window";

    editor->mouseDrag (at ({ 590, 300 }));
    EXPECT_GT (viewport.getDragScrollDepth().x, 0) << "near the right edge";

    editor->mouseUp (at ({ 590, 300 }));
    EXPECT_FALSE (viewport.isDragScrollArmed());
    EXPECT_EQ (viewport.getScrollSpeed(), juce::Point<double>());
    EXPECT_FALSE (viewport.isScrollTimerRunning());
    graph.removeChildComponent (box.get());
    box = nullptr;
}

} // namespace vantra::routing_tests
