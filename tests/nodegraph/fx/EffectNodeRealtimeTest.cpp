// The compressors, the Linkwitz-Riley filter, the lo-fi, Haas, phase delay and pitch shift
// nodes and the specs node, interpreted (behind the opaque node, or as the node itself for
// specs) and compiled (the class itself), over every block size from 1 to 8192 at every rate
// from 22,050 to 192,000 Hz: the same samples in both forms, no NaN, and once prepared no heap
// call and no waiting on the audio path (the heap-call counter here, RealtimeSanitizer in its
// build).

#include "../core/RealtimeFormsTable.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/analyse/SpecNode.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/dynamics/updown_comp.h"
#include "nodegraph/fx/bitcrush.h"
#include "nodegraph/fx/haas.h"
#include "nodegraph/fx/phase_delay.h"
#include "nodegraph/fx/pitch_shift.h"
#include "nodegraph/fx/sampleandhold.h"
#include "nodegraph/jdsp/jcompressor.h"
#include "nodegraph/jdsp/jlinkwitzriley.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/AllocationCounter.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/SimpleRingBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vantra::effect_realtime_tests
{

using namespace realtime_table;

namespace
{
    /** A parameter value between the default and the top of the range, so that the nodes do
        something (compress, crush, delay, shift).
    */
    struct Raised
    {
        double operator() (const parameter::Definition& p) const
        {
            return 0.5 * ((double) p.descriptor.defaultValue + (double) p.descriptor.max);
        }
    };

    /** Loud enough to reach the compressors. */
    constexpr float level = 0.9f;

    template <typename T>
    void compareEffectForms (const char* name, const brel::ExternalData* data = nullptr)
    {
        compareForms<T> (name, data, NoSetUp{}, Raised{}, level);
    }
} // namespace

TEST (EffectNodeRealtime, InterpretedAndCompiledFormsGiveTheSameSamplesWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    const brel::ExternalData display (ring.get());
    kobu::FilterDataObject::Ptr filterData (new kobu::FilterDataObject());
    const brel::ExternalData filter (filterData.get());

    compareEffectForms<jdsp::jcompressor> ("jcompressor", &display);
    compareEffectForms<jdsp::jlinkwitzriley> ("jlinkwitzriley", &filter);
    compareEffectForms<dynamics::updown_comp> ("updown_comp", &display);
    compareEffectForms<fx::bitcrush<1>> ("bitcrush");
    compareEffectForms<fx::bitcrush<256>> ("bitcrush, 256 voices");
    compareEffectForms<fx::sampleandhold<1>> ("sampleandhold");
    compareEffectForms<fx::sampleandhold<256>> ("sampleandhold, 256 voices");
    compareEffectForms<fx::haas<1>> ("haas");
    compareEffectForms<fx::haas<256>> ("haas, 256 voices");
    compareEffectForms<fx::phase_delay<1>> ("phase_delay");
    compareEffectForms<fx::phase_delay<256>> ("phase_delay, 256 voices");
    compareEffectForms<fx::pitch_shift<1>> ("pitch_shift");
}

TEST (EffectNodeRealtime, TheSpecsNodeRecordsWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    NodeBase::Ptr node (analyse::SpecNode::createNode (&network, juce::ValueTree ("Node", { { "ID", "s" }, { "FactoryPath", "analyse.specs" } })));

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
            auto s = makeSignal (blockSize);
            const auto original = s;

            node->prepare ({ rate, blockSize, numChannels });
            kobu::test::ScopedAllocationCounter allocations;

            {
                kobu::ScopedRealtimeContext realtime;
                runAudioPath (s, blockSize, 0, [&] (ProcessData& d) { node->process (d); },
                              [] (kobu::KobuEvent&) {}, [] {}, [] (int) {});
                float frame[2] = { 0.5f, -0.5f };
                node->processFrame (frame, 2);
                node->reset();
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }

            expectSameAndFinite (s, original);
        }
    }
}

} // namespace vantra::effect_realtime_tests
