// The block-size containers: fixed chunks (events placed in their chunk with relative stamps,
// restored afterwards), the chunk size from a text property, and the chunk size from a
// parameter (per-sample at 1); bypass and size changes prepare the children again.

#include "ContainerNetwork.h"

#include "nodegraph/container/DynamicBlockSizeNode.h"
#include "nodegraph/container/FixedBlockNode.h"
#include "nodegraph/container/FixedBlockXNode.h"
#include "support/MessageLoop.h"

#include <thread>

namespace vantra::containertest
{

namespace
{
    juce::String inside (const juce::String& path, const juce::String& extra = {})
    {
        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"c\" FactoryPath=\"" + path + "\">" + extra + "<Nodes>"
               "<Node ID=\"p\" FactoryPath=\"test.probe\" Offset=\"1.0\"/>"
               "</Nodes></Node></Nodes></Node></Network>";
    }
} // namespace

TEST (FixedBlockNode, ABlockIsCutIntoChunksAndEventsLandInTheirChunk)
{
    ContainerNetwork n (inside ("container.fix8_block").toRawUTF8());
    n.prepare (44100.0, 512, 1);
    auto* node = n.node ("c");
    auto& p = n.probe ("p");
    EXPECT_EQ (node->getNodeDescription(), "Split the audio signal into fixed length chunks of 8 samples.");
    EXPECT_EQ (p.lastPrepared().blockSize, 8);

    Block hundred (1, 100);
    auto d = hundred.data();
    node->process (d);
    std::vector<int> expected (12, 8);
    expected.push_back (4);
    EXPECT_EQ (p.blockSizes, expected);
    EXPECT_FLOAT_EQ (hundred.at (0, 99), 101.0f) << "in place, chunk after chunk";

    p.blockSizes.clear();
    p.blockEventCounts.clear();
    kobu::KobuEvent events[] = { noteAt (7, 60), noteAt (8, 61), noteAt (20, 62) };
    Block sixteen (1, 16);
    auto d16 = sixteen.data (events, 3);
    node->process (d16);
    EXPECT_EQ (p.blockSizes, (std::vector<int> { 8, 8 }));
    EXPECT_EQ (p.blockEventCounts, (std::vector<int> { 1, 1 })) << "the event at 20 lies past the block";
    EXPECT_EQ (p.blockEventTimestamps, (std::vector<int> { 7, 0 }));
    EXPECT_EQ (events[0].getTimestamp(), 7);
    EXPECT_EQ (events[1].getTimestamp(), 8) << "the stamps are restored";
    EXPECT_EQ (events[2].getTimestamp(), 20);

    // A block shorter than the chunk goes whole, with its events as they are.
    p.blockSizes.clear();
    p.blockEventTimestamps.clear();
    kobu::KobuEvent late[] = { noteAt (9) };
    Block four (1, 4);
    auto d4 = four.data (late, 1);
    node->process (d4);
    EXPECT_EQ (p.blockSizes, std::vector<int> { 4 });
    EXPECT_EQ (p.blockEventTimestamps, std::vector<int> { 9 });
}

TEST (FixedBlockNode, BypassGivesTheChildrenTheWholeBlockAndFramesAndEventsAlwaysPass)
{
    ContainerNetwork n (inside ("container.fix32_block").toRawUTF8());
    n.prepare (48000.0, 256, 2);
    auto* node = n.node ("c");
    auto& p = n.probe ("p");

    n.setBypassed ("c", true);
    EXPECT_EQ (p.lastPrepared().blockSize, 256);
    Block block (2, 256);
    auto d = block.data();
    node->process (d);
    EXPECT_EQ (p.blockSizes, std::vector<int> { 256 });

    float frame[3] = { 0.0f, 0.0f, 0.0f };
    node->processFrame (frame, 2);
    node->processFrame (frame, 3);
    auto e = noteAt (0);
    node->handleKobuEvent (e);
    EXPECT_EQ (p.frameWidths, std::vector<int> { 2 }) << "a frame of 3 is left unprocessed";
    EXPECT_EQ (p.numEvents, 1);

    n.setBypassed ("c", false);
    EXPECT_EQ (p.lastPrepared().blockSize, 32);

    // Inside a per-sample container the children get a block size of 1.
    ContainerNetwork framed (R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes>
        <Node ID="f" FactoryPath="container.framex_block"><Nodes>
          <Node ID="c" FactoryPath="container.fix64_block"><Nodes><Node ID="p" FactoryPath="test.probe"/></Nodes></Node>
        </Nodes></Node></Nodes></Node></Network>)");
    framed.prepare (44100.0, 512, 2);
    EXPECT_EQ (framed.probe ("p").lastPrepared().blockSize, 1);
}

TEST (FixedBlockXNode, TheChunkSizeComesFromTheTextProperty)
{
    const struct { const char* text; int size; } texts[] = {
        { "128", 128 }, { "100", 64 }, { "4", 64 }, { "abc", 64 }, { "", 64 }, { "256 samples", 256 },
        { "+32", 32 }, { "-64", 64 }, { "512", 512 }, { "8192", 8192 }, { "1073741824", 8192 },
    };

    for (const auto& t : texts)
        EXPECT_EQ (FixedBlockXNode::DynamicBlockProperty::getBlockSizeForText (t.text), t.size) << t.text;

    ContainerNetwork n (inside ("container.fix_blockx", "<Properties><Property ID=\"BlockSize\" Value=\"32\"/></Properties>").toRawUTF8());
    auto* node = n.node ("c");
    EXPECT_EQ (node->getNodeDescription(), "Split the audio signal into adjustable fixed length chunks");
    n.prepare (44100.0, 512, 1);
    auto& p = n.probe ("p");
    EXPECT_EQ (p.lastPrepared().blockSize, 32);

    Block hundred (1, 100);
    auto d = hundred.data();
    node->process (d);
    EXPECT_EQ (p.blockSizes, (std::vector<int> { 32, 32, 32, 4 }));

    node->setNodeProperty ("BlockSize", "100");
    EXPECT_EQ (p.lastPrepared().blockSize, 64) << "a change prepares the children again";
    EXPECT_EQ (node->getNodeProperty ("BlockSize").toString(), "100") << "the property keeps its text";

    // Bypassed: prepared for the host block, still cut into chunks.
    n.setBypassed ("c", true);
    EXPECT_EQ (p.lastPrepared().blockSize, 512);
    p.blockSizes.clear();
    Block full (1, 512);
    auto df = full.data();
    node->process (df);
    EXPECT_EQ (p.blockSizes, std::vector<int> (8, 64));
}

TEST (DynamicBlockSizeNode, TheParameterChoosesTheBlockSize)
{
    const struct { double value; int size; } values[] = { { 0.0, 1 }, { 4.0, 64 }, { 7.0, 512 }, { 7.4, 512 }, { 2.5, 16 }, { 8.0, 0 }, { -1.0, 0 } };

    for (const auto& v : values)
        EXPECT_EQ (DynamicBlockSizeNode::getBlockSizeForValue (v.value), v.size) << v.value;

    ContainerNetwork n (inside ("container.dynamic_blocksize").toRawUTF8());
    auto& node = n.as<DynamicBlockSizeNode> ("c");
    EXPECT_EQ (node.getNodeDescription(), "A container that processes its childnode with a dynamic buffer size");
    n.prepare (44100.0, 512, 2);
    auto& p = n.probe ("p");
    EXPECT_EQ (p.lastPrepared().blockSize, 64);

    Block hundred (2, 100);
    auto d = hundred.data();
    node.process (d);
    EXPECT_EQ (p.blockSizes, (std::vector<int> { 64, 36 }));

    const int pending = n.network->getNumPendingCallbacks();
    n.setParameter ("c", "BlockSize", 6.0);
    EXPECT_EQ (node.getBlockSize(), 256);
    EXPECT_EQ (p.lastPrepared().blockSize, 256);
    EXPECT_LE (n.network->getNumPendingCallbacks(), pending);

    n.setParameter ("c", "BlockSize", 8.0);
    EXPECT_EQ (node.getBlockSize(), 256) << "a value outside 0 ... 7 leaves it";
}

TEST (DynamicBlockSizeNode, OnlyANewSizePreparesAgainAndRunsThePendingCallbacks)
{
    ContainerNetwork n (inside ("container.dynamic_blocksize").toRawUTF8());
    n.prepare (44100.0, 512, 2);
    auto& p = n.probe ("p");

    int runs = 0;
    n.network->addPendingCallback ([&runs] { ++runs; return false; });

    // 64 is the size in force: setting it again (as a host or a script sending the value once
    // more does) prepares nothing and leaves the network's pending work alone.
    const auto prepares = p.preparedSpecs.size();
    n.setParameter ("c", "BlockSize", 4.0);
    n.setParameter ("c", "BlockSize", 4.2);
    EXPECT_EQ (p.preparedSpecs.size(), prepares);
    EXPECT_EQ (runs, 0);

    n.setParameter ("c", "BlockSize", 6.0);
    EXPECT_EQ (p.lastPrepared().blockSize, 256);
    EXPECT_EQ (p.preparedSpecs.size(), prepares + 1);
    EXPECT_EQ (runs, 1) << "a new size runs the pending callbacks once";

    n.setParameter ("c", "BlockSize", 6.0);
    EXPECT_EQ (p.preparedSpecs.size(), prepares + 1);
    EXPECT_EQ (runs, 1);
}

TEST (DynamicBlockSizeNode, TheSizeInForceSetWhileAnotherIsBeingAppliedIsTheLastWord)
{
    // A modulation source drives the size on the processing thread (a reader of the network),
    // which hands a new size over. The thread that applies it takes it from the hand-over and
    // waits for the write side while the next block runs, and in that block the source sends
    // the size in force again: that later value is the one that stays.
    ContainerNetwork n (inside ("container.dynamic_blocksize").toRawUTF8());
    n.prepare (44100.0, 512, 2);
    auto& node = n.as<DynamicBlockSizeNode> ("c");
    auto& p = n.probe ("p");
    auto* parameter = node.getParameter ("BlockSize");
    ASSERT_NE (parameter, nullptr);
    ASSERT_NE (parameter->getDynamicParameter(), nullptr);
    ASSERT_EQ (node.getBlockSize(), 64);

    // Driven by a source: a preparation leaves the value to the source.
    parameter->getTreeWithValue().setProperty ("Automated", true, nullptr);
    auto& modulation = *parameter->getDynamicParameter();

    std::thread applier;

    {
        const kobu::ReadWriteSpinLock::ScopedReadLock processing (n.holder.getNetworkLock());
        modulation.call (6.0);
        EXPECT_TRUE (node.isBlockSizeChangePending()) << "a reader hands the new size over";

        applier = std::thread ([&node] { node.applyPendingSetupChanges(); });

        // Taken from the hand-over, the change cannot go further than the write side while
        // this thread reads.
        EXPECT_TRUE (kobu::test::waitUntil ("the applier to take the hand-over",
                                            [&node] { return ! node.isBlockSizeChangePending(); }));
        EXPECT_EQ (node.getBlockSize(), 64);

        modulation.call (4.0);
    }

    applier.join();
    node.applyPendingSetupChanges();

    EXPECT_EQ (node.getBlockSize(), 64);
    EXPECT_EQ (p.lastPrepared().blockSize, 64) << "the children are prepared for the last size sent";
}

TEST (DynamicBlockSizeNode, ASizeOfOneRunsFramesAndKeepsEventsFromTheChildren)
{
    ContainerNetwork n (inside ("container.dynamic_blocksize").toRawUTF8());
    n.prepare (44100.0, 64, 2);
    n.setParameter ("c", "BlockSize", 0.0);
    auto& node = n.as<DynamicBlockSizeNode> ("c");
    auto& p = n.probe ("p");
    EXPECT_EQ (p.lastPrepared().blockSize, 1);

    kobu::KobuEvent events[] = { noteAt (3) };
    Block block (2, 64);
    auto d = block.data (events, 1);
    node.process (d);
    EXPECT_EQ (p.numFrames, 64);
    EXPECT_EQ (p.frameWidths.front(), 2);
    EXPECT_TRUE (p.blockSizes.empty());
    EXPECT_EQ (p.numEvents, 0);
    EXPECT_FLOAT_EQ (block.at (1, 0), 102.0f);

    ContainerNetwork wide (inside ("container.dynamic_blocksize").toRawUTF8());
    wide.prepare (44100.0, 64, 9);
    wide.setParameter ("c", "BlockSize", 0.0);
    Block nine (9, 64, 1.0f);
    auto d9 = nine.data();
    wide.node ("c")->process (d9);
    EXPECT_EQ (wide.probe ("p").numFrames, 0);
    EXPECT_FLOAT_EQ (nine.at (8, 0), 1.0f);

    // Bypassed: the whole block, prepared for it.
    n.setBypassed ("c", true);
    EXPECT_EQ (p.lastPrepared().blockSize, 64);
    Block b (2, 64);
    auto db = b.data();
    node.process (db);
    EXPECT_EQ (p.blockSizes, std::vector<int> { 64 });
}

} // namespace vantra::containertest
