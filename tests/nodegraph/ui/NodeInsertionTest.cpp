// Putting the node browser's choice into a container: factory paths and unused nodes, pastes
// of the clipboard's node text with fresh ids (and references inside the copy that follow
// them), damaged clipboard texts that insert nothing and say so, and the engine operations
// the insertion uses (create's ids, the list of used nodes).

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeClipboard.h"
#include "nodegraph/ui/NodeInsertion.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    // Keeps the text in memory, so the tests leave the system clipboard alone and can put any text
    // into it directly.
    struct InsertionClipboard : public kobu::TextClipboard
    {
        void copyText (const juce::String& t) override  { text = t; }
        juce::String getText() const override           { return text; }

        juce::String text;
    };

    /** A network "n" whose root chain holds a chain "c" with a gain "g" and an empty chain
        "inner"; the parameter "P" of c drives the gain's "Gain".
    */
    struct InsertionFixture
    {
        // The members are initialised before this body runs, so the network already exists. The
        // chain is assembled detached from it, with its children and connection, and then added in
        // one step.
        InsertionFixture()
        {
            juce::ValueTree gain ("Node", { { "ID", "g" }, { "FactoryPath", "core.gain" } });
            juce::ValueTree chain ("Node", { { "ID", "c" }, { "FactoryPath", "container.chain" } });
            // The first call creates the "Nodes" child and the second one finds it, so the gain
            // and the inner chain end up in the same list.
            chain.getOrCreateChildWithName ("Nodes", nullptr).appendChild (gain, nullptr);
            chain.getOrCreateChildWithName ("Nodes", nullptr)
                .appendChild (juce::ValueTree ("Node", { { "ID", "inner" }, { "FactoryPath", "container.chain" } }), nullptr);

            juce::ValueTree p ("Parameter", { { "ID", "P" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.5 } });
            // A connection names its target by id. That is why a paste with fresh ids also has to
            // rewrite the connections inside the copy.
            p.getOrCreateChildWithName ("Connections", nullptr)
                .appendChild (juce::ValueTree ("Connection", { { "NodeId", "g" }, { "ParameterId", "Gain" } }), nullptr);
            chain.getOrCreateChildWithName ("Parameters", nullptr).appendChild (p, nullptr);

            // The network responds to the new child by creating its nodes, so the tests can look
            // up "c", "g" and "inner" by id.
            getRootNodes().appendChild (chain, nullptr);
        }

        // A ValueTree is a handle to shared data, so changes made through the returned value reach
        // the network's own tree.
        juce::ValueTree getRootNodes()      { return network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr); }
        NodeBase* root()                    { return network.getRootNode(); }

        juce::StringArray rootChildIds()
        {
            juce::StringArray ids;

            for (const auto& child : getRootNodes())
                ids.add (child["ID"].toString());

            return ids;
        }

        // Declared before the network, so it is released after the network is destroyed.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network { juce::ValueTree ("Network", { { "ID", "n" } },
                                              { juce::ValueTree ("Node", { { "ID", "n" }, { "FactoryPath", "container.chain" } }) }),
                             nullptr };
        InsertionClipboard clipboard;
    };
} // namespace

TEST (NodeInsertion, PastingOneTextTwiceGivesTwoCopiesWithDistinctIds)
{
    InsertionFixture f;
    auto* chain = f.network.getNodeWithId ("c");
    ASSERT_NE (chain, nullptr) << f.network.getLastCreationError();
    NodeClipboard::copyNode (*chain, f.clipboard);
    ASSERT_TRUE (NodeClipboard::isNodeText (f.clipboard.text));

    // Both pastes go to index 0, so the second pushes the first down: ids[0] is the latest copy,
    // ids[1] the earlier one and ids[2] the original.
    ASSERT_TRUE (NodeInsertion::pasteNode (f.root(), 0, f.clipboard).wasOk());
    ASSERT_TRUE (NodeInsertion::pasteNode (f.root(), 0, f.clipboard).wasOk());

    const auto ids = f.rootChildIds();
    ASSERT_EQ (ids.size(), 3) << ids.joinIntoString (", ");
    EXPECT_EQ (ids[2], "c") << "the original stays where it was";
    // The text holds the same id "c" both times, so the second paste has to avoid the original as
    // well as the first copy.
    EXPECT_NE (ids[0], ids[1]);
    EXPECT_NE (ids[0], "c");
    EXPECT_NE (ids[1], "c");

    juce::StringArray gainIds;

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (ids[i]);
        const auto copy = f.getRootNodes().getChild (i);
        const auto innerGain = copy.getChildWithName ("Nodes").getChild (0);
        const auto gainId = innerGain["ID"].toString();
        gainIds.add (gainId);

        EXPECT_NE (gainId, "g") << "the child got a fresh id too";
        EXPECT_NE (f.network.getNodeWithId (gainId), nullptr);
        // If the connection kept its old id, turning the copy's parameter would move the
        // original's gain.
        EXPECT_EQ (copy.getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections").getChild (0)["NodeId"].toString(), gainId)
            << "the copy's parameter drives the copy's own gain";
    }

    // The children have to differ between the two copies too, not just from the original.
    EXPECT_NE (gainIds[0], gainIds[1]);
    EXPECT_EQ (f.network.getNodeWithId ("c")->getValueTree().getChildWithName ("Parameters").getChild (0)
                   .getChildWithName ("Connections").getChild (0)["NodeId"].toString(), "g") << "the original keeps its references";

    ASSERT_EQ (f.network.getSelection().size(), 1);
    EXPECT_EQ (f.network.getSelection()[0].get(), f.network.getNodeWithId (ids[0])) << "the last paste is the only selected node";
}

TEST (NodeInsertion, ADamagedPasteInsertsNothingAndSaysSo)
{
    InsertionFixture f;
    const auto valid = NodeClipboard::createText (juce::ValueTree ("Node", { { "ID", "x" }, { "FactoryPath", "core.gain" } }));

    // A JUCE memory block encodes to its byte count, a dot and the data, so the eight raw bytes
    // follow the marker as "8." and then characters. The count of three billion is above
    // 2147483647, the largest signed 32-bit value.
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "a negative count", "Vantra-1.abc" },
        { "a count of three billion bytes", "Vantra3000000000.abc" },
        { "only the marker", "Vantra" },
        { "cut short", valid.substring (0, valid.length() - 6) },
        { "not compressed", "Vantra" + juce::MemoryBlock ("abcdefgh", 8).toBase64Encoding() },
        { "a tree that is no node", NodeClipboard::createText (juce::ValueTree ("Parameter", { { "ID", "x" } })) },
        { "no node text at all", "core.gain" },
    };

    // The whole tree is compared as text, so a changed property would show as well as an added
    // node.
    const auto before = f.network.getRootTree().toXmlString();
    // Counted separately because a network can hold nodes that are not in its tree, so a failed
    // paste could leave one behind without changing the XML.
    const auto numNodesBefore = f.network.getNumNodes();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.clipboard.text = c.text;

        // The text is tried on the reader first and then through the paste, which has to turn the
        // invalid tree into its message before it touches the network.
        EXPECT_FALSE (NodeClipboard::readTree (c.text).isValid());
        const auto result = NodeInsertion::pasteNode (f.root(), 0, f.clipboard);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), NodeInsertion::damagedPasteMessage);
        EXPECT_EQ (f.network.getRootTree().toXmlString(), before);
        EXPECT_EQ (f.network.getNumNodes(), numNodesBefore);
    }

    // The same text undamaged pastes.
    f.clipboard.text = valid;
    EXPECT_TRUE (NodeInsertion::pasteNode (f.root(), 0, f.clipboard).wasOk());
    // No node is called "x" yet, so the pasted one keeps its id. This also shows that the refusals
    // above were due to the texts and not to the container.
    EXPECT_EQ (f.rootChildIds()[0], "x");
}

TEST (NodeInsertion, PathsAndUnusedNodesGoToTheIndexAndAreSelected)
{
    InsertionFixture f;

    ASSERT_TRUE (NodeInsertion::addNode (f.root(), 0, "core.gain").wasOk());
    // Inserting at 1 puts the second gain between the first and "c".
    ASSERT_TRUE (NodeInsertion::addNode (f.root(), 1, "core.gain").wasOk());
    auto ids = f.rootChildIds();
    ASSERT_EQ (ids.size(), 3);
    EXPECT_EQ (ids[0], "gain");
    EXPECT_EQ (ids[1], "gain1") << "the second gets a number";
    EXPECT_EQ (ids[2], "c");
    EXPECT_EQ (f.network.getSelection().getFirst().get(), f.network.getNodeWithId ("gain1"));

    // An unused node is put back: the very object.
    auto* unused = f.network.getNodeWithId ("gain");
    // Removing the tree takes the node out of the graph, but the network keeps the object, so the
    // pointer can be compared after the node is back.
    unused->getValueTree().getParent().removeChild (unused->getValueTree(), nullptr);
    ASSERT_FALSE (f.rootChildIds().contains ("gain"));
    // The text has no factory path, just the id of a node the network still holds. The root has
    // two children left, so index 2 is the end.
    ASSERT_TRUE (NodeInsertion::addNode (f.root(), 2, "gain").wasOk());
    EXPECT_EQ (f.rootChildIds()[2], "gain");
    EXPECT_EQ (f.network.getNodeWithId ("gain"), unused);

    // The last two cases would make a container its own ancestor, and the root has no place inside
    // one of its children. The text is valid in the two cases before them; there the target is at
    // fault.
    const struct
    {
        const char* name;
        NodeBase* container;
        juce::String text;
    } refused[] = {
        { "an empty text", f.root(), "" },
        { "a path no factory knows", f.root(), "nowhere.node" },
        { "a node that is no container", f.network.getNodeWithId ("gain"), "core.gain" },
        { "no container", nullptr, "core.gain" },
        { "the root", f.network.getNodeWithId ("c"), "n" },
        { "the container into itself", f.network.getNodeWithId ("c"), "c" },
        { "a container into its own child", f.network.getNodeWithId ("inner"), "c" },
    };

    // Taken after the insertions above, so it holds the state that the refusals must leave alone.
    const auto before = f.network.getRootTree().toXmlString();

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (NodeInsertion::addNode (c.container, 0, c.text).failed());
        EXPECT_EQ (f.network.getRootTree().toXmlString(), before);
    }
}

TEST (NodeInsertion, CreateNamesNodesByTypeAndUsedNodesAreThoseOfTheGraph)
{
    InsertionFixture f;

    // With an empty id the name comes from the last part of the path, and a number is added once
    // that name is taken.
    auto* a = f.network.create ("core.gain", {});
    auto* b = f.network.create ("core.gain", {});
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->getId(), "gain");
    EXPECT_EQ (b->getId(), "gain1");
    // The path "x" belongs to no factory, but it does not matter because the id is looked up
    // first.
    EXPECT_EQ (f.network.create ("x", "gain"), a) << "an existing id answers its node";
    EXPECT_EQ (f.network.create ("nowhere", {}), nullptr);

    // Used: the root, then the chain and its gain; the two new nodes have no parent yet.
    juce::StringArray used;

    for (const auto& n : f.network.getListOfUsedNodes())
        used.add (n->getId());

    // Sorting makes the check independent of the order in which the graph is walked.
    used.sort (false);
    // "gain" and "gain1" are missing although the network knows them, because they are not in the
    // graph.
    EXPECT_EQ (used.joinIntoString (","), "c,g,inner,n");

    // A made node is stored as every node of a network file: its id first, then its type.
    ASSERT_TRUE (NodeInsertion::addNode (f.root(), 0, "core.gain").wasOk());
    const auto added = f.getRootNodes().getChild (0);
    // Stops the test before the property names are read if the node has fewer than two.
    ASSERT_GE (added.getNumProperties(), 2);
    EXPECT_EQ (added.getPropertyName (0).toString(), "ID");
    EXPECT_EQ (added.getPropertyName (1).toString(), "FactoryPath");
    // The two unused nodes still hold "gain" and "gain1", so the new one becomes "gain2".
    EXPECT_TRUE (f.network.getRootTree().toXmlString().contains ("<Node ID=\"gain2\" FactoryPath=\"core.gain\""))
        << f.network.getRootTree().toXmlString();
}

} // namespace vantra
