// The interface side of the routing family, painted headless: the global routing viewer,
// the editors of the global routing nodes, the replacement of a connection by local cables,
// and the cable editor of send and receive nodes.

#include "../container/ContainerNetwork.h"
#include "../routing/RoutingTestNetwork.h"

#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/routing/Factory.h"
#include "nodegraph/routing/GlobalRoutingNodeBase.h"
#include "nodegraph/routing/LocalCableHelpers.h"
#include "nodegraph/routing/ui/GlobalCableNodeEditor.h"
#include "nodegraph/routing/ui/GlobalRoutingNodeEditor.h"
#include "nodegraph/routing/ui/GlobalRoutingViewer.h"
#include "nodegraph/routing/ui/cable_editor.h"
#include "nodegraph/routing/ui/local_cable_editor.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/TextQuestion.h"
#include "support/ComponentImage.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/PointerWindow.h"
#include "support/RecordingGraphics.h"

#include <algorithm>
#include <thread>

namespace vantra::routing_tests::editors
{

using Manager = routing::GlobalRoutingManager;
using SlotType = Manager::SlotType;

// A cable target that serves to be counted: the viewer test hooks three of them to one cable and
// reads the number back from the cable's row. They share one id, so a count of 3 shows that
// targets are counted as objects and not merged by id.
struct CountingTarget : public Manager::CableTargetBase
{
    juce::String getTargetId() const override       { return "target"; }
    // The value is dropped, so a cable can send to this target without changing anything a test
    // reads.
    void sendValue (double) override                {}
};

/** Answers every text question at once with a text, or cancels it, and keeps the proposal. */
struct ScopedAnswer
{
    // The handler keeps a pointer to this object, so the object must stay where it is for as long
    // as the handler is installed. The answer is given inside the question itself: once
    // numQuestions has gone up and the asking call has returned, whatever the answer sets off
    // directly has already happened.
    ScopedAnswer (bool answer, juce::String text)
    {
        TextQuestion::setHandler ([this, answer, text] (const juce::String& title, const juce::String& message,
                                                        const juce::String& proposal, TextQuestion::Answer onAnswer)
        {
            lastTitle = title;
            lastMessage = message;
            lastProposal = proposal;
            ++numQuestions;
            // A cancelled question hands back an empty text, so a text given together with false
            // never reaches the code that asked.
            onAnswer (answer, answer ? text : juce::String());
        });
    }

    // The handler must not outlive the object it writes to. The destructor puts in an empty
    // handler and not the one before, so two of these are used one after the other and not nested:
    // the end of an inner one would silence the outer one too.
    ~ScopedAnswer()                                 { TextQuestion::setHandler ({}); }

    juce::String lastTitle, lastMessage, lastProposal;
    int numQuestions = 0;
};

/** Two networks of one instance whose nodes get the routing family's editors. */
struct EditorNetworks
{
    // Runs once the members below are built and before a test can call show(), so the node
    // components made there find the editors installed.
    EditorNetworks()                                { routing::Factory::installEditors(); }

    Manager& manager()                              { return *Manager::getOrCreate (holder.mc); }
    kobu::PooledUIUpdater* updater()                { return holder.mc.getGlobalUIUpdater(); }

    // The caller owns the component, which works on a node of one of the networks. It has to be
    // destroyed before that node, which holds when it is a local declared after the
    // EditorNetworks.
    std::unique_ptr<NodeComponent> show (NodeBase* n) { return std::make_unique<NodeComponent> (n, updater()); }

    template <class EditorType>
    static EditorType& editorOf (NodeComponent& nc)
    {
        // Throws where a null pointer would otherwise be dereferenced. GoogleTest's ASSERT macros
        // return without a value and so cannot be used in a function that returns a reference,
        // while an exception ends the test with its message.
        auto* e = dynamic_cast<EditorType*> (nc.getExtraComponent());

        if (e == nullptr)
            throw std::runtime_error ("the node has no editor of that type");

        return *e;
    }

    // Declared first because both networks are built with its address. Members are destroyed in
    // reverse order, so the networks are gone before the holder is.
    ControllerHolder holder;
    NodePropertyRegistry::ScopedReference registry;
    // Both networks hang on the same holder and therefore meet in one routing manager. That is
    // what lets a send node in a and a receive node in b share a slot.
    RoutingTestNetwork a { false, &holder, "a" };
    RoutingTestNetwork b { false, &holder, "b" };
};

// Builds an event to be passed straight to a component's mouse handler, with no window or real
// pointer involved. The position is the origin, nothing counts as dragged, and the component is
// both the receiver and the originator, so the modifiers are the one thing that tells two events
// on a component apart.
juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, {}, now, 1, false };
}

/** The graph's stand-in: a drag-and-drop container holding node components. */
struct DragRoot : public juce::Component,
                  public juce::DragAndDropContainer
{
    // Adding a child does not hand over ownership: the node components still belong to the test.
    // The tests declare the root before them, so they are destroyed first and take themselves out
    // of it.
    void add (NodeComponent& nc)                    { addAndMakeVisible (nc); }
};

// Reads the texts by index from top to bottom, so comparing the result with a list checks the
// order of the items as well as their presence.
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));

    return items;
}

//==============================================================================
TEST (GlobalRoutingViewer, ListsSlotsWithCountsAndRebuildsOnTheMessageThread)
{
    EditorNetworks n;
    Manager::DebugComponent viewer (n.holder.mc);
    EXPECT_EQ (viewer.getName(), "Global Routing Viewer");
    EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_FALSE (kobu::test::paintsSomething (viewer)) << "an empty manager shows nothing";
    EXPECT_EQ (viewer.getMainController(), &n.holder.mc) << "the viewer belongs to the controller it was made for";
    EXPECT_EQ (&viewer.getManager(), &n.manager()) << "and holds the instance's manager";
    EXPECT_TRUE (viewer.createPath ("goto").isEmpty()) << "its icon factory has no icons";

    // A cable made on another thread is announced there; the rows follow on the message thread.
    std::thread other ([&] { n.manager().getSlotBase ("cutoff", SlotType::Cable); });
    // After the join the cable is certain to exist, so the count of 0 below means that the row
    // waits for the message loop, and not that the other thread has yet to run.
    other.join();
    EXPECT_EQ (viewer.getNumItems (SlotType::Cable), 0) << "rebuilt on the announcing thread";
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the cable row", [&] { return viewer.getNumItems (SlotType::Cable) == 1; }));

    // Asking again for a name and type that exist gives the same slot, so this is the cable made
    // by the thread above and the one behind the row.
    auto cable = dynamic_cast<Manager::Cable*> (n.manager().getSlotBase ("cutoff", SlotType::Cable).get());
    CountingTarget t1, t2, t3;

    // The cable is handed the addresses of these locals and lives longer than they do, so the loop
    // at the end of the test has to remove them again.
    for (auto* t : { &t1, &t2, &t3 })
        cable->addTarget (t);

    auto* row = viewer.getItem (SlotType::Cable, 0);
    EXPECT_NE (dynamic_cast<Manager::DebugComponent::CableItem*> (row), nullptr) << "a cable's row draws its value bar";
    // The button keeps 5 pixels to the right and below: 477 + 18 = 495 of 500, and 5 + 18 = 23 of
    // 28.
    EXPECT_EQ (row->gotoButton.getBounds(), juce::Rectangle<int> (477, 5, 18, 18));
    EXPECT_FALSE (kobu::test::paintsSomething (row->gotoButton)) << "the goto button has no action, and no icon";
    EXPECT_EQ (row->getNumConnections(), 3);
    EXPECT_EQ (Manager::DebugComponent::Item::getConnectionText (3), "(3 connections)");
    EXPECT_EQ (Manager::DebugComponent::Item::getConnectionText (1), "(1 connection)");
    EXPECT_EQ (Manager::DebugComponent::Item::getConnectionText (0), "(no connection)");

    // Cables above signal slots, 24-pixel headers, 28-pixel rows.
    auto* send = n.a.add ("routing.global_send", "s");
    auto* receive = n.b.add ("routing.global_receive", "r");
    send->setNodeProperty ("Connection", "bus");
    receive->setNodeProperty ("Connection", "bus");
    // No message loop runs between setting the property and this count. Unlike the cable made on
    // the other thread, the row must be there as soon as the call returns.
    ASSERT_EQ (viewer.getNumItems (SlotType::Signal), 1) << "an announcement on the message thread is shown at once";
    // The numbers add up downwards: cable header 0 to 24, cable row 24 to 52, signal header 52 to
    // 76, signal row 76 to 104. The row pointer dates from before the signal slot was made, so
    // this also relies on the cable rows being kept when a signal slot is added.
    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 24, 500, 28));
    EXPECT_EQ (viewer.getItem (SlotType::Signal, 0)->getBounds(), juce::Rectangle<int> (0, 76, 500, 28));
    EXPECT_EQ (viewer.getItem (SlotType::Signal, 0)->getNumConnections(), 2) << "the send node is counted too";
    EXPECT_NE (dynamic_cast<Manager::DebugComponent::SignalItem*> (viewer.getItem (SlotType::Signal, 0)), nullptr);

    // The value bar of a 500 x 28 row: frame at 381, 82 wide; 0.5 fills 38 pixels, 0 a dot.
    const auto frame = Manager::DebugComponent::CableItem::getBarFrame (500.0f, 28.0f);
    EXPECT_FLOAT_EQ (frame.getX(), 381.0f);
    EXPECT_FLOAT_EQ (frame.getWidth(), 82.0f);
    EXPECT_FLOAT_EQ (Manager::DebugComponent::CableItem::getBarFillWidth (frame, 0.5), 38.0f);
    EXPECT_FLOAT_EQ (Manager::DebugComponent::CableItem::getBarFillWidth (frame, 0.0), 4.0f);

    const auto image = kobu::test::paintIntoImage (viewer);
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 0, 500, 24 })) << "the header";
    // The cable's row starts at y = 24 and is 28 high, so its middle is at 38. The strip from 36
    // to 40 lies across that middle, and from x = 384 it is inside the frame that starts at 381.
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 384, 36, 30, 4 })) << "the bar's fill";

    // Must come before the three targets go out of scope, or the cable would be left with pointers
    // to destroyed objects.
    for (auto* t : { &t1, &t2, &t3 })
        cable->removeTarget (t);
}

//==============================================================================
TEST (GlobalRoutingNodeEditors, ChoosersListFittingSlotsAndNewSlotsReachEveryEditor)
{
    EditorNetworks n;
    auto* send = n.a.add ("routing.global_send", "s");
    auto* receive = n.b.add ("routing.global_receive", "r");
    auto* cableNode = n.a.add ("routing.global_cable", "c");
    send->setNodeProperty ("Connection", "bus");
    n.a.prepare (44100.0, 512, 2);
    // Network b runs with blocks of 256 against 512 in a. Rate and channel count agree, and the
    // lists below show that the block size alone does not keep a slot from a receive node.
    n.b.prepare (44100.0, 256, 2);

    // A slot of the same rate and channels, and one of one channel the receive cannot read.
    n.manager().getSlotBase ("bus1", SlotType::Signal);
    auto mono = n.manager().getSlotBase ("mono", SlotType::Signal);
    // Connecting with no node still gives the slot its specs, so it has a rate of 44100 and one
    // channel without a second send node in the test.
    dynamic_cast<Manager::Signal*> (mono.get())->connectSendNode (nullptr, { 44100.0, 512, 1 });
    n.manager().getSlotBase ("cutoff", SlotType::Cable);

    // The components are made after the slots, and the first checks run without the message loop,
    // so the choosers have to be filled when the editors are created.
    auto sendComponent = n.show (send);
    auto receiveComponent = n.show (receive);
    auto cableComponent = n.show (cableNode);
    auto& sendEditor = EditorNetworks::editorOf<routing::GlobalRoutingNodeBase::Editor> (*sendComponent);
    auto& receiveEditor = EditorNetworks::editorOf<routing::GlobalRoutingNodeBase::Editor> (*receiveComponent);
    auto& cableEditor = EditorNetworks::editorOf<routing::GlobalCableNode::Editor> (*cableComponent);

    EXPECT_EQ (sendEditor.getBounds().getWidth(), 256);
    EXPECT_EQ (sendEditor.getHeight(), 130);
    EXPECT_EQ (cableEditor.getHeight(), 114);
    EXPECT_EQ (sendEditor.getSlotSelector().getText(), "bus");
    EXPECT_EQ (itemsOf (sendEditor.getSlotSelector()), juce::StringArray ({ "bus", "bus1", "mono" })) << "a send lists every slot";
    // Of the three signal slots, bus got 44100 Hz and 2 channels from the send node, which is what
    // the receive node was prepared with. The slot mono has 1 channel, and bus1 has had no sender
    // connected to give it specs.
    EXPECT_EQ (itemsOf (receiveEditor.getSlotSelector()), juce::StringArray ({ "bus" })) << "only slots of its specs";
    EXPECT_EQ (itemsOf (cableEditor.getSlotSelector()), juce::StringArray ({ "cutoff" }));
    EXPECT_FALSE (receiveEditor.getNewButton().isVisible());
    // With no visible new button in front of it, the chooser of a receive node starts at the left
    // edge of the row.
    EXPECT_EQ (receiveEditor.getSlotSelector().getX(), 2);

    // Choosing an item connects the node.
    receiveEditor.getSlotSelector().setSelectedItemIndex (0, juce::sendNotificationSync);
    // Read from the node's stored properties and not from the editor, which shows that a choice is
    // saved with the network and is not just a state of the interface.
    EXPECT_EQ (receive->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Connection")["Value"].toString(), "bus");
    // The node is prepared again now that it has a slot, so its specs are compared with those of
    // bus before the status texts are read.
    n.b.prepare (44100.0, 256, 2);
    // The connection was made through the receive node's editor, so the send node's editor is told
    // to read its status again.
    sendEditor.refreshConnection();
    // Each side names the node at the other end, here the send in a naming r of network b. The
    // back quotes are part of the raw text.
    EXPECT_EQ (sendEditor.getStatusText(), "Connected to `r`");
    EXPECT_EQ (receiveEditor.getStatusText(), "Connected to `s`");
    EXPECT_TRUE (sendEditor.getMeter().isVisible());
    EXPECT_EQ (sendEditor.getMeter().type, kobu::VuMeter::StereoHorizontal) << "a two-channel slot";
    EXPECT_EQ (sendEditor.getMeter().getFirstLevel(), -100.0f) << "a stereo meter starts silent";
    EXPECT_EQ (sendEditor.getMeter().getSecondLevel(), -100.0f);

    // A receive put on a slot of other specs elsewhere shows the mismatch instead.
    receive->setNodeProperty ("Connection", "mono");
    EXPECT_EQ (receiveEditor.getSlotSelector().getText(), "mono");
    EXPECT_TRUE (receiveEditor.getStatusText().isNotEmpty());
    // Compared with the node's own result and not with a fixed sentence, so the message can be
    // reworded without touching this test.
    EXPECT_EQ (receiveEditor.getStatusText(), dynamic_cast<routing::GlobalRoutingNodeBase*> (receive)->getConnectionResult());
    EXPECT_FALSE (receiveEditor.getStatusText().startsWith ("Connected"));

    {
        // On the slot of the send node at another rate: the mismatch is markdown (its kind in
        // bold, its values in code quotes), and the box shows the words, not the asterisks
        // and back quotes around them.
        receive->setNodeProperty ("Connection", "bus");
        // The slot keeps the 44100 Hz of the send node, so a receive node prepared with 48000
        // disagrees in its rate alone.
        n.b.prepare (48000.0, 256, 2);
        const auto text = receiveEditor.getStatusText();
        ASSERT_TRUE (text.contains ("**") && text.contains ("`")) << text;

        kobu::test::RecordingGraphics drawn (receiveEditor.getWidth(), receiveEditor.getHeight());
        // Calls paint() directly, which draws the editor but not its children. The texts of the
        // chooser and the meter therefore add no glyphs to the count below.
        receiveEditor.paint (drawn.get());

        const auto numGlyphs = std::count_if (drawn.getFills().begin(), drawn.getFills().end(),
                                              [] (const auto& f) { return f.kind == kobu::test::RecordedFill::Kind::glyph; });
        // One glyph is expected for each character that is left once markup and white space are
        // gone. A text such as "**Ab** `c`" would have to give 3 glyphs for "Abc"; a drawn
        // asterisk or back quote would make the count too high.
        EXPECT_EQ ((int) numGlyphs, text.removeCharacters ("*` \t\r\n").length()) << text;
    }

    {
        // The name entry's standard question for a "Slot" ("Enter name for Slot", the field
        // offering "Slot"); a cancelled one changes nothing.
        ScopedAnswer cancel (false, {});
        // triggerClick() posts a message and returns, so the question comes up only once the
        // message loop runs. The answer must stay in scope until then.
        sendEditor.getNewButton().triggerClick();
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the question", [&] { return cancel.numQuestions == 1; }));
        EXPECT_EQ (cancel.lastTitle, "Slot");
        EXPECT_EQ (cancel.lastMessage, "") << "the standard explanation";
        EXPECT_EQ (cancel.lastProposal, "");
        // The slot of the node and the value held by the editor are checked separately, since
        // either could have changed without the other.
        EXPECT_EQ (dynamic_cast<routing::GlobalRoutingNodeBase*> (send)->getCurrentSlot()->id, "bus");
        EXPECT_EQ (sendEditor.getConnectionValue().toString(), "bus");
    }

    {
        // A name connects the node to a new slot, which every editor of signals lists after
        // the next message-thread update.
        ScopedAnswer fresh (true, "fresh");
        sendEditor.getNewButton().triggerClick();
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the question", [&] { return fresh.numQuestions == 1; }));
        // The new slot is made and connected from within the answer, so it can be read at once.
        // The lists in the editors come later, with a message, which is why they are waited for.
        EXPECT_EQ (dynamic_cast<routing::GlobalRoutingNodeBase*> (send)->getCurrentSlot()->id, "fresh");
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the lists", [&]
        {
            return itemsOf (sendEditor.getSlotSelector()).contains ("fresh");
        }));
        EXPECT_EQ (sendEditor.getSlotSelector().getText(), "fresh");
        EXPECT_FALSE (itemsOf (cableEditor.getSlotSelector()).contains ("fresh")) << "a signal slot is no cable";
    }

    {
        // A node moved to another parent may meet other slots: its chooser is rebuilt on the
        // message thread after the move.
        sendEditor.getSlotSelector().clear (juce::dontSendNotification);
        auto tree = send->getValueTree();
        auto parent = tree.getParent();
        // The position is remembered so that the node goes back to the same place in its parent.
        // The local tree keeps the data alive while it has no parent, and with a null undo manager
        // neither step is recorded.
        const auto index = parent.indexOf (tree);
        parent.removeChild (tree, nullptr);
        parent.addChild (tree, index, nullptr);
        ASSERT_NE (sendEditor.getNode(), nullptr);
        // The list is still empty right after both tree changes, so the editor does not look for
        // slots while the tree is between two states.
        EXPECT_EQ (sendEditor.getSlotSelector().getNumItems(), 0) << "not inside the move";
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the rebuilt list", [&]
        {
            return sendEditor.getSlotSelector().getNumItems() > 0;
        }));
    }

    EXPECT_TRUE (kobu::test::paintsSomething (sendEditor));
}

// The "debug" button of the routing editors does nothing when clicked, so it draws nothing
// either; the "new" button, which asks for a slot, shows its icon.
TEST (GlobalRoutingNodeEditors, TheInertDebugButtonDrawsNoIconBesideTheNewButton)
{
    EditorNetworks n;
    auto* send = n.a.add ("routing.global_send", "s", "bus");
    auto* receive = n.a.add ("routing.global_receive", "r", "bus");
    auto* cableNode = n.a.add ("routing.global_cable", "c");

    auto sendComponent = n.show (send);
    auto receiveComponent = n.show (receive);
    auto cableComponent = n.show (cableNode);

    // One entry per editor, so that the same checks run on two different editor classes. The
    // receive entry has no new button to test, because its editor hides that one; the null pointer
    // makes the loop skip it.
    const struct { const char* name; juce::ShapeButton* newButton; juce::ShapeButton* debugButton; } cases[] = {
        { "send", &EditorNetworks::editorOf<routing::GlobalRoutingNodeBase::Editor> (*sendComponent).getNewButton(),
                  &EditorNetworks::editorOf<routing::GlobalRoutingNodeBase::Editor> (*sendComponent).getDebugButton() },
        { "receive", nullptr, &EditorNetworks::editorOf<routing::GlobalRoutingNodeBase::Editor> (*receiveComponent).getDebugButton() },
        { "cable", &EditorNetworks::editorOf<routing::GlobalCableNode::Editor> (*cableComponent).getNewButton(),
                   &EditorNetworks::editorOf<routing::GlobalCableNode::Editor> (*cableComponent).getDebugButton() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Checked before the painting: a button without a size would paint nothing as well, and
        // the next check would then prove nothing. The right edge is at 229 + 22 = 251, 5 pixels
        // short of the editor's 256.
        ASSERT_EQ (c.debugButton->getBounds(), juce::Rectangle<int> (229, 5, 22, 22)) << "its place at the end of the row";
        EXPECT_FALSE (kobu::test::paintsSomething (*c.debugButton));

        // A shape button has a separate look for the hovering mouse, so a button that is blank at
        // rest could still show up here. Setting the state does this without a real pointer.
        c.debugButton->setState (juce::Button::buttonOver);
        EXPECT_FALSE (kobu::test::paintsSomething (*c.debugButton)) << "not under the mouse either";
        c.debugButton->setState (juce::Button::buttonNormal);

        if (c.newButton != nullptr)
        {
            EXPECT_TRUE (kobu::test::paintsSomething (*c.newButton));
        }
    }
}

TEST (GlobalRoutingNodeEditors, AChooserIsRebuiltWhenItsNodeMovesToAnotherParent)
{
    EditorNetworks n;
    auto* send = n.a.add ("routing.global_send", "s");
    n.manager().getSlotBase ("bus", SlotType::Signal);

    auto sendComponent = n.show (send);
    auto& sendEditor = EditorNetworks::editorOf<routing::GlobalRoutingNodeBase::Editor> (*sendComponent);
    // Delivers what creating the slot and the editor may have left in the queue. A rebuild still
    // waiting there could refill the chooser after it is cleared, and the test would pass without
    // the move having done anything.
    kobu::test::dispatchPendingMessages();
    ASSERT_EQ (itemsOf (sendEditor.getSlotSelector()), juce::StringArray ({ "bus" }));

    // Only the move can refill the emptied chooser: the manager announces nothing meanwhile.
    sendEditor.getSlotSelector().clear (juce::dontSendNotification);
    auto tree = send->getValueTree();
    auto parent = tree.getParent();
    ASSERT_TRUE (parent.isValid());

    // A tree of its own that is not part of the network, so the node really arrives at a different
    // parent instead of returning to the old one.
    juce::ValueTree otherParent ("Nodes");
    parent.removeChild (tree, nullptr);
    otherParent.appendChild (tree, nullptr);
    EXPECT_EQ (sendEditor.getSlotSelector().getNumItems(), 0) << "rebuilt on the message thread, not inside the move";

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the rebuilt chooser", [&]
    {
        return itemsOf (sendEditor.getSlotSelector()) == juce::StringArray ({ "bus" });
    }));

    // Puts the node back under its network's own tree, so that the network is torn down with its
    // node in place.
    otherParent.removeChild (tree, nullptr);
    parent.appendChild (tree, nullptr);
}

//==============================================================================
const char* lfoNetwork = R"(
<Network ID="net">
  <Node ID="net" FactoryPath="container.chain">
    <Nodes>
      <Node ID="lfo" FactoryPath="core.ramp">
        <ModulationTargets>
          <Connection NodeId="gain1" ParameterId="Gain"/>
          <Connection NodeId="other" ParameterId="Gain"/>
        </ModulationTargets>
      </Node>
      <Node ID="other" FactoryPath="core.gain"/>
      <Node ID="gain1" FactoryPath="core.gain"/>
    </Nodes>
  </Node>
</Network>)";

// A ramp modulates two gain nodes. The connection to gain1 comes first in the list although the
// node other stands before gain1 in the chain, so the order of the targets and the order of the
// nodes can be told apart in the results.
struct LfoNetwork : public containertest::ContainerNetwork
{
    LfoNetwork() : ContainerNetwork (lfoNetwork)
    {
        // Replacing a connection has to be recorded for the undo steps at the end of the test to
        // have something to take back.
        network->setUndoEnabled (true);
        routing::Factory::installEditors();
    }

    juce::ValueTree nodes() const                   { return network->getRootTree().getChildWithName ("Nodes"); }
    // Looks up the first target of the first node anew on each call. It is gain1 in the loaded
    // network, but a replacement takes that entry out, and the same call then gives the next one,
    // which is other.
    juce::ValueTree connection() const              { return nodes().getChild (0).getChildWithName ("ModulationTargets").getChild (0); }
};

TEST (GlobalRoutingNodeEditors, InAContainerSendAndReceiveShowTheirEditorAboveTheirValueKnob)
{
    EditorNetworks n;
    const char* const paths[] = { "routing.global_send", "routing.global_receive" };

    for (auto* path : paths)
    {
        SCOPED_TRACE (path);
        // Both turns of the loop use the id x, which works because the node is removed at the end
        // of each turn.
        auto* node = n.a.add (path, "x");
        ASSERT_NE (node, nullptr);

        // The box of 256 x 250: the 130 pixels of the editor and a knob under the header.
        const auto width = juce::jmax (256, (int) (NodeBoxLayout::getTitleWidth (*node) + 96.0f));
        const auto box = NodeBoxLayout::getGraphBounds (*node, { 5, 7 }, n.updater());
        EXPECT_EQ (box, juce::Rectangle<int> (5, 7, width, 250));

        auto component = ContainerComponent::createChildComponent (node, n.updater());
        auto* parameterBox = dynamic_cast<DefaultParameterNodeComponent*> (component.get());
        ASSERT_NE (parameterBox, nullptr) << "the box with the node's knobs";
        EXPECT_EQ (parameterBox->getNumSliders(), 1);

        auto* editor = dynamic_cast<routing::GlobalRoutingNodeBase::Editor*> (parameterBox->getExtraComponentOfBox());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (static_cast<NodeBase*> (editor->getNode()), node);

        // The children are placed when the box gets its size. The origin is dropped because the
        // expected positions below are relative to the box and not to the graph.
        component->setBounds (box.withZeroOrigin());
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (10, 34, width - 20, 130));
        const auto knob = parameterBox->getSlider (0)->getBounds();
        // The editor ends at 34 + 130 = 164, and the knob keeps a distance of 10 from it. In the
        // same way 240 leaves 10 pixels at the bottom of the 250 high box.
        EXPECT_GE (knob.getY(), 174) << "below the editor";
        EXPECT_GT (knob.getHeight(), 0);
        EXPECT_LE (knob.getBottom(), 240);

        // The component works on the node, so it has to go before the node is removed from the
        // network.
        component = nullptr;
        n.a.remove (node);
    }
}

// A global cable node of a network file gets the box of 256 x 234 that holds its editor and
// its value knob, whatever the grid of its parameter would be (a "Value" stored with a page
// and a sub-group would ask for a taller grid).
TEST (GlobalRoutingNodeEditors, ACableNodeOfANetworkFileGetsItsBoxOf256By234)
{
    // The first entry stores no parameters, so the node comes up with its own; the second stores
    // the value with a page and a sub-group. Both must lead to the same box.
    const char* const parameterTrees[] = {
        "",
        R"(<Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5" Page="Main" SubGroup="Send"/></Parameters>)",
    };

    for (auto* parameters : parameterTrees)
    {
        SCOPED_TRACE (parameters);
        EditorNetworks n;
        const auto xml = juce::String (R"(
<Network ID="cables">
  <Node ID="cables" FactoryPath="container.chain">
    <Nodes>
      <Node ID="cable" FactoryPath="routing.global_cable">
        <Properties><Property ID="Connection" Value="pitch"/></Properties>)") + parameters + R"(
      </Node>
    </Nodes>
  </Node>
</Network>)";
        // The network is loaded from text with the holder of n. Being declared after n, it is
        // destroyed before the holder it uses.
        DspNetwork network (modeltest::parseNetwork (xml.toRawUTF8()), &n.holder, false);

        auto* node = network.getNodeWithId ("cable");
        ASSERT_NE (dynamic_cast<routing::GlobalCableNode*> (node), nullptr);

        const auto width = juce::jmax (256, (int) (NodeBoxLayout::getTitleWidth (*node) + 96.0f));
        // The height is 16 less than the 250 of the send and receive nodes, the same difference as
        // between their editors, 130 and 114 pixels high.
        EXPECT_EQ (NodeBoxLayout::getGraphBounds (*node, { 5, 7 }, n.updater()), juce::Rectangle<int> (5, 7, width, 234));

        auto component = ContainerComponent::createChildComponent (node, n.updater());
        auto* parameterBox = dynamic_cast<DefaultParameterNodeComponent*> (component.get());
        ASSERT_NE (parameterBox, nullptr) << "the box with the node's knob";
        EXPECT_NE (dynamic_cast<routing::GlobalCableNode::Editor*> (parameterBox->getExtraComponentOfBox()), nullptr);
    }
}

TEST (RoutingEditorGraph, TheEventDataReaderShowsTheDragHandleOfItsOutput)
{
    // The reader is a modulation source: its box offers the handle its output is dragged from.
    EditorNetworks n;
    auto* reader = n.a.add ("routing.event_data_reader", "reader");
    ASSERT_NE (reader, nullptr);

    auto component = n.show (reader);
    // The handle sits where the other routing nodes have their editor, so the same getter finds
    // it. A null pointer would mean that the box offers nothing to drag from.
    auto* handle = dynamic_cast<ModulationSourceBaseComponent*> (component->getExtraComponent());
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->getSourceNodeFromParent(), reader);
}

TEST (LocalCableReplacement, AModulationConnectionBecomesASenderAndAReceiverInOneUndoStep)
{
    LfoNetwork n;
    ASSERT_TRUE (n.connection().isValid());
    // The whole network as text, compared again after the cancelled question and after the last
    // undo. Even a changed order of nodes or targets would show up.
    const auto before = n.network->getValueTree().toXmlString();

    // A node that the tree no longer holds (as one deleted from the graph leaves behind).
    auto unused = juce::ValueTree::fromXml (R"(<Node ID="unused" FactoryPath="core.gain"/>)");
    // Makes a node from a tree that is never added to the network's own tree. The network then
    // holds a node that its saved form does not contain, so the text taken above still describes
    // the network.
    ASSERT_NE (n.network->createFromValueTree (false, unused, true), nullptr);
    ASSERT_NE (n.network->getNodeWithId ("unused"), nullptr);

    {
        // Asked with the proposal as the title ("Enter lfo_mod_v") and in the field; the
        // unused nodes go before the question, so a cancelled one drops them too.
        ScopedAnswer cancel (false, {});
        // The question is asked within this call and the handler answers at once, so the results
        // can be checked without running the message loop.
        routing::local_cable_base::editor::replaceWithLocalCable (*n.network, n.connection());
        EXPECT_EQ (cancel.lastTitle, "lfo_mod_v");
        EXPECT_EQ (cancel.lastProposal, "lfo_mod_v");
        EXPECT_EQ (cancel.lastMessage, "Please enter the name of the local cable you want to create from this connection");
        EXPECT_EQ (n.network->getValueTree().toXmlString(), before) << "a cancelled question leaves the tree";
        EXPECT_EQ (n.network->getNodeWithId ("unused"), nullptr);
    }

    ScopedAnswer accept (true, "lfo_mod_v");
    // The cancelled attempt left the tree alone, so connection() still gives the one to gain1.
    routing::local_cable_base::editor::replaceWithLocalCable (*n.network, n.connection());

    auto nodes = n.nodes();
    // The three nodes have become five. The sender goes right behind the source lfo, and the
    // receiver right in front of gain1, the target it feeds, and therefore behind other.
    ASSERT_EQ (nodes.getNumChildren(), 5);
    EXPECT_EQ (nodes.getChild (0)["ID"].toString(), "lfo");
    EXPECT_EQ (nodes.getChild (1)["ID"].toString(), "lfo_mod_source");
    EXPECT_EQ (nodes.getChild (2)["ID"].toString(), "other");
    EXPECT_EQ (nodes.getChild (3)["ID"].toString(), "lfo_mod_target");
    EXPECT_EQ (nodes.getChild (4)["ID"].toString(), "gain1");

    const auto lfoTargets = nodes.getChild (0).getChildWithName ("ModulationTargets");
    // There are still two targets: the connection to gain1 is gone and the one to the sender has
    // been added at the end, which moves other to the front.
    ASSERT_EQ (lfoTargets.getNumChildren(), 2);
    EXPECT_EQ (lfoTargets.getChild (0)["NodeId"].toString(), "other");
    EXPECT_EQ (lfoTargets.getChild (1)["NodeId"].toString(), "lfo_mod_source");
    EXPECT_EQ (lfoTargets.getChild (1)["ParameterId"].toString(), "Value");

    const auto receiverTargets = nodes.getChild (3).getChildWithName ("ModulationTargets");
    // The receiver takes over the old target with its parameter, so the signal runs from lfo
    // through the sender and the cable to the receiver and on to the Gain of gain1.
    ASSERT_EQ (receiverTargets.getNumChildren(), 1);
    EXPECT_EQ (receiverTargets.getChild (0)["NodeId"].toString(), "gain1");
    EXPECT_EQ (receiverTargets.getChild (0)["ParameterId"].toString(), "Gain");

    for (int i : { 1, 3 })
    {
        EXPECT_EQ (routing::LocalCableHelpers::getListOfConnectedNodeTrees (n.network->getValueTree(), "lfo_mod_v").size(), 2);
        EXPECT_EQ (nodes.getChild (i)["FactoryPath"].toString(), "routing.local_cable");
        // A tree in the network is not enough: the network must also have made a node for it. The
        // indices 1 and 3 are the sender and the receiver.
        EXPECT_NE (n.network->getNodeForValueTree (nodes.getChild (i)), nullptr) << "the node is made";
    }

    // A second target with the same name gets a receiver only.
    EXPECT_TRUE (routing::LocalCableHelpers::replaceConnection (*n.network, lfoTargets.getChild (0), "lfo_mod_v"));
    EXPECT_EQ (nodes.getNumChildren(), 6);
    EXPECT_EQ (lfoTargets.getNumChildren(), 1);
    EXPECT_EQ (lfoTargets.getChild (0)["NodeId"].toString(), "lfo_mod_source");
    // The id lfo_mod_target is taken, so the second receiver needs a different one, and the test
    // asks just for the beginning. The text is cut behind the first match: a suffix is ignored,
    // while anything in front of it would still fail the comparison.
    EXPECT_EQ (nodes.getChild (2)["ID"].toString().upToFirstOccurrenceOf ("lfo_mod_target", true, false), "lfo_mod_target");
    EXPECT_EQ (nodes.getChild (3)["ID"].toString(), "other");

    // Each replacement is one transaction: undoing both gives back the network as it was.
    n.network->getUndoManager()->undo();
    EXPECT_EQ (nodes.getNumChildren(), 5);
    EXPECT_EQ (lfoTargets.getNumChildren(), 2);
    n.network->getUndoManager()->undo();
    EXPECT_EQ (n.network->getValueTree().toXmlString(), before);

    // Empty ids are left out and b2, which occurs twice, is listed once. The order ignores case
    // and reads digits as numbers: a plain comparison would put B10 first for its capital letter,
    // or before b2 because 1 is less than 2.
    EXPECT_EQ (routing::LocalCableHelpers::getListOfLocalVariableNames (juce::ValueTree::fromXml (R"(
<Nodes>
  <Node><Properties><Property ID="LocalId" Value="b2"/></Properties></Node>
  <Node><Properties><Property ID="LocalId" Value="B10"/></Properties></Node>
  <Node><Properties><Property ID="LocalId" Value="a"/></Properties></Node>
  <Node><Properties><Property ID="LocalId" Value="b2"/></Properties></Node>
  <Node><Properties><Property ID="LocalId" Value=""/></Properties></Node>
</Nodes>)")), juce::StringArray ({ "a", "b2", "B10" }));
}

//==============================================================================
TEST (CableEditor, LaysOutTheMeterHintsTheOtherKindAndConnectsByDropping)
{
    EditorNetworks n;
    auto* send = n.a.add ("routing.send", "s1");
    auto* receive = n.a.add ("routing.receive", "r1");

    auto sendComponent = n.show (send);
    auto receiveComponent = n.show (receive);
    auto& sendEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*sendComponent);
    auto& receiveEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*receiveComponent);

    for (auto* e : { &sendEditor, &receiveEditor })
    {
        EXPECT_EQ (e->getBounds(), juce::Rectangle<int> (0, 0, 100, 18));
        // The meter leaves 16 pixels on either side, 16 + 68 + 16 = 100, and the icon takes one of
        // these strips: the right one on a send, the left one on a receive.
        EXPECT_EQ (e->getMeter().getBounds(), juce::Rectangle<int> (16, 1, 68, 16));
        EXPECT_FALSE (e->getMeter().isVisible());
        // The meter is hidden and the area lies inside its bounds, so what is painted there comes
        // from the editor itself.
        EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (*e), { 20, 4, 60, 10 })) << "the hint";
    }

    EXPECT_EQ (sendEditor.getHint(), "Drag to receive");
    EXPECT_EQ (receiveEditor.getHint(), "Drag to send");
    EXPECT_EQ (sendEditor.getIcon().getBounds().getSmallestIntegerContainer().getX(), 84);
    EXPECT_LE (receiveEditor.getIcon().getBounds().getRight(), 16.0f);
    // The offsets mirror each other as the icons do, positive on the right for a send and negative
    // on the left for a receive.
    EXPECT_DOUBLE_EQ ((double) sendEditor.getProperties()["circleOffsetX"], 41.0);
    EXPECT_DOUBLE_EQ ((double) receiveEditor.getProperties()["circleOffsetX"], -41.0);

    // Only the other kind is a drop target; dropping a receive on the send connects it.
    using Details = juce::DragAndDropTarget::SourceDetails;
    // The description of the drag is empty, so the decision has to rest on the component that is
    // being dragged.
    EXPECT_TRUE (sendEditor.isInterestedInDragSource (Details ({}, &receiveEditor, {})));
    EXPECT_FALSE (sendEditor.isInterestedInDragSource (Details ({}, &sendEditor, {})));

    sendEditor.itemDragEnter (Details ({}, &receiveEditor, {}));
    EXPECT_TRUE (sendEditor.isDragOver());
    EXPECT_EQ (sendEditor.getCheckResult().code, 0);
    sendEditor.itemDropped (Details ({}, &receiveEditor, {}));
    EXPECT_FALSE (sendEditor.isDragOver());

    EXPECT_TRUE (receiveEditor.isConnected());
    EXPECT_TRUE (sendEditor.getMeter().isVisible());
    EXPECT_TRUE (receiveEditor.getMeter().isVisible());
    // The connection is stored at the send node, as the id of the receive node, although the
    // receive was the one being dragged.
    EXPECT_EQ (RoutingTestNetwork::connectionTextOf (*send), "r1");

    // A send prepared with 2 channels whose receive was last prepared with 1: the drop
    // target is outlined in red (channel counts, the send's first); agreeing specs in green.
    auto outlineColour = [] (cable::dynamic::editor& e)
    {
        // The editor is 18 pixels high, so this is the left edge at half height, a point on the
        // outline.
        return kobu::test::paintIntoImage (e).getPixelAt (0, 9);
    };

    // Prepares both nodes of the network alike. The specs are compared when a drag enters, so
    // itemDragEnter() has to be called again after a change of the specs for the result to follow.
    n.a.prepare (44100.0, 512, 2);
    sendEditor.itemDragEnter (Details ({}, &receiveEditor, {}));
    EXPECT_EQ (sendEditor.getCheckResult().code, 0);
    EXPECT_EQ (outlineColour (sendEditor), juce::Colour (0xff90ffb1));

    // Prepares the receive node alone, past its network, so the send node keeps its 2 channels and
    // the two now disagree.
    receive->prepare ({ 44100.0, 512, 1 });
    sendEditor.itemDragEnter (Details ({}, &receiveEditor, {}));
    EXPECT_EQ (sendEditor.getCheckResult().code, (int) Error::ChannelCountDiffers);
    EXPECT_EQ (sendEditor.getCheckResult().expected, 2);
    EXPECT_EQ (sendEditor.getCheckResult().actual, 1);
    EXPECT_EQ (outlineColour (sendEditor), juce::Colour (0xffff0000));
    sendEditor.itemDragExit (Details ({}, &receiveEditor, {}));
    EXPECT_FALSE (sendEditor.isDragOver());
}

TEST (CableEditor, DraggingHighlightsTheOtherKindAndARightClickDisconnectsAReceive)
{
    EditorNetworks n;
    auto* send = n.a.add ("routing.send", "s1");
    auto* secondSend = n.a.add ("routing.send", "s2");
    auto* receive = n.a.add ("routing.receive", "r1");

    DragRoot root;
    auto sendComponent = n.show (send);
    auto secondComponent = n.show (secondSend);
    auto receiveComponent = n.show (receive);

    for (auto* nc : { sendComponent.get(), secondComponent.get(), receiveComponent.get() })
        root.add (*nc);

    auto& sendEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*sendComponent);
    auto& secondEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*secondComponent);
    auto& receiveEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*receiveComponent);
    // The search starts at the root and has to go down through the node components to reach the
    // editors inside them.
    EXPECT_EQ (cable::dynamic::editor::findAll (root).size(), 3);

    sendEditor.mouseDown (mouseEventOn (sendEditor, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (receiveEditor.isTargetHighlighted());
    EXPECT_FALSE (secondEditor.isTargetHighlighted()) << "no other send";
    EXPECT_FALSE (sendEditor.isTargetHighlighted());
    // The area lies to the right of the meter, which ends at 84, while a receive has its icon on
    // the left.
    EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (receiveEditor), { 86, 2, 12, 14 })) << "the tint";

    sendEditor.mouseUp (mouseEventOn (sendEditor, {}));
    EXPECT_FALSE (receiveEditor.isTargetHighlighted());

    // A right click on a send does nothing; on the connected receive it disconnects, and the
    // meter stays until a double click updates it.
    using Details = juce::DragAndDropTarget::SourceDetails;
    // Here the send is dropped on the receive, the other way round than in the test before. The
    // connection is the same whichever end is dragged.
    receiveEditor.itemDropped (Details ({}, &sendEditor, {}));
    ASSERT_TRUE (receiveEditor.isConnected());
    sendEditor.mouseDown (mouseEventOn (sendEditor, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (receiveEditor.isConnected());
    receiveEditor.mouseDown (mouseEventOn (receiveEditor, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (receiveEditor.isConnected());
    // Disconnecting does not hide the meter by itself. The double click below makes the editor
    // look at its connection again.
    EXPECT_TRUE (receiveEditor.getMeter().isVisible());
    receiveEditor.mouseDoubleClick (mouseEventOn (receiveEditor, {}));
    EXPECT_FALSE (receiveEditor.getMeter().isVisible());
}

//==============================================================================
TEST (CableEditor, TheMeterShowsTheCablesPeakTimesTheFeedbackAndFallsByThreePerTick)
{
    EditorNetworks n;
    auto* send = n.a.add ("routing.send", "s1");
    auto* receive = n.a.add ("routing.receive", "r1");
    RoutingTestNetwork::setParameter (*receive, "Feedback", 0.5);

    auto sendComponent = n.show (send);
    auto receiveComponent = n.show (receive);
    auto& sendEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*sendComponent);
    auto& receiveEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*receiveComponent);

    using Details = juce::DragAndDropTarget::SourceDetails;
    receiveEditor.itemDropped (Details ({}, &sendEditor, {}));
    ASSERT_TRUE (receiveEditor.isConnected());

    // A block whose peak is 1 on both channels goes into the cable.
    n.a.prepare (44100.0, 64, 2);
    std::vector<std::vector<float>> block (2, std::vector<float> (64, 0.0f));
    // One sample per channel, at different places and with opposite signs. The meter can only read
    // 1 on both if the peak is taken from the absolute value.
    block[0][10] = 1.0f;
    block[1][20] = -1.0f;
    n.a.process (block, 64);

    // Many ticks: the levels have risen to their targets whatever they started at.
    for (int i = 0; i < 40; ++i)
    {
        // The ticks are given by hand and no message loop runs meanwhile, so the number of steps
        // is exact and does not depend on time.
        receiveEditor.timerCallback();
        sendEditor.timerCallback();
    }

    // The level runs in a straight line from -100 for 0 to 0 for 1 and is not in decibels: 0.5 x 1
    // gives 0.5 x 100 - 100 = -50, where decibels would give about -6.
    EXPECT_NEAR (receiveEditor.getMeter().getFirstLevel(), -50.0f, 1.0e-4f) << "feedback 0.5 of a peak of 1";
    EXPECT_NEAR (receiveEditor.getMeter().getSecondLevel(), -50.0f, 1.0e-4f);
    EXPECT_NEAR (sendEditor.getMeter().getFirstLevel(), 0.0f, 1.0e-4f) << "a send shows the peak itself";

    // Silence: the levels fall by 3 per tick, down to -100.
    std::vector<std::vector<float>> silence (2, std::vector<float> (64, 0.0f));
    n.a.process (silence, 64);
    receiveEditor.timerCallback();
    EXPECT_NEAR (receiveEditor.getMeter().getFirstLevel(), -53.0f, 1.0e-4f);
    receiveEditor.timerCallback();
    EXPECT_NEAR (receiveEditor.getMeter().getFirstLevel(), -56.0f, 1.0e-4f);

    // From -56 it takes 14 ticks to reach -98, and the next would give -101. The level has to stop
    // at -100, which is why the checks below are exact.
    for (int i = 0; i < 40; ++i)
        receiveEditor.timerCallback();

    EXPECT_EQ (receiveEditor.getMeter().getFirstLevel(), -100.0f);
    EXPECT_EQ (receiveEditor.getMeter().getSecondLevel(), -100.0f);
}

TEST (CableEditor, AConnectedReceiveIsTintedOnlyWhileTheMouseIsOverIt)
{
    // This test needs a real window with a pointer over it, so it is skipped before anything is
    // built when there is no display.
    KOBU_SKIP_WITHOUT_DISPLAY();

    EditorNetworks n;
    auto* send = n.a.add ("routing.send", "s1");
    auto* receive = n.a.add ("routing.receive", "r1");

    DragRoot root;
    auto sendComponent = n.show (send);
    auto receiveComponent = n.show (receive);
    root.add (*sendComponent);
    root.add (*receiveComponent);
    // Placed below the send node with a gap, so the pointer meets the receive editor and not a
    // component lying over it.
    receiveComponent->setTopLeftPosition (0, sendComponent->getBottom() + 20);

    auto& sendEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*sendComponent);
    auto& receiveEditor = EditorNetworks::editorOf<cable::dynamic::editor> (*receiveComponent);
    receiveEditor.itemDropped (juce::DragAndDropTarget::SourceDetails ({}, &sendEditor, {}));
    ASSERT_TRUE (receiveEditor.isConnected());

    // Adds 40 pixels to the right and below, so that a point 10 pixels from the corner is clear of
    // both components.
    const auto size = juce::Point<int> (juce::jmax (sendComponent->getRight(), receiveComponent->getRight()) + 40,
                                        receiveComponent->getBottom() + 40);
    // Declared last and so destroyed first, while the root it shows still exists.
    kobu::test::PointerWindow mouse (root, size);
    ASSERT_TRUE (mouse.isShown());

    // The meter's grey background shows through the middle of the editor: the red tint lifts
    // its red above its green.
    const auto isTinted = [&]
    {
        const auto c = kobu::test::paintIntoImage (receiveEditor).getPixelAt (50, 9);
        // A grey has equal red and green. The margin of 16 keeps a small difference from being
        // taken for a tint.
        return (int) c.getRed() > (int) c.getGreen() + 0x10;
    };

    const auto centre = root.getLocalPoint (&receiveEditor, receiveEditor.getLocalBounds().getCentre());
    const auto outside = juce::Point<int> (size.x - 10, size.y - 10);

    struct Step { const char* what; juce::Point<int> at; bool buttonDown, tinted; };

    // The steps build on one another: the fourth still holds the button pressed in the third. JUCE
    // keeps sending the mouse to the component that was pressed until the release, so this step
    // shows that the tint follows the place of the pointer and not the held button.
    for (const auto& step : { Step { "the mouse over the editor", centre, false, true },
                              Step { "the mouse elsewhere", outside, false, false },
                              Step { "a button pressed on the editor", centre, true, true },
                              Step { "the mouse dragged off the editor", outside, true, false },
                              Step { "the button released elsewhere", outside, false, false } })
    {
        mouse.move (step.at, step.buttonDown);
        EXPECT_EQ (isTinted(), step.tinted) << step.what;
    }
}

TEST (LocalCableEditor, TheNewButtonAsksForAnIdAndGivesWayToTheShowButton)
{
    EditorNetworks n;
    auto* node = n.a.add ("routing.local_cable", "lc");
    auto component = n.show (node);
    auto& editor = EditorNetworks::editorOf<routing::local_cable_base::editor> (*component);
    EXPECT_EQ (editor.getWidth(), 128);
    EXPECT_EQ (editor.getHeight(), 66);
    // The handle takes the bottom 28 pixels, 38 + 28 = 66, and the id box leaves 28 pixels on its
    // left, 28 + 100 = 128.
    EXPECT_EQ (editor.getDragHandle().getBounds(), juce::Rectangle<int> (0, 38, 128, 28));
    EXPECT_EQ (editor.getIdBox().getBounds(), juce::Rectangle<int> (28, 0, 100, 28));

    // Called by hand so that the id box and the buttons are up to date without waiting for the
    // timer.
    editor.timerCallback();
    EXPECT_TRUE (editor.getIdBox().isInitialised());
    EXPECT_TRUE (editor.getNewButton().isVisible());
    EXPECT_FALSE (editor.getShowButton().isVisible());

    {
        ScopedAnswer cancel (false, {});
        editor.getNewButton().triggerClick();
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the question", [&] { return cancel.numQuestions == 1; }));
        EXPECT_EQ (cancel.lastTitle, "localVariableId") << "the name entry reads \"Enter localVariableId\"";
        EXPECT_EQ (cancel.lastProposal, "localVariableId");
        EXPECT_EQ (cancel.lastMessage, "Please enter the name of the local variable");
        // The object is first taken as a mothernode, because dynamic_cast needs a polymorphic type
        // to start from, and then cast across to local_cable_base. The id is read from the node
        // itself, so the empty text shows that cancelling set nothing there.
        EXPECT_EQ (dynamic_cast<routing::local_cable_base*> (static_cast<mothernode*> (
                       static_cast<InterpretedCableNode*> (node)->getObjectPtr()))->getLocalId(), "");
    }

    // Made after the cancelling one has left its scope. The destructor of that one clears the
    // handler and would otherwise take this answer away.
    ScopedAnswer accept (true, "mod");
    editor.getNewButton().triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the new id", [&] { return editor.getIdBox().getText() == "mod"; }));
    // One more tick after the id has arrived lets the buttons change places before they are read.
    editor.timerCallback();
    EXPECT_FALSE (editor.getNewButton().isVisible());
    EXPECT_TRUE (editor.getShowButton().isVisible());
}

} // namespace vantra::routing_tests::editors
