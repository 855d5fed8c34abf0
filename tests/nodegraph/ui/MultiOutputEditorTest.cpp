// The strip of a node with several outputs: its add and delete limits, the cable anchors of
// its handles, the output colours, and the popups that list each output's connections with
// their delete and local-cable buttons.

#include "../control/ControlNetworkHelpers.h"
#include "GraphGestureTestHelpers.h"

#include "nodegraph/ui/DragHelpers.h"
#include "nodegraph/ui/MultiOutputDragSource.h"
#include "nodegraph/ui/PropertyHelpers.h"
#include "nodegraph/ui/dynamic_list_editor.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::control_tests
{

using Editor = parameter::ui::dynamic_list_editor;
using Lists = Editor::MultiConnectionEditor;
using Targets = std::vector<juce::StringArray>;

namespace
{
    /** A crossfader with a number of outputs, each connected to the "Value" of the nodes
        named for it.
    */
    struct MultiOutputNode
    {
        // The size of targets sets the number of outputs, and each inner array gives the node ids
        // for one output. The ids are written straight into the tree, so they may name nodes that
        // are added later or not at all; several tests rely on such unresolved targets.
        explicit MultiOutputNode (const std::vector<juce::StringArray>& targets)
        {
            net.network.setUndoEnabled (true);
            node = net.add (nodeTree ("xf", "control.xfader"));
            // The count comes before the connections, because each output needs its own child
            // under "SwitchTargets" to hold them. The check below stops a mismatch from passing
            // unnoticed when getChild() returns an invalid tree.
            ControlNetwork::setProperty (node, "NumParameters", (int) targets.size());

            auto outputs = node->getValueTree().getChildWithName ("SwitchTargets");
            EXPECT_EQ ((size_t) outputs.getNumChildren(), targets.size());

            for (size_t i = 0; i < targets.size(); ++i)
            {
                // The null undo manager keeps these connections out of the history, so a later
                // undo() in a test does not take back part of the setup.
                auto connections = outputs.getChild ((int) i).getOrCreateChildWithName ("Connections", nullptr);

                for (const auto& id : targets[i])
                    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", id }, { "ParameterId", "Value" } }), nullptr);
            }
        }

        parameter::dynamic_list& list()             { return ControlNetwork::object (node).getParameter(); }

        // A ValueTree is a handle to shared data, so changes made through the returned tree change
        // the node itself. An index out of range gives an invalid tree.
        juce::ValueTree output (int i)              { return node->getValueTree().getChildWithName ("SwitchTargets").getChild (i); }

        // The network is declared before the pointer to the node it hands out, and the pointer is
        // set in the constructor's body once the network exists.
        ControlNetwork net;
        NodeBase* node = nullptr;
    };
} // namespace

// Each case makes one click from a given count. The cases at the limits, 8 with add and 0 with
// delete, must leave the count as it was.
TEST (MultiOutputStrip, AddAndDeleteStayWithinZeroAndEight)
{
    struct Case { int outputs; bool add; int expected; };

    for (auto c : { Case { 0, true, 1 }, Case { 7, true, 8 }, Case { 8, true, 8 }, Case { 1, false, 0 }, Case { 0, false, 0 } })
    {
        // Targets {} means no outputs at all, while Targets { {} } would be one output without
        // connections. The count for the case is then set through the property.
        MultiOutputNode xf (Targets {});
        ControlNetwork::setProperty (xf.node, "NumParameters", c.outputs);
        ASSERT_EQ (xf.list().getNumOutputs(), c.outputs);

        // The updater is declared before the strip that receives its address, so it is destroyed
        // after it.
        kobu::PooledUIUpdater updater;
        Editor strip (&xf.list(), &updater);
        strip.setSize (200, 80);
        (c.add ? strip.getAddButton() : strip.getDeleteButton()).triggerClick();
        // triggerClick() posts a message instead of acting at once, so the count is still the old
        // one until the message queue has run.
        kobu::test::dispatchPendingMessages();

        EXPECT_EQ (xf.list().getNumOutputs(), c.expected) << c.outputs << (c.add ? " + 1" : " - 1");
        // The tick is called by hand, so the test does not depend on a running timer. The click
        // changes the list's count, but the handles are made from that count here.
        strip.timerCallback();
        EXPECT_EQ (strip.getNumDragComponents(), c.expected) << "the handles follow at the next tick";
    }
}

TEST (MultiOutputStrip, ButtonsSitInARowAboveHandlesThatShareTheWidthAndTakeTheirTexts)
{
    MultiOutputNode xf (Targets { {}, {}, {} });
    kobu::PooledUIUpdater updater;
    Editor strip (&xf.list(), &updater);
    // A width of 200 does not divide evenly by three outputs, which shows the rounding of the
    // handle widths further down.
    strip.setSize (200, 80);
    EXPECT_EQ (strip.getNumDragComponents(), 0) << "the first tick makes the handles";
    strip.timerCallback();
    ASSERT_EQ (strip.getNumDragComponents(), 3);

    // 5 above, a 22-pixel row of 22-pixel cells less 2 on each side, a gap of 5, and 10
    // free at the bottom.
    EXPECT_EQ (strip.getAddButton().getBounds(), juce::Rectangle<int> (2, 7, 18, 18));
    // Button i starts at 22 * i + 2, which gives 2, 24 and 46. The top is 5 + 2 = 7 and the side
    // is 22 - 2 * 2 = 18.
    EXPECT_EQ (strip.getDeleteButton().getBounds(), juce::Rectangle<int> (24, 7, 18, 18));
    EXPECT_EQ (strip.getEditButton().getBounds(), juce::Rectangle<int> (46, 7, 18, 18));

    for (int i = 0; i < 3; ++i)
    {
        // The width is 200 / 3 = 66 in whole pixels, so the last 2 pixels of the strip stay free.
        // The top is 5 + 22 + 5 = 32, and the height is 80 - 32 - 10 = 38.
        EXPECT_EQ (strip.getDragComponent (i)->getBounds(), juce::Rectangle<int> (66 * i, 32, 66, 38)) << i;
        EXPECT_EQ (strip.getDragComponent (i)->getText(), juce::String (i + 1)) << "numbered from 1";
    }

    // Without the buttons the handles take the height below the top 5 pixels.
    strip.getAddButton().setVisible (false);
    // Hiding a child does not lay out its parent again, so the layout is run by hand. Hiding the
    // add button alone is enough to give up the whole row.
    strip.resized();
    // The third handle starts at 2 * 66 = 132. Its height is 80 - 5 = 75, so the 10 free pixels at
    // the bottom are gone as well.
    EXPECT_EQ (strip.getDragComponent (2)->getBounds(), juce::Rectangle<int> (132, 5, 66, 75));

    // A text given for an output reaches its handle at every tick; an output without one
    // keeps its number.
    strip.setTextFunction (1, [] (int index) { return "Out " + juce::String (index); });
    // The function receives the index counted from 0, so the second handle reads "Out 1" where its
    // default number would be 2.
    strip.timerCallback();
    EXPECT_EQ (strip.getDragComponent (1)->getText(), "Out 1");
    EXPECT_EQ (strip.getDragComponent (0)->getText(), "1");
    EXPECT_EQ (strip.getDragComponent (2)->getText(), "3");

    // A change of the count makes the handles again, with the texts.
    ControlNetwork::setProperty (xf.node, "NumParameters", 2);
    strip.timerCallback();
    // The add button is still hidden here, so the two new handles start at 5 and share the width
    // as 200 / 2 = 100 each. The text function belongs to the output index and outlasts the old
    // handles.
    ASSERT_EQ (strip.getNumDragComponents(), 2);
    EXPECT_EQ (strip.getDragComponent (1)->getText(), "Out 1");
    EXPECT_EQ (strip.getDragComponent (1)->getBounds(), juce::Rectangle<int> (100, 5, 100, 75));
}

TEST (MultiOutputStrip, AddAndDeleteWriteOnlyAnExistingNumParametersEntry)
{
    // A node tree that lost its "Properties": the buttons give it an empty one (undoably)
    // and change nothing else.
    MultiOutputNode xf (Targets { {}, {} });
    auto tree = xf.node->getValueTree();
    // The removal bypasses the undo manager, so the undo() below can only take back what the click
    // did.
    tree.removeChild (tree.getChildWithName ("Properties"), nullptr);

    kobu::PooledUIUpdater updater;
    Editor strip (&xf.list(), &updater);
    // A new transaction separates the click from the setup, so that one undo() covers the click
    // alone.
    xf.net.network.getUndoManager()->beginNewTransaction();
    strip.getAddButton().triggerClick();
    kobu::test::dispatchPendingMessages();

    ASSERT_TRUE (tree.getChildWithName ("Properties").isValid());
    EXPECT_EQ (tree.getChildWithName ("Properties").getNumChildren(), 0);
    // The count stays at 2 because the new "Properties" tree has no "NumParameters" entry to write
    // to.
    EXPECT_EQ (xf.list().getNumOutputs(), 2);
    EXPECT_TRUE (xf.net.network.undo());
    EXPECT_FALSE (tree.getChildWithName ("Properties").isValid()) << "made through the node's undo manager";

    // The helper itself: an entry is set through the undo manager, an unknown id sets nothing.
    MultiOutputNode other (Targets { {} });
    // Both calls below fall into one transaction, and the undo at the end reverts it as a whole.
    other.net.network.getUndoManager()->beginNewTransaction();
    PropertyHelpers::setNodePropertyValue (other.node, "NumParameters", 3);
    PropertyHelpers::setNodePropertyValue (other.node, "NoSuchProperty", 1);
    kobu::test::dispatchPendingMessages();

    // This handle stays on the same tree through the undo, so the last check reads the reverted
    // value from it: 1, the single output the node was built with.
    const auto properties = other.node->getValueTree().getChildWithName ("Properties");
    EXPECT_EQ ((int) properties.getChildWithProperty ("ID", "NumParameters")["Value"], 3);
    EXPECT_FALSE (properties.getChildWithProperty ("ID", "NoSuchProperty").isValid());
    EXPECT_EQ (other.list().getNumOutputs(), 3);
    EXPECT_TRUE (other.net.network.undo());
    EXPECT_EQ ((int) properties.getChildWithProperty ("ID", "NumParameters")["Value"], 1);
}

// Output 0 feeds m1, output 1 feeds nothing and output 2 feeds m2. The case with index 3 lies past
// the last output and must answer with no connection.
TEST (MultiOutputStrip, HandlesAnswerAsDragSourcesOfOneOutput)
{
    MultiOutputNode xf (Targets { { "m1" }, {}, { "m2" } });
    // The nodes are added after the connections that name them, so the match between a connection
    // and a parameter has to work from the ids in the tree.
    auto* m1 = xf.net.add (nodeTree ("m1", "math.mul"));
    auto* m2 = xf.net.add (nodeTree ("m2", "math.mul"));
    ASSERT_NE (m1, nullptr);
    ASSERT_NE (m2, nullptr);

    struct Case { int output; bool toM1, toM2; };

    for (auto c : { Case { 0, true, false }, Case { 1, false, false }, Case { 2, false, true }, Case { 3, false, false } })
    {
        // A handle can be built without a strip; it needs the list and an index. The index is kept
        // as given, even 3 where the outputs run from 0 to 2.
        Editor::DragComponent handle (&xf.list(), c.output);
        MultiOutputDragSource& source = handle;

        EXPECT_EQ (source.getDragSourceNode(), xf.node);
        EXPECT_EQ (source.getNumDragOutputs(), 3);
        EXPECT_EQ (source.getDragOutputIndex(), c.output);
        EXPECT_EQ (source.isDragOutputConnectedTo (*m1->getParameter ("Value")), c.toM1) << "output " << c.output;
        EXPECT_EQ (source.isDragOutputConnectedTo (*m2->getParameter ("Value")), c.toM2) << "output " << c.output;
    }

    // Once the output is gone, its handle is connected to nothing.
    Editor::DragComponent last (&xf.list(), 2);
    ControlNetwork::setProperty (xf.node, "NumParameters", 2);
    // The handle was built when there were three outputs, so the 2 shows that the count is read
    // from the list at each call and not stored.
    EXPECT_EQ (last.getNumDragOutputs(), 2);
    EXPECT_FALSE (last.isDragOutputConnectedTo (*m2->getParameter ("Value")));
}

TEST (MultiOutputStrip, HandlesPublishTheirCableAnchorAndColour)
{
    MultiOutputNode xf (Targets { {}, {} });
    kobu::PooledUIUpdater updater;
    Editor::DragComponent handle (&xf.list(), 0);

    struct Case { int w, h; double x, y; };

    // The x offset runs from the middle of the handle to the middle of its icon: 20 - 50 = -30 and
    // 20 - 128 = -108, and 0 for the tall handle with its centred icon. The y offset is minus half
    // the height and 3 more, as in -20 - 3 = -23.
    for (auto c : { Case { 100, 40, -30.0, -23.0 }, Case { 30, 60, 0.0, -33.0 }, Case { 256, 28, -108.0, -17.0 } })
    {
        // Setting the size is the only step before the properties are read, so the handle has to
        // publish its anchor whenever it is resized.
        handle.setSize (c.w, c.h);
        EXPECT_EQ ((double) handle.getProperties()["circleOffsetX"], c.x) << c.w << " x " << c.h;
        EXPECT_EQ ((double) handle.getProperties()["circleOffsetY"], c.y) << c.w << " x " << c.h;
    }

    // For four outputs the hues are 0.2, 0.35, 0.5 and 0.65. The tolerance is needed because a
    // juce::Colour stores 8-bit channels, and a hue read back from them is slightly off.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (Editor::getOutputColour (i, 4).getHue(), 0.2f + 0.15f * (float) i, 0.01f) << i;

    // With no outputs there is no share of the hue range to compute, so the colour for a count of
    // 0 is a fixed one.
    EXPECT_EQ (Editor::getOutputColour (0, 0), juce::Colours::transparentBlack);
    EXPECT_NEAR (Editor::getOutputColour (1, 4).getSaturation(), 0.3f, 0.01f);
}

TEST (MultiOutputStrip, HandlesDrawTheirIconAndNumberInTheColourOfTheirOutput)
{
    MultiOutputNode xf (Targets { {}, {} });
    Editor::DragComponent handle (&xf.list(), 1);

    struct Case { int w, h; juce::Rectangle<float> icon, text; };

    // A wide handle puts the text to the right of the icon: it starts at 10 + 20 + 10 = 40 and is
    // 100 - 40 - 10 = 50 wide. A handle that is taller than wide centres the icon, at (30 - 20) /
    // 2 = 5 and (60 - 20) / 2 = 20, and puts the text below it.
    for (const auto& c : { Case { 100, 40, { 10, 10, 20, 20 }, { 40, 10, 50, 20 } },
                           Case { 30, 60, { 5, 20, 20, 20 }, { 5, 46, 20, 20 } } })
    {
        handle.setSize (c.w, c.h);
        EXPECT_EQ (handle.getIconArea(), c.icon) << c.w << " x " << c.h;
        EXPECT_EQ (handle.getTextArea(), c.text) << c.w << " x " << c.h;
    }

    handle.setSize (100, 40);
    kobu::test::RecordingGraphics g (100, 40);
    handle.paint (g.get());

    // The alpha is part of the comparison, so a fill in the right hue but with another opacity
    // does not count.
    const auto outputColour = Editor::getOutputColour (1, 2).withAlpha (0.5f);
    int inOutputColour = 0;

    for (const auto& f : g.getFills())
        if (f.getFirstColour() == outputColour)
            ++inOutputColour;

    // This is a lower bound, so further fills in the same colour do not break the test.
    EXPECT_GE (inOutputColour, 2) << "the icon and the number are drawn in the second output's colour";
    // Fills are recorded in drawing order. The first one is the background, which has to come
    // before the icon and the number or it would cover them.
    EXPECT_EQ (g.getFills().front().getFirstColour(), juce::Colour (0x1a000000)) << "on a dark pill";
}

TEST (MultiOutputStrip, HandlesAndButtonsShowTheContainerParametersDragAndDeleteSymbols)
{
    MultiOutputNode xf (Targets { {}, {} });
    Editor::DragComponent handle (&xf.list(), 0);
    handle.setSize (100, 40);

    kobu::test::RecordingGraphics g (100, 40);
    handle.paint (g.get());

    const auto colour = Editor::getOutputColour (0, 2).withAlpha (0.5f);
    const kobu::test::RecordedFill* icon = nullptr;

    // The first path in the output's colour is taken as the icon; later ones are ignored. The
    // pointer refers to a recorded fill, so the recorder has to stay alive while it is used.
    for (const auto& f : g.getFills())
        if (f.kind == kobu::test::RecordedFill::Kind::path && f.getFirstColour() == colour && icon == nullptr)
            icon = &f;

    ASSERT_NE (icon, nullptr);

    // The ring with a dot in the 20 x 20 icon square at (10, 10): the dot and the ring are
    // filled, the gap between them is not.
    const juce::Point<float> centre (20.0f, 20.0f);
    // The ring's outer radius is half the square, 10. A point 8.5 from the centre therefore lies
    // 1.5 inside the outer edge, and one at 5 lies halfway out.
    EXPECT_EQ (icon->path.getBounds(), juce::Rectangle<float> (10.0f, 10.0f, 20.0f, 20.0f));
    EXPECT_TRUE (icon->path.contains (centre)) << "the dot";
    EXPECT_FALSE (icon->path.contains (centre.translated (5.0f, 0.0f))) << "the gap";
    EXPECT_TRUE (icon->path.contains (centre.translated (8.5f, 0.0f))) << "the ring";

    // The strip's delete button is a cross (a corner of its square is inked), as a container
    // parameter's is; add is a plus (its corners are not).
    kobu::PooledUIUpdater updater;
    Editor strip (&xf.list(), &updater);
    // A dynamic_cast to a reference throws if the button has another type, so the shape checks
    // below cannot run on a wrong object.
    auto& deleteButton = dynamic_cast<kobu::KobuShapeButton&> (strip.getDeleteButton());
    auto& addButton = dynamic_cast<kobu::KobuShapeButton&> (strip.getAddButton());
    // The points are in the shape's own coordinates, not in the button's. (5, 5) is where the
    // strokes of the cross meet, and (5, 1) lies on the upper arm of the plus.
    EXPECT_TRUE (deleteButton.onShape.contains ({ 1.5f, 1.5f }));
    EXPECT_TRUE (deleteButton.onShape.contains ({ 5.0f, 5.0f }));
    EXPECT_FALSE (addButton.onShape.contains ({ 1.5f, 1.5f }));
    EXPECT_TRUE (addButton.onShape.contains ({ 5.0f, 1.0f }));
}

TEST (MultiOutputStrip, EditListsTheOutputsThatHaveConnections)
{
    MultiOutputNode xf (Targets { { "m1" }, {}, { "m1", "m2" } });
    // Only m1 is added. The connection to m2 still has to get a row, because the rows come from
    // the tree and not from the nodes found.
    xf.net.add (nodeTree ("m1", "math.mul"));

    Lists lists (xf.node);
    ASSERT_EQ (lists.getNumLists(), 2);
    // The name carries the output's own number and not the position in the popup, so the second
    // list is "Output 3" when output 2 is left out.
    EXPECT_EQ (lists.getList (0)->getName(), "Output 1");
    EXPECT_EQ (lists.getList (1)->getName(), "Output 3");
    // The width is 2 * 416 = 832. The height is that of the longest list, two rows of 24.
    EXPECT_EQ (lists.getBounds(), juce::Rectangle<int> (0, 0, 832, 48));
    EXPECT_EQ (lists.getList (1)->getBounds(), juce::Rectangle<int> (416, 0, 416, 48));

    auto* rows = lists.getList (1)->getOutputEditor();
    ASSERT_NE (rows, nullptr);
    ASSERT_EQ (rows->getNumRows(), 2);
    EXPECT_EQ (rows->getRow (0)->getText(), "m1.Value");
    // A row is 400 wide, 16 less than its list, and starts at its index times 24.
    EXPECT_EQ (rows->getRow (1)->getBounds(), juce::Rectangle<int> (0, 24, 400, 24));

    // Nothing connected anywhere: an empty popup.
    MultiOutputNode unconnected (Targets { {}, {} });
    Lists none (unconnected.node);
    EXPECT_EQ (none.getNumLists(), 0);
    EXPECT_EQ (none.getBounds(), juce::Rectangle<int>());

    // Thirty connections scroll in a view of 500.
    juce::StringArray many;

    for (int i = 0; i < 30; ++i)
        many.add ("t" + juce::String (i));

    MultiOutputNode crowded (Targets { many });
    Lists tall (crowded.node);
    ASSERT_EQ (tall.getNumLists(), 1);
    EXPECT_EQ (tall.getList (0)->getBounds(), juce::Rectangle<int> (0, 0, 416, 500));
    // The rows keep their full height of 30 * 24 = 720, while the list that shows them stops at
    // 500.
    EXPECT_EQ (tall.getList (0)->getOutputEditor()->getHeight(), 720);
}

TEST (MultiOutputStrip, RowsDeleteUndoablyAndOfferLocalCablesWhereTheyHelp)
{
    MultiOutputNode xf (Targets { { "m1", "lc", "gone" } });
    xf.net.add (nodeTree ("m1", "math.mul"));
    xf.net.add (nodeTree ("lc", "routing.local_cable"));

    // The list editor also works on its own, given a node and the tree of one of its outputs, so
    // no popup is needed here.
    Editor::MultiConnectionEditor::WrappedOutputEditor list (xf.node, xf.output (0));
    auto* rows = list.getOutputEditor();
    ASSERT_EQ (rows->getNumRows(), 3);

    // The local-cable button is hidden when the target is already a "routing.local_cable" node. A
    // target id without a node does not count as one, so its row keeps the button.
    EXPECT_TRUE (rows->getRow (0)->getLocalButton().isVisible());
    EXPECT_FALSE (rows->getRow (1)->getLocalButton().isVisible()) << "already a local cable";
    EXPECT_TRUE (rows->getRow (2)->getLocalButton().isVisible()) << "a target that is gone";

    // Each button fills a cell of 24 less 2 on each side, which leaves 20. Delete takes the last
    // cell, 400 - 24 + 2 = 378, and the local-cable button the second one, 24 + 2 = 26.
    EXPECT_EQ (rows->getRow (0)->getDeleteButton().getBounds(), juce::Rectangle<int> (378, 2, 20, 20));
    EXPECT_EQ (rows->getRow (0)->getLocalButton().getBounds(), juce::Rectangle<int> (26, 2, 20, 20));

    // Delete: the tree loses the connection, the rows follow later, undo brings it back.
    xf.net.network.getUndoManager()->beginNewTransaction();
    rows->getRow (0)->getDeleteButton().triggerClick();
    kobu::test::dispatchPendingMessages();

    // The click removes one child from this tree and the undo puts it back into the same tree, so
    // the handle is good for both counts.
    const auto connections = xf.output (0).getChildWithName ("Connections");
    EXPECT_EQ (connections.getNumChildren(), 2);
    EXPECT_EQ (rows->getNumRows(), 2);
    EXPECT_EQ (rows->getRow (0)->getText(), "lc.Value");

    EXPECT_TRUE (xf.net.network.undo());
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (connections.getNumChildren(), 3);
    EXPECT_EQ (rows->getNumRows(), 3);
}

TEST (MultiOutputStrip, ARowListFollowsAConnectionsTreeThatIsReplacedAsAWhole)
{
    MultiOutputNode xf (Targets { { "m1" } });
    xf.net.add (nodeTree ("m1", "math.mul"));
    xf.net.add (nodeTree ("m2", "math.mul"));

    Editor::MultiConnectionEditor::WrappedOutputEditor list (xf.node, xf.output (0));
    auto* rows = list.getOutputEditor();
    ASSERT_EQ (rows->getNumRows(), 1);

    // A paste or an undo puts a whole new "Connections" tree in the old one's place.
    auto output = xf.output (0);
    // This handle keeps the old tree alive after it is removed, so the test can change it later
    // and check that the rows no longer react.
    auto old = output.getChildWithName ("Connections");
    juce::ValueTree replacement ("Connections");

    // The new tree has a different length and a different first entry, so rows left over from the
    // old one would show in both the count and the text.
    for (auto id : { "m2", "m1" })
        replacement.appendChild (juce::ValueTree ("Connection", { { "NodeId", id }, { "ParameterId", "Value" } }), nullptr);

    // Between these two calls the output has no "Connections" child. Messages are dispatched after
    // both, so the rows are rebuilt from the finished state and have no reason to make a list of
    // their own.
    output.removeChild (old, nullptr);
    output.appendChild (replacement, nullptr);
    kobu::test::dispatchPendingMessages();

    ASSERT_EQ (rows->getNumRows(), 2);
    EXPECT_EQ (rows->getRow (0)->getText(), "m2.Value");
    EXPECT_EQ (rows->getRow (1)->getText(), "m1.Value");

    // From then on the new tree is the one watched, and the old one no longer counts.
    replacement.removeChild (0, nullptr);
    kobu::test::dispatchPendingMessages();
    ASSERT_EQ (rows->getNumRows(), 1);
    EXPECT_EQ (rows->getRow (0)->getText(), "m1.Value");

    // The old tree still holds its connection to m1. If it were still watched or read, emptying it
    // would clear the rows.
    old.removeAllChildren (nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (rows->getNumRows(), 1);
    // Comparing two ValueTrees asks whether they share the same data, not whether their contents
    // match, so an equal copy would fail here.
    EXPECT_EQ (output.getChildWithName ("Connections"), replacement) << "no second list was appended";
}

TEST (MultiOutputStrip, RowsMakeAMissingListOutsideTheHistoryAndKeepItsRedo)
{
    MultiOutputNode xf (Targets { {}, {} });
    xf.net.add (nodeTree ("m1", "math.mul"));
    auto* um = xf.net.network.getUndoManager();

    // The node's constructor has given each output a list, so both are taken away again, outside
    // the history.
    for (int i = 0; i < 2; ++i)
        xf.output (i).removeChild (xf.output (i).getChildWithName ("Connections"), nullptr);

    // With an empty history, canUndo() below speaks only for what the building of the rows has
    // added.
    um->clearUndoHistory();

    // An output without a list of connections gets an empty one as its rows are built; the
    // user did nothing, so there is nothing to undo.
    auto first = xf.output (0);
    um->beginNewTransaction();
    Editor::MultiConnectionEditor::WrappedOutputEditor firstList (xf.node, first);
    ASSERT_TRUE (first.getChildWithName ("Connections").isValid());
    EXPECT_FALSE (um->canUndo()) << "building the rows entered the history";
    EXPECT_EQ (firstList.getOutputEditor()->getNumRows(), 0);

    // The user's own step: the first connection of the other output, with the list that
    // holds it. Undone and redone, the rows follow the tree.
    auto second = xf.output (1);
    um->beginNewTransaction();
    juce::ValueTree connections ("Connections");
    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "m1" }, { "ParameterId", "Value" } }), nullptr);
    // The connection is already inside the list when the list is appended, so this one undoable
    // action covers both, and a single undo removes them together.
    second.appendChild (connections, um);

    Editor::MultiConnectionEditor::WrappedOutputEditor secondList (xf.node, second);
    auto* rows = secondList.getOutputEditor();
    ASSERT_EQ (rows->getNumRows(), 1);

    ASSERT_TRUE (xf.net.network.undo());
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (rows->getNumRows(), 0);
    // A new action in an undo manager discards the steps that could be redone. The rebuild must
    // therefore not write through it, or the user's redo would be lost.
    ASSERT_TRUE (um->canRedo()) << "the rebuild after the undo entered the history";

    ASSERT_TRUE (um->redo());
    kobu::test::dispatchPendingMessages();
    ASSERT_EQ (rows->getNumRows(), 1);
    EXPECT_EQ (rows->getRow (0)->getText(), "m1.Value");
    // If the rebuild had added an empty list outside the history, the redo would have put a second
    // one beside it.
    EXPECT_EQ (second.getNumChildren(), 1) << "one list of connections";
}

TEST (MultiOutputStrip, AConnectionToAnOutputWithoutAListMakesTheList)
{
    // The list of an output is missing in a stored network without it, and while the undo of
    // the step that made it can be redone (the rows leave it missing then). A cable from the
    // output still connects, undoably, and shows in the output's rows.
    MultiOutputNode xf (Targets { {}, {} });
    auto* m1 = xf.net.add (nodeTree ("m1", "math.mul"));
    ASSERT_NE (m1, nullptr);
    auto output = xf.output (1);
    output.removeChild (output.getChildWithName ("Connections"), nullptr);

    auto* um = xf.net.network.getUndoManager();
    um->clearUndoHistory();
    um->beginNewTransaction();

    auto* value = m1->getParameter ("Value");
    // The output in the description counts from 0, so "2" asks for a third one. A refused
    // connection returns a void var and leaves the parameter without its "Automated" mark.
    EXPECT_TRUE (value->addConnectionFrom (DragHelpers::createDescription ("xf", "2", false)).isVoid()) << "there is no third output";
    EXPECT_FALSE ((bool) value->getTreeWithValue().getProperty ("Automated", false));

    // A successful connection returns an object, which tells it apart from the void result above.
    auto connection = value->addConnectionFrom (DragHelpers::createDescription ("xf", "1", false));
    EXPECT_TRUE (connection.isObject());

    const auto list = output.getChildWithName ("Connections");
    ASSERT_TRUE (list.isValid()) << "the connection was made into no list";
    ASSERT_EQ (list.getNumChildren(), 1);
    EXPECT_EQ (list.getChild (0)["NodeId"].toString(), "m1");

    // The list exists by now, so building these rows adds nothing to the output, and the undo
    // below still finds the connection as its last step.
    Editor::MultiConnectionEditor::WrappedOutputEditor rows (xf.node, output);
    EXPECT_EQ (rows.getOutputEditor()->getNumRows(), 1);

    ASSERT_TRUE (xf.net.network.undo());
    EXPECT_FALSE (output.getChildWithName ("Connections").isValid()) << "one step, the list with its connection";

    // The same for an output that bypasses a node.
    um->beginNewTransaction();
    auto drag = DragHelpers::createDescription ("xf", "1", false);
    // This flag is set on the description itself, which is a var holding a DynamicObject, before
    // it is passed to connectToBypass().
    drag.getDynamicObject()->setProperty ("SwitchTarget", true);
    m1->connectToBypass (drag);

    const auto bypassList = output.getChildWithName ("Connections");
    ASSERT_TRUE (bypassList.isValid()) << "the bypass connection was made into no list";
    ASSERT_EQ (bypassList.getNumChildren(), 1);
    // A bypass connection sits in the same list as parameter connections and is told apart by the
    // id "Bypassed" in place of a parameter's name.
    EXPECT_EQ (bypassList.getChild (0)["ParameterId"].toString(), "Bypassed");
}

TEST (MultiOutputStrip, EditAndARightClickOnAHandleShowTheListsInTheEnclosingView)
{
    MultiOutputNode xf (Targets { { "m1" }, {}, { "m1", "m2" } });
    xf.net.add (nodeTree ("m1", "math.mul"));

    kobu::ZoomableViewport view;
    view.setSize (1200, 800);
    auto content = std::make_unique<juce::Component>();
    content->setSize (2000, 2000);
    // The raw pointer is taken before the move, because the unique_ptr is empty once the view has
    // the content.
    auto* area = content.get();
    view.setContent (std::move (content));

    kobu::PooledUIUpdater updater;
    Editor strip (&xf.list(), &updater);
    // Adding the strip does not pass ownership; it stays a local object. It has to be inside the
    // view's content for its popups to find the view.
    area->addAndMakeVisible (strip);
    strip.setBounds (100, 100, 300, 80);
    // Without this tick there would be no handle for the right click further down.
    strip.timerCallback();
    ASSERT_EQ (strip.getNumDragComponents(), 3);

    strip.getEditButton().triggerClick();
    kobu::test::dispatchPendingMessages();

    auto* holder = view.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr) << "the edit button shows its popup in the view";
    auto* lists = dynamic_cast<Lists*> (holder->getContent());
    ASSERT_NE (lists, nullptr);
    EXPECT_EQ (lists->getName(), "Edit Connections");
    ASSERT_EQ (lists->getNumLists(), 2);
    EXPECT_EQ (lists->getList (0)->getName(), "Output 1");
    EXPECT_EQ (lists->getList (1)->getName(), "Output 3");
    // Width and height are checked apart from the position, which depends on where the popup's
    // holder places its content.
    EXPECT_EQ (lists->getBounds().getWidth(), 832);
    EXPECT_EQ (lists->getBounds().getHeight(), 48);

    // The row buttons are the framework's icon buttons with the "delete" and "local" icons.
    auto* row = lists->getList (1)->getOutputEditor()->getRow (1);
    // This is the row for m2, which is not in the network, so its local-cable button has to be
    // visible too.
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getText(), "m2.Value");

    struct Case { juce::Button* button; const char* icon; const char* tooltip; };

    for (const auto& c : { Case { &row->getDeleteButton(), "delete", "Remove connection" },
                           Case { &row->getLocalButton(), "local", "Replace connection with local cable node" } })
    {
        SCOPED_TRACE (c.icon);
        auto* icon = dynamic_cast<kobu::KobuShapeButton*> (c.button);
        ASSERT_NE (icon, nullptr);
        // The icon is identified by the bounds of the path that the factory makes for its name,
        // not by comparing the paths point by point.
        EXPECT_EQ (icon->onShape.getBounds(), parameter::ui::Factory().createPath (c.icon).getBounds());
        EXPECT_EQ (c.button->getTooltip(), c.tooltip);
        EXPECT_TRUE (c.button->isVisible());
    }

    // A right click on the handle of the unconnected output shows its (empty) list alone.
    auto* handle = strip.getDragComponent (1);
    // The handler is called directly and the popup is expected at once, with no messages
    // dispatched in between.
    handle->mouseDown (gesturetest::mouseEventOn (*handle, juce::ModifierKeys::rightButtonModifier));

    // The holder is fetched again because the new popup takes the place of the one from the edit
    // button. The earlier lists and row pointers are not used from here on.
    holder = view.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr);
    // One handle opens one output's list directly, not a set of lists. That is why an output
    // without connections can be shown here, although the edit button's popup leaves it out.
    auto* single = dynamic_cast<Lists::WrappedOutputEditor*> (holder->getContent());
    ASSERT_NE (single, nullptr);
    EXPECT_EQ (single->getName(), "Output 2");
    EXPECT_FALSE (single->hasConnections());
    EXPECT_EQ (single->getOutputEditor()->getNumRows(), 0);
}

} // namespace vantra::control_tests
