// Node creation by factory path: the family by the part before the first ".", the poly list
// before the mono list only when a polyphonic network asks for it, the next factory when one
// yields nothing (also when a poly creator yields nothing), the network held weakly, and the
// error text of an unknown path.

#include "NetworkTestNodes.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace networktest;

struct NodeFactoryLookup : public ::testing::Test
{
    NodeFactoryLookup()
    {
        // "core": gain has both variants, fill1 is mono only; "core" again (a second family of
        // the same id) offers "late", which the first one does not have.
        core.registerNode ("gain", makeCreator ("mono gain"), makeCreator ("poly gain"));
        core.registerNode ("fill1", makeCreator ("mono fill1"));
        core.registerNode ("refuses", createNothing);
        core.registerNode ("polyRefuses", makeCreator ("mono polyRefuses"), createNothing);
        secondCore.registerNode ("refuses", makeCreator ("second refuses"));
        secondCore.registerNode ("polyRefuses", makeCreator ("second mono polyRefuses"), makeCreator ("second poly polyRefuses"));
        secondCore.registerNode ("late", makeCreator ("second late"));

        factories.add (&core);
        factories.add (&secondCore);
    }

    juce::String create (const juce::String& path, bool poly)
    {
        auto node = NodeFactory::createNode (factories, nullptr, nodeTree (path), poly, error);

        if (node == nullptr)
            return "none";

        return static_cast<TaggedNode*> (node.get())->tag;
    }

    TestFamily core { nullptr, "core" };
    TestFamily secondCore { nullptr, "core" };
    juce::Array<juce::WeakReference<NodeFactory>> factories;
    juce::String error;
};

TEST_F (NodeFactoryLookup, PathsFindTheirCreator)
{
    struct Case { const char* path; bool poly; const char* expected; };

    const Case cases[] = {
        { "core.gain",      false, "mono gain" },       // mono network: mono item though poly has one
        { "core.gain",      true,  "poly gain" },
        { "core.fill1",     true,  "mono fill1" },      // poly search fails, mono list found
        { "core.refuses",   false, "second refuses" },  // a family that yields none does not end the search
        { "core.late",      false, "second late" },
        // A poly creator that yields none hands the path on to the next factory, not to its
        // own mono list; a mono network still gets the first family's mono item.
        { "core.polyRefuses", true,  "second poly polyRefuses" },
        { "core.polyRefuses", false, "mono polyRefuses" },
        { "core",           false, "none" },            // no "." : the whole path is the family
        { "core.",          false, "none" },
        { "math.gain",      false, "none" },            // no family of that id
        { "core.gain.x",    false, "none" },            // the id is everything after the first "."
        { "",               false, "none" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (create (c.path, c.poly), c.expected) << c.path << (c.poly ? " poly" : " mono");
}

TEST_F (NodeFactoryLookup, UnknownPathNamesItselfInTheError)
{
    EXPECT_EQ (create ("math.fill1", false), "none");
    EXPECT_EQ (error, "Can't create node with factory path `math.fill1`");

    EXPECT_EQ (create ("core.gain", false), "mono gain");
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (NodeFactoryLookup, DeadFactoriesAreSkippedAndAskedOnesLearnTheNetwork)
{
    juce::ValueTree networkTree ("Network");
    DspNetwork network (networkTree, nullptr);

    {
        TestFamily gone (nullptr, "core");
        gone.registerNode ("late", makeCreator ("gone"));
        factories.insert (0, &gone);
    }

    EXPECT_EQ (NodeFactory::createNode (factories, &network, nodeTree ("core.late"), false, error)
                   ->getRootNetwork(), &network);
    EXPECT_EQ (core.getNetwork(), &network);
    EXPECT_EQ (secondCore.getNetwork(), &network);
}

TEST_F (NodeFactoryLookup, AFactoryForgetsANetworkThatIsGone)
{
    {
        juce::ValueTree networkTree ("Network");
        DspNetwork network (networkTree, nullptr);
        core.setNetwork (&network);
        ASSERT_EQ (core.getNetwork(), &network);
    }

    EXPECT_EQ (core.getNetwork(), nullptr);
    EXPECT_EQ (create ("core.gain", false), "mono gain") << "a lookup without a network still creates";
}

TEST (NodeFactoryLists, APolyphonicTypeStandsInBothListsPolyFirst)
{
    TestFamily f (nullptr, "core");
    f.registerNode ("gain", makeCreator ("m"), makeCreator ("p"));
    f.registerNode ("peak", makeCreator ("m"));

    ASSERT_EQ (f.getMonoNodes().size(), 2);
    ASSERT_EQ (f.getPolyNodes().size(), 1);
    EXPECT_EQ (f.getMonoNodes()[0].id, juce::Identifier ("gain"));
    EXPECT_EQ (f.getMonoNodes()[1].id, juce::Identifier ("peak"));
    EXPECT_EQ (f.getPolyNodes()[0].id, juce::Identifier ("gain"));
}

TEST (DspNetworkCreation, NodesAreKeptAndAnUnknownPathIsReported)
{
    juce::ValueTree networkTree ("Network");
    DspNetwork network (networkTree, nullptr, true);
    auto* family = new TestFamily (&network, "test");
    family->registerNode ("gain", makeCreator ("mono gain"), makeCreator ("poly gain"));
    network.addFactory (family);

    auto* poly = dynamic_cast<TaggedNode*> (network.createFromValueTree (true, nodeTree ("test.gain")));
    auto* mono = dynamic_cast<TaggedNode*> (network.createFromValueTree (false, nodeTree ("test.gain", "node2")));
    ASSERT_NE (poly, nullptr);
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (poly->tag, "poly gain");
    EXPECT_EQ (mono->tag, "mono gain");
    EXPECT_EQ (network.getNumNodes(), 3) << "the root chain and the two nodes";

    EXPECT_EQ (network.createFromValueTree (true, nodeTree ("test.nothing", "node3")), nullptr);
    EXPECT_EQ (network.getLastCreationError(), "Can't create node with factory path `test.nothing`");
    EXPECT_EQ (network.getNumNodes(), 3);
}

// A polyphonic network whose first family of an id cannot build a node's polyphonic variant
// gets it from a later family of the same id, with that family's creator.
TEST (DspNetworkCreation, APolyphonicNodeOnlyALaterFactoryCanBuildComesFromIt)
{
    juce::ValueTree networkTree ("Network");
    DspNetwork network (networkTree, nullptr, true);

    auto* first = new TestFamily (&network, "test");
    first->registerNode ("voice", makeCreator ("first mono voice"), createNothing);
    network.addFactory (first);

    auto* later = new TestFamily (&network, "test");
    later->registerNode ("voice", makeCreator ("later mono voice"), makeCreator ("later poly voice"));
    network.addFactory (later);

    auto* poly = dynamic_cast<TaggedNode*> (network.createFromValueTree (true, nodeTree ("test.voice")));
    ASSERT_NE (poly, nullptr) << network.getLastCreationError();
    EXPECT_EQ (poly->tag, "later poly voice");
    EXPECT_EQ (poly->getRootNetwork(), &network);

    auto* mono = dynamic_cast<TaggedNode*> (network.createFromValueTree (false, nodeTree ("test.voice", "node2")));
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mono->tag, "first mono voice");
}

TEST (NodeBaseTree, MissingDefaultsAreWrittenAndBypassFollowsTheTree)
{
    juce::ValueTree networkTree ("Network");
    DspNetwork network (networkTree, nullptr);

    TaggedNode node (&network, nodeTree ("core.gain", "gain1"), {});
    EXPECT_EQ (node.getValueTree()["Name"].toString(), "gain1");
    EXPECT_FALSE ((bool) node.getValueTree()["Bypassed"]);
    EXPECT_FALSE (node.isBypassed());

    node.getValueTree().setProperty ("Bypassed", true, nullptr);
    EXPECT_TRUE (node.isBypassed());

    // An explicit name stays.
    auto named = nodeTree ("core.gain", "gain2");
    named.setProperty ("Name", "Volume", nullptr);
    TaggedNode other (&network, named, {});
    EXPECT_EQ (other.getValueTree()["Name"].toString(), "Volume");
    EXPECT_EQ (other.getUndoManager(), network.getUndoManager());
}

} // namespace vantra
