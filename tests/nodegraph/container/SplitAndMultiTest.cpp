// The split and multichannel containers: a split sums what its children make of the same
// input (bypassed children skipped in blocks, not in frames), a multichannel container gives
// each child its own channels and its own copy of an event, and refuses more children than
// channels with error 9.

#include "ContainerNetwork.h"

#include "nodegraph/container/MultiChannelNode.h"
#include "nodegraph/container/SplitNode.h"

namespace vantra::containertest
{

namespace
{
    // The offset makes the third child tell its input apart: 1 gives 2 × 1 + 1 = 3, while a halved
    // 0.5 would give 2.
    const char* threeWaySplit = R"(
<Network ID="s">
  <Node ID="s" FactoryPath="container.chain">
    <Nodes>
      <Node ID="split" FactoryPath="container.split">
        <Nodes>
          <Node ID="a" FactoryPath="test.probe" Factor="0.5"/>
          <Node ID="b" FactoryPath="test.probe" Factor="0.5"/>
          <Node ID="c" FactoryPath="test.probe" Factor="2.0" Offset="1.0"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // The factors differ, so on an input of ones the value of a channel names the child that
    // processed it.
    const char* multiOfThree = R"(
<Network ID="m">
  <Node ID="m" FactoryPath="container.chain">
    <Nodes>
      <Node ID="multi" FactoryPath="container.multi">
        <Nodes>
          <Node ID="a" FactoryPath="test.probe" Factor="2.0"/>
          <Node ID="b" FactoryPath="test.probe" Factor="3.0"/>
          <Node ID="c" FactoryPath="test.probe" Factor="4.0"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";
} // namespace

TEST (SplitNode, TwoHalvesGiveTheInputBackAndEveryChildSeesTheUnchangedInput)
{
    ContainerNetwork n (threeWaySplit);
    // Child 2 is "c". Without it the two factors add up to 1, so the sum equals the input.
    n.network->getNodeWithId ("split")->getValueTree().getChildWithName ("Nodes").removeChild (2, nullptr);
    n.prepare (44100.0, 64);
    auto& split = n.as<SplitNode> ("split");
    EXPECT_EQ (split.getNodeDescription(), "Processes each node independently and sums up the output.");
    // Room for one copy of the block: 2 channels × 64 samples.
    EXPECT_EQ (split.getBufferCapacity(), 128u);

    Block block (2, 64);
    auto d = block.data();
    split.process (d);
    EXPECT_FLOAT_EQ (block.at (0, 10), 11.0f);
    EXPECT_FLOAT_EQ (block.at (1, 63), 164.0f);

    // A third child gets the unchanged input, not the second child's output.
    ContainerNetwork three (threeWaySplit);
    three.prepare (44100.0, 64);
    Block b3 (2, 64, 1.0f);
    auto d3 = b3.data();
    three.as<SplitNode> ("split").process (d3);
    // The sum is 4. Had "c" been given the second child's output of 0.5, it would have added 2 and
    // the sum would be 3.
    EXPECT_FLOAT_EQ (b3.at (0, 0), 0.5f + 0.5f + 3.0f);
}

TEST (SplitNode, BypassedChildrenAreSkippedInBlocksButNotInFrames)
{
    ContainerNetwork n (threeWaySplit);
    n.prepare (44100.0, 16);
    n.setBypassed ("b", true);
    auto& split = n.as<SplitNode> ("split");

    Block block (2, 16, 1.0f);
    auto d = block.data();
    split.process (d);
    // Without the 0.5 of "b" the sum is 3.5 instead of 4.
    EXPECT_FLOAT_EQ (block.at (0, 3), 0.5f + 3.0f);

    // In frames a bypassed child still gets its copy, and what it hands back is added.
    float frame[2] = { 1.0f, 2.0f };
    split.processFrame (frame, 2);
    EXPECT_FLOAT_EQ (frame[0], 0.5f + 0.5f + 3.0f);
    // The second channel starts at 2: the halves give 1 each and "c" gives 2 × 2 + 1 = 5, together
    // 7.
    EXPECT_FLOAT_EQ (frame[1], 1.0f + 1.0f + 5.0f);
    // The bypass is left to the parent: a probe that is called applies its factor whatever its own
    // flag says.
    EXPECT_EQ (n.probe ("b").numFrames, 1);

    float wide[3] = { 1.0f, 1.0f, 1.0f };
    split.processFrame (wide, 3);
    EXPECT_EQ (n.probe ("a").numFrames, 1) << "a frame of 3 values is left alone";

    // A bypassed split passes blocks and frames and forwards no event.
    n.setBypassed ("split", true);
    Block again (2, 16, 1.0f);
    auto d2 = again.data();
    split.process (d2);
    // The stereo frame left its sum of 4 here, so the input is set again before the bypassed split
    // gets it.
    frame[0] = 1.0f;
    split.processFrame (frame, 1);
    auto e = noteAt (0);
    split.handleKobuEvent (e);
    EXPECT_FLOAT_EQ (again.at (1, 15), 1.0f);
    EXPECT_FLOAT_EQ (frame[0], 1.0f);
    EXPECT_EQ (n.probe ("a").numEvents, 0);

    // The split is still bypassed, and its reset reaches the children all the same. The count is
    // compared with an earlier one because the child may have been reset before.
    const int resets = n.probe ("c").numResets;
    split.reset();
    EXPECT_EQ (n.probe ("c").numResets, resets + 1);
}

TEST (SplitNode, AnUnpreparedSplitPassesAndEventsReachEveryChildAsOneObject)
{
    ContainerNetwork n (threeWaySplit);
    auto& split = n.as<SplitNode> ("split");

    Block block (1, 8, 1.0f);
    auto d = block.data();
    split.process (d);
    EXPECT_FLOAT_EQ (block.at (0, 7), 1.0f);
    // Blocks need a prepared split, events don't: the note below is forwarded without any prepare.
    EXPECT_TRUE (n.probe ("a").blockSizes.empty());

    // This probe raises the note number by one, so whoever shares the event object after it sees
    // 61 instead of 60.
    n.probe ("a").changesEvents = true;
    auto e = noteAt (3, 60);
    split.handleKobuEvent (e);
    EXPECT_EQ (n.probe ("b").eventNumbers, std::vector<int> { 61 }) << "the split passes the changed event on";
}

TEST (MultiChannelNode, ChildrenGetTheirOwnChannelsInBlocksAndFrames)
{
    ContainerNetwork n (multiOfThree);
    n.prepare (48000.0, 32, 4);
    auto& multi = n.as<MultiChannelNode> ("multi");
    EXPECT_EQ (multi.getNodeDescription(), "Process every channel with a different child node");

    // 4 channels / 3 children = 1 channel each; the one left over belongs to no child.
    for (const auto* id : { "a", "b", "c" })
        EXPECT_EQ (n.probe (id).lastPrepared().numChannels, 1) << id;

    Block block (4, 32, 1.0f);
    auto d = block.data();
    multi.process (d);
    EXPECT_FLOAT_EQ (block.at (0, 0), 2.0f);
    EXPECT_FLOAT_EQ (block.at (1, 0), 3.0f);
    EXPECT_FLOAT_EQ (block.at (2, 0), 4.0f);
    EXPECT_FLOAT_EQ (block.at (3, 0), 1.0f) << "channel 3 passes";

    float frame[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    multi.processFrame (frame, 4);
    EXPECT_FLOAT_EQ (frame[2], 4.0f);
    EXPECT_FLOAT_EQ (frame[3], 1.0f);

    // Two children on four channels take two each.
    auto nodes = n.node ("multi")->getValueTree().getChildWithName ("Nodes");
    nodes.removeChild (2, nullptr);
    // Nobody called prepare again: taking the child out of the tree did it, and the share is now 4
    // / 2 = 2.
    EXPECT_EQ (n.probe ("a").lastPrepared().numChannels, 2);
    // The end is exclusive: the second child has channels 2 and 3.
    EXPECT_EQ (multi.getChannelRange (1), std::make_pair (2, 4));

    Block four (4, 32, 1.0f);
    auto d4 = four.data();
    multi.process (d4);
    EXPECT_FLOAT_EQ (four.at (1, 5), 2.0f);
    EXPECT_FLOAT_EQ (four.at (2, 5), 3.0f);
    EXPECT_FLOAT_EQ (four.at (3, 5), 3.0f);
}

TEST (MultiChannelNode, MoreChildrenThanChannelsIsErrorNine)
{
    ContainerNetwork n (multiOfThree);
    n.prepare (44100.0, 512, 2);

    EXPECT_EQ (n.errorCode ("multi"), (int) Error::ChildCountExceeded);
    EXPECT_TRUE (n.errorText ("multi").contains ("Number of child nodes (3) exceed channels (2).")) << n.errorText ("multi");
    // Even "a", which would fit on the first channel, is left out, so the container never ends up
    // half prepared.
    EXPECT_TRUE (n.probe ("a").preparedSpecs.empty()) << "nothing is prepared";

    // Taking one child out clears the error.
    n.node ("multi")->getValueTree().getChildWithName ("Nodes").removeChild (2, nullptr);
    EXPECT_EQ (n.errorCode ("multi"), 0);
    // The removal also prepared the children, with 2 channels / 2 children = 1 each.
    EXPECT_EQ (n.probe ("a").lastPrepared().numChannels, 1);
}

TEST (MultiChannelNode, EveryChildGetsItsOwnCopyOfAnEvent)
{
    ContainerNetwork n (multiOfThree);
    n.prepare (44100.0, 64, 4);
    // Without a child that changes its event, a shared object and separate copies would look the
    // same to "b".
    n.probe ("a").changesEvents = true;

    auto e = noteAt (5, 60);
    n.as<MultiChannelNode> ("multi").handleKobuEvent (e);
    EXPECT_EQ (n.probe ("b").eventNumbers, std::vector<int> { 60 });
    // The caller's event is untouched too, so even the first child works on a copy.
    EXPECT_EQ (e.getNoteNumber(), 60);
}

} // namespace vantra::containertest
