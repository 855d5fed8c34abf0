// The send and processing paths of the multiply-add, intensity, compare, logic operator,
// bang, change and delay cable nodes once prepared, over every block size (1 to 8192) and
// sample rate (22.05 to 192 kHz): parameter changes, blocks, frames and resets never touch the
// heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its build) and never
// send a value that is no number; the interpreted nodes of one-voice and polyphonic networks
// restored from a tree (the 256-voice ones within a voice and outside one, sending per voice),
// and the compiled forms with a fixed output.

#include "ControlNodesINetwork.h"

#include "update/RealtimeContext.h"
#include "nodegraph/control/multi_parameter.h"
#include "nodegraph/control/multilogic/bang.h"
#include "nodegraph/control/multilogic/change.h"
#include "nodegraph/control/multilogic/compare.h"
#include "nodegraph/control/multilogic/delay_cable.h"
#include "nodegraph/control/multilogic/intensity.h"
#include "nodegraph/control/multilogic/logic_op.h"
#include "nodegraph/control/multilogic/pma.h"
#include "nodegraph/control/multilogic/pma_unscaled.h"
#include "nodegraph/parameter/plain.h"
#include "support/AllocationCounter.h"

#include <cmath>

namespace vantra::control::logic_realtime_test
{

using namespace controltest;

    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    const char* const nodeIds[] = { "intensity", "pma", "pma_unscaled", "logic_op", "bang", "compare", "change", "delay_cable" };

    juce::String allNodes()
    {
        juce::String xml;

        for (const auto* id : nodeIds)
            xml << nodeXml (id, juce::String ("control.") + id);

        return xml;
    }

    bool allFinite (const ValueRecorder& r)
    {
        for (const auto v : r.get())
            if (! std::isfinite (v))
                return false;

        return true;
    }

    /** A parameter value that differs per round and parameter, so that the change, compare
        and logic nodes see new values and states.
    */
    double roundValue (int round, int parameter)
    {
        return (double) ((round + parameter) % 3) * 0.4 + 0.1;
    }

TEST (MultiParameterLogicRealtime, RestoredNodesSendWithoutTheHeapAtEveryBlockSizeAndRate)
{
    for (const bool poly : { false, true })
    {
        ControlNodesINetwork n (networkXml (allNodes()), poly);

        // Outlive every prepare: preparing sends the re-applied values into them. So does
        // the voice index the 256-voice nodes keep.
        std::array<ValueRecorder, std::size (nodeIds)> recorders;
        brel::Types::PolyHandler voice { true };

        for (const double rate : sampleRates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (testing::Message() << (poly ? "polyphonic, " : "one voice, ") << rate << " Hz, " << blockSize << " samples");

                n.prepare (rate, blockSize);
                ASSERT_TRUE (n.network->getErrorHandler().isEmpty());

                // The network's specs carry no voice index yet: the 256-voice nodes get one here.
                voice.setVoiceIndex (-1);
                std::vector<NodeBase*> nodes;
                std::vector<OpaqueNode*> opaques;

                for (size_t i = 0; i < std::size (nodeIds); ++i)
                {
                    nodes.push_back (n.node (nodeIds[i]));
                    opaques.push_back (&n.opaque (nodeIds[i]));
                    ASSERT_EQ (nodes.back()->isPolyphonic(), poly);

                    if (poly)
                        nodes.back()->prepare ({ rate, blockSize, 2, &voice });

                    n.connect (nodeIds[i], recorders[i]);
                }

                std::vector<float> left ((size_t) blockSize, 0.5f), right ((size_t) blockSize, 0.5f);
                float* channels[] = { left.data(), right.data() };
                std::array<int, std::size (nodeIds)> sentByVoice3 {};

                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    for (int round = 0; round < 6; ++round)
                    {
                        // Rounds for every voice (-1) and within voice 3 alternate; the values
                        // set for every voice go out at voice 3's next processing.
                        voice.setVoiceIndex (poly ? (round % 2 == 0 ? -1 : 3) : -1);

                        std::array<int, std::size (nodeIds)> before {};

                        for (size_t i = 0; i < std::size (nodeIds); ++i)
                            before[i] = recorders[i].numValues;

                        for (auto* o : opaques)
                            for (int p = 0; p < o->getNumParameters(); ++p)
                                o->setParameter (p, roundValue (round, p));

                        EXPECT_TRUE (n.processBlockFramesAndResets (channels, blockSize, nodes));

                        for (size_t i = 0; i < std::size (nodeIds); ++i)
                            if (voice.getRawVoiceIndex() == 3)
                                sentByVoice3[i] += recorders[i].numValues - before[i];

                        for (auto* o : opaques)
                            o->reset();
                    }
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }

                for (size_t i = 0; i < std::size (nodeIds); ++i)
                {
                    EXPECT_TRUE (allFinite (recorders[i])) << nodeIds[i];
                    EXPECT_GT (recorders[i].numValues, 0) << nodeIds[i];

                    if (poly)
                    {
                        EXPECT_EQ (sentByVoice3[i], recorders[i].numValues) << nodeIds[i] << ": a 256-voice node sends only within a voice";
                    }
                }
            }
        }
    }
}

//==============================================================================
    /** The fixed target of a compiled node's output: counts what reaches it, remembers whether
        any value was no number.
    */
    struct CountingTarget
    {
        template <int P>
        void setParameter (double v) noexcept
        {
            ++numValues;
            allFinite = allFinite && std::isfinite (v);
        }

        int numValues = 0;
        bool allFinite = true;
    };

    template <int NV, typename Logic>
    struct CompiledNode
    {
        static constexpr int numParameters()
        {
            if constexpr (std::is_same_v<Logic, multilogic::change>)
                return 1;
            else if constexpr (std::is_same_v<Logic, multilogic::bang> || std::is_same_v<Logic, multilogic::delay_cable>
                               || std::is_same_v<Logic, multilogic::intensity>)
                return 2;
            else
                return 3;
        }

        CompiledNode()          { node.getParameter().connect (target); }

        void setAll (int round) noexcept
        {
            node.template setParameter<0> (roundValue (round, 0));

            if constexpr (numParameters() > 1)
                node.template setParameter<1> (roundValue (round, 1));

            if constexpr (numParameters() > 2)
                node.template setParameter<2> (roundValue (round, 2));
        }

        CountingTarget target;
        multi_parameter<NV, parameter::plain<CountingTarget, 0>, Logic> node;
    };

    /** Runs the compiled one-voice and 256-voice forms of a logic through rounds of changes,
        blocks, frames and resets for one rate and block size; true when both sent something
        and nothing but numbers.
    */
    template <typename Logic>
    void runCompiled (double rate, int blockSize, std::vector<float>& samples)
    {
        SCOPED_TRACE (Logic::getStaticId());

        brel::Types::PolyHandler voice { true };
        CompiledNode<1, Logic> one;
        CompiledNode<256, Logic> many;
        one.node.prepare ({ rate, blockSize, 1, &voice });
        many.node.prepare ({ rate, blockSize, 1, &voice });
        int sentByVoice3 = 0;

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;
            float* channels[] = { samples.data() };

            for (int round = 0; round < 6; ++round)
            {
                voice.setVoiceIndex (round % 2 == 0 ? -1 : 3);
                const int before = many.target.numValues;

                one.setAll (round);
                many.setAll (round);

                ProcessData d;
                d.channels = channels;
                d.numChannels = 1;
                d.numSamples = blockSize;
                one.node.process (d);
                many.node.process (d);

                span<1> frame { 0.5f };
                one.node.processFrame (frame);
                many.node.processFrame (frame);

                if (voice.getRawVoiceIndex() == 3)
                    sentByVoice3 += many.target.numValues - before;

                one.node.reset();
                many.node.reset();
            }
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }

        EXPECT_GT (one.target.numValues, 0);
        EXPECT_GT (many.target.numValues, 0);
        EXPECT_EQ (sentByVoice3, many.target.numValues) << "the 256-voice form sends only within a voice";
        EXPECT_TRUE (one.target.allFinite);
        EXPECT_TRUE (many.target.allFinite);
    }

TEST (MultiParameterLogicRealtime, CompiledFormsSendWithoutTheHeapAtEveryBlockSizeAndRate)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const double rate : sampleRates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << blockSize << " samples");
            std::vector<float> samples ((size_t) blockSize, 0.25f);

            runCompiled<multilogic::intensity> (rate, blockSize, samples);
            runCompiled<multilogic::pma> (rate, blockSize, samples);
            runCompiled<multilogic::pma_unscaled> (rate, blockSize, samples);
            runCompiled<multilogic::logic_op> (rate, blockSize, samples);
            runCompiled<multilogic::bang> (rate, blockSize, samples);
            runCompiled<multilogic::compare> (rate, blockSize, samples);
            runCompiled<multilogic::change> (rate, blockSize, samples);
            runCompiled<multilogic::delay_cable> (rate, blockSize, samples);
        }
    }
}

} // namespace vantra::control::logic_realtime_test
