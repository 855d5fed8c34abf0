// The node base: the defaults a node tree gains, the property constants, the script methods
// with their argument counts, moving nodes, complex-data slots, child lists, queries outside
// the parameter list, and the first prepare applying the stored bypass state.

#include "NetworkModelHelpers.h"

namespace vantra
{

using namespace modeltest;

namespace
{
    // A minimal concrete node with empty processing, which leaves the behaviour of NodeBase itself
    // to be tested. It inherits the base constructors, so a test builds it directly from a network
    // and a tree, without a factory.
    struct CountingNode : public NodeBase
    {
        using NodeBase::NodeBase;

        void process (ProcessData&) override        {}
        void processFrame (float*, int) override    {}
        void reset() override                       {}
        // The override forwards first, so the bypass state still changes, and then counts. Calls
        // that the base makes through the virtual method are counted too, which is how the prepare
        // test sees them.
        void setBypassed (bool b) override          { NodeBase::setBypassed (b); ++numBypassCalls; }

        int numBypassCalls = 0;
    };

    // Listed depth first the ids are inner, P, Q, R. Only R has complex data, a single table slot
    // whose Index starts at -1, and the parameterless root lets a test count the parameters it
    // creates.
    const char* nestedNetwork = R"(
<Network ID="net">
  <Node ID="net" FactoryPath="container.chain">
    <Nodes>
      <Node ID="inner" FactoryPath="container.chain">
        <Nodes>
          <Node ID="P" FactoryPath="math.mul"/>
          <Node ID="Q" FactoryPath="math.add"/>
        </Nodes>
      </Node>
      <Node ID="R" FactoryPath="math.mul">
        <ComplexData><Tables><Table Index="-1"/></Tables></ComplexData>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    juce::StringArray idsOf (const juce::Array<juce::var>& nodes)
    {
        // Every entry must hold a NodeBase, because the cast result is dereferenced without a
        // check.
        juce::StringArray ids;

        for (const auto& n : nodes)
            ids.add (dynamic_cast<NodeBase*> (n.getObject())->getId());

        return ids;
    }
} // namespace

TEST (NodeBaseDefaults, ATreeWithoutThemGainsTheDefaults)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    // A ValueTree is a handle to shared data, so the defaults that the node writes into its copy
    // can be read through this variable, and changes made here reach the node.
    auto tree = treeOf ("node7", "test.counting");
    CountingNode node (&network, tree);

    EXPECT_EQ (tree["Bypassed"], juce::var (false));
    EXPECT_EQ (tree["Name"].toString(), "node7");
    EXPECT_EQ (tree["NodeColour"], juce::var (0));
    EXPECT_EQ (tree["Comment"].toString(), "");
    EXPECT_TRUE (tree.getChildWithName ("Properties").isValid());
    EXPECT_EQ (node.getConstructionId(), "node7");

    tree.setProperty ("Bypassed", true, nullptr);
    EXPECT_TRUE (node.isBypassed()) << "follows the tree";
    // The tree still says true from the step above, so afterwards the live state and the stored
    // state differ on purpose: false in the node, true in the tree.
    node.getScriptMethods().call ("setBypassed", { false });
    EXPECT_FALSE (node.isBypassed());
    EXPECT_EQ (tree["Bypassed"], juce::var (true)) << "the script method leaves the tree alone";
}

TEST (NodeBaseDefaults, OnlyTheFirstEightPropertiesBecomeConstants)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    auto tree = treeOf ("p", "test.counting");
    juce::ValueTree properties ("Properties");

    // Ten properties, Mode0 to Mode9 with the values 0 to 9, go two past the limit. Mode7 is the
    // last to become a constant and Mode8 the first left out.
    for (int i = 0; i < 10; ++i)
        properties.appendChild (juce::ValueTree ("Property", { { "ID", "Mode" + juce::String (i) }, { "Value", i } }), nullptr);

    tree.appendChild (properties, nullptr);
    CountingNode node (&network, tree);
    auto& m = node.getScriptMethods();

    EXPECT_EQ (m.getNumConstants(), 8);
    // The constant holds the property's id, not its value: Mode7 gives the text "Mode7" and not 7.
    // Scripts can pass it straight to "get" and "set".
    EXPECT_EQ (m.getConstant ("Mode7").toString(), "Mode7");
    EXPECT_TRUE (m.getConstant ("Mode8").isVoid());

    // "get" and "set" by property id; "set" also writes a node property of that name.
    EXPECT_EQ ((int) m.call ("get", { "Mode3" }), 3);
    EXPECT_TRUE (m.call ("get", { "Nothing" }).isUndefined());
    m.call ("set", { "Mode3", 30 });
    EXPECT_EQ ((int) properties.getChild (3)["Value"], 30);
    // None of the entries under Properties is called Name, so this write lands on the node tree's
    // own property.
    m.call ("set", { "Name", "Renamed" });
    EXPECT_EQ (tree["Name"].toString(), "Renamed");
}

TEST (NodeBaseScripting, TheMethodTableHasTheNamesAndArgumentCounts)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    CountingNode node (&network, treeOf ("c", "test.counting"));
    auto& m = node.getScriptMethods();

    const std::pair<const char*, int> methods[] = {
        { "reset", 0 }, { "set", 2 }, { "get", 1 }, { "setBypassed", 1 }, { "isBypassed", 0 }, { "setParent", 2 },
        { "getOrCreateParameter", 1 }, { "getParameter", 1 }, { "connectTo", 2 }, { "connectToBypass", 1 },
        { "setComplexDataIndex", 3 }, { "getNumParameters", 0 }, { "getChildNodes", 1 },
    };

    // With the total equal to the length of the table, an additional method fails here even though
    // the loop checks only the names it knows.
    EXPECT_EQ (m.getMethodNames().size(), (int) std::size (methods));

    for (const auto& [name, numArgs] : methods)
        EXPECT_EQ (m.getNumArguments (name), numArgs) << name;

    EXPECT_EQ (m.getObjectName().toString(), "Node");
}

TEST (NodeBaseMoves, SetParentMovesIntoContainersAndDetachesOtherwise)
{
    NodePropertyRegistry::ScopedReference registry;
    // The network is held by a reference-counted pointer because it is later wrapped in a
    // juce::var. The var takes and releases a reference, and releasing the last one deletes the
    // object, which must not happen to one on the stack.
    DspNetwork::Ptr network (new DspNetwork (parseNetwork (nestedNetwork), nullptr));
    auto* r = network->getNodeWithId ("R");
    auto* inner = network->getNodeWithId ("inner");
    auto innerNodes = inner->getValueTree().getChildWithName ("Nodes");

    // The inner chain holds P and Q, so inserting at 1 gives P, R, Q.
    r->getScriptMethods().call ("setParent", { "inner", 1 });
    EXPECT_EQ (innerNodes.indexOf (r->getValueTree()), 1);
    EXPECT_EQ (r->getParentNode(), inner);

    // R already belongs to this parent, so the move only reorders: P, R, Q becomes P, Q, R, and R
    // ends at index 2 rather than 99.
    r->setParent ("inner", 99);
    EXPECT_EQ (innerNodes.indexOf (r->getValueTree()), 2) << "an index past the end appends";

    r->setParent (juce::var (network.get()), -1);
    EXPECT_EQ (r->getParentNode(), network->getRootNode()) << "the network stands for its root";

    // Detaching takes the tree out of its parent but leaves the node object usable, as the queries
    // below rely on.
    r->setParent ("nobody", 0);
    EXPECT_FALSE (r->getValueTree().getParent().isValid()) << "no such parent: detached";
    EXPECT_EQ (r->getParentNode(), nullptr);
}

TEST (NodeBaseQueries, ChildNodesDataSlotsAndParameterIndices)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (nestedNetwork), nullptr);
    auto* root = network.getRootNode();

    // With true the list goes through nested containers, each container coming before its own
    // nodes; with false it stops at the direct children.
    EXPECT_EQ (idsOf (root->getChildNodes (true)), juce::StringArray ({ "inner", "P", "Q", "R" }));
    EXPECT_EQ (idsOf (root->getChildNodes (false)), juce::StringArray ({ "inner", "R" }));
    EXPECT_TRUE (network.getNodeWithId ("P")->getChildNodes (true).isEmpty());

    auto* p = network.getNodeWithId ("P");
    auto* rNode = network.getNodeWithId ("R");
    // The arguments are the data type, the slot and the new index. P fails for lack of any complex
    // data, R for slot 1 because it has only slot 0; both return false.
    EXPECT_FALSE ((bool) p->getScriptMethods().call ("setComplexDataIndex", { "Table", 0, 2 })) << "no ComplexData";
    EXPECT_FALSE ((bool) rNode->getScriptMethods().call ("setComplexDataIndex", { "Table", 1, 2 })) << "no slot 1";
    EXPECT_TRUE ((bool) rNode->getScriptMethods().call ("setComplexDataIndex", { "Table", 0, 2 }));
    // The path runs from ComplexData to Tables to the first Table, where the stored -1 has become
    // 2.
    EXPECT_EQ ((int) rNode->getValueTree().getChildWithName ("ComplexData").getChild (0).getChild (0)["Index"], 2);

    EXPECT_TRUE (p->getScriptMethods().call ("getParameter", { 7 }).isVoid());
    // A parameter can be looked up by number or by name, and both ways must return the same
    // object. P has one parameter, so index 7 above gives void.
    EXPECT_EQ (p->getScriptMethods().call ("getParameter", { 0 }).getObject(), p->getParameter (0));
    EXPECT_EQ (p->getScriptMethods().call ("getParameter", { "Value" }).getObject(), p->getParameter (0));
    EXPECT_EQ ((int) p->getScriptMethods().call ("getNumParameters", {}), 1);
    EXPECT_TRUE (p->getScriptMethods().call ("getOrCreateParameter", { "New" }).isVoid()) << "only containers make parameters";

    // The root is a container without parameters, so the call creates Macro and the count goes
    // from 0 to 1.
    auto made = root->getScriptMethods().call ("getOrCreateParameter", { "Macro" });
    ASSERT_NE (dynamic_cast<Parameter*> (made.getObject()), nullptr);
    EXPECT_EQ (root->getNumParameters(), 1);

    // Outside the parameter list: 0 and the unit range.
    EXPECT_DOUBLE_EQ (p->getParameterValue (1), 0.0);
    const auto range = p->getParameterRange (1);
    EXPECT_DOUBLE_EQ (range.range.start, 0.0);
    EXPECT_DOUBLE_EQ (range.range.end, 1.0);
}

TEST (NodeBasePrepare, TheFirstPrepareAppliesTheStoredBypassStateAndLaterOnesDoNot)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    CountingNode node (&network, treeOf ("c", "test.counting"));
    // Clearing the counter makes the checks below cover the prepare calls alone.
    node.numBypassCalls = 0;

    EXPECT_EQ (node.getNumChannelsToProcess(), 0) << "never prepared";
    EXPECT_EQ (node.getCurrentSpecs().sampleRate, 0.0);

    node.prepare ({ 44100.0, 64, 2 });
    EXPECT_EQ (node.numBypassCalls, 1);
    // The sample rate differs from the first prepare, yet the count stays at 1: new specs do not
    // apply the stored bypass state again.
    node.prepare ({ 48000.0, 64, 2 });
    EXPECT_EQ (node.numBypassCalls, 1);
    EXPECT_EQ (node.getNumChannelsToProcess(), 2);

    int calls = 0;
    // The callback returns false and forEach passes that result back. The separate counter shows
    // that the node was visited, which the return value alone would not.
    EXPECT_FALSE (node.forEach ([&] (juce::WeakReference<NodeBase>) { ++calls; return false; }));
    EXPECT_EQ (calls, 1) << "a plain node calls the function once";
}

} // namespace vantra
