// The clone container: the tree search over the clones, the active clones and their bypass,
// the three ways clones share the audio, the clone manager's listeners, and the tree
// synchronisation (mirrored properties and connections, the structure check, NumClones and
// its range following the clone row, the displayed clones).

#include "ContainerNetwork.h"

#include "nodegraph/container/CloneNode.h"

namespace vantra::containertest
{

namespace
{
    /** A clone container "clone" of equal clones "c0", "c1" ...: each a chain of a probe
        "p<i>" (and, when asked, a second probe "q<i>").
    */
    juce::String cloneNetwork (int numClones, double numActive, int splitSignal, const juce::String& probeAttributes = {},
                               bool twoProbes = false)
    {
        // Clone i gets ids that end in i, which lets the tests name the same place in any clone.
        juce::String clones;

        for (int i = 0; i < numClones; ++i)
        {
            clones << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes>"
                   << "<Node ID=\"p" << i << "\" FactoryPath=\"test.probe\" " << probeAttributes << "/>";

            // Adds both "q<i>" and "r<i>", so such a clone holds three probes at the positions 0,
            // 1 and 2. The connection tests need the third.
            if (twoProbes)
                clones << "<Node ID=\"q" << i << "\" FactoryPath=\"test.probe\"/><Node ID=\"r" << i << "\" FactoryPath=\"test.probe\"/>";

            clones << "</Nodes></Node>";
        }

        // The maximum is at least 1, so a row of no clones still gets the valid range 1 ... 1. The
        // number of active clones is written as given, without clipping.
        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"clone\" FactoryPath=\"container.clone\"><Parameters>"
               "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"" + juce::String (juce::jmax (1, numClones)) + "\" StepSize=\"1.0\" Value=\""
               + juce::String (numActive) + "\"/>"
               "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"" + juce::String (splitSignal) + "\"/>"
               "</Parameters><Nodes>" + clones + "</Nodes></Node></Nodes></Node></Network>";
    }

    // Keeps the counts in the order they were sent, so repeated and missing calls both show.
    struct CountListener : public wrap::clone_manager::Listener
    {
        void numClonesChanged (int n) override      { heard.push_back (n); }
        std::vector<int> heard;
    };

    juce::ValueTree nodesOf (ContainerNetwork& n, const juce::String& id)
    {
        return n.node (id)->getValueTree().getChildWithName ("Nodes");
    }

    // Gives the set bits in rising order. An empty set has a highest bit of -1, so the loop does
    // not run and the list is empty.
    std::vector<int> bits (const juce::BigInteger& b)
    {
        std::vector<int> result;

        for (int i = 0; i <= b.getHighestBit(); ++i)
            if (b[i])
                result.push_back (i);

        return result;
    }
} // namespace

//==============================================================================
TEST (CloneTreeSearch, EveryCloneGivesTheTreeAtTheSamePlace)
{
    // The search starts from a tree in the middle clone, so the place must be found from any clone
    // and not just from the first.
    ContainerNetwork n (cloneNetwork (3, 3, 2).toRawUTF8());
    auto* clone = n.node ("clone");
    auto parameter = n.node ("p1")->getValueTree();

    CloneTreeSearch all (clone, parameter, false);
    EXPECT_EQ (all.getPath(), (juce::Array<int> { 1, 0, 0 })) << "clone 1, its Nodes, child 0";
    ASSERT_EQ (all.getResults().size(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (all.getResults()[i], n.node ("p" + juce::String (i))->getValueTree());

    // With the last argument true the clone that holds the given tree is left out; the others keep
    // the order of the row.
    CloneTreeSearch others (clone, parameter, true);
    ASSERT_EQ (others.getResults().size(), 2);
    EXPECT_EQ (others.getResults()[0]["ID"].toString(), "p0");
    EXPECT_EQ (others.getResults()[1]["ID"].toString(), "p2");

    // A clone without that place gives an invalid tree; "Nodes" gives every clone.
    nodesOf (n, "c2").removeAllChildren (nullptr);
    CloneTreeSearch missing (clone, parameter, false);
    // The slot stays in the list though its tree is invalid, so result i still belongs to clone i.
    EXPECT_FALSE (missing.getResults()[2].isValid());

    // The row itself has an empty path, and the results are then the clones.
    CloneTreeSearch root (clone, nodesOf (n, "clone"), false);
    EXPECT_TRUE (root.getPath().isEmpty());
    EXPECT_EQ (root.getResults().size(), 3);
    EXPECT_EQ (root.getResults()[1]["ID"].toString(), "c1");

    // A tree outside the container has no place in the clones.
    CloneTreeSearch outside (clone, n.network->getRootTree(), false);
    EXPECT_TRUE (outside.getResults().isEmpty());
}

//==============================================================================
TEST (CloneNode, ANewContainerMakesItsFirstCloneAndShowsItsClones)
{
    // The tree stores neither children nor parameters, so what is checked below comes from the
    // container's own set-up.
    ContainerNetwork n (R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="clone1" FactoryPath="container.clone"/></Nodes></Node></Network>)");
    auto& clone = n.as<CloneNode> ("clone1");
    EXPECT_EQ (clone.getNodeDescription(), "An array of equal nodes with dynamic resizing");
    EXPECT_EQ (clone.getContainerColour(), 0xff949494u);
    EXPECT_TRUE ((bool) clone.getValueTree()["ShowClones"]);
    EXPECT_TRUE (clone.isShowingClones());

    auto nodes = nodesOf (n, "clone1");
    ASSERT_EQ (nodes.getNumChildren(), 1);
    EXPECT_EQ (nodes.getChild (0)["ID"].toString(), "clone1_child");
    EXPECT_EQ (nodes.getChild (0)["FactoryPath"].toString(), "container.chain");
    // Compared in 64 bits because the number is larger than a signed 32-bit integer can hold.
    EXPECT_EQ ((juce::int64) nodes.getChild (0)["NodeColour"], (juce::int64) 4287927444);
    EXPECT_EQ (clone.getTotalNumClones(), 1);

    ASSERT_EQ (clone.getNumParameters(), 2);
    EXPECT_EQ (clone.getParameter (1)->valueNames, juce::StringArray ({ "Serial", "Parallel", "Copy" }));
    // Value 2 is the third name, so a new container starts in "Copy".
    EXPECT_DOUBLE_EQ (clone.getParameterValue (1), 2.0);
}

// Goes from 2 active clones of 4 to a count too large and then to 0, watching the manager, the
// bypass and the listener together.
TEST (CloneNode, NumClonesChoosesTheActiveClonesAndBypassesTheRest)
{
    ContainerNetwork n (cloneNetwork (4, 2, 0).toRawUTF8());
    n.prepare (44100.0, 64, 1);
    auto& clone = n.as<CloneNode> ("clone");
    EXPECT_EQ (clone.getTotalNumClones(), 4);
    EXPECT_EQ (clone.getCloneManager().getNumClones(), 2);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (n.node ("c" + juce::String (i))->isBypassed(), i >= 2) << i;

    // Serial with two active clones: the second one sees the block and the third does not.
    Block block (1, 64, 1.0f);
    auto d = block.data();
    clone.process (d);
    EXPECT_EQ (n.probe ("p1").blockSizes.size(), 1u);
    EXPECT_TRUE (n.probe ("p2").blockSizes.empty());

    CountListener listener;
    clone.getCloneManager().addNumClonesListener (&listener);
    EXPECT_EQ (listener.heard, std::vector<int> { 2 }) << "told at once";
    // Adding the same listener again calls it again with the current count, which is the second 2
    // in the list below, but registers it no second time.
    clone.getCloneManager().addNumClonesListener (&listener);
    EXPECT_EQ (clone.getCloneManager().getNumListeners(), 1);

    // The count is clipped to the row: 10 becomes 4, which also lifts the bypass of the last
    // clone. The 12 below becomes 4 again and is no change.
    n.setParameter ("clone", "NumClones", 10.0);
    EXPECT_EQ (clone.getCloneManager().getNumClones(), 4);
    EXPECT_FALSE (n.node ("c3")->isBypassed());
    clone.setNumClones (12.0);
    EXPECT_EQ (listener.heard, (std::vector<int> { 2, 2, 4 })) << "the same clipped count calls nobody";

    // The manager never goes below 1, while the bypass follows the 0 that was asked for. So one
    // clone is counted although it is bypassed.
    clone.setNumClones (0.0);
    EXPECT_EQ (clone.getCloneManager().getNumClones(), 1);
    EXPECT_TRUE (n.node ("c0")->isBypassed()) << "every clone bypassed, clone 0 still called";
}

// Sends ones through each mode, with probes chosen so that the modes cannot be mistaken for each
// other.
TEST (CloneNode, TheSplitSignalDecidesHowTheClonesShareTheAudio)
{
    // Parallel adds the clones to the input: 1 + 0.5 + 0.5 = 2. Copy gives each clone the input
    // and sums their outputs alone: 1 + 1 = 2 for two and 1 for one. Serial passes the block
    // along: 1 * 0.5 * 0.5 = 0.25.
    const struct { const char* name; int split; int numClones; const char* probe; float expected; } cases[] = {
        { "Parallel of two constants 0.5", 1, 2, "Factor=\"0.0\" Offset=\"0.5\"", 2.0f },
        { "Copy of two pass-throughs", 2, 2, "", 2.0f },
        { "Copy of one pass-through", 2, 1, "", 1.0f },
        { "Serial of two halves", 0, 2, "Factor=\"0.5\"", 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ContainerNetwork n (cloneNetwork (c.numClones, c.numClones, c.split, c.probe).toRawUTF8());
        n.prepare (48000.0, 128, 2);
        Block block (2, 128, 1.0f);
        auto d = block.data();
        n.node ("clone")->process (d);
        EXPECT_FLOAT_EQ (block.at (0, 0), c.expected);
        // The last sample of the other channel is checked too, so a mode that handled part of the
        // block would fail.
        EXPECT_FLOAT_EQ (block.at (1, 127), c.expected);
    }

    // Five channels in Parallel: nothing runs.
    ContainerNetwork five (cloneNetwork (2, 2, 1, "Offset=\"0.5\"").toRawUTF8());
    // The offset of 0.5 would show if a clone ran, yet the fifth channel stays at 1 and the first
    // probe sees no block.
    five.prepare (48000.0, 32, 5);
    Block block (5, 32, 1.0f);
    auto d = block.data();
    five.node ("clone")->process (d);
    EXPECT_FLOAT_EQ (block.at (4, 3), 1.0f);
    EXPECT_TRUE (five.probe ("p0").blockSizes.empty());
}

TEST (CloneNode, ABypassedContainerRunsItsFirstCloneAndAnEmptyOneCopiesSilence)
{
    ContainerNetwork n (cloneNetwork (3, 3, 2, "Factor=\"2.0\"").toRawUTF8());
    n.prepare (44100.0, 32, 1);
    // Bypassing does not pass the signal through: clone 0 still runs and doubles the ones, while
    // the summing of the three is skipped.
    n.setBypassed ("clone", true);
    Block block (1, 32, 1.0f);
    auto d = block.data();
    n.node ("clone")->process (d);
    EXPECT_FLOAT_EQ (block.at (0, 0), 2.0f);
    EXPECT_TRUE (n.probe ("p1").blockSizes.empty());

    // Without clones Serial and Parallel leave the input of 1. Copy replaces the input by the sum
    // of the clones, and a sum of none is 0.
    for (const auto& [split, expected] : { std::pair (0, 1.0f), std::pair (1, 1.0f), std::pair (2, 0.0f) })
    {
        ContainerNetwork empty (cloneNetwork (1, 1, split).toRawUTF8());
        // The row is emptied through the tree after loading, since a container loaded without
        // clones makes its first one itself.
        nodesOf (empty, "clone").removeAllChildren (nullptr);
        empty.prepare (44100.0, 32, 1);
        Block b (1, 32, 1.0f);
        auto bd = b.data();
        empty.node ("clone")->process (bd);
        EXPECT_FLOAT_EQ (b.at (0, 7), expected) << split;
    }
}

// Changes the mode after the prepare, so the buffers must be resized by the parameter change
// alone.
TEST (CloneNode, TheSplitSignalSizesTheBuffersAndTheLayout)
{
    ContainerNetwork n (cloneNetwork (2, 2, 2).toRawUTF8());
    n.prepare (44100.0, 64, 2);
    auto& clone = n.as<CloneNode> ("clone");
    // Two channels of 64 samples make 128. Copy needs one buffer to work in and one to keep the
    // input for the next clone.
    EXPECT_EQ (clone.getCloneBase().getWorkBufferSize(), 128);
    EXPECT_EQ (clone.getCloneBase().getInputCopyBufferSize(), 128);
    EXPECT_FALSE (clone.getIsVerticalProperty().getValue());

    n.setParameter ("clone", "SplitSignal", 0.0);
    // Serial clones work in place on the block and hold neither buffer.
    EXPECT_EQ (clone.getCloneBase().getWorkBufferSize(), 0);
    EXPECT_EQ (clone.getCloneBase().getInputCopyBufferSize(), 0);
    EXPECT_TRUE (clone.getIsVerticalProperty().getValue());

    n.setParameter ("clone", "SplitSignal", 1.0);
    // Parallel keeps the work buffer but no copy of the input, which stays in the block itself.
    EXPECT_EQ (clone.getCloneBase().getWorkBufferSize(), 128);
    EXPECT_EQ (clone.getCloneBase().getInputCopyBufferSize(), 0);

    // Events reach the active clones in order, each seeing what the one before did.
    n.probe ("p0").changesEvents = true;
    auto e = noteAt (0, 60);
    clone.handleKobuEvent (e);
    EXPECT_EQ (n.probe ("p1").eventNumbers, std::vector<int> { 61 });

    float frame[2] = { 1.0f, 1.0f };
    clone.processFrame (frame, 2);
    EXPECT_EQ (n.probe ("p0").numFrames, 0) << "clones never run in frames";
}

//==============================================================================
TEST (CloneSync, DisplayPropertiesAreMirroredAndParameterValuesAreNot)
{
    ContainerNetwork n (cloneNetwork (3, 3, 2, "", true).toRawUTF8());
    int changes = 0;

    // Counts how often the colour is set on the tree it listens to; other properties are ignored.
    struct Counter : public juce::ValueTree::Listener
    {
        explicit Counter (int& c) : count (c) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { count += id == juce::Identifier ("NodeColour") ? 1 : 0; }
        int& count;
    } counter (changes);

    // Held in a variable because JUCE ties a listener to the ValueTree object it was added to; on
    // a temporary it would be lost at once.
    auto q2 = n.node ("q2")->getValueTree();
    q2.addListener (&counter);
    n.node ("q0")->getValueTree().setProperty ("NodeColour", 0x12345678, nullptr);
    EXPECT_EQ ((int) n.node ("q1")->getValueTree()["NodeColour"], 0x12345678);
    EXPECT_EQ ((int) q2["NodeColour"], 0x12345678);
    // Exactly one change: the mirrored write in clone 2 must not start another round of mirroring.
    EXPECT_EQ (changes, 1);
    q2.removeListener (&counter);

    // The bypass of a clone itself is its own; below clone level it is mirrored.
    n.node ("c2")->getValueTree().setProperty ("Bypassed", true, nullptr);
    EXPECT_FALSE ((bool) n.node ("c0")->getValueTree()["Bypassed"]);
    // Edited in the last clone and expected in the first two, so no clone is the master.
    n.node ("r2")->getValueTree().setProperty ("Bypassed", true, nullptr);
    EXPECT_TRUE ((bool) n.node ("r0")->getValueTree()["Bypassed"]);
    EXPECT_TRUE ((bool) n.node ("r1")->getValueTree()["Bypassed"]);

    // A parameter value differs freely between clones.
    auto parameters = n.node ("p0")->getValueTree().getOrCreateChildWithName ("Parameters", nullptr);
    parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "X" }, { "Value", 0.0 } }), nullptr);
    parameters.getChild (0).setProperty ("Value", 0.75, nullptr);
    // The list is added to "p0" alone, and neither the parameter nor its value turns up in "p1".
    EXPECT_FALSE (n.node ("p1")->getValueTree().getChildWithName ("Parameters").getChildWithProperty ("ID", "X").isValid());
}

TEST (CloneSync, ConnectionsAreRepeatedInEveryCloneBetweenTheSamePlaces)
{
    ContainerNetwork n (cloneNetwork (3, 3, 2, "", true).toRawUTF8());

    // The connection lists exist in every clone (as a modulation source's do).
    for (int i = 2; i >= 0; --i)
        n.node ("p" + juce::String (i))->getValueTree().getOrCreateChildWithName ("ModulationTargets", nullptr);

    // The first clone is edited here; the other two should follow without being touched.
    auto connections = n.node ("p0")->getValueTree().getChildWithName ("ModulationTargets");

    // From the node at (0, 0) to the node at (0, 2): in clone 1 from p1 to r1.
    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "r0" }, { "ParameterId", "Value" } }), nullptr);
    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "q0" }, { "ParameterId", "Value" } }), nullptr);

    // A plain copy of the entry would name "r0" in each clone. The id is translated by place, so
    // clone 2 names "r2" and "q2", in the order of the source list.
    for (int i = 1; i < 3; ++i)
    {
        auto mirrored = n.node ("p" + juce::String (i))->getValueTree().getChildWithName ("ModulationTargets");
        ASSERT_EQ (mirrored.getNumChildren(), 2) << i;
        EXPECT_EQ (mirrored.getChild (0)["NodeId"].toString(), "r" + juce::String (i));
        EXPECT_EQ (mirrored.getChild (1)["NodeId"].toString(), "q" + juce::String (i));
    }

    // Removing the second entry in clone 0 removes the second entry everywhere.
    connections.removeChild (1, nullptr);

    // The entry that is left must be the first one, which shows that the removal went by position.
    for (int i = 1; i < 3; ++i)
    {
        auto mirrored = n.node ("p" + juce::String (i))->getValueTree().getChildWithName ("ModulationTargets");
        ASSERT_EQ (mirrored.getNumChildren(), 1) << i;
        EXPECT_EQ (mirrored.getChild (0)["NodeId"].toString(), "r" + juce::String (i));
    }

    // Connections that a stored network already holds are not copied again.
    auto stored = n.network->getValueTree().createCopy();
    // The copy was taken before, as clearing drops the network whose tree it came from.
    n.holder.clearAllNetworks();
    auto* again = n.holder.addNetwork (stored);
    ASSERT_NE (again, nullptr);
    // A second mirroring while loading would give 2 entries here.
    EXPECT_EQ (again->getNodeWithId ("p1")->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 1);
}

// The mirrored entries are recorded in the same transaction as the edit. Undo then takes them back
// itself, and mirroring the undo as well would remove or add an entry twice.
TEST (CloneSync, UndoAndRedoOfAConnectionLeaveOneCopyInEveryClone)
{
    ContainerNetwork n (cloneNetwork (3, 3, 2, "", true).toRawUTF8());
    // Switched on before the manager is fetched, as the check below needs one that is not null.
    n.network->setUndoEnabled (true);
    auto* um = n.network->getUndoManager();
    ASSERT_NE (um, nullptr);

    for (int i = 2; i >= 0; --i)
        n.node ("p" + juce::String (i))->getValueTree().getOrCreateChildWithName ("ModulationTargets", nullptr);

    // Looks the list up at each call, so the checks see the tree as it is after the undo or redo.
    auto targetsOf = [&n] (int clone) { return n.node ("p" + juce::String (clone))->getValueTree().getChildWithName ("ModulationTargets"); };

    // One user edit each, recorded with its mirrors.
    um->beginNewTransaction();
    targetsOf (0).appendChild (juce::ValueTree ("Connection", { { "NodeId", "r0" }, { "ParameterId", "Value" } }), um);
    um->beginNewTransaction();
    targetsOf (0).appendChild (juce::ValueTree ("Connection", { { "NodeId", "q0" }, { "ParameterId", "Value" } }), um);

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (targetsOf (i).getNumChildren(), 2) << i;

    um->beginNewTransaction();
    // Takes back the second edit alone, so each clone keeps the connection to its "r" node.
    ASSERT_TRUE (um->undo());

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ (targetsOf (i).getNumChildren(), 1) << "undo, clone " << i;
        EXPECT_EQ (targetsOf (i).getChild (0)["NodeId"].toString(), "r" + juce::String (i));
    }

    ASSERT_TRUE (um->redo());

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ (targetsOf (i).getNumChildren(), 2) << "redo, clone " << i;
        EXPECT_EQ (targetsOf (i).getChild (1)["NodeId"].toString(), "q" + juce::String (i));
    }

    // Removing the first connection and undoing the removal puts it back once, in its place.
    um->beginNewTransaction();
    // Removes the first of two entries, because restoring it at the end instead of at index 0
    // would then change the order.
    targetsOf (0).removeChild (0, um);
    um->beginNewTransaction();
    ASSERT_TRUE (um->undo());

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ (targetsOf (i).getNumChildren(), 2) << "undone removal, clone " << i;
        EXPECT_EQ (targetsOf (i).getChild (0)["NodeId"].toString(), "r" + juce::String (i));
        EXPECT_EQ (targetsOf (i).getChild (1)["NodeId"].toString(), "q" + juce::String (i));
    }
}

// Makes the clones differ and agree again through tree edits, and reads the container's error
// after each step.
TEST (CloneSync, TheStructureCheckReportsClonesThatDiffer)
{
    ContainerNetwork n (cloneNetwork (2, 2, 2).toRawUTF8());
    EXPECT_EQ (n.errorCode ("clone"), 0);

    int announced = 0;
    auto& clone = n.as<CloneNode> ("clone");
    clone.cloneChangeBroadcaster.addListener (*n.network, [&announced] (DspNetwork&, NodeBase*) { ++announced; }, false);

    // Clone 0 now has two children and clone 1 has one, which is reported at once without a
    // prepare.
    nodesOf (n, "c0").appendChild (treeOf ("extra0", "test.probe"), nullptr);
    EXPECT_EQ (n.errorCode ("clone"), (int) Error::CloneChildrenDiffer);
    EXPECT_TRUE (n.errorText ("clone").contains ("clone doesn't match")) << n.errorText ("clone");
    // A count of 1 also shows that adding the listener made no call by itself.
    EXPECT_EQ (announced, 1);

    // The new probe has another id but the same place and type, which is enough for the clones to
    // match again.
    nodesOf (n, "c1").appendChild (treeOf ("extra1", "test.probe"), nullptr);
    EXPECT_EQ (n.errorCode ("clone"), 0);

    auto rootless = nodesOf (n, "clone");
    // Put in front, the plain node becomes the first clone; it is no container and also differs
    // from the others, so either text is accepted.
    rootless.addChild (treeOf ("plain", "test.probe"), 0, nullptr);
    EXPECT_TRUE (n.errorText ("clone").contains ("clone root element must be a container") || n.errorText ("clone").contains ("clone doesn't match"));
    rootless.removeChild (0, nullptr);
    EXPECT_EQ (n.errorCode ("clone"), 0);

    ContainerNetwork bad (R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="clone" FactoryPath="container.clone"><Nodes><Node ID="plain" FactoryPath="test.probe"/></Nodes></Node>
        </Nodes></Node></Network>)");
    // Here the plain node is the sole clone and nothing can differ, so the text is certain.
    EXPECT_TRUE (bad.errorText ("clone").contains ("clone root element must be a container")) << bad.errorText ("clone");

    // A container directly inside a clone that gets parameters of its own.
    nodesOf (n, "clone").getChild (0).getOrCreateChildWithName ("Parameters", nullptr)
        .appendChild (juce::ValueTree ("Parameter", { { "ID", "Own" } }), nullptr);
    // The error belongs to the clone itself, so it is read from "c0" and not from the container.
    EXPECT_TRUE (n.errorText ("c0").contains ("A cloned container must not have any parameters of its own")) << n.errorText ("c0");
}

TEST (CloneSync, TwoContainersEachShowTheTextOfTheirOwnCheck)
{
    // Clones that differ beside a container whose first clone is no container: each container
    // shows its own report, whichever was checked last.
    ContainerNetwork n (R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="differ" FactoryPath="container.clone"><Nodes>
          <Node ID="c0" FactoryPath="container.chain"><Nodes><Node ID="p0" FactoryPath="test.probe"/></Nodes></Node>
          <Node ID="c1" FactoryPath="container.chain"><Nodes/></Node>
        </Nodes></Node>
        <Node ID="rootless" FactoryPath="container.clone"><Nodes><Node ID="plain" FactoryPath="test.probe"/></Nodes></Node>
        </Nodes></Node></Network>)");

    // Each text begins with the id of its own container, so a text shared between the two would
    // show up here.
    EXPECT_EQ (n.errorText ("differ"), "differ - clone doesn't match");
    EXPECT_EQ (n.errorText ("rootless"), "rootless - clone root element must be a container");

    // Preparing must neither clear the two reports nor swap them.
    n.prepare (44100.0, 512, 2);
    EXPECT_EQ (n.errorText ("differ"), "differ - clone doesn't match");
    EXPECT_EQ (n.errorText ("rootless"), "rootless - clone root element must be a container");
}

TEST (CloneSync, NumClonesAndItsRangeFollowTheCloneRow)
{
    // Completes the clone with its probe before it joins the row, so the container never sees a
    // half-built one.
    auto addClone = [] (ContainerNetwork& n, const juce::String& id)
    {
        juce::ValueTree clone ("Node", { { "ID", id }, { "FactoryPath", "container.chain" } });
        clone.getOrCreateChildWithName ("Nodes", nullptr).appendChild (treeOf (id + "p", "test.probe"), nullptr);
        nodesOf (n, "clone").appendChild (clone, nullptr);
    };

    auto numClones = [] (ContainerNetwork& n) { return n.node ("clone")->getParameterTree (0); };

    // All 4 of 4 are active, which counts as "use the whole row", so the value grows with the
    // range to 5.
    ContainerNetwork all (cloneNetwork (4, 4, 2).toRawUTF8());
    addClone (all, "c4");
    EXPECT_EQ ((int) numClones (all)["MaxValue"], 5);
    EXPECT_DOUBLE_EQ ((double) numClones (all)["Value"], 5.0) << "all clones stay active";
    EXPECT_EQ (all.as<CloneNode> ("clone").getCloneManager().getNumClones(), 5);

    // With 2 of 4 active the user has chosen a part, so the range grows and the value does not.
    ContainerNetwork some (cloneNetwork (4, 2, 2).toRawUTF8());
    addClone (some, "c4");
    EXPECT_EQ ((int) numClones (some)["MaxValue"], 5);
    EXPECT_DOUBLE_EQ ((double) numClones (some)["Value"], 2.0) << "a smaller selection stays";

    // Adding a node below clone level does not count as a clone.
    nodesOf (some, "c0").appendChild (treeOf ("inner", "test.probe"), nullptr);
    EXPECT_DOUBLE_EQ ((double) numClones (some)["Value"], 2.0);

    // Removes from the back so that the remaining positions stay valid, until one clone is left;
    // value and range come down together to 1.
    for (int i = 4; i >= 1; --i)
        nodesOf (all, "clone").removeChild (i, nullptr);

    EXPECT_EQ ((int) numClones (all)["MaxValue"], 1);
    EXPECT_DOUBLE_EQ ((double) numClones (all)["Value"], 1.0);

    // A stored count of one less than the clones loads as it was saved.
    ContainerNetwork saved (cloneNetwork (3, 2, 2).toRawUTF8());
    EXPECT_DOUBLE_EQ ((double) numClones (saved)["Value"], 2.0);
    EXPECT_EQ (saved.as<CloneNode> ("clone").getCloneManager().getNumClones(), 2);
}

TEST (CloneSync, TheDisplayedClonesAreParsedAndClippedToTheRow)
{
    // The text counts from 1 and the bits from 0, so "2;4-5" gives 1, 3 and 4. Text without a
    // number falls back to the first clone, but "3-2" and "9" of 3 name no clone and give an empty
    // set. Ranges are clipped to the row, so the huge one gives just two bits.
    const struct { const char* text; int numClones; std::vector<int> shown; } cases[] = {
        { "2;4-5", 5, { 1, 3, 4 } }, { "", 5, { 0 } }, { "3-2", 5, {} }, { "1-5", 4, { 0, 1, 2, 3 } },
        { "1-4,7", 8, { 0, 1, 2, 3, 6 } }, { " , ;", 3, { 0 } }, { "9", 3, {} }, { "1-2000000000", 2, { 0, 1 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bits (CloneNode::parseDisplayedClones (c.text, c.numClones)), c.shown) << c.text;

    ContainerNetwork n (cloneNetwork (5, 5, 2).toRawUTF8());
    n.node ("clone")->getValueTree().setProperty ("DisplayedClones", "2;4-5", nullptr);
    EXPECT_EQ (bits (n.as<CloneNode> ("clone").getDisplayedClones()), (std::vector<int> { 1, 3, 4 }));

    // The text still says "4-5", but the row has 4 clones now, so bit 4 drops out and 1 and 3
    // remain.
    nodesOf (n, "clone").removeChild (4, nullptr);
    EXPECT_EQ (bits (n.as<CloneNode> ("clone").getDisplayedClones()), (std::vector<int> { 1, 3 })) << "parsed again for the new row";
}

} // namespace vantra::containertest
