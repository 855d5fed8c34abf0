// The audio path of the core and math nodes behind their opaque node: once prepared, processing
// by block and frame, events, resets, modulation queries and parameter changes never touch the
// heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its build), in the
// one-voice and the 256-voice forms; the peak followers and the oscillator also with the
// display buffer of their interpreted form (the display write and refresh on the audio thread).

#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/fix_delay.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/core/oscillator.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/core/smoother.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/math/OpNode.h"
#include "nodegraph/wrap/data.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::realtime_tests
{

using CreateFunction = void (*) (OpaqueNode&);

template <typename T>
void createNode (OpaqueNode& n)   { n.create<T>(); }

namespace ops = math::Operations;

template <typename T>
using WithDisplay = wrap::data<T, data::dynamic::displaybuffer>;

const struct { const char* name; CreateFunction create; } nodeTypes[] = {
    { "gain", createNode<core::gain<1>> },
    { "gain, 256 voices", createNode<core::gain<256>> },
    { "oscillator", createNode<core::oscillator<1>> },
    { "oscillator, 256 voices", createNode<core::oscillator<256>> },
    { "peak", createNode<core::peak> },
    { "peak_unscaled", createNode<core::peak_unscaled> },
    { "peak with its display", createNode<WithDisplay<core::peak>> },
    { "peak_unscaled with its display", createNode<WithDisplay<core::peak_unscaled>> },
    { "oscillator with its display", createNode<WithDisplay<core::oscillator<1>>> },
    { "oscillator, 256 voices, with its display", createNode<WithDisplay<core::oscillator<256>>> },
    { "fix_delay", createNode<core::fix_delay> },
    { "smoother", createNode<core::smoother<1>> },
    { "smoother, 256 voices", createNode<core::smoother<256>> },
    { "mul", createNode<math::OpNode<ops::mul, 1>> },
    { "clip, 256 voices", createNode<math::OpNode<ops::clip, 256>> },
    { "tanh", createNode<math::OpNode<ops::tanh, 1>> },
    { "fmod, 256 voices", createNode<math::OpNode<ops::fmod, 256>> },
};

TEST (CoreNodeRealtime, PreparedNodesProcessWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr int preparedBlockSize = 512;

    std::vector<float> left (2 * preparedBlockSize, 0.25f), right (2 * preparedBlockSize, -0.25f);
    float* channels[] = { left.data(), right.data() };
    kobu::KobuEvent events[2] = { kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, 60, 100),
                                  kobu::KobuEvent (kobu::KobuEvent::Type::NoteOff, 1, 60, 0) };

    for (const auto& type : nodeTypes)
    {
        SCOPED_TRACE (type.name);

        brel::Types::PolyHandler voice { true };
        OpaqueNode node;
        type.create (node);
        node.prepare ({ 48000.0, preparedBlockSize, 2, node.isPoly ? &voice : nullptr });

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            for (const int v : { -1, 3 })
            {
                voice.setVoiceIndex (v);
                node.reset();

                for (int p = 0; p < node.getNumParameters(); ++p)
                    node.setParameter (p, 0.5);

                // A whole block, an odd short one, one longer than prepared, and one sample.
                for (const int numSamples : { preparedBlockSize, 37, 2 * preparedBlockSize, 1 })
                {
                    ProcessData d;
                    d.channels = channels;
                    d.numChannels = 2;
                    d.numSamples = numSamples;
                    d.events = events;
                    d.numEvents = 2;
                    node.process (d);
                }

                span<2> stereo { 0.5f, 0.5f };
                span<1> mono { 0.5f };

                for (int i = 0; i < 64; ++i)
                {
                    node.processFrame (stereo);
                    node.processFrame (mono);
                }

                for (auto& e : events)
                    node.handleKobuEvent (e);

                double value = 0.0;
                node.handleModulation (value);
            }
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }
}

} // namespace vantra::realtime_tests
