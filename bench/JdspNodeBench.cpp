// The jdsp nodes and the reverb node per stereo block of 512 samples at 48 kHz, each beside the
// JUCE class it wraps, doing the same work in the same loop: "ratio" is the node's time over
// JUCE's.
//   Reverb             fx::reverb (wet only)            beside juce::Reverb::processStereo
//   Delay              jdsp.jdelay, 10 ms, linear      beside juce::dsp::DelayLine (Linear)
//   Chorus             jdsp.jchorus, defaults          beside juce::dsp::Chorus
// and each node's frame processing (512 stereo frames) beside its own block processing:
//   <Node>FrameVsBlock "ratio" is the frames' time over the block's.
// The nodes run behind their opaque node, as a network calls them. The "allocations" counter
// must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/fx/reverb.h"
#include "nodegraph/jdsp/jchorus.h"
#include "nodegraph/jdsp/jdelay_base.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace vantra::jdspNodeBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr double delayMs = 10.0;

using LinearLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
using DelayNode = jdsp::jdelay_base<LinearLine, 1>;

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

template <typename T>
void prepareNode (OpaqueNode& node)
{
    node.create<T>();
    node.prepare ({ sampleRate, blockSize, 2 });
    node.reset();

    for (const auto& p : node.getParameterList())
        p.callSetter (p.descriptor.defaultValue);
}

void processBlock (OpaqueNode& node, StereoBlock& s) noexcept
{
    auto d = s.data();
    node.process (d);
}

void processFrames (OpaqueNode& node, StereoBlock& s) noexcept
{
    for (size_t i = 0; i < (size_t) blockSize; ++i)
    {
        span<2> frame { s.left[i], s.right[i] };
        node.processFrame (frame);
        s.left[i] = frame[0];
        s.right[i] = frame[1];
    }
}

//==============================================================================
void Reverb (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<fx::reverb> (node);

    juce::Reverb juceReverb;
    auto p = juceReverb.getParameters();
    p.dryLevel = 0.0f;
    p.wetLevel = 0.33f;
    juceReverb.setParameters (p);
    juceReverb.setSampleRate (sampleRate);

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s) { juceReverb.processStereo (s.left.data(), s.right.data(), blockSize); });
}

void Delay (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<DelayNode> (node);
    node.setParameter (1, delayMs);

    LinearLine line (48000);
    line.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    line.setDelay ((float) (delayMs * 0.001 * sampleRate));

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s)
                      {
                          auto block = s.audioBlock();
                          line.process (juce::dsp::ProcessContextReplacing<float> (block));
                      });
}

void Chorus (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    prepareNode<jdsp::jchorus> (node);

    juce::dsp::Chorus<float> chorus;
    chorus.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    runBeside (state, [&] (StereoBlock& s) { processBlock (node, s); },
                      [&] (StereoBlock& s)
                      {
                          auto block = s.audioBlock();
                          chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
                      });
}

/** One node's frames beside its own blocks (two nodes of the type, one per side). */
template <typename T>
void FrameVsBlock (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode framed, blocked;
    prepareNode<T> (framed);
    prepareNode<T> (blocked);

    if constexpr (std::is_same_v<T, DelayNode>)
    {
        framed.setParameter (1, delayMs);
        blocked.setParameter (1, delayMs);
    }

    runBeside (state, [&] (StereoBlock& s) { processFrames (framed, s); },
                      [&] (StereoBlock& s) { processBlock (blocked, s); });
}

BENCHMARK (Reverb);
BENCHMARK (Delay);
BENCHMARK (Chorus);
BENCHMARK (FrameVsBlock<fx::reverb>)->Name ("ReverbFrameVsBlock");
BENCHMARK (FrameVsBlock<DelayNode>)->Name ("DelayFrameVsBlock");
BENCHMARK (FrameVsBlock<jdsp::jchorus>)->Name ("ChorusFrameVsBlock");

} // namespace vantra::jdspNodeBench
