// The send paths of the pack, table, branch and forwarding nodes once a network is restored
// and prepared, over every block size (1 to 8192) and sample rate (22.05 to 192 kHz): their
// parameter changes on the audio thread never touch the heap (the heap-call counter in the
// ordinary build, RealtimeSanitizer in its build), never wait and never send a value that is
// no number; in one-voice and polyphonic networks (the 256-voice branch cable within a voice
// and outside one). The pack resizer only posts its count there.

#include "CableDataNodesNetwork.h"
#include "ControlNodesINetwork.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <cmath>

namespace vantra::control
{

using namespace controltest;

namespace
{
    /** Three outputs into three "math.mul" nodes. */
    juce::String outputsTo (const juce::String& prefix)
    {
        juce::String s ("<SwitchTargets>");

        // The ids come out as prefix plus 0 to 2, so "s" gives s0, s1 and s2. They must match the
        // "math.mul" ids that allNodes() writes, or the outputs have nothing to connect to.
        for (int i = 0; i < 3; ++i)
            s << "<SwitchTarget><Connections><Connection NodeId=\"" << prefix << i
              << "\" ParameterId=\"Value\"/></Connections></SwitchTarget>";

        return s + "</SwitchTargets>";
    }

    juce::String allNodes()
    {
        juce::String targets;

        for (const auto* prefix : { "b", "s" })
            for (int i = 0; i < 3; ++i)
                targets << nodeXml (prefix + juce::String (i), "math.mul");

        return targets
               + nodeXml ("table", "control.cable_table")
               + nodeXml ("pack", "control.cable_pack")
               + nodeXml ("bank", "control.sliderbank", outputsTo ("s"))
               + nodeXml ("branch", "control.branch_cable", outputsTo ("b"))
               + nodeXml ("writer", "control.pack4_writer")
               + nodeXml ("resizer", "control.pack_resizer")
               + nodeXml ("unscaler", "control.unscaler")
               + nodeXml ("normaliser", "control.normaliser")
               + nodeXml ("locked", "control.locked_mod")
               + nodeXml ("lockedu", "control.locked_mod_unscaled");
    }

    // These nodes have one output each, which a recorder can take over. The bank and the branch
    // drive lists of outputs and the writer and the resizer act on packs, so those are addressed
    // by name in the test. An entry's position here is also the index of its recorder.
    const char* const singleOutputs[] = { "table", "pack", "unscaler", "normaliser", "locked", "lockedu" };
} // namespace

TEST (CableDataNodesRealtime, RestoredNodesSendWithoutTheHeapAtEveryBlockSizeAndRate)
{
    kobu::test::HostAudioThread audio;

    for (const bool poly : { false, true })
    {
        // The recorders outlive the network: every prepare sends the parameter values again.
        std::array<ValueRecorder, std::size (singleOutputs)> recorders;
        // One network serves all rates and block sizes of a voice mode, so each pass prepares a
        // network that has already run with other specs.
        ControlNodesINetwork n (networkXml (allNodes()), poly);
        auto* resizerPack = packOf<PackResizerNode> (n.node ("resizer"));
        ASSERT_NE (resizerPack, nullptr);

        for (const double rate : realtimeSampleRates)
        {
            for (const int blockSize : realtimeBlockSizes)
            {
                SCOPED_TRACE (testing::Message() << (poly ? "polyphonic, " : "one voice, ") << rate << " Hz, " << blockSize << " samples");

                n.prepare (rate, blockSize);
                ASSERT_TRUE (n.network->getErrorHandler().isEmpty());

                for (size_t i = 0; i < std::size (singleOutputs); ++i)
                    n.connect (singleOutputs[i], recorders[i]);

                // Nodes are looked up and the vector is filled before the counter starts, since
                // push_back allocates and would be counted as a heap call of the send path.
                std::vector<OpaqueNode*> singles;

                for (const auto* id : singleOutputs)
                    singles.push_back (&n.opaque (id));

                auto& bank = n.opaque ("bank");
                auto& branch = n.opaque ("branch");
                auto& writer = n.opaque ("writer");
                auto& resizer = n.opaque ("resizer");
                auto* root = n.network->getNodeForValueTree (n.network->getRootTree());
                // Read anew in each pass, so the comparison after the call covers just the changes
                // made on the audio thread in that pass.
                const int sizeBefore = resizerPack->getNumSliders();

                // The audio thread hands its results out through these two locals and the checks
                // follow after the call, because a failing gtest expectation builds its message on
                // the heap.
                int allocations = 0;
                bool sane = true;

                ASSERT_TRUE (audio.call ([&]
                {
                    kobu::test::ScopedAllocationCounter counter;

                    {
                        kobu::ScopedRealtimeContext realtime;

                        for (int round = 0; round < 4; ++round)
                        {
                            // x takes the values -0.1, 0.2, 0.5 and 0.8, so the first round also
                            // sends an input below 0 through the lookups.
                            const double x = 0.3 * round - 0.1;

                            for (auto* o : singles)
                                o->setParameter (0, x);

                            bank.setParameter (0, x);
                            // Rounds 0 to 2 select the three outputs in turn. Round 3 selects
                            // index 3, which has no output, so the path that sends nothing runs
                            // under the counter as well.
                            branch.setParameter (0, (double) (round % 4));
                            branch.setParameter (1, x);

                            for (int p = 0; p < 4; ++p)
                                writer.setParameter (p, x + 0.1 * p);

                            // The posted counts are 3, 4, 5 and 6. The last one is the size the
                            // message loop is waited on for at the end of the voice mode.
                            resizer.setParameter (0, 3.0 + round);

                            // A block of one sample fits every prepared block size, including 1.
                            // The buffers are on the stack, so building the block costs no heap
                            // call.
                            float left[1] = { 0.5f }, right[1] = { 0.5f };
                            float* channels[] = { left, right };
                            ProcessData d;
                            d.channels = channels;
                            d.numChannels = 2;
                            d.numSamples = 1;
                            // An ASSERT in here would leave only the lambda, so a missing root is
                            // carried out as a flag and process() is skipped.
                            sane = sane && root != nullptr;

                            if (root != nullptr)
                                root->process (d);
                        }
                    }

                    // The count is taken once the realtime scope has closed but while the counter
                    // still exists, so entering and leaving that scope are counted too.
                    allocations = counter.getCount();
                }));

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations, 0);
                }

                EXPECT_TRUE (sane);
                EXPECT_EQ (resizerPack->getNumSliders(), sizeBefore) << "the audio thread only posts the count";

                for (size_t i = 0; i < std::size (singleOutputs); ++i)
                {
                    EXPECT_GT (recorders[i].numValues, 0) << singleOutputs[i];
                    EXPECT_TRUE (recorders[i].allFinite()) << singleOutputs[i];
                }
            }
        }

        // The pack may change only now: this thread runs the message loop, which takes up the
        // count of the final round, 3.0 + 3 = 6.
        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the posted resize", [resizerPack] { return resizerPack->getNumSliders() == 6; }));
    }
}

TEST (CableDataNodesRealtime, The256VoiceBranchCableSendsPerVoiceWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const double rate : realtimeSampleRates)
    {
        for (const int blockSize : realtimeBlockSizes)
        {
            // A new object for each combination, so no record carries a selection or value over
            // from the previous rate or block size.
            branch_cable<256, List> b;
            brel::Types::PolyHandler voice { true };
            PrepareSpecs specs;
            specs.sampleRate = rate;
            specs.blockSize = blockSize;
            specs.voiceIndex = &voice;
            b.prepare (specs);

            kobu::test::ScopedAllocationCounter counter;

            {
                kobu::ScopedRealtimeContext realtime;

                // v & 3 gives 3 for voice 7, 0 for voice 200 and 3 for -1. Voice 200 first stores
                // index 0 and value 0, then the pass outside a voice overwrites every record with
                // 3 and 0.75. Records 200 and 0 can therefore only show these numbers through the
                // -1 step.
                for (int v : { 7, 200, -1, 7 })
                {
                    voice.setVoiceIndex (v);
                    b.setIndex ((double) (v & 3));
                    // Multiples of 0.25 are exact in binary, which lets the records be compared
                    // with EXPECT_EQ.
                    b.setValue (0.25 * (v & 3));
                }
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (counter.getCount(), 0);
            }

            EXPECT_EQ (b.getRecord (7).index, 3);
            EXPECT_EQ (b.getRecord (7).value, 0.75);
            EXPECT_EQ (b.getRecord (200).index, 3) << "the change outside a voice reached every record";
            EXPECT_EQ (b.getRecord (0).value, 0.75);
        }
    }
}

} // namespace vantra::control
