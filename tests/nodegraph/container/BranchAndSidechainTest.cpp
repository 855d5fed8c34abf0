// The branch container runs the one child its "Index" selects (rounded halves to even, the
// range following the children), and the sidechain container hands its children twice the
// channels, the extra ones silent at every block.

#include "ContainerNetwork.h"

#include "nodegraph/container/BranchNode.h"
#include "nodegraph/container/SidechainNode.h"

namespace vantra::containertest
{

namespace
{
    // The factors 2, 3 and 4 differ, so a block of ones shows by its output which child ran.
    const char* branchOfThree = R"(
<Network ID="b">
  <Node ID="b" FactoryPath="container.chain">
    <Nodes>
      <Node ID="branch" FactoryPath="container.branch">
        <Nodes>
          <Node ID="a" FactoryPath="test.probe" Factor="2.0"/>
          <Node ID="b1" FactoryPath="test.probe" Factor="3.0"/>
          <Node ID="c" FactoryPath="test.probe" Factor="4.0"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // The writer comes before the probe, so the probe sees what was written to the extra channels
    // in the same block.
    const char* sidechain = R"(
<Network ID="sc">
  <Node ID="sc" FactoryPath="container.chain">
    <Nodes>
      <Node ID="side" FactoryPath="container.sidechain">
        <Nodes>
          <Node ID="writer" FactoryPath="test.sidecopy"/>
          <Node ID="after" FactoryPath="test.probe"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

} // namespace

// Checks the selection by the output as well as by the probes that saw no block, then the rounding
// by the index alone.
TEST (BranchNode, OnlyTheSelectedChildRunsAndTheIndexRoundsHalvesToEven)
{
    ContainerNetwork n (branchOfThree);
    n.prepare (44100.0, 8, 1);
    auto& branch = n.as<BranchNode> ("branch");
    EXPECT_EQ (branch.getNodeDescription(), "Processes a single child based on the branch index");
    EXPECT_TRUE (branch.hasFixedParameters());
    ASSERT_EQ (branch.getNumParameters(), 1);
    // The index counts from zero, so three children give a maximum of 2.
    EXPECT_EQ ((int) branch.getParameterTree (0)["MaxValue"], 2) << "the range follows the three children";

    // Children that are not selected are prepared as well, so a change of index can take effect
    // without another prepare.
    for (const auto* id : { "a", "b1", "c" })
        EXPECT_EQ (n.probe (id).lastPrepared().blockSize, 8) << "every child stays prepared";

    // Index 1 is "b1" with factor 3: the ones become 3, and neither "a" nor "c" records a block.
    n.setParameter ("branch", "Index", 1.0);
    Block block (1, 8, 1.0f);
    auto d = block.data();
    branch.process (d);
    EXPECT_FLOAT_EQ (block.at (0, 0), 3.0f);
    EXPECT_TRUE (n.probe ("a").blockSizes.empty());
    EXPECT_TRUE (n.probe ("c").blockSizes.empty());

    // Rounding halves up would turn 2.5 into 3 and 0.5 into 1. Here both go to the even neighbour,
    // 2 and 0, while 1.5 goes to 2 either way.
    const struct { double value; int index; } rounding[] = { { 2.5, 2 }, { 1.5, 2 }, { 0.5, 0 }, { 0.4, 0 }, { 1.6, 2 } };

    for (const auto& r : rounding)
    {
        branch.setParameter<0> (r.value);
        EXPECT_EQ (branch.getCurrentIndex(), r.index) << r.value;
    }
}

TEST (BranchNode, AnIndexOutsideTheChildrenPassesAndABypassedBranchStillGivesFramesAndEvents)
{
    ContainerNetwork n (branchOfThree);
    n.prepare (44100.0, 8, 1);
    auto& branch = n.as<BranchNode> ("branch");

    // One value below the row and one above it: neither is clipped to a child, so the block keeps
    // its ones and the event reaches no probe.
    for (const double outside : { -1.0, 7.0 })
    {
        branch.setParameter<0> (outside);
        Block block (1, 8, 1.0f);
        auto d = block.data();
        branch.process (d);
        auto e = noteAt (0);
        branch.handleKobuEvent (e);
        EXPECT_FLOAT_EQ (block.at (0, 3), 1.0f) << outside;
    }

    for (const auto* id : { "a", "b1", "c" })
        EXPECT_EQ (n.probe (id).numEvents, 0) << id;

    // Selects "c" with factor 4. Bypassing stops the block, which stays at 1, but the frame still
    // becomes 1 * 4 = 4 and the event still arrives.
    branch.setParameter<0> (2.0);
    n.setBypassed ("branch", true);
    Block block (1, 8, 1.0f);
    auto d = block.data();
    branch.process (d);
    EXPECT_FLOAT_EQ (block.at (0, 0), 1.0f);

    float frame[1] = { 1.0f };
    branch.processFrame (frame, 1);
    auto e = noteAt (0);
    branch.handleKobuEvent (e);
    EXPECT_FLOAT_EQ (frame[0], 4.0f);
    EXPECT_EQ (n.probe ("c").numEvents, 1);

    // Switching does not reset the newly selected child.
    const int resets = n.probe ("a").numResets;
    // The count is taken just before the switch from 2 to 0, so resets made by earlier steps do
    // not matter.
    branch.setParameter<0> (0.0);
    EXPECT_EQ (n.probe ("a").numResets, resets);
}

// Edits the tree directly and expects the parameter's range, its value and the running index to
// follow without any prepare.
TEST (BranchNode, TheIndexRangeFollowsTheChildren)
{
    ContainerNetwork n (branchOfThree);
    auto nodes = n.node ("branch")->getValueTree().getChildWithName ("Nodes");
    auto index = n.node ("branch")->getParameterTree (0);

    // The fourth child raises the maximum from 2 to 3, which makes the index 3 below a valid
    // choice.
    nodes.appendChild (treeOf ("d", "test.probe"), nullptr);
    EXPECT_EQ ((int) index["MaxValue"], 3);

    n.setParameter ("branch", "Index", 3.0);
    // Removes the child that is selected. Three remain, so the maximum falls to 2, and both the
    // stored value and the node's index move from 3 to 2.
    nodes.removeChild (3, nullptr);
    EXPECT_EQ ((int) index["MaxValue"], 2);
    EXPECT_DOUBLE_EQ ((double) index["Value"], 2.0) << "an index past the last child moves back";
    EXPECT_EQ (n.as<BranchNode> ("branch").getCurrentIndex(), 2);

    // Taken from the back so that the positions stay right. Two children give a maximum of 1, and
    // going down to one child leaves it there, so the range never collapses to 0 ... 0.
    nodes.removeChild (2, nullptr);
    nodes.removeChild (1, nullptr);
    EXPECT_EQ ((int) index["MaxValue"], 1) << "one child left keeps the last range";

    // A new branch without children keeps its 10.
    ContainerNetwork empty (R"(<Network ID="e"><Node ID="e" FactoryPath="container.chain"><Nodes>
        <Node ID="br" FactoryPath="container.branch"/></Nodes></Node></Network>)");
    EXPECT_EQ ((int) empty.node ("br")->getParameterTree (0)["MaxValue"], 10);
}

// Covers the doubled channel count, the clearing between blocks, the frames and the life of the
// extra buffer.
TEST (SidechainNode, ChildrenSeeTwiceTheChannelsAndTheExtraOnesAreSilentAtEveryBlock)
{
    ContainerNetwork n (sidechain);
    n.prepare (48000.0, 512, 2);
    auto& side = n.as<SidechainNode> ("side");
    EXPECT_EQ (side.getNodeDescription(), "Creates a empty audio by duplicating the channel amount for sidechain routing.");
    EXPECT_EQ (n.probe ("after").lastPrepared().numChannels, 4);
    EXPECT_EQ (side.getNumChannelsToProcess(), 4);
    // Two extra channels of 512 samples make 1024; the two incoming channels need no room here.
    EXPECT_EQ (side.getBufferCapacity(), 1024);

    // The writer fills the extra channels, the child after it reads all four, and the output
    // is unchanged; the next block finds the extra channels silent again.
    auto& writer = n.as<SidechainWriter> ("writer");

    // The second round matters: the writer filled the extra channels in the first, so reading 0
    // there again proves that they are cleared for each block.
    for (int block = 0; block < 2; ++block)
    {
        Block b (2, 64);
        auto d = b.data();
        side.process (d);
        // A default block holds 11 and 111 at sample 10 of its two channels, and both must come
        // out unchanged.
        EXPECT_FLOAT_EQ (b.at (0, 10), 11.0f);
        EXPECT_FLOAT_EQ (b.at (1, 10), 111.0f);
        EXPECT_FLOAT_EQ (writer.heldBefore.back(), 0.0f) << "block " << block;
        EXPECT_EQ (n.probe ("after").blockChannels.back(), 4);
    }

    // Frames pass and reach no child.
    float frame[2] = { 0.5f, 0.25f };
    // Two values go in although the children were prepared for four channels; the frame comes back
    // as it was and the probe counts none.
    side.processFrame (frame, 2);
    EXPECT_FLOAT_EQ (frame[0], 0.5f);
    EXPECT_EQ (n.probe ("after").numFrames, 0);

    // A frame context releases the buffer; a later prepare makes it again.
    side.prepare ({ 48000.0, 1, 2 });
    // A block size of 1 is the frame context, for which no extra channels are held.
    EXPECT_EQ (side.getBufferCapacity(), 0);
    side.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (side.getBufferCapacity(), 1024);
}

} // namespace vantra::containertest
