// Connections: a cable resolves its target (at once or when the target appears), marks it
// "Automated", follows its ends (deleted with a node, kept while one is moved), rebuilds its
// source when the target's range changes; a target parameter that forwards through a holder
// stops forwarding once a connection drives it; modulation sources drive their targets once
// prepared; the script object of a connection; bypass connections and their source path.

#include "NetworkModelHelpers.h"

#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/network/ConnectionBase.h"
#include "nodegraph/network/ConnectionSourceManager.h"
#include "nodegraph/network/DspNetworkHelpers.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "nodegraph/parameter/dynamic_chain.h"

namespace vantra
{

using namespace modeltest;

namespace
{
    // "Macro" has one cable, to a node "late" that the tree doesn't hold, so it starts out
    // unresolved. "early" is a direct child of the root and "inside" sits one container deeper,
    // which gives the tests targets at both levels.
    const char* macroNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" Value="0.4">
        <Connections>
          <Connection NodeId="late" ParameterId="Value" Enabled="1" MinValue="0.0" MaxValue="1.0"/>
        </Connections>
      </Parameter>
    </Parameters>
    <Nodes>
      <Node ID="early" FactoryPath="math.mul"/>
      <Node ID="box" FactoryPath="container.chain">
        <Nodes><Node ID="inside" FactoryPath="math.mul"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    /** A source over a list that counts its rebuilds. */
    struct CountingSource : public ConnectionSourceManager
    {
        using ConnectionSourceManager::ConnectionSourceManager;

        // Counts and drives nothing, so a test sees how often the base class asks for a rebuild
        // without any value reaching a target.
        void rebuildCallback() override             { ++numRebuilds; }

        int numRebuilds = 0;
    };

    // Reads the mark from the parameter's own tree, where a missing property counts as false. The
    // node must have the named parameter, since the lookup is used unchecked.
    bool isAutomated (NodeBase* node, const char* parameter = "Value")
    {
        return (bool) node->getParameter (parameter)->getTreeWithValue().getProperty ("Automated", false);
    }

    // The cables of the root's first parameter, which is "Macro" in the network above. A ValueTree
    // refers to shared data, so appending to the returned list changes the network itself.
    juce::ValueTree macroConnections (DspNetwork& network)
    {
        return network.getRootTree().getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections");
    }
} // namespace

TEST (Connections, AConnectionStoredBeforeItsTargetResolvesWhenTheTargetArrives)
{
    // Declared before the network, so it is released after the network is destroyed. The other
    // tests keep the same order.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (macroNetwork), nullptr);
    ASSERT_GT (network.getNumPendingCallbacks(), 0) << "waits for \"late\"";

    // The tree's listeners are called within appendChild(), so the node and the resolved cable are
    // expected right after it, with no message loop in between.
    network.getRootTree().getChildWithName ("Nodes").appendChild (treeOf ("late", "math.mul"), nullptr);
    auto* late = network.getNodeWithId ("late");
    ASSERT_NE (late, nullptr);

    // The root container ran the pending callbacks as it gained the node.
    EXPECT_EQ (network.getNumPendingCallbacks(), 0);
    EXPECT_TRUE (isAutomated (late));
    // Both ranges are 0 to 1, so the macro's 0.4 arrives unchanged. Nothing sets the macro in this
    // test: the stored value has to be sent when the cable resolves.
    EXPECT_DOUBLE_EQ (late->getParameterValue (0), 0.4) << "the macro drives it";

    const auto c = macroConnections (network).getChild (0);
    EXPECT_FALSE (c.hasProperty ("Enabled")) << "the legacy properties go once it resolved";
    EXPECT_FALSE (c.hasProperty ("MinValue"));
}

TEST (Connections, DeletingAnEndDeletesTheCableMovingOneKeepsIt)
{
    NodePropertyRegistry::ScopedReference registry;
    // Held by a counted pointer on the heap because the network is wrapped in a juce::var below.
    // The var takes and drops a reference, and on a stack object dropping the last one would
    // delete it.
    DspNetwork::Ptr network (new DspNetwork (parseNetwork (macroNetwork), nullptr));
    auto connections = macroConnections (*network);
    // This is the second cable of the list. The one to "late" stays unresolved throughout, so a
    // count of 2 means that the cable to "inside" is there and 1 that it is gone.
    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "inside" }, { "ParameterId", "Value" } }), nullptr);

    auto* inside = network->getNodeWithId ("inside");
    ASSERT_TRUE (isAutomated (inside));

    // Moved into the root (the network stands for its root) and back: the cable stays.
    inside->setParent (juce::var (network.get()), -1);
    EXPECT_EQ (inside->getParentNode(), network->getRootNode());
    EXPECT_EQ (connections.getNumChildren(), 2);
    // The new parent is named by its ID here, where the call before passed an object.
    inside->setParent ("box", 0);
    EXPECT_EQ (connections.getNumChildren(), 2);
    EXPECT_TRUE (isAutomated (inside));

    // Deleted with its container: the cable goes and the mark with it.
    auto box = network->getNodeWithId ("box")->getValueTree();
    // The tree removed is that of "box", not of the target itself, so the cable has to notice that
    // a container above its target went away.
    box.getParent().removeChild (box, nullptr);
    EXPECT_EQ (connections.getNumChildren(), 1);
    EXPECT_FALSE (isAutomated (inside));

    // Deleting a parameter tree deletes the cable into it.
    auto early = network->getNodeWithId ("early");
    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "early" }, { "ParameterId", "Value" } }), nullptr);
    ASSERT_EQ (connections.getNumChildren(), 2);
    auto parameters = early->getValueTree().getChildWithName ("Parameters");
    // The node "early" stays in the network and loses just its parameter tree, which is enough to
    // end the cable.
    parameters.removeChild (0, nullptr);
    EXPECT_EQ (connections.getNumChildren(), 1);
}

TEST (Connections, ARangeChangeOfATargetRebuildsTheSourceOnce)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (macroNetwork), nullptr);

    auto& root = *network.getRootNode();
    juce::ValueTree list ("ModulationTargets");
    root.getValueTree().appendChild (list, nullptr);
    // Added before the source exists, so the source finds it when it sets up its listeners. The
    // connection appended at the end of the test takes the other way, through a running listener.
    list.appendChild (juce::ValueTree ("Connection", { { "NodeId", "early" }, { "ParameterId", "Value" } }), nullptr);

    CountingSource source (&network, list);
    // A separate step after construction: while the base class constructor runs, a virtual call to
    // rebuildCallback() would not reach the counting override.
    source.initConnectionSourceListeners();
    EXPECT_TRUE (source.isResolved());
    // Resolving the first connection may already have caused rebuilds. Starting again from 0
    // leaves just those of the range change to count.
    source.numRebuilds = 0;

    network.getNodeWithId ("early")->getParameter ("Value")->getTreeWithValue().setProperty ("MaxValue", 2.0, nullptr);
    EXPECT_EQ (source.numRebuilds, 1);

    // A bypass connection resolves without a parameter and marks nothing.
    list.appendChild (juce::ValueTree ("Connection", { { "NodeId", "box" }, { "ParameterId", "Bypassed" } }), nullptr);
    EXPECT_TRUE (source.isResolved());
}

TEST (Connections, DeletingTheSourceFreesItsTargetsAndBypassCablesMarkNothing)
{
    NodePropertyRegistry::ScopedReference registry;
    // One macro drives a value and a bypass side by side, so the test can compare a cable that
    // marks its target with one that doesn't.
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="source" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" Value="0.5">
            <Connections>
              <Connection NodeId="target" ParameterId="Value"/>
              <Connection NodeId="switched" ParameterId="Bypassed"/>
            </Connections>
          </Parameter>
        </Parameters>
      </Node>
      <Node ID="target" FactoryPath="math.mul"/>
      <Node ID="switched" FactoryPath="container.soft_bypass">
        <Nodes><Node ID="inner" FactoryPath="math.mul"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)"), nullptr);

    auto* target = network.getNodeWithId ("target");
    auto* switched = network.getNodeWithId ("switched");
    ASSERT_NE (target, nullptr);
    ASSERT_NE (switched, nullptr);
    // Shows that the macro's cables were set up before the next check looks for a missing mark,
    // which would also be missing if nothing had been connected.
    ASSERT_TRUE (isAutomated (target));

    // A bypass cable resolves without a parameter and writes "Automated" nowhere.
    bool anyMarked = false;

    // Searches the whole subtree, "inner" included, so a mark written at the wrong place is found
    // too.
    NetworkHelpers::visitTrees (switched->getValueTree(), [&anyMarked] (juce::ValueTree& t)
    {
        anyMarked = anyMarked || t.hasProperty ("Automated");
    });

    EXPECT_FALSE (anyMarked);

    // The source goes, and with it every mark it set.
    auto source = network.getNodeWithId ("source")->getValueTree();
    source.getParent().removeChild (source, nullptr);
    EXPECT_FALSE (isAutomated (target)) << "a parameter no cable drives any more is free to edit";
}

TEST (Connections, ATargetThatForwardsThroughAHolderStopsForwardingAndTakesTheParametersRange)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (macroNetwork), nullptr);

    // "early" passes its value on through a forwarding holder to the value of "inside".
    auto* early = network.getNodeWithId ("early")->getParameter ("Value");
    auto* inside = network.getNodeWithId ("inside")->getParameter ("Value");
    // The holder below is given this object as its target, so the test can't go on without it.
    ASSERT_NE (inside->getDynamicParameter(), nullptr);
    parameter::dynamic_base_holder::Ptr holder (new parameter::dynamic_base_holder (true, true));
    holder->setParameter (inside->getDynamicParameter());
    early->setDynamicParameter (holder.get());
    // The range is raised after the holder is in place, which gives a forwarder the chance to pass
    // it on. "inside" still ending at 1 shows that it does not.
    early->getTreeWithValue().setProperty ("MaxValue", 4.0, nullptr);
    ASSERT_TRUE (holder->isForwarder());
    ASSERT_EQ (inside->getDynamicParameter()->getRange().range.end, 1.0) << "a forwarder passes no range on";

    // A parameter tree outside the network, which gives the list of connections a source with the
    // range 0 to 1.
    juce::ValueTree source ("Parameter", { { "MinValue", 0.0 }, { "MaxValue", 1.0 } });
    juce::ValueTree list ("Connections");
    source.appendChild (list, nullptr);
    list.appendChild (juce::ValueTree ("Connection", { { "NodeId", "early" }, { "ParameterId", "Value" } }), nullptr);

    // Building the parameter is what changes the holder: it stops forwarding and hands the range 0
    // to 4 of "early" to "inside". The checks below depend on this having happened.
    const auto p = ConnectionSourceManager::createParameterFromConnections (&network, network.getRootNode(), list, true);
    ASSERT_NE (p, nullptr);

    EXPECT_FALSE (holder->isForwarder()) << "the connection drives the holder itself";
    EXPECT_EQ (inside->getDynamicParameter()->getRange().range.end, 4.0) << "the holder passed the parameter's range on";

    // The source runs from 0 to 1 and the holder now to 4, so a chain has to stand between them to
    // convert the value. The target is compared by address, to tell the holder from the parameter
    // inside it.
    auto* chain = dynamic_cast<parameter::dynamic_chain<true>*> (p.get());
    ASSERT_NE (chain, nullptr);
    ASSERT_EQ (chain->getNumTargets(), 1) << "the source's range differs from the one the holder now has";
    EXPECT_EQ (chain->getTarget (0), holder.get()) << "the holder, not the target it held";

    // The source's 0.5 is 2 in the range of "early", which the holder passes on.
    p->call (0.5);
    // Read at "inside", the far end, so one check covers the chain's conversion (0.5 of 0 to 4 is
    // 2) and the holder's passing on.
    EXPECT_DOUBLE_EQ (inside->getDynamicParameter()->getDisplayValue(), 2.0);
}

TEST (Connections, DuplicateIdsResolveToTheFirstNodeInPreOrderThatHasTheParameter)
{
    NodePropertyRegistry::ScopedReference registry;
    // Two nodes share the ID "twin". Pre-order meets the empty chain first and the multiplier
    // inside "box" after it.
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="twin" FactoryPath="container.chain"/>
      <Node ID="box" FactoryPath="container.chain">
        <Nodes><Node ID="twin" FactoryPath="math.mul"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)"), nullptr);

    const juce::ValueTree c ("Connection", { { "NodeId", "twin" }, { "ParameterId", "Value" } });
    // The first "twin" matches by ID but lacks the parameter, so the search goes on to the nested
    // one. Stopping at the first ID would leave the cable without a target.
    const auto target = ConnectionSourceManager::findTargetNodeTree (network, c);
    EXPECT_EQ (target["FactoryPath"].toString(), "math.mul") << "the chain of that id has no \"Value\"";

    // "Bypassed" is no parameter of the node, so none is asked for and the first "twin" is the
    // answer.
    const juce::ValueTree bypass ("Connection", { { "NodeId", "twin" }, { "ParameterId", "Bypassed" } });
    EXPECT_EQ (ConnectionSourceManager::findTargetNodeTree (network, bypass)["FactoryPath"].toString(), "container.chain");
}

TEST (ModulationSources, TargetsAreDrivenOnceTheSourceIsPreparedAndAPairIsConnectedOnce)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="level" FactoryPath="core.peak"/>
      <Node ID="target" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)"), nullptr);

    auto* level = dynamic_cast<ModulationSourceNode*> (network.getNodeWithId ("level"));
    auto* target = network.getNodeWithId ("target");
    ASSERT_NE (level, nullptr);
    auto* parameter = target->getParameter ("Value");

    // The same pair is connected twice: the second call has to hand back the existing connection
    // and not add another tree.
    auto first = level->getScriptMethods().call ("connectTo", { juce::var (parameter), 0 });
    auto second = level->getScriptMethods().call ("connectTo", { juce::var (parameter), 0 });
    // Plain pointers into the objects that "first" and "second" own, valid as long as those two
    // variables are.
    auto* c1 = dynamic_cast<ConnectionBase*> (first.getObject());
    auto* c2 = dynamic_cast<ConnectionBase*> (second.getObject());
    ASSERT_NE (c1, nullptr);
    ASSERT_NE (c2, nullptr);
    EXPECT_EQ (level->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 1);
    // ValueTree compares by identity and not by content, so this holds if both objects refer to
    // the very same connection tree.
    EXPECT_EQ (c1->getConnectionTree(), c2->getConnectionTree());
    EXPECT_TRUE (isAutomated (target));

    // Not prepared: nothing reaches the target.
    std::vector<float> samples (64, 0.5f);
    float* channels[] = { samples.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 64;
    level->process (d);
    // 1.0 is the value the target had before, not a result of the 0.5 in the buffer.
    EXPECT_DOUBLE_EQ (target->getParameterValue (0), 1.0);

    // One channel and 64 samples match the buffer above. The channel count is set before the
    // network is prepared with it.
    network.setNumChannels (1);
    network.prepareToPlay (44100.0, 64);
    level->process (d);
    EXPECT_DOUBLE_EQ (target->getParameterValue (0), 0.5);

    // The connection object.
    EXPECT_EQ (c1->getTarget(), parameter);
    EXPECT_EQ (c1->getSourceNode (false), level);
    EXPECT_EQ (c1->getSourceNode (true), level);
    EXPECT_EQ ((int) c1->getScriptMethods().call ("getConnectionType", {}), 0);
    EXPECT_TRUE ((bool) c1->getScriptMethods().call ("isConnected", {}));

    // The update rate is the one of the container that holds both ends.
    EXPECT_EQ ((int) c1->getScriptMethods().call ("getUpdateRate", {}), 0);
    // The root is the container that holds both ends. The same connection object answers 0 before
    // this and 16 after it, so the rate is looked up at the call and not stored when the object is
    // made.
    network.getRootNode()->setIntSetting (16);
    EXPECT_EQ ((int) c1->getScriptMethods().call ("getUpdateRate", {}), 16);

    // Disconnecting through one object shows in the other, as both stand for one connection tree.
    c1->getScriptMethods().call ("disconnect", {});
    EXPECT_FALSE (c2->isConnected());
    EXPECT_TRUE (c2->getScriptMethods().call ("getSourceNode", { false }).isVoid());
    EXPECT_EQ (c2->getTarget(), parameter) << "answered from what the object found when it was made";
    EXPECT_FALSE (isAutomated (target));
}

TEST (BypassConnections, AreAddedFromContainerParametersAndNamedByTheirSource)
{
    NodePropertyRegistry::ScopedReference registry;
    // "sw" has three switch targets, of which the last is wired to the bypass of "x". "Macro"
    // starts with an empty list, so each entry that appears there comes from a call in this test.
    DspNetwork network (parseNetwork (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Parameters><Parameter ID="Macro" MinValue="0.0" MaxValue="1.0" Value="1.0"><Connections/></Parameter></Parameters>
    <Nodes>
      <Node ID="sw" FactoryPath="math.mul">
        <SwitchTargets>
          <SwitchTarget><Connections/></SwitchTarget>
          <SwitchTarget><Connections/></SwitchTarget>
          <SwitchTarget><Connections><Connection NodeId="x" ParameterId="Bypassed"/></Connections></SwitchTarget>
        </SwitchTargets>
      </Node>
      <Node ID="x" FactoryPath="math.mul"/>
      <Node ID="y" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)"), nullptr);

    // The index in brackets counts from 0, so the third switch target is 2.
    EXPECT_EQ (network.getNodeWithId ("x")->getBypassSourcePath(), "sw[2]");

    auto* y = network.getNodeWithId ("y");
    EXPECT_EQ (y->getBypassSourcePath(), "");

    // The source is written as node ID, dot, parameter ID. "y" is a plain multiplier, yet the
    // connection is stored and its path can be read: the refusal shows up as an error on the node,
    // not as a missing connection.
    y->connectToBypass ("n.Macro");
    EXPECT_EQ (y->getBypassSourcePath(), "n.Macro");
    EXPECT_EQ (network.getErrors (y).size(), 1) << "only a soft-bypass container takes a bypass connection";
    EXPECT_EQ (network.getErrors (y)[0].code, (int) Error::NeedsSoftBypass);

    // A drop that names nothing removes the node's bypass connection.
    y->connectToBypass ("nobody.Nothing");
    EXPECT_EQ (y->getBypassSourcePath(), "");
    // The empty path alone could also come from a connection that no longer resolves. The count
    // shows that its tree left the macro's list.
    EXPECT_EQ (network.getRootTree().getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections").getNumChildren(), 0);

    // A parameter of a node that is no container takes no bypass connection.
    y->connectToBypass ("x.Value");
    EXPECT_EQ (y->getBypassSourcePath(), "");
}

} // namespace vantra
