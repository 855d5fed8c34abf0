// The per-sample containers: frames of exactly 1 or 2 channels or of the block's own width,
// children prepared with a block size of 1, and a bypass that switches them back to whole
// blocks (prepared again for the whole block size).

#include "ContainerNetwork.h"

#include "nodegraph/container/SingleSampleBlock.h"
#include "nodegraph/container/SingleSampleBlockX.h"

namespace vantra::containertest
{

namespace
{
    // The probe multiplies first and then adds: 1.0 becomes 1 * 2 + 1 = 3, and 0.5 becomes 2. The
    // expected values in the tests below follow from this.
    juce::String perSample (const juce::String& path)
    {
        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"f\" FactoryPath=\"" + path + "\"><Nodes>"
               "<Node ID=\"p\" FactoryPath=\"test.probe\" Factor=\"2.0\" Offset=\"1.0\"/>"
               "</Nodes></Node></Nodes></Node></Network>";
    }
} // namespace

TEST (PerSampleContainers, FramesHaveTheContainersWidthAndTheChildrenABlockSizeOfOne)
{
    // Block width and frame width differ on purpose in the first two rows: a mono block in frames
    // of 2, and a stereo block in frames of 1. The framex rows take their width from the block.
    const struct { const char* path; int blockChannels; int frameWidth; bool secondChanged; const char* description; } cases[] = {
        { "container.frame2_block", 1, 2, false, "Per sample processing for 2 audio channels" },
        { "container.frame1_block", 2, 1, false, "Per sample processing for 1 audio channels" },
        { "container.framex_block", 2, 2, true, "Enables per sample processing for the child nodes." },
        { "container.framex_block", 3, 3, true, "Enables per sample processing for the child nodes." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.path) + " on " + juce::String (c.blockChannels) + " channels");
        ContainerNetwork n (perSample (c.path).toRawUTF8());
        n.prepare (44100.0, 64, c.blockChannels);
        auto* node = n.node ("f");
        auto& p = n.probe ("p");
        EXPECT_EQ (node->getNodeDescription(), c.description);
        EXPECT_EQ (p.lastPrepared().blockSize, 1);

        Block block (c.blockChannels, 64, 1.0f);
        auto d = block.data();
        node->process (d);
        EXPECT_EQ (p.numFrames, 64);
        EXPECT_EQ (p.frameWidths.front(), c.frameWidth);
        EXPECT_TRUE (p.blockSizes.empty());
        // The last sample is checked, so the frames have to be written back up to the end of the
        // block.
        EXPECT_FLOAT_EQ (block.at (0, 63), 3.0f);

        // A mono block has no channel 1 to read, even when the frames are 2 wide.
        if (c.blockChannels > 1)
        {
            // With frames of 1 the second channel isn't part of any frame and keeps its 1.0.
            EXPECT_FLOAT_EQ (block.at (1, 0), c.secondChanged ? 3.0f : 1.0f);
        }
    }
}

TEST (PerSampleContainers, MissingChannelsStartSilentInEveryFrame)
{
    ContainerNetwork n (perSample ("container.frame2_block").toRawUTF8());
    n.prepare (44100.0, 16, 1);

    // Every frame's second value starts at 0, whatever the child left there in the frame
    // before; only the block's one channel changes.
    Block block (1, 16, 0.5f);
    auto d = block.data();
    n.node ("f")->process (d);
    EXPECT_FLOAT_EQ (block.at (0, 5), 2.0f);
    // The probe turns a silent second value into 0 * 2 + 1 = 1. If the frame were reused without
    // clearing, the second frame would start with that 1 instead of 0.
    EXPECT_EQ (n.probe ("p").lastChannelIn, std::vector<float> (16, 0.0f));

    // The width-2 container over a mono frame presents two values and writes back one.
    float frame[1] = { 0.5f };
    n.node ("f")->processFrame (frame, 1);
    EXPECT_FLOAT_EQ (frame[0], 2.0f);
    EXPECT_EQ (n.probe ("p").frameWidths.back(), 2);
}

TEST (PerSampleContainers, TooManyChannelsOrNoSamplesRunNoChild)
{
    // Three channels run in the cases above, but ten are too many for a frame: the block passes
    // through unchanged.
    ContainerNetwork n (perSample ("container.framex_block").toRawUTF8());
    n.prepare (44100.0, 64, 10);

    Block wide (10, 64, 1.0f);
    auto d = wide.data();
    n.node ("f")->process (d);
    EXPECT_EQ (n.probe ("p").numFrames, 0);
    EXPECT_FLOAT_EQ (wide.at (9, 0), 1.0f);

    // The probe's counter is still 0 from the wide block, so the same check serves for the block
    // without samples.
    Block empty (2, 0, 0.0f);
    auto e = empty.data();
    n.node ("f")->process (e);
    EXPECT_EQ (n.probe ("p").numFrames, 0);
}

TEST (PerSampleContainers, BypassSwitchesTheChildrenToWholeBlocksAndBack)
{
    for (const auto* path : { "container.frame2_block", "container.framex_block" })
    {
        SCOPED_TRACE (path);
        ContainerNetwork n (perSample (path).toRawUTF8());
        n.prepare (48000.0, 256, 2);
        auto& p = n.probe ("p");
        // The count is taken after the first prepare, so the check below proves that the bypass by
        // itself causes exactly one more.
        const auto prepares = p.preparedSpecs.size();

        n.setBypassed ("f", true);
        EXPECT_EQ (p.preparedSpecs.size(), prepares + 1);
        EXPECT_EQ (p.lastPrepared().blockSize, 256);
        EXPECT_EQ (p.lastPrepared().numChannels, 2);

        // In a bypassed container the events travel with the block, so the probe sees one event in
        // one block and no frames.
        kobu::KobuEvent events[] = { noteAt (4) };
        Block block (2, 256, 1.0f);
        auto d = block.data (events, 1);
        n.node ("f")->process (d);
        EXPECT_EQ (p.blockSizes, std::vector<int> { 256 });
        EXPECT_EQ (p.blockEventCounts, std::vector<int> { 1 });
        EXPECT_EQ (p.numFrames, 0);

        n.setBypassed ("f", false);
        EXPECT_EQ (p.lastPrepared().blockSize, 1);

        // A single event passes to the child even in per-sample mode. The probe counts it apart
        // from the event that came with the block, hence 1 and not 2.
        auto e = noteAt (0);
        n.node ("f")->handleKobuEvent (e);
        EXPECT_EQ (p.numEvents, 1);
    }

    // Before the first prepare the bypass prepares nothing.
    ContainerNetwork early (perSample ("container.frame1_block").toRawUTF8());
    // There is no block size or rate to hand on yet, so changing the bypass leaves the probe
    // without any preparation.
    early.setBypassed ("f", true);
    EXPECT_TRUE (early.probe ("p").preparedSpecs.empty());
}

} // namespace vantra::containertest
