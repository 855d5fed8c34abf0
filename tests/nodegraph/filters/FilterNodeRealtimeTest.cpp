// The audio path of the filter nodes behind their opaque node: once prepared, processing by
// block and frame, resets, parameter changes (with their coefficient messages to the filter
// data object) and mode changes never touch the heap, in the one-voice and 256-voice forms.

#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/filters/FilterNodes.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::filters
{

using CreateFunction = void (*) (OpaqueNode&);

template <class SubType, int NumVoices>
void createFilter (OpaqueNode& n)   { n.create<FilterNode<SubType, NumVoices>>(); }

const struct { const char* name; CreateFunction create; } filterTypes[] = {
    { "one_pole", createFilter<kobu::SimpleOnePoleSubType, 1> },
    { "one_pole, 256 voices", createFilter<kobu::SimpleOnePoleSubType, 256> },
    { "svf", createFilter<kobu::StateVariableFilterSubType, 1> },
    { "svf, 256 voices", createFilter<kobu::StateVariableFilterSubType, 256> },
    { "svf_eq", createFilter<kobu::StateVariableEqSubType, 1> },
    { "svf_eq, 256 voices", createFilter<kobu::StateVariableEqSubType, 256> },
    { "biquad", createFilter<kobu::StaticBiquadSubType, 1> },
    { "biquad, 256 voices", createFilter<kobu::StaticBiquadSubType, 256> },
    { "ladder", createFilter<kobu::LadderSubType, 1> },
    { "ladder, 256 voices", createFilter<kobu::LadderSubType, 256> },
    { "ring_mod", createFilter<kobu::RingmodFilterSubType, 1> },
    { "ring_mod, 256 voices", createFilter<kobu::RingmodFilterSubType, 256> },
    { "moog", createFilter<kobu::MoogFilterSubType, 1> },
    { "moog, 256 voices", createFilter<kobu::MoogFilterSubType, 256> },
    { "allpass", createFilter<kobu::PhaseAllpassSubType, 1> },
    { "allpass, 256 voices", createFilter<kobu::PhaseAllpassSubType, 256> },
    { "linkwitzriley", createFilter<kobu::LinkwitzRiley, 1> },
    { "linkwitzriley, 256 voices", createFilter<kobu::LinkwitzRiley, 256> },
};

TEST (FilterNodeRealtime, PreparedFiltersProcessWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr int preparedBlockSize = 512;

    std::vector<float> left (2 * preparedBlockSize, 0.25f), right (2 * preparedBlockSize, -0.25f);
    float* channels[] = { left.data(), right.data() };

    for (const auto& type : filterTypes)
    {
        SCOPED_TRACE (type.name);

        brel::Types::PolyHandler voice { true };
        OpaqueNode node;
        type.create (node);

        // A filter data object to tell about every change, as in a network.
        kobu::FilterDataObject::Ptr display = new kobu::FilterDataObject();
        brel::ExternalData block (display.get());
        node.setExternalData (&block, 0);
        node.prepare ({ 48000.0, preparedBlockSize, 2, node.isPoly ? &voice : nullptr });

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            for (const int v : { -1, 3 })
            {
                voice.setVoiceIndex (v);
                node.reset();

                for (int p = 0; p < node.getNumParameters(); ++p)
                    node.setParameter (p, p == 4 ? 1.0 : 0.5);

                node.setParameter (0, 15000.0);

                // A whole block, an odd short one, one longer than prepared, one sample, and a
                // block of one channel (the filters clear their state for it).
                for (const auto& [numSamples, numChannels] : { std::pair { preparedBlockSize, 2 }, std::pair { 37, 2 },
                                                              std::pair { 2 * preparedBlockSize, 2 }, std::pair { 1, 2 },
                                                              std::pair { 64, 1 } })
                {
                    ProcessData d;
                    d.channels = channels;
                    d.numChannels = numChannels;
                    d.numSamples = numSamples;
                    node.process (d);
                    node.setParameter (0, 200.0 + numSamples);
                }

                span<2> stereo { 0.5f, 0.5f };
                span<1> mono { 0.5f };

                for (int i = 0; i < 130; ++i)
                {
                    node.processFrame (stereo);
                    node.processFrame (mono);
                    node.setParameter (1, 1.0 + (i % 7));
                }
            }
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }

        const brel::ExternalData none;
        node.setExternalData (&none, 0);
    }
}

} // namespace vantra::filters
