// The routing nodes per stereo block of 512 samples at 48 kHz, each beside the plain vector
// code that does the same work in the same loop: "ratio" is the nodes' time over it.
//   MidSidePair      routing.ms_encode then routing.ms_decode
//                    beside the same conversion with juce::FloatVectorOperations (a copy into
//                    a scratch channel, an add, a subtract and two scalings per direction)
//   SendReceivePair  routing.send then a connected routing.receive (feedback 0.5)
//                    beside a juce::FloatVectorOperations copy of each channel into a
//                    buffer and a multiply-add of it back into the channel
// The nodes run behind their opaque node, as a network calls them. The "allocations" counter
// must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/routing/ms_decode.h"
#include "nodegraph/routing/ms_encode.h"
#include "nodegraph/routing/receive.h"
#include "nodegraph/routing/send.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace vantra::routingNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

using Send = routing::send<1, cable::dynamic_cable<1>>;
using Receive = routing::receive<1, cable::dynamic_cable<1>>;

/** Two channels of a block, refilled with the same signal before every pass. */
/** The benchmarks' input block. */
struct StereoBlock : public kobu::bench::StereoBenchBlock<blockSize>
{
    StereoBlock() : StereoBenchBlock (1.0f) {}
};

/** Times ours and theirs, one after the other in each iteration, each on its own copy of the
    same block.
*/
template <typename Ours, typename Theirs>
void runBeside (benchmark::State& state, Ours&& ours, Theirs&& theirs)
{
    kobu::bench::runBlocksBeside<StereoBlock> (state, ours, theirs);
}

void processBlock (OpaqueNode& node, StereoBlock& s) noexcept
{
    auto d = s.data();
    node.process (d);
}

//==============================================================================
void MidSidePair (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode encode, decode;
    encode.create<routing::ms_encode>();
    decode.create<routing::ms_decode>();
    encode.prepare ({ sampleRate, blockSize, 2 });
    decode.prepare ({ sampleRate, blockSize, 2 });

    std::vector<float> scratch ((size_t) blockSize);

    runBeside (state, [&] (StereoBlock& s)
    {
        processBlock (encode, s);
        processBlock (decode, s);
    },
    [&] (StereoBlock& s)
    {
        using fvo = juce::FloatVectorOperations;
        auto* l = s.left.data();
        auto* r = s.right.data();
        auto* t = scratch.data();

        // l, r -> (l + r) / 2, (l - r) / 2
        fvo::copy (t, l, blockSize);
        fvo::add (l, r, blockSize);
        fvo::subtract (r, t, r, blockSize);
        fvo::multiply (l, 0.5f, blockSize);
        fvo::multiply (r, 0.5f, blockSize);

        // m, s -> m + s, m - s
        fvo::copy (t, l, blockSize);
        fvo::add (l, r, blockSize);
        fvo::subtract (r, t, r, blockSize);
    });
}

void SendReceivePair (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode sendNode, receiveNode;
    sendNode.create<Send>();
    receiveNode.create<Receive>();

    const PrepareSpecs specs { sampleRate, blockSize, 2 };
    sendNode.prepare (specs);
    receiveNode.prepare (specs);
    sendNode.reset();

    auto* r = static_cast<Receive*> (receiveNode.getObjectPtr());
    static_cast<Send*> (sendNode.getObjectPtr())->getCable().connect (*r);
    r->setFeedback (0.5);

    std::vector<float> buffer (2 * (size_t) blockSize);

    runBeside (state, [&] (StereoBlock& s)
    {
        processBlock (sendNode, s);
        processBlock (receiveNode, s);
    },
    [&] (StereoBlock& s)
    {
        using fvo = juce::FloatVectorOperations;

        for (int c = 0; c < 2; ++c)
            fvo::copy (buffer.data() + c * blockSize, s.channels[c], blockSize);

        for (int c = 0; c < 2; ++c)
            fvo::addWithMultiply (s.channels[c], buffer.data() + c * blockSize, 0.5f, blockSize);
    });
}

BENCHMARK (MidSidePair);
BENCHMARK (SendReceivePair);

} // namespace vantra::routingNodeBench
