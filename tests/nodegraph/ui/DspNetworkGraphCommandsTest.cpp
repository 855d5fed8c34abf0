// The graph view's keyboard commands on a graph in a zoomable viewport: which key runs which
// command (a window's own mapping first), copy, cut, paste, duplicate and delete of the
// selection with undo, the fold and fit keys, and the container parameter knob's F11 that
// folds the graph onto its targets and keeps the knobs in connection-edit mode in view.

#include "../network/NetworkModelHelpers.h"
#include "GraphGestureTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/EditorShortcutIds.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraphActions.h"
#include "nodegraph/ui/DspNetworkGraphCommands.h"
#include "nodegraph/ui/DspNetworkToolbar.h"
#include "nodegraph/ui/MacroParameterSlider.h"
#include "nodegraph/ui/NodeClipboard.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/NodeInsertion.h"
#include "support/MessageLoop.h"
#include "ui/widgets/TopLevelWindowWithKeyMappings.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantra
{

using namespace modeltest;
using Command = DspNetworkGraph::Commands::Command;

// Named: the unity batches put other tests' fixtures beside these.
namespace graphcommandstest
{
    // The root chain n holds the chain outer (with inner and g1) and the gains g2 and g3;
    // outer's parameter Mix drives two parameters of g1 and one of g3.
    const char* commandsNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="outer" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Mix" MinValue="0.0" MaxValue="1.0" Value="0.25">
            <Connections>
              <Connection NodeId="g1" ParameterId="Gain"/>
              <Connection NodeId="g1" ParameterId="Smoothing"/>
              <Connection NodeId="g3" ParameterId="Gain"/>
            </Connections>
          </Parameter>
        </Parameters>
        <Nodes>
          <Node ID="inner" FactoryPath="container.chain"/>
          <Node ID="g1" FactoryPath="core.gain"/>
        </Nodes>
      </Node>
      <Node ID="g2" FactoryPath="core.gain"/>
      <Node ID="g3" FactoryPath="core.gain"/>
    </Nodes>
  </Node>
</Network>)";

    // Keeps copied text in memory, so that the tests neither read nor change the system's
    // clipboard. The text is public: tests plant content in it and look at what a command left
    // there.
    struct MemoryClipboard : public kobu::TextClipboard
    {
        void copyText (const juce::String& t) override      { text = t; }
        juce::String getText() const override               { return text; }

        juce::String text;
    };

    // A network with its graph in a viewport, set up as an editor would have it. Keys go straight
    // to the graph, and the results are read from the value trees. Each test makes its own, since
    // the commands change the network.
    struct CommandsFixture
    {
        CommandsFixture()
        {
            // Comes before any command, because without recording there would be no step for undo
            // to take back.
            network.setUndoEnabled (true);
            viewport.setSize (900, 700);
            auto g = std::make_unique<DspNetworkGraph> (network, &updater);
            graph = g.get();
            // The graph gets only a pointer; the clipboard is declared before the viewport, so it
            // outlives the graph that the viewport owns.
            graph->setClipboard (&clipboard);
            viewport.setContent (std::move (g));
            // Lays the boxes out now, so that the fold and fit commands find real bounds to zoom
            // to.
            graph->resizeNodes();
        }

        ~CommandsFixture()
        {
            // The graph goes first: deferred zoom steps must find it gone.
            viewport.setContent (nullptr);
            // Messages that are already queued run here, while the network and the updater still
            // exist.
            kobu::test::runMessageLoopFor (20);
        }

        // Makes the selection exactly these ids, added in the order given. Every id must exist in
        // the network.
        void select (juce::StringArray ids)
        {
            network.deselectAll();

            for (const auto& id : ids)
                network.addToSelection (network.getNodeWithId (id), { true, false, false, false });
        }

        /** The ids of a container's children in order. */
        juce::StringArray children (const juce::String& containerId)
        {
            juce::StringArray ids;

            // A container without a "Nodes" child gives an invalid tree, which has no children, so
            // the list comes back empty.
            for (auto c : network.getNodeWithId (containerId)->getValueTree().getChildWithName ("Nodes"))
                ids.add (c["ID"].toString());

            return ids;
        }

        juce::StringArray selection()
        {
            juce::StringArray ids;

            for (const auto& s : network.getSelection())
                if (s.get() != nullptr)
                    ids.add (s->getId());

            return ids;
        }

        // Calls the handler directly, so no keyboard focus is needed. The result tells whether the
        // graph took the key.
        bool press (const juce::KeyPress& k)                 { return graph->keyPressed (k); }

        bool isFolded (const juce::String& id)
        {
            return (bool) network.getNodeWithId (id)->getValueTree()["Folded"];
        }

        // Destroyed in reverse order: the viewport goes before the clipboard, the updater and the
        // network that its graph works with.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network { parseNetwork (commandsNetwork), nullptr };
        kobu::PooledUIUpdater updater;
        MemoryClipboard clipboard;
        kobu::ZoomableViewport viewport;
        DspNetworkGraph* graph = nullptr;
    };

    // In JUCE this is the Cmd key on macOS and Ctrl on the other desktop systems, so the cases
    // hold on each of them.
    const auto cmd = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
} // namespace graphcommandstest

using namespace graphcommandstest;

// Looks keys up first with the built-in mapping, then with a window that maps one command itself.
// Modifiers have to match: Shift+F and a plain 0 find nothing, though F and Cmd+0 do.
TEST (DspNetworkGraphCommands, KeysRunTheirCommandsAndAWindowsOwnMappingComesFirst)
{
    CommandsFixture f;

    const struct
    {
        const char* name;
        juce::KeyPress key;
        Command expected;
    } cases[] = {
        { "F folds", juce::KeyPress ('f'), Command::fold },
        { "an upper-case F folds too", juce::KeyPress ('F'), Command::fold },
        { "Shift+F is none", juce::KeyPress ('f', shift, 0), Command::none },
        { "Cmd+0 fits", juce::KeyPress ('0', cmd, 0), Command::zoomFit },
        { "a plain 0 is none", juce::KeyPress ('0'), Command::none },
        { "Escape deselects", juce::KeyPress (juce::KeyPress::escapeKey), Command::deselectAll },
        { "Cmd+D duplicates", juce::KeyPress ('d', cmd, 0), Command::duplicate },
        { "Cmd+C copies", juce::KeyPress ('c', cmd, 0), Command::copy },
        { "Cmd+X cuts", juce::KeyPress ('x', cmd, 0), Command::cut },
        { "Cmd+V pastes", juce::KeyPress ('v', cmd, 0), Command::paste },
        { "a plain V is none", juce::KeyPress ('v'), Command::none },
        { "Delete deletes", juce::KeyPress (juce::KeyPress::deleteKey), Command::deleteSelection },
        { "Backspace deletes", juce::KeyPress (juce::KeyPress::backspaceKey), Command::deleteSelection },
        { "Shift+Delete is none", juce::KeyPress (juce::KeyPress::deleteKey, shift, 0), Command::none },
        { "Cmd+Z undoes", juce::KeyPress ('z', cmd, 0), Command::undo },
        { "Cmd+Shift+Z redoes", juce::KeyPress ('z', cmd | shift, 0), Command::redo },
        { "Cmd+Y redoes", juce::KeyPress ('y', cmd, 0), Command::redo },
        { "Cmd+= zooms in", juce::KeyPress ('=', cmd, 0), Command::zoomIn },
        { "Cmd+- zooms out", juce::KeyPress ('-', cmd, 0), Command::zoomOut },
        { "B bypasses", juce::KeyPress ('b'), Command::toggleBypass },
        { "N adds a node", juce::KeyPress ('n'), Command::newNode },
        { "a plain Z is none", juce::KeyPress ('z'), Command::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The lookup runs nothing, so one fixture serves all the cases.
        EXPECT_EQ (DspNetworkGraph::Commands::findCommand (*f.graph, c.key), c.expected);
    }

    // By returning false the handler lets JUCE offer the key to the parent components.
    EXPECT_FALSE (f.press (juce::KeyPress ('q'))) << "a key of no command is left to the parents";

    // A window that maps the fold to G: G folds, F does nothing; unmapped commands keep theirs.
    struct Window : public juce::Component, public kobu::TopLevelWindowWithKeyMappings {};
    Window window;
    window.addShortcut (EditorShortcutIds::vn_fold, "Fold", juce::KeyPress ('g'));
    // Being inside the window is enough for the graph to find the mapping; the window need not be
    // on the screen.
    window.addChildComponent (f.viewport);

    // The same graph answered by the built-in mapping a moment ago, so the window is looked for at
    // each lookup.
    EXPECT_EQ (DspNetworkGraph::Commands::findCommand (*f.graph, juce::KeyPress ('g')), Command::fold);
    // The window's key replaces the built-in one rather than being added to it.
    EXPECT_EQ (DspNetworkGraph::Commands::findCommand (*f.graph, juce::KeyPress ('f')), Command::none);
    EXPECT_EQ (DspNetworkGraph::Commands::findCommand (*f.graph, juce::KeyPress ('0', cmd, 0)), Command::zoomFit);
    // The viewport belongs to the fixture, so it is taken out before the window ends.
    window.removeChildComponent (&f.viewport);
}

// Each case runs one key on a fresh network and compares the child lists of n and outer, then
// undoes once and expects the starting lists again.
TEST (DspNetworkGraphCommands, ClipboardDuplicateAndDeleteEditTheSelectionAndUndoInOneStep)
{
    const struct
    {
        const char* name;
        juce::StringArray selected;
        juce::KeyPress key;
        // The ids left in n and in outer, in order. An empty list for outer means that it is not
        // checked, since outer itself was deleted.
        juce::StringArray expectedRoot, expectedOuter;
        bool clipboardHoldsG2;
    } cases[] = {
        { "copy leaves the network", { "g2" }, juce::KeyPress ('c', cmd, 0),
          { "outer", "g2", "g3" }, { "inner", "g1" }, true },
        { "cut removes the node", { "g2" }, juce::KeyPress ('x', cmd, 0),
          { "outer", "g3" }, { "inner", "g1" }, true },
        { "delete removes a selected container with its selected child as one", { "g1", "outer" },
          juce::KeyPress (juce::KeyPress::deleteKey), { "g2", "g3" }, {}, false },
        { "backspace removes every selected node", { "g2", "g1" }, juce::KeyPress (juce::KeyPress::backspaceKey),
          { "outer", "g3" }, { "inner" }, false },
        { "the network's root is never deleted", { "n" }, juce::KeyPress (juce::KeyPress::deleteKey),
          { "outer", "g2", "g3" }, { "inner", "g1" }, false },
        { "duplicate puts each copy after its node", { "g2", "g1" }, juce::KeyPress ('d', cmd, 0),
          { "outer", "g2", "g4", "g3" }, { "inner", "g1", "g5" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CommandsFixture f;
        // A known text shows whether a command wrote to the clipboard at all.
        f.clipboard.text = "untouched";
        f.select (c.selected);

        // The result is left unchecked; what counts is the state of the trees and of the
        // clipboard.
        f.press (c.key);

        // For the duplicate, g1 to g3 are taken: the copy of g2, selected first, becomes g4 and
        // the copy of g1 becomes g5. Each lands right after its own node, even in different
        // containers.
        EXPECT_EQ (f.children ("n"), c.expectedRoot);

        if (! c.expectedOuter.isEmpty())
        {
            EXPECT_EQ (f.children ("outer"), c.expectedOuter);
        }

        // The marker text is no copied node, so the tree read from it must not have the id g2
        // either.
        const auto clipboardTree = NodeClipboard::readTree (f.clipboard.text);
        EXPECT_EQ (clipboardTree["ID"].toString() == "g2", c.clipboardHoldsG2);

        if (! c.clipboardHoldsG2)
        {
            EXPECT_EQ (f.clipboard.text, "untouched") << "duplicate and delete leave the clipboard alone";
        }

        // One undo takes the whole command back.
        f.network.undo();
        // Two nodes removed or duplicated by one key must come back together. Copying and deleting
        // the root edit nothing, so there the undo must leave the lists as they are.
        EXPECT_EQ (f.children ("n"), juce::StringArray ({ "outer", "g2", "g3" }));
        EXPECT_EQ (f.children ("outer"), juce::StringArray ({ "inner", "g1" }));
    }
}

// Follows one history through keys, direct calls and toolbar buttons: toggle, toggle, fold, then
// two undos and one redo.
TEST (DspNetworkGraphCommands, BypassFoldUndoAndRedoWorkOnTheSelectionAndTheToolbarFollows)
{
    CommandsFixture f;
    DspNetworkToolbar toolbar (*f.graph);
    // Updates the buttons first, as their state is only read here. A button that is not found
    // reads as disabled, so the checks for an enabled one also prove that it exists.
    const auto isEnabled = [&toolbar] (const char* id)
    {
        toolbar.updateButtons();
        auto* b = toolbar.getButton (id);
        return b != nullptr && b->isEnabled();
    };
    const auto bypassed = [&f] (const char* id) { return (bool) f.network.getNodeWithId (id)->getValueTree()["Bypassed"]; };

    // The history as an editor starts it: what showing the knobs wrote is no edit.
    f.network.getUndoManager()->clearUndoHistory();
    EXPECT_FALSE (isEnabled ("undo")) << "nothing to undo yet";
    EXPECT_FALSE (isEnabled ("bypass")) << "nothing selected";
    // A command with nothing to work on reports false.
    EXPECT_FALSE (DspNetworkGraph::Commands::perform (*f.graph, Command::toggleBypass));

    // One bypassed of two: both go off, then both on again; each one step of undo.
    f.network.getNodeWithId ("g3")->getValueTree().setProperty ("Bypassed", true, nullptr);
    // g3 was bypassed without an undo manager, so that change is no step in the history.
    f.select ({ "g2", "g3" });
    EXPECT_TRUE (isEnabled ("bypass"));
    ASSERT_TRUE (f.press (juce::KeyPress ('b')));
    // A mixed selection is brought to one state: g2 false and g3 true become true for both. Only
    // when both are bypassed does the next toggle clear them.
    EXPECT_TRUE (bypassed ("g2") && bypassed ("g3"));
    ASSERT_TRUE (DspNetworkGraph::Commands::perform (*f.graph, Command::toggleBypass));
    EXPECT_FALSE (bypassed ("g2") || bypassed ("g3"));

    // Folds the selected nodes themselves, whereas the F key folds the ones that are not selected.
    ASSERT_TRUE (DspNetworkGraph::Commands::perform (*f.graph, Command::foldSelection));
    EXPECT_TRUE (f.isFolded ("g2") && f.isFolded ("g3"));
    EXPECT_FALSE (f.isFolded ("outer"));

    EXPECT_TRUE (isEnabled ("undo"));
    EXPECT_FALSE (isEnabled ("redo"));
    // The first undo takes back the fold of both nodes in one step.
    ASSERT_TRUE (f.press (juce::KeyPress ('z', cmd, 0)));
    EXPECT_FALSE (f.isFolded ("g2") || f.isFolded ("g3"));
    // The second undo takes back the second toggle, so both are bypassed again.
    ASSERT_TRUE (DspNetworkGraph::Commands::perform (*f.graph, Command::undo));
    EXPECT_TRUE (bypassed ("g2") && bypassed ("g3"));
    EXPECT_TRUE (isEnabled ("redo"));
    // Redo applies the second toggle once more and clears both; the fold remains as the next step
    // to redo.
    ASSERT_TRUE (f.press (juce::KeyPress ('z', cmd | shift, 0)));
    EXPECT_FALSE (bypassed ("g2") || bypassed ("g3"));

    // Without undo recording there is no step to walk.
    f.network.setUndoEnabled (false);
    // Two toggles could still be undone and the fold redone at this point, so false comes from
    // recording being off and not from reaching the end of the history.
    EXPECT_FALSE (DspNetworkGraph::Commands::perform (*f.graph, Command::undo));
    EXPECT_FALSE (DspNetworkGraph::Commands::perform (*f.graph, Command::redo));
}

// Pastes the one copied g2 in different places. The selection decides the place first, then the
// root on show, and each copy takes the next free number as its id.
TEST (DspNetworkGraphCommands, PasteGoesAfterTheSelectionOrIntoTheShownRootAndADamagedOneSaysSo)
{
    CommandsFixture f;
    // Collects the messages, so that the failed paste at the end can be checked.
    gesturetest::RecordedMessages messages;

    f.select ({ "g2" });
    ASSERT_TRUE (f.press (juce::KeyPress ('c', cmd, 0)));

    // After the selected node, twice: two copies with their own ids, the last one selected.
    f.select ({ "g1" });
    // g1 to g3 are in use, so the copy becomes g4.
    f.press (juce::KeyPress ('v', cmd, 0));
    EXPECT_EQ (f.children ("outer"), juce::StringArray ({ "inner", "g1", "g4" }));
    // Selecting the copy decides where the next paste goes: after g4. Were g1 still selected, g5
    // would land between g1 and g4.
    EXPECT_EQ (f.selection(), juce::StringArray ({ "g4" }));
    f.press (juce::KeyPress ('v', cmd, 0));
    EXPECT_EQ (f.children ("outer"), juce::StringArray ({ "inner", "g1", "g4", "g5" }));

    f.network.undo();
    EXPECT_EQ (f.children ("outer"), juce::StringArray ({ "inner", "g1", "g4" })) << "one paste per undo";

    // Nothing selected: at the end of the shown root (the undone g5 still holds its id).
    f.network.deselectAll();
    // The new copy is g6 and not g5, although no g5 shows in the network after the undo.
    f.press (juce::KeyPress ('v', cmd, 0));
    EXPECT_EQ (f.children ("n").joinIntoString (","), "outer,g2,g3,g6");

    // A shown sub-root takes the paste, not the network's root.
    f.graph->setCurrentRootNode (f.network.getNodeWithId ("outer"), false, false);
    // The selection has to be empty, because a selected node would decide the place before the
    // root on show does.
    f.network.deselectAll();
    f.press (juce::KeyPress ('v', cmd, 0));
    EXPECT_EQ (f.children ("outer").joinIntoString (","), "inner,g1,g4,g7");

    // A damaged text inserts nothing and tells why.
    EXPECT_TRUE (messages.messages.empty());
    f.clipboard.text = "Vantra3000000000.abc";
    // The key counts as handled even though nothing could be pasted, so it does not travel on to
    // the parents.
    EXPECT_TRUE (f.press (juce::KeyPress ('v', cmd, 0)));
    EXPECT_EQ (f.children ("outer").joinIntoString (","), "inner,g1,g4,g7");
    // Exactly one message: the good pastes gave none, and the damaged one speaks once.
    ASSERT_EQ (messages.messages.size(), 1u);
    EXPECT_EQ (messages.messages[0].title, DspNetworkGraph::Commands::pasteFailedTitle);
    EXPECT_EQ (messages.messages[0].text, NodeInsertion::damagedPasteMessage);
}

// Runs fold, fit and deselect one after the other on one graph, and ends while a deferred step is
// waiting.
TEST (DspNetworkGraphCommands, FoldFitAndDeselectKeysWorkOnTheGraphAndOutliveNothing)
{
    CommandsFixture f;

    f.select ({ "g1" });
    ASSERT_TRUE (f.press (juce::KeyPress ('f')));
    // Only g1 is selected: outer stays open because it holds g1, while g1's sibling inner and the
    // outside node g2 fold.
    EXPECT_TRUE (f.isFolded ("g2"));
    EXPECT_TRUE (f.isFolded ("inner"));
    EXPECT_FALSE (f.isFolded ("outer"));
    EXPECT_FALSE (f.isFolded ("g1"));
    // Waits for the fold's snapshot to go, so that the one found at the end can only be the fit's.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the fold's zoom", [&] { return ! f.viewport.hasSwapSnapshot(); }));

    ASSERT_TRUE (f.press (juce::KeyPress ('0', cmd, 0)));
    // The fit opens every node, with no deselecting before it.
    for (auto id : { "g2", "inner", "outer", "g1", "g3" })
        EXPECT_FALSE (f.isFolded (id)) << id;

    ASSERT_TRUE (f.press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (f.network.getSelection().isEmpty());

    // The fit's deferred step is still pending: the fixture closes the graph before it runs.
    EXPECT_TRUE (f.viewport.hasSwapSnapshot());
}

TEST (DspNetworkGraphCommands, AKeyThatAFocusedBoxLeavesReachesTheGraph)
{
    CommandsFixture f;

    // As the window passes a key: to the focused component, then up its parents until one
    // takes it. (A display without a window manager gives no real focus.)
    const auto pressOn = [] (juce::Component* focused, const juce::KeyPress& k)
    {
        // Stops at the first component that takes the key and returns it, so a test can tell who
        // handled it.
        for (auto* c = focused; c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (k))
                return c;

        // The cast gives both return statements the same type, which a lambda without a stated
        // return type needs.
        return (juce::Component*) nullptr;
    };

    for (auto id : { "g1", "outer", "inner" })
    {
        SCOPED_TRACE (id);
        NodeComponent* box = nullptr;
        // Returning true ends the search. That matters, because each box that does not match sets
        // the pointer back to null and would wipe out an earlier find.
        DspNetworkGraph::forEachNodeComponent (f.graph, [&] (NodeComponent& c)
        {
            box = c.getNode() != nullptr && c.getNode()->getId() == id ? &c : nullptr;
            return box != nullptr;
        });
        ASSERT_NE (box, nullptr);

        // Cleared, so that the copy made in the round before cannot pass for this one.
        f.clipboard.text = {};
        // g2 is none of the boxes that the key starts from, so the copy must follow the selection
        // and not the focused box.
        f.select ({ "g2" });
        // Getting the graph back proves that the box and everything between it and the graph let
        // the key pass.
        EXPECT_EQ (pressOn (box, juce::KeyPress ('c', cmd, 0)), f.graph);
        EXPECT_EQ (NodeClipboard::readTree (f.clipboard.text)["ID"].toString(), "g2");

        EXPECT_EQ (pressOn (box, juce::KeyPress (juce::KeyPress::escapeKey)), f.graph);
        EXPECT_TRUE (f.network.getSelection().isEmpty());
    }
}

// The parameter Mix of outer drives g1 twice and g3 once, which gives the key a target listed
// twice and targets in different containers.
TEST (MacroParameterSlider, F11SelectsEachTargetOnceAndFoldsTheGraphOntoThemAndTheEditedKnobs)
{
    CommandsFixture f;
    // The knob exists only while outer shows its parameters. The flag is set first; then the
    // waiting rebuild and the queued messages run, and the boxes are made once more.
    f.network.getNodeWithId ("outer")->getValueTree().setProperty ("ShowParameters", true, nullptr);
    f.graph->flushPendingRebuild();
    kobu::test::runMessageLoopFor (20);
    f.graph->rebuildNodes();

    // The graph rebuilds its boxes after a fold: the knob is looked up again each time.
    const auto findKnob = [&f]
    {
        // Goes through all components below the graph and keeps the last match. Mix is the
        // network's only container parameter, so there is one knob to find.
        MacroParameterSlider* found = nullptr;
        // A lambda that calls itself needs a name with a type, hence std::function.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* m = dynamic_cast<MacroParameterSlider*> (&c))
                found = m;

            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (*f.graph);
        return found;
    };

    auto* knob = findKnob();
    ASSERT_NE (knob, nullptr) << "the strip of outer shows the knob of Mix";

    // No property reads as false: a knob starts without the mark.
    EXPECT_FALSE ((bool) knob->getProperties()[DspNetworkGraph::Actions::editingConnectionsProperty]);
    knob->setConnectionEditMode (true);
    // The mode sets the very property that the selection's zoom area looks for, which is how the
    // graph learns of the knob.
    EXPECT_TRUE ((bool) knob->getProperties()[DspNetworkGraph::Actions::editingConnectionsProperty]);

    f.select ({ "g2" });
    // Only F11 without modifiers is taken. The selection of g2, which is no target, would show any
    // change.
    EXPECT_FALSE (knob->keyPressed (juce::KeyPress (juce::KeyPress::F11Key, shift, 0)));
    EXPECT_EQ (f.selection(), juce::StringArray ({ "g2" })) << "Shift+F11 changes nothing";

    ASSERT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    // The connections name g1, g1 and g3; the ids come out in that order without the repeat.
    EXPECT_EQ (f.selection(), juce::StringArray ({ "g1", "g3" })) << "g1 has two connected parameters: selected once";
    EXPECT_TRUE (f.isFolded ("g2"));
    EXPECT_TRUE (f.isFolded ("inner"));
    // outer is no target, but it holds g1 and so stays open; g2 and inner hold no target and fold.
    EXPECT_FALSE (f.isFolded ("outer"));
    EXPECT_FALSE (f.isFolded ("g1"));
    EXPECT_FALSE (f.isFolded ("g3"));

    // The zoom step takes in the knob beside the targets' boxes.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the fold's zoom", [&] { return ! f.viewport.hasSwapSnapshot(); }));
    // Completes a waiting rebuild before the search, as the old pointer may belong to a knob that
    // is gone.
    f.graph->flushPendingRebuild();
    knob = findKnob();
    ASSERT_NE (knob, nullptr);
    EXPECT_TRUE (knob->isInConnectionEditMode()) << "a rebuilt strip comes back in the mode";
    const auto area = DspNetworkGraph::Actions::getSelectionZoomArea (*f.graph);
    // The knob's node is not selected, so only the mode can have brought its bounds into the area.
    EXPECT_TRUE (area.contains (f.graph->getLocalArea (knob, knob->getLocalBounds())));

    knob->setConnectionEditMode (false);
    // Leaving the mode takes the mark back, so the knob no longer counts for the zoom area.
    EXPECT_FALSE ((bool) knob->getProperties()[DspNetworkGraph::Actions::editingConnectionsProperty]);
}

} // namespace vantra
