// The analyser nodes once prepared, over every block size (1 to 8192) and sample rate (22.05
// to 192 kHz): blocks, frames, events and resets never touch the heap (the heap-call counter
// in the ordinary build, RealtimeSanitizer in its build) and never write a value that is no
// number; the interpreted nodes in a network restored from a tree, and the compiled nodes.

#include "AnalyserTestNetwork.h"

#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/OpaqueNode.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <vector>

namespace vantra::analyse_tests
{

namespace
{
    // Sizes 1, 7 and 441 are no powers of two, so the write position reaches a ring's end in the
    // middle of a block. At the other end, a new goniometer ring holds 512 samples, so a block of
    // 4096 would fill it eight times over.
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    // Scans the whole ring, not just the part last written, so a bad value from an earlier block
    // is still found unless it was overwritten since.
    bool ringIsFinite (const kobu::SimpleRingBuffer& ring)
    {
        const auto& b = ring.getInternalBuffer();

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                    return false;

        return true;
    }

    // The IDs f, o and g are the keys by which the test below fetches each node. Being in one
    // chain, the three nodes run in a single process call of the network.
    juce::String networkOfAllAnalysers()
    {
        return "<Network ID=\"net\"><Node ID=\"root\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"f\" FactoryPath=\"analyse.fft\"/>"
               "<Node ID=\"o\" FactoryPath=\"analyse.oscilloscope\"/>"
               "<Node ID=\"g\" FactoryPath=\"analyse.goniometer\"/>"
               "</Nodes></Node></Network>";
    }

    // T must be the kind the node was created with: the node's object is cast from an untyped
    // pointer, which nothing checks at run time. The node itself must not be null, and a node that
    // is not interpreted makes the reference cast throw.
    template <class T>
    kobu::SimpleRingBuffer* ringOf (NodeBase* node)
    {
        using Wrapped = typename AnalyserTestNetwork<T>::Wrapped;
        auto* object = static_cast<Wrapped*> (dynamic_cast<InterpretedNode&> (*node).getObjectPtr());
        return object->getWrappedObject().getRingBuffer();
    }

    // Gives each analyser type a plain function of the same signature, so that the compiled test
    // can keep them in one table.
    template <class T>
    void createInOpaqueNode (OpaqueNode& n)   { n.create<analyse_base<T>>(); }
} // namespace

TEST (AnalyserNodeRealtime, InterpretedAnalysersProcessWithoutTheHeapAtEveryBlockSizeAndRate)
{
    // Declared first, so it is destroyed last and the registry reference outlives the networks
    // made below.
    NodePropertyRegistry::ScopedReference registry;

    for (const bool poly : { false, true })
    {
        auto tree = juce::ValueTree::fromXml (networkOfAllAnalysers());
        DspNetwork network (tree, nullptr, poly);
        network.setNumChannels (2);
        ASSERT_TRUE (network.getCreationErrors().isEmpty());

        auto* root = network.getNodeForValueTree (network.getRootTree());
        ASSERT_NE (root, nullptr);

        // Fetched once and read after each run, so these plain pointers rely on the nodes keeping
        // the same rings through every new prepare.
        const std::vector<kobu::SimpleRingBuffer*> rings { ringOf<Helpers::FFT> (network.getNodeWithId ("f")),
                                                           ringOf<Helpers::Oscilloscope> (network.getNodeWithId ("o")),
                                                           ringOf<Helpers::GonioMeter> (network.getNodeWithId ("g")) };

        for (auto* r : rings)
            ASSERT_NE (r, nullptr);

        for (const double rate : sampleRates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (testing::Message() << (poly ? "polyphonic, " : "one voice, ") << rate << " Hz, " << blockSize << " samples");

                // Preparing may allocate, so it comes before the counter starts. The same network
                // is prepared again for each rate and size, without being rebuilt.
                network.prepareToPlay (rate, blockSize);
                ASSERT_TRUE (network.getErrorHandler().isEmpty());

                // The signal and the events are built ahead of the counter too, so that their own
                // memory is not counted.
                StereoBlock signal (blockSize);
                kobu::KobuEvent noteOn (kobu::KobuEvent::Type::NoteOn, 1, 69, 100);
                kobu::KobuEvent noteOff (kobu::KobuEvent::Type::NoteOff, 1, 69, 0);

                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    // The reset comes at the end of the second round: rounds 0 and 1 run on from
                    // each other, and round 2 shows that a block after a reset also stays off the
                    // heap.
                    for (int round = 0; round < 3; ++round)
                    {
                        root->handleKobuEvent (noteOn);

                        auto d = signal.data (2);
                        EXPECT_TRUE (network.process (d));

                        root->handleKobuEvent (noteOff);

                        if (round == 1)
                            root->reset();
                    }
                }

                // Where the counter cannot count, its result would say nothing, so it is compared
                // only where it can.
                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }

                EXPECT_TRUE (signal.allFinite());

                for (auto* r : rings)
                    EXPECT_TRUE (ringIsFinite (*r));
            }
        }
    }
}

TEST (AnalyserNodeRealtime, CompiledAnalysersProcessWithoutTheHeapAtEveryBlockSizeAndRate)
{
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* name; void (*create) (OpaqueNode&); } types[] = {
        { "fft", createInOpaqueNode<Helpers::FFT> },
        { "oscilloscope", createInOpaqueNode<Helpers::Oscilloscope> },
        { "goniometer", createInOpaqueNode<Helpers::GonioMeter> },
    };

    for (const auto& type : types)
    {
        // The ring and the block describing it are declared before the node, so both are still
        // alive when the node is destroyed.
        kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
        brel::ExternalData block (ring.get());

        OpaqueNode node;
        type.create (node);
        node.setExternalData (&block, 0);

        for (const double rate : sampleRates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (testing::Message() << type.name << ", " << rate << " Hz, " << blockSize << " samples");

                // Each node is prepared 70 times (5 rates, 7 sizes, 2 channel counts) on one ring,
                // with the block size falling back from 8192 to 1 at each new rate.
                for (const int numChannels : { 1, 2 })
                {
                    node.prepare ({ rate, blockSize, numChannels, nullptr });

                    StereoBlock signal (blockSize);
                    kobu::KobuEvent noteOn (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);

                    kobu::test::ScopedAllocationCounter allocations;

                    {
                        kobu::ScopedRealtimeContext realtime;

                        for (int round = 0; round < 3; ++round)
                        {
                            node.handleKobuEvent (noteOn);

                            auto d = signal.data (numChannels);
                            node.process (d);

                            // Both frame widths are sent whatever the node was prepared for, so a
                            // node prepared for one channel also gets a frame of two, and the
                            // reverse.
                            span<2> stereo { 0.5f, -0.5f };
                            span<1> mono { 0.5f };
                            node.processFrame (stereo);
                            node.processFrame (mono);

                            if (round == 1)
                                node.reset();
                        }
                    }

                    if (kobu::test::ScopedAllocationCounter::canCount())
                    {
                        EXPECT_EQ (allocations.getCount(), 0);
                    }

                    EXPECT_TRUE (signal.allFinite());
                    EXPECT_TRUE (ringIsFinite (*ring));
                }
            }
        }

        // Disconnects the node while the ring still exists.
        node.setExternalData (nullptr, 0);
    }
}

} // namespace vantra::analyse_tests
