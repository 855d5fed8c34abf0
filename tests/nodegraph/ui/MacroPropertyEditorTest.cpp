// The popup that edits a parameter's or a modulation source's connections: which connections
// each view lists, its size, the search filter, the add button's sources, and the rows' text,
// colour, buttons and their posted actions (delete undoable, goto unfolding and selecting).

#include "../network/NetworkModelHelpers.h"
#include "GraphGestureTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/routing/LocalCableHelpers.h"
#include "nodegraph/ui/ConnectionEditor.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/MacroPropertyEditor.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    // outer's Macro and inner's Depth both drive osc.Value; inner's Spread drives two
    // targets; lfo1 modulates two targets; "locked" is a locked container around deep.
    const char* editorNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="outer" FactoryPath="container.chain" NodeColour="4282664004">
        <Parameters>
          <Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" Value="0.0">
            <Connections><Connection NodeId="osc" ParameterId="Value"/></Connections>
          </Parameter>
        </Parameters>
        <Nodes>
          <Node ID="lfo1" FactoryPath="core.peak">
            <ModulationTargets>
              <Connection NodeId="a" ParameterId="Value"/>
              <Connection NodeId="b" ParameterId="Value"/>
            </ModulationTargets>
          </Node>
          <Node ID="inner" FactoryPath="container.chain" Folded="1">
            <Parameters>
              <Parameter ID="Depth" MinValue="0.0" MaxValue="1.0" Value="0.0">
                <Connections><Connection NodeId="osc" ParameterId="Value"/></Connections>
              </Parameter>
              <Parameter ID="Spread" MinValue="0.0" MaxValue="1.0" Value="0.0">
                <Connections>
                  <Connection NodeId="a" ParameterId="Value"/>
                  <Connection NodeId="b" ParameterId="Value"/>
                </Connections>
              </Parameter>
            </Parameters>
            <Nodes>
              <Node ID="osc" FactoryPath="math.mul" Folded="1"/>
              <Node ID="a" FactoryPath="math.mul"/>
              <Node ID="b" FactoryPath="math.add"/>
              <Node ID="free" FactoryPath="math.add"/>
            </Nodes>
          </Node>
        </Nodes>
      </Node>
      <Node ID="locked" FactoryPath="container.chain" Locked="1" Folded="1">
        <Nodes><Node ID="deep" FactoryPath="math.mul" Folded="1"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // Each test, and each case that changes the tree, builds its own copy, so added connections,
    // cleared flags and unfolded nodes cannot leak from one check into the next.
    struct EditorNetwork
    {
        EditorNetwork() : network (parseNetwork (editorNetwork), nullptr) {}

        // A wrong id throws instead of returning null, so callers can use the reference without a
        // check. The test framework reports the exception as a failure, and the message names the
        // id.
        NodeBase& node (const char* id)
        {
            auto* n = network.getNodeWithId (id);

            if (n == nullptr)
                throw std::runtime_error (juce::String ("no node " + juce::String (id)).toStdString());

            return *n;
        }

        // Indices follow the order in the XML: parameter 1 of inner is Spread, and parameter 0 of
        // outer is Macro. An index out of range gives an invalid tree, not an error.
        juce::ValueTree parameter (const char* node, int index)
        {
            // The argument hides the method of the same name, so the call needs "this->".
            return this->node (node).getValueTree().getChildWithName ("Parameters").getChild (index);
        }

        // Must come before the network, so that it is ready when the nodes are created and still
        // held when they are destroyed.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
        kobu::PooledUIUpdater updater;
    };

    // Gives the rows' texts in display order. A row that does not exist is skipped, so it shows up
    // as a shorter list in the comparison.
    juce::StringArray rowTexts (MacroPropertyEditor& e)
    {
        juce::StringArray texts;

        for (int i = 0; i < e.getNumRows(); ++i)
            if (auto* row = e.getRow (i))
                texts.add (MacroPropertyEditor::ConnectionEditor::getConnectionText (row->getConnection(), row->showsSource()));

        return texts;
    }
} // namespace

TEST (MacroPropertyEditor, EachViewListsItsConnections)
{
    const struct
    {
        const char* name;
        const char* node;
        // A value of -1 means the editor gets the node's own tree instead of a parameter, as the
        // modulation source needs.
        int parameterIndex;
        const char* childId;
        // True when the edited tree is the driving end and its targets are listed; false when it
        // is the driven end and its sources are listed.
        bool sourceView;
        // The order counts. For osc, inner is the direct container and outer the next one up, so
        // inner.Depth comes before outer.Macro.
        juce::StringArray rows;
        bool addButton;
    } cases[] = {
        { "a container parameter", "inner", 1, "Connections", true, { "a.Value", "b.Value" }, false },
        { "a modulation source", "lfo1", -1, "ModulationTargets", true, { "a.Value", "b.Value" }, false },
        { "a target of two containers, nearest first", "osc", 0, "Connections", false, { "inner.Depth", "outer.Macro" }, true },
        { "an undriven parameter", "free", 0, "Connections", false, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorNetwork net;
        // The math nodes have no Parameters in the XML, so their parameter trees are taken from
        // the built node.
        auto data = c.parameterIndex >= 0 ? net.node (c.node).getParameterTree (c.parameterIndex) : net.node (c.node).getValueTree();

        // The target's own tree must not claim it is driven here: the list comes from the containers.
        if (! c.sourceView)
            data.setProperty ("Automated", false, nullptr);

        // "Connections" is passed for container parameters and for driven targets alike, so the
        // child name alone does not decide the view.
        MacroPropertyEditor editor (&net.node (c.node), data, c.childId);
        EXPECT_EQ (editor.isSourceView(), c.sourceView);
        EXPECT_EQ (rowTexts (editor), c.rows);
        EXPECT_EQ (editor.getAddButton().isVisible(), c.addButton);
        // With no rows the viewport is hidden, although its list height still counts below.
        EXPECT_EQ (editor.getViewport().isVisible(), ! c.rows.isEmpty());

        // The add button takes 32 pixels below the list. For the undriven parameter that makes 10
        // + 32 = 42 on top of the property editor's own height.
        const auto list = MacroPropertyEditor::getListHeight (c.rows.size()) + (c.addButton ? 32 : 0);
        EXPECT_EQ (editor.getHeight(), editor.getPropertyEditor().getHeight() + list);
    }

    // The values fit 140 pixels a row plus 10: three rows give 430. Six rows would need 850, so
    // the height stops at 700 and stays there for 20.
    EXPECT_EQ (MacroPropertyEditor::getListHeight (0), 10);
    EXPECT_EQ (MacroPropertyEditor::getListHeight (3), 430);
    EXPECT_EQ (MacroPropertyEditor::getListHeight (6), 700);
    EXPECT_EQ (MacroPropertyEditor::getListHeight (20), 700);
}

TEST (MacroPropertyEditor, ADrivenParameterShowsItsDrivingConnectionAndNoAddButton)
{
    EditorNetwork net;
    auto& a = net.node ("a");
    auto tree = a.getParameterTree (0);
    // The XML does not set this flag, so it comes from building the network with its connections.
    // It is checked first because the missing add button below depends on it.
    ASSERT_TRUE ((bool) tree.getProperty ("Automated", false));

    MacroPropertyEditor editor (&a, tree, "Connections");
    EXPECT_FALSE (editor.getAddButton().isVisible());
    // In the fixture lfo1 also names a.Value among its modulation targets, yet the list holds a
    // single connection.
    EXPECT_EQ (editor.getConnections().size(), 1) << "Spread lists it; the driving one is not added twice";
}

TEST (MacroPropertyEditor, TheSearchFiltersInLowerCaseAndTheSourceViewFollowsItsTree)
{
    EditorNetwork net;
    MacroPropertyEditor editor (&net.node ("inner"), net.parameter ("inner", 1), "Connections");

    // The second argument asks for a change notification, which is what starts the filter. The
    // rows change later, so the test waits for the count. Upper case input has to match "b.Value".
    editor.getContent().searchField.setText ("B.VAL", true);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the filter", [&] { return editor.getNumRows() == 1; }));
    EXPECT_EQ (rowTexts (editor), juce::StringArray ({ "b.Value" }));
    editor.getContent().searchField.setText ({}, true);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("no filter", [&] { return editor.getNumRows() == 2; }));

    auto connections = net.parameter ("inner", 1).getChildWithName ("Connections");
    // Spread's live tree is changed behind the editor's back. The editor has to notice and rebuild
    // its rows without being told.
    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "free" }, { "ParameterId", "Value" } }), nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the added row", [&] { return editor.getNumRows() == 3; }));
    EXPECT_TRUE (editor.getResizer().isVisible()) << "three rows";

    // Child 0 is a.Value. The remaining rows keep the tree's order, with the added connection
    // last.
    connections.removeChild (0, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the removed row", [&] { return editor.getNumRows() == 2; }));
    EXPECT_EQ (rowTexts (editor), juce::StringArray ({ "b.Value", "free.Value" }));
}

TEST (MacroPropertyEditor, TheAddButtonOffersTheEnclosingSourcesAndConnectsTheChosenOne)
{
    EditorNetwork net;
    auto tree = net.node ("free").getParameterTree (0);
    MacroPropertyEditor editor (&net.node ("free"), tree, "Connections");

    juce::StringArray texts;

    // The sources are gathered from the containers around free: inner first, then outer. An
    // entry's text is the container's ID followed directly by the parameter's or the source's
    // name.
    for (const auto& e : editor.getSourceEntries())
        texts.add (e.getMenuText());

    EXPECT_EQ (texts, juce::StringArray ({ "innerDepth", "innerSpread", "outerMacro", "outerlfo1" }))
        << "macro parameters nearest first, no separator; then the modulation sources";

    // Item ids count from zero within their group: 0 is innerDepth, 1 is innerSpread, 2 is
    // outerMacro.
    editor.connectMenuResult (MacroPropertyEditor::firstMacroItemId + 2);
    EXPECT_TRUE ((bool) tree["Automated"]);
    // The connection is stored with the source, while the target just gets the flag. Both sides
    // are checked, since one without the other would leave the model inconsistent.
    EXPECT_TRUE (net.parameter ("outer", 0).getChildWithName ("Connections").getChildWithProperty ("NodeId", "free").isValid());

    auto other = net.node ("b").getParameterTree (0);
    // b is already driven in the fixture. Without clearing the flag it would be true before the
    // call, and the check below would prove nothing.
    other.setProperty ("Automated", false, nullptr);
    MacroPropertyEditor second (&net.node ("b"), other, "Connections");
    second.connectMenuResult (MacroPropertyEditor::firstModulationItemId);
    EXPECT_TRUE ((bool) other["Automated"]) << "connected to lfo1";

    // A result of 0 is what a popup menu gives when it is dismissed, and offset 5 lies beyond the
    // single modulation source. Both calls just have to return; nothing is asserted after them.
    second.connectMenuResult (0);
    second.connectMenuResult (MacroPropertyEditor::firstModulationItemId + 5);
}

TEST (MacroPropertyEditorRow, ShowsTheOtherEndInTheTargetsColourWithItsButtons)
{
    EditorNetwork net;
    const auto spread = net.parameter ("inner", 1).getChildWithName ("Connections");

    // The last argument is false, so the row names the target end of the connection.
    MacroPropertyEditor::ConnectionEditor target (&net.node ("inner"), spread.getChild (0), false);
    EXPECT_EQ (MacroPropertyEditor::ConnectionEditor::getConnectionText (spread.getChild (0), false), "a.Value");
    // A connection stores just its target. The source's names come from the parameter and node
    // that hold it, so the tree must still be in its place.
    EXPECT_EQ (MacroPropertyEditor::ConnectionEditor::getConnectionText (spread.getChild (0), true), "inner.Spread");
    // An invalid tree gives two empty names around the dot, so asking for the text needs no check
    // beforehand.
    EXPECT_EQ (MacroPropertyEditor::ConnectionEditor::getConnectionText ({}, true), ".");
    // Neither a nor inner has a colour, so the search goes on up to outer. The number is
    // 0xff444444 in ARGB form.
    EXPECT_EQ (target.getColour().getARGB(), (juce::uint32) 4282664004u) << "taken from outer, above the uncoloured target";
    EXPECT_TRUE (target.getLocalButton().isVisible());

    target.setSize (400, 24);
    // Buttons are squares of 24 - 4 = 20 pixels with a margin of 2. Delete sits at the right, 400
    // - 22 = 378; local follows goto at 2 + 20 + 4 = 26.
    EXPECT_EQ (target.getDeleteButton().getBounds(), juce::Rectangle<int> (378, 2, 20, 20));
    EXPECT_EQ (target.getGotoButton().getBounds(), juce::Rectangle<int> (2, 2, 20, 20));
    EXPECT_EQ (target.getLocalButton().getBounds(), juce::Rectangle<int> (26, 2, 20, 20));
    EXPECT_FALSE (target.getLeftBarArea().isEmpty());
    EXPECT_GE (target.getLeftBarArea().getX(), 3.0f + 20.0f + 20.0f) << "after the goto and local slots";

    // A connection to a node that is not there: no colour bars.
    MacroPropertyEditor::ConnectionEditor missing (&net.node ("inner"),
                                                   juce::ValueTree ("Connection", { { "NodeId", "nowhere" }, { "ParameterId", "Value" } }), false);
    // An alpha of 0 stands for "no colour", which keeps a missing target apart from a node that is
    // really black.
    EXPECT_EQ (missing.getColour().getAlpha(), 0);
    EXPECT_TRUE (missing.getLeftBarArea().isEmpty());
}

TEST (MacroPropertyEditorRow, TheLocalButtonReplacesTheConnectionByALocalCable)
{
    EditorNetwork net;
    // Supplies the name that the click asks for and records the question. It has to be in place
    // before the click.
    gesturetest::ScriptedTextAnswers answers ({ "spreadCable" });
    auto connections = net.parameter ("inner", 1).getChildWithName ("Connections");

    MacroPropertyEditor::ConnectionEditor row (&net.node ("inner"), connections.getChild (0), false);
    ASSERT_TRUE (row.getLocalButton().isVisible());
    row.getLocalButton().triggerClick();

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the cable", [&]
    {
        // The wait is on the cable's nodes appearing in the network tree, since the click and its
        // work run later from the message loop.
        return ! routing::LocalCableHelpers::getListOfConnectedNodeTrees (net.network.getValueTree(), "spreadCable").isEmpty();
    }));

    ASSERT_EQ (answers.asked.size(), 1u);
    // The expected proposal is worked out here, after the replacement, from the connection that is
    // then first in the list.
    EXPECT_EQ (answers.asked[0].proposal, routing::LocalCableHelpers::getProposedName (connections.getChild (0)));

    // A row whose target is a local cable offers no second replacement.
    const auto cables = routing::LocalCableHelpers::getListOfConnectedNodeTrees (net.network.getValueTree(), "spreadCable");
    // This connection is built by hand and belongs to no parameter. The row has to recognise the
    // cable from the target's ID alone.
    const auto cableConnection = juce::ValueTree ("Connection", { { "NodeId", cables.getFirst()["ID"] }, { "ParameterId", "Value" } });
    MacroPropertyEditor::ConnectionEditor toCable (&net.node ("inner"), cableConnection, false);
    EXPECT_FALSE (toCable.getLocalButton().isVisible());
}

TEST (MacroPropertyEditorRow, DeleteIsPostedAndUndoable)
{
    EditorNetwork net;
    // Undo recording has to be on before the delete, or there would be nothing for the undo below
    // to take back.
    net.network.setUndoEnabled (true);
    auto connections = net.parameter ("inner", 1).getChildWithName ("Connections");

    // Held by pointer so that the row can be destroyed while its action is still waiting.
    auto row = std::make_unique<MacroPropertyEditor::ConnectionEditor> (&net.node ("inner"), connections.getChild (0), false);
    // The handler is called directly, without a posted click, so the unchanged count on the next
    // line shows that the handler itself defers the removal.
    row->buttonClicked (&row->getDeleteButton());
    EXPECT_EQ (connections.getNumChildren(), 2) << "posted";
    // Removing a connection can destroy the very row that asked for it. The posted action must
    // therefore finish without the row.
    row = nullptr;

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the removal", [&] { return connections.getNumChildren() == 1; }));
    // Closes the current transaction. This adds no empty step, so the undo that follows takes back
    // the removal.
    net.network.getUndoManager()->beginNewTransaction();
    net.network.getUndoManager()->undo();
    EXPECT_EQ (connections.getNumChildren(), 2);
}

TEST (MacroPropertyEditorRow, GotoUnfoldsTheWayAndChangesTheRootOnlyWhenItMust)
{
    const struct
    {
        const char* name;
        // Null leaves the graph at the root it starts with, which is n.
        const char* shownRoot;
        const char* target;
        // The root moves just when the target cannot be shown beneath it. With locked shown, osc
        // lies elsewhere, so its container inner takes over. With inner shown and wanted, its
        // parent outer is needed to show inner as a box.
        const char* expectedRoot;
    } cases[] = {
        { "under the shown root: only unfold", nullptr, "osc", "n" },
        { "inside a locked container: it becomes the root", nullptr, "deep", "locked" },
        { "outside the shown root: its container", "locked", "osc", "inner" },
        { "the shown root itself: its container", "inner", "inner", "outer" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Going to a node changes fold states in the tree, so a shared network would hide a
        // missing unfold in a later case.
        EditorNetwork net;
        kobu::ZoomableViewport viewport;
        viewport.setSize (800, 600);
        // The viewport owns the graph, so the plain pointer on the next line is good for as long
        // as the viewport lives.
        viewport.setContent (std::make_unique<DspNetworkGraph> (net.network, &net.updater));
        auto* graph = dynamic_cast<DspNetworkGraph*> (viewport.getContentComponent());
        ASSERT_NE (graph, nullptr);

        if (c.shownRoot != nullptr)
            graph->setCurrentRootNode (&net.node (c.shownRoot), false, false);

        // The results are read straight after this call without running the message loop, so root,
        // folding and selection must be done when it returns.
        MacroPropertyEditor::ConnectionEditor::showInGraph (viewport, net.node (c.target));

        EXPECT_EQ (graph->getDisplayedRoot(), &net.node (c.expectedRoot));

        // Walks from the target up to the top of the tree. For osc both osc and inner start
        // folded; for deep, both deep and locked do. The target itself has to be open as well as
        // the way to it.
        for (auto t = net.node (c.target).getValueTree(); t.isValid(); t = t.getParent())
        {
            // The walk also passes the "Nodes" lists between the nodes, hence the type check.
            EXPECT_FALSE (t.hasType ("Node") && (bool) t.getProperty ("Folded", false)) << t["ID"].toString();
        }

        ASSERT_EQ (net.network.getSelection().size(), 1);
        EXPECT_EQ (net.network.getSelection()[0].get(), &net.node (c.target));
    }
}

TEST (MacroPropertyEditor, LooksAsBeforeWithTwoConnections)
{
    EditorNetwork net;
    // Gives the first row a colour of its own, while b's row falls back to outer's. The cast is
    // needed because the value does not fit a signed 32 bit integer.
    net.node ("a").getValueTree().setProperty ("NodeColour", (juce::int64) 0xFF3A6FA0, nullptr);

    MacroPropertyEditor editor (&net.node ("inner"), net.parameter ("inner", 1), "Connections");
    // Lets updates that are still queued run first, so the image shows a settled editor.
    kobu::test::dispatchPendingMessages();

    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (0xff262626)); }
    } view;

    view.setSize (editor.getWidth(), editor.getHeight());
    view.addAndMakeVisible (editor);

    EXPECT_MATCHES_REFERENCE_IMAGES (view, "macro-property-editor");
}

TEST (MacroPropertyEditor, TheKnobAndTheModulationBarOpenItOnARightClick)
{
    EditorNetwork net;
    kobu::ZoomableViewport viewport;
    viewport.setSize (800, 600);
    viewport.setContent (std::make_unique<DspNetworkGraph> (net.network, &net.updater));
    auto* graph = viewport.getContentComponent();
    ASSERT_NE (graph, nullptr);

    // Declared after the viewport, so the box is destroyed first and leaves the graph before the
    // graph goes.
    DefaultParameterNodeComponent box (&net.node ("free"), &net.updater);
    graph->addAndMakeVisible (box);
    // Keeps the box in the top left corner, away from the point at (700, 20) whose brightness is
    // compared later.
    box.setBounds (0, 0, 200, 200);
    auto* knob = dynamic_cast<ParameterSlider*> (box.getSlider (0));
    ASSERT_NE (knob, nullptr);

    // The event goes straight to the knob, and the window is expected at once without running the
    // message loop.
    knob->mouseDown (gesturetest::mouseEventOn (*knob, juce::ModifierKeys::rightButtonModifier));
    auto* window = viewport.getCurrentModalWindow();
    ASSERT_NE (window, nullptr);
    auto* content = window->getContent();
    ASSERT_NE (dynamic_cast<MacroPropertyEditor*> (content), nullptr);
    EXPECT_EQ (content->getName(), "Edit Parameter");

    // The graph behind the editor is darkened, all but the knob it belongs to.
    auto& dark = viewport.getDarkOverlay();
    ASSERT_EQ (dark.getParentComponent(), &viewport);
    EXPECT_TRUE (dark.isVisible());
    EXPECT_EQ (dark.getBounds(), viewport.getLocalBounds());
    // A higher child index lies further in front, so the overlay covers the graph but not the
    // panel.
    EXPECT_LT (viewport.getIndexOfChildComponent (&dark), viewport.getIndexOfChildComponent (window)) << "the panel lies above it";

    // The knob sits several parents deep, so its bounds are converted to the viewport's
    // coordinates before they are compared with the area kept clear.
    const auto knobArea = viewport.getLocalArea (knob, knob->getLocalBounds());
    EXPECT_EQ (viewport.modalArea, knobArea.toFloat());

    {
        const auto picture = viewport.createComponentSnapshot (viewport.getLocalBounds());
        const auto graphPoint = juce::Point<int> (700, 20);
        // The sample point has to show the bare graph. On the panel or the knob it would not be
        // darkened, and the comparison would say nothing.
        ASSERT_FALSE (window->getBounds().contains (graphPoint));
        ASSERT_FALSE (knobArea.contains (graphPoint));

        const auto darkened = picture.getPixelAt (graphPoint.x, graphPoint.y).getBrightness();
        // The second picture shows the same scene without the overlay, so a difference at a pixel
        // comes from the overlay alone. It is shown again right after, since later checks expect
        // it to be visible.
        dark.setVisible (false);
        const auto plain = viewport.createComponentSnapshot (viewport.getLocalBounds());
        dark.setVisible (true);

        // The overlay has to take away at least about 40 percent: a plain brightness of 0.2 must
        // fall below 0.121. The small extra term lets a fully black pixel pass, where both sides
        // would otherwise be 0.
        EXPECT_LT (darkened, plain.getPixelAt (graphPoint.x, graphPoint.y).getBrightness() * 0.6f + 0.001f);
        const auto inKnob = knobArea.getCentre();
        // Exact equality is right here, since even a faint overlay would change the colour.
        EXPECT_EQ (picture.getPixelAt (inKnob.x, inKnob.y), plain.getPixelAt (inKnob.x, inKnob.y)) << "the knob stays clear";
    }

    DefaultParameterNodeComponent lfoBox (&net.node ("lfo1"), &net.updater);
    graph->addAndMakeVisible (lfoBox);
    ModulationSourceBaseComponent bar (&net.updater);
    // The bar is built without a node. It gets lfo1 from the box it is placed in, so it has to be
    // added before the clicks.
    lfoBox.addAndMakeVisible (bar);

    bar.mouseDown (gesturetest::mouseEventOn (bar, juce::ModifierKeys::leftButtonModifier));
    // Comparing the pointer shows that the knob's editor is still open and was not replaced.
    EXPECT_EQ (viewport.getCurrentModalWindow(), window) << "a left click does nothing";

    bar.mouseDown (gesturetest::mouseEventOn (bar, juce::ModifierKeys::rightButtonModifier));
    auto* second = viewport.getCurrentModalWindow();
    ASSERT_NE (second, nullptr);
    auto* editor = dynamic_cast<MacroPropertyEditor*> (second->getContent());
    ASSERT_NE (editor, nullptr);
    // The name and the two targets, a and b, identify the new editor. The window's address is not
    // compared, as a new window could reuse the old one.
    EXPECT_EQ (editor->getName(), "Edit Modulation Targets");
    EXPECT_EQ (editor->getConnections().size(), 2);
    EXPECT_TRUE (viewport.getDarkOverlay().isVisible()) << "the second editor has it too";

    // Passing no component closes the editor. The overlay must then be hidden and also leave the
    // viewport, or it would stay among its children.
    viewport.showModalComponent (nullptr, {});
    EXPECT_EQ (viewport.getDarkOverlay().getParentComponent(), nullptr);
    EXPECT_FALSE (viewport.getDarkOverlay().isVisible());
}

} // namespace vantra
