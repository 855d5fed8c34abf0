// The serial containers that decide what reaches their children: the modulation chain (an
// eighth of the rate and block on a silent mono buffer, refused nested), the MIDI chain
// (blocks cut at the event stamps), the no-MIDI chain (no single events) and the offline chain
// (prepared, never run).

#include "ContainerNetwork.h"

#include "nodegraph/container/MidiChainNode.h"
#include "nodegraph/container/ModulationChainNode.h"
#include "nodegraph/container/NoMidiChainNode.h"
#include "nodegraph/container/OfflineChainNode.h"

namespace vantra::containertest
{

namespace
{
    // The container under test is "c". By default it holds one probe "p" that adds 0.25, so a
    // sample shows whether the probe ran on it.
    juce::String networkWith (const juce::String& path, const juce::String& inner = "<Node ID=\"p\" FactoryPath=\"test.probe\" Offset=\"0.25\"/>")
    {
        return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"c\" FactoryPath=\"" + path + "\"><Nodes>" + inner + "</Nodes></Node>"
               "</Nodes></Node></Network>";
    }
} // namespace

TEST (ModulationChainNode, ChildrenRunAtAnEighthOnASilentMonoBufferAndTheAudioPasses)
{
    ContainerNetwork n (networkWith ("container.modchain").toRawUTF8());
    n.prepare (44100.0, 512, 2);
    auto& chain = n.as<ModulationChainNode> ("c");
    auto& p = n.probe ("p");
    EXPECT_EQ (chain.getNodeDescription(), "a serial chain optimized for modulation sources");
    EXPECT_EQ (chain.getContainerColour(), 0xffbe952cu);
    // 44100 / 8, and below it 512 / 8 = 64. The children get one channel although the network has
    // two.
    EXPECT_DOUBLE_EQ (p.lastPrepared().sampleRate, 5512.5);
    EXPECT_EQ (p.lastPrepared().blockSize, 64);
    EXPECT_EQ (p.lastPrepared().numChannels, 1);

    // The division rounds down: 100 / 8 = 12.5 gives 12 samples.
    for (const auto& [numSamples, expected] : { std::pair (512, 64), std::pair (100, 12) })
    {
        Block block (2, numSamples, 0.5f);
        auto d = block.data();
        chain.process (d);
        EXPECT_EQ (p.blockSizes.back(), expected);
        EXPECT_EQ (p.blockChannels.back(), 1);
        // The probe adds its 0.25 to the chain's own buffer. Were it working on the audio, this
        // would read 0.75.
        EXPECT_FLOAT_EQ (block.at (0, numSamples - 1), 0.5f) << "the block passes";
    }

    // Bypassed, the children get no block but still events.
    n.setBypassed ("c", true);
    Block block (2, 64, 0.5f);
    auto d = block.data();
    // Taken before the bypassed call, so the comparison below shows that no block was added.
    const auto blocks = p.blockSizes.size();
    chain.process (d);
    float frame[2] = { 1.0f, 1.0f };
    chain.processFrame (frame, 2);
    auto e = noteAt (0);
    chain.handleKobuEvent (e);
    EXPECT_EQ (p.blockSizes.size(), blocks);
    EXPECT_EQ (p.numFrames, 0);
    EXPECT_EQ (p.numEvents, 1);
}

TEST (ModulationChainNode, AFrameContextKeepsTheRateAndANestedChainIsRefused)
{
    // Inside a per-sample container: the full rate, one run per frame on a frame of 0.
    ContainerNetwork framed (networkWith ("container.framex_block",
                                          "<Node ID=\"mod\" FactoryPath=\"container.modchain\"><Nodes>"
                                          "<Node ID=\"p\" FactoryPath=\"test.probe\" Offset=\"0.25\"/></Nodes></Node>").toRawUTF8());
    // The outer container passes on a block size of 1, which is not divided further, so the chain
    // keeps 48 kHz and needs no buffer.
    framed.prepare (48000.0, 256, 2);
    auto& p = framed.probe ("p");
    EXPECT_DOUBLE_EQ (p.lastPrepared().sampleRate, 48000.0);
    EXPECT_EQ (p.lastPrepared().blockSize, 1);
    EXPECT_EQ (framed.as<ModulationChainNode> ("mod").getBufferCapacity(), 0);

    float frame[2] = { 0.75f, 0.75f };
    framed.as<ModulationChainNode> ("mod").processFrame (frame, 2);
    // The child sees a frame of one channel although two were given, and the caller's frame keeps
    // its values.
    EXPECT_EQ (p.frameWidths, std::vector<int> { 1 });
    EXPECT_FLOAT_EQ (frame[0], 0.75f);

    // A block size of 4: the children get 1 sample of block size and 0 samples per block.
    ContainerNetwork tiny (networkWith ("container.modchain").toRawUTF8());
    // 4 / 8 rounds down to 0. The size is raised to 1 for prepare(), but the block itself has 0
    // samples and the children are still called, so they have to cope with an empty block.
    tiny.prepare (44100.0, 4, 1);
    EXPECT_EQ (tiny.probe ("p").lastPrepared().blockSize, 1);
    Block b (1, 4, 1.0f);
    auto d = b.data();
    tiny.as<ModulationChainNode> ("c").process (d);
    EXPECT_EQ (tiny.probe ("p").blockSizes.back(), 0);

    // Nested: the inner chain's specs carry an eighth of the network's rate.
    ContainerNetwork nested (networkWith ("container.modchain",
                                          "<Node ID=\"inner\" FactoryPath=\"container.modchain\"><Nodes>"
                                          "<Node ID=\"p\" FactoryPath=\"test.probe\"/></Nodes></Node>").toRawUTF8());
    nested.prepare (44100.0, 512, 2);
    EXPECT_EQ (nested.errorCode ("inner"), (int) Error::SampleRateDiffers);
    EXPECT_TRUE (nested.errorText ("inner").contains ("Samplerate mismatch")) << nested.errorText ("inner");
    // The refusal comes before the children of the inner chain are prepared.
    EXPECT_TRUE (nested.probe ("p").preparedSpecs.empty());
}

TEST (MidiChainNode, ABlockIsCutAtTheEventStampsAndNoPieceCarriesEvents)
{
    ContainerNetwork n (networkWith ("container.midichain").toRawUTF8());
    n.prepare (44100.0, 512, 2);
    auto& chain = n.as<MidiChainNode> ("c");
    auto& p = n.probe ("p");
    EXPECT_EQ (chain.getNodeDescription(), "Sends MIDI events to child nodes");
    EXPECT_EQ (chain.getContainerColour(), 0xffc65638u);

    kobu::KobuEvent events[] = { noteAt (0, 60), noteAt (100, 61), noteAt (100, 62) };
    Block block (2, 512);
    auto d = block.data (events, 3);
    chain.process (d);

    // In this log "e" is a single event and "b" a block. The event at 0 comes before the audio,
    // then 100 samples, the two events that share stamp 100, and the other 412. Neither stamp 0
    // nor the repeated stamp makes an empty piece.
    EXPECT_EQ (std::string (p.order.begin(), p.order.end()), "ebeeb");
    EXPECT_EQ (p.blockSizes, (std::vector<int> { 100, 412 }));
    EXPECT_EQ (p.blockEventCounts, (std::vector<int> { 0, 0 }));
    EXPECT_EQ (p.eventNumbers, (std::vector<int> { 60, 61, 62 }));
    // Without the probe's 0.25 the inputs are 100 and 201, the last sample of the first piece and
    // the first one of the second.
    EXPECT_FLOAT_EQ (block.at (0, 99), 100.25f);
    EXPECT_FLOAT_EQ (block.at (1, 100), 201.25f) << "the second piece starts at sample 100 of every channel";

    // An ignored event is neither handed on nor a cut; a stamp past the end comes after the block.
    p.order.clear();
    // Both logs are cleared because the comparisons below are with whole lists. The block itself
    // is reused with its earlier changes, as its samples are not checked again.
    p.blockSizes.clear();
    kobu::KobuEvent more[] = { noteAt (30), noteAt (600) };
    more[0].ignoreEvent (true);
    auto d2 = block.data (more, 2);
    chain.process (d2);
    EXPECT_EQ (std::string (p.order.begin(), p.order.end()), "be");
    EXPECT_EQ (p.blockSizes, std::vector<int> { 512 });
}

TEST (MidiChainNode, AQuietOrBypassedBlockGoesWholeAndFrameOrForeignRateContextsAreRefused)
{
    ContainerNetwork n (networkWith ("container.midichain").toRawUTF8());
    n.prepare (44100.0, 512, 2);
    auto& chain = n.as<MidiChainNode> ("c");
    auto& p = n.probe ("p");

    Block block (2, 512);
    auto quiet = block.data();
    chain.process (quiet);
    // With no events there is nothing to cut at, so the child gets one piece.
    EXPECT_EQ (p.blockSizes.back(), 512);

    n.setBypassed ("c", true);
    kobu::KobuEvent events[] = { noteAt (10), noteAt (20) };
    auto d = block.data (events, 2);
    // Not bypassed, the stamps 10 and 20 would cut this block into pieces of 10, 10 and 492
    // samples.
    chain.process (d);
    EXPECT_EQ (p.blockSizes.back(), 512);
    EXPECT_EQ (p.blockEventCounts.back(), 2) << "the whole block with its events";

    // Inside a per-sample container: error 5; inside an oversampling container: error 7.
    for (const auto& [outer, code] : { std::pair ("container.framex_block", (int) Error::NoFrameProcessing),
                                       std::pair ("container.oversample2x", (int) Error::SampleRateDiffers) })
    {
        // The MIDI chain needs no children here, as the error is recorded on the chain itself
        // while the network is prepared.
        ContainerNetwork nested (networkWith (outer, "<Node ID=\"midi\" FactoryPath=\"container.midichain\"/>").toRawUTF8());
        nested.prepare (44100.0, 512, 2);
        EXPECT_EQ (nested.errorCode ("midi"), code) << outer;
    }
}

TEST (NoMidiAndOfflineChains, NoSingleEventGetsThroughAndTheOfflineChainNeverRuns)
{
    ContainerNetwork n (networkWith ("container.no_midi").toRawUTF8());
    n.prepare (44100.0, 64, 1);
    auto& noMidi = n.as<NoMidiChainNode> ("c");
    auto& p = n.probe ("p");
    EXPECT_EQ (noMidi.getNodeDescription(), "Prevents child nodes from processing MIDI events");

    auto e = noteAt (3);
    noMidi.handleKobuEvent (e);
    // The event is handed to the chain directly and must stop there.
    EXPECT_EQ (p.numEvents, 0);

    for (const bool bypassed : { false, true })
    {
        n.setBypassed ("c", bypassed);
        kobu::KobuEvent events[] = { noteAt (7) };
        Block block (1, 64, 1.0f);
        auto d = block.data (events, 1);
        noMidi.process (d);
        // Events inside a block are not filtered. The chain holds back single events alone, and
        // the probe still sees the one that came with the block.
        EXPECT_EQ (p.blockEventCounts.back(), 1) << "blocks keep their events";
        EXPECT_FLOAT_EQ (block.at (0, 0), 1.25f) << "bypassing changes nothing";
    }

    // The network is prepared for one channel below, while the multi "bad" has two children, which
    // is what makes it fail.
    ContainerNetwork offline (networkWith ("container.offline",
                                           "<Node ID=\"p\" FactoryPath=\"test.probe\" Offset=\"1.0\"/>"
                                           "<Node ID=\"bad\" FactoryPath=\"container.multi\"><Nodes>"
                                           "<Node ID=\"x\" FactoryPath=\"test.probe\"/><Node ID=\"y\" FactoryPath=\"test.probe\"/>"
                                           "</Nodes></Node>").toRawUTF8());
    offline.prepare (44100.0, 64, 1);
    auto& o = offline.probe ("p");
    // The probe is prepared exactly once, even though its sibling reports an error.
    EXPECT_EQ (o.preparedSpecs.size(), 1u);
    EXPECT_GE (o.numResets, 1);
    EXPECT_EQ (offline.errorCode ("bad"), (int) Error::ChildCountExceeded) << "a child's error is recorded as in any chain";

    // The network skips its blocks while an error is recorded. It is removed so that process()
    // really runs and the untouched samples below mean something.
    offline.network->getErrorHandler().removeError (offline.node ("bad"));
    Block block (1, 64, 0.5f);
    auto d = block.data();
    ASSERT_TRUE (offline.network->process (d));
    auto ev = noteAt (0);
    offline.node ("c")->handleKobuEvent (ev);
    float frame[1] = { 0.5f };
    offline.node ("c")->processFrame (frame, 1);
    // The probe's offset is 1.0, so the sample would read 1.5 if the chain had run its children.
    EXPECT_FLOAT_EQ (block.at (0, 63), 0.5f);
    EXPECT_FLOAT_EQ (frame[0], 0.5f);
    EXPECT_TRUE (o.blockSizes.empty());
    EXPECT_EQ (o.numEvents, 0);
    EXPECT_EQ (o.numFrames, 0);
}

} // namespace vantra::containertest
