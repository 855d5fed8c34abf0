// The interpreted network model per block of 512 stereo samples at 48 kHz: a network built from
// its tree with a chain of 32 "core.gain" nodes, beside 32 juce::dsp::Gain objects and beside
// the same 32 gain nodes composed at compile time, in one loop. "ratio" is the network's time
// over JUCE's gains, "compiledRatio" the network's over the compiled chain's. The
// "allocations" counter (the network's blocks) must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/empty.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <vector>

namespace vantra::networkModelBench
{

constexpr int blockSize = 512;
constexpr int numGains = 32;
// Set on every gain of all three sides. 32 gains of -0.01 dB make -0.32 dB, a factor of about
// 0.964, so a sample of 0.5 leaves the chain as about 0.482.
constexpr double gainDecibels = -0.01;

// Ignores its index: it exists so that a pack of indices can be expanded into as many copies of
// one type.
template <size_t I> using GainAt = core::gain<1>;

template <typename Sequence> struct GainChainOf;

// Deduces the indices from the sequence and expands them into the chain's children:
// index_sequence<0, 1, 2> gives a chain of an empty parameter and three gains.
template <size_t... I>
struct GainChainOf<std::index_sequence<I...>>
{
    using type = container::chain<parameter::empty, GainAt<I>...>;
};

using CompiledGains = GainChainOf<std::make_index_sequence<numGains>>::type;

// Builds the tree the network is made from: Network, the root chain Node, its Nodes, and in each
// gain node a Parameters list with the "Gain" value. The nullptr passed to appendChild means that
// no undo manager records the change.
juce::ValueTree makeNetworkTree()
{
    juce::ValueTree network ("Network", { { "ID", "gains" } });
    juce::ValueTree root ("Node", { { "ID", "gains" }, { "FactoryPath", "container.chain" } });
    juce::ValueTree nodes ("Nodes");

    for (int i = 0; i < numGains; ++i)
    {
        juce::ValueTree node ("Node", { { "ID", "gain" + juce::String (i) }, { "FactoryPath", "core.gain" } });
        juce::ValueTree parameters ("Parameters");
        parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "Gain" }, { "MinValue", -100.0 }, { "MaxValue", 0.0 },
                                                                { "SkewFactor", 5.42227 }, { "Value", gainDecibels } }), nullptr);
        node.appendChild (parameters, nullptr);
        nodes.appendChild (node, nullptr);
    }

    root.appendChild (nodes, nullptr);
    network.appendChild (root, nullptr);
    return network;
}

struct Holder : public DspNetwork::Holder
{
};

static void BM_InterpretedGainChainBesideJuceAndCompiled (benchmark::State& state)
{
    // Declared before the holder, so it is released only after the network is gone.
    NodePropertyRegistry::ScopedReference registry;
    const PrepareSpecs specs { 48000.0, blockSize, 2 };

    Holder holder;
    auto* network = holder.addNetwork (makeNetworkTree());
    network->setNumChannels (2);
    network->prepareToPlay (specs.sampleRate, blockSize);

    CompiledGains compiled;
    compiled.prepare (specs);
    // The template keyword is needed because the type of g depends on the generic lambda's
    // argument.
    compiled.forEachChild ([] (auto& g) { g.template setParameter<0> (gainDecibels); });
    compiled.reset();

    std::vector<juce::dsp::Gain<float>> juceGains ((size_t) numGains);

    for (auto& g : juceGains)
    {
        g.prepare ({ specs.sampleRate, (juce::uint32) blockSize, 2 });
        g.setGainDecibels ((float) gainDecibels);
        // Resetting after the gain is set puts the current gain on its target, so no block
        // contains a ramp.
        g.reset();
    }

    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize), c (2, blockSize);

    // Refills a buffer before every block, outside the timed spans. All sides work in place, so
    // without this the level would fall by 0.32 dB per block and reach denormal floats after some
    // 2,400 blocks, which would distort the times.
    auto fill = [] (juce::AudioBuffer<float>& buffer)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.5f, blockSize);
    };

    using Clock = std::chrono::steady_clock;
    Clock::duration interpreted {}, juceTime {}, compiledTime {};
    int64_t allocations = 0;

    for (auto _ : state)
    {
        fill (a);
        fill (b);
        fill (c);

        ProcessData da;
        da.channels = a.getArrayOfWritePointers();
        da.numChannels = 2;
        da.numSamples = blockSize;

        // Copies the channel and sample counts; only the channel pointers differ, so both chains
        // get blocks of the same shape.
        ProcessData dc = da;
        dc.channels = c.getArrayOfWritePointers();

        // Each later clock reading ends one side's span and starts the next one's, so whatever is
        // added between two readings is charged to the side being timed.
        auto t = Clock::now();

        {
            // The scope ends right after the network's block, which keeps the other two sides'
            // heap calls out of the count.
            kobu::test::ScopedAllocationCounter counter;
            network->process (da);
            allocations += counter.getCount();
        }

        auto next = Clock::now();
        interpreted += next - t;
        t = next;

        juce::dsp::AudioBlock<float> block (b);
        juce::dsp::ProcessContextReplacing<float> context (block);

        for (auto& g : juceGains)
            g.process (context);

        next = Clock::now();
        juceTime += next - t;
        t = next;

        compiled.process (dc);
        compiledTime += Clock::now() - t;

        benchmark::DoNotOptimize (a.getReadPointer (0));
        benchmark::DoNotOptimize (b.getReadPointer (0));
        benchmark::DoNotOptimize (c.getReadPointer (0));
        // With the buffer pointers made visible above, this makes the compiler treat the samples
        // as used, so the processing cannot be removed.
        benchmark::ClobberMemory();
    }

    const auto n = (double) state.iterations();
    auto ns = [n] (Clock::duration x) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (x).count() / n; };

    state.counters["networkNs"] = ns (interpreted);
    state.counters["juceNs"] = ns (juceTime);
    state.counters["compiledNs"] = ns (compiledTime);
    state.counters["ratio"] = juceTime.count() > 0 ? (double) interpreted.count() / (double) juceTime.count() : 0.0;
    state.counters["compiledRatio"] = compiledTime.count() > 0 ? (double) interpreted.count() / (double) compiledTime.count() : 0.0;
    state.counters["allocations"] = (double) allocations;
}

} // namespace vantra::networkModelBench

// Registered outside the namespace, hence the qualified name. The unit applies to the library's
// own time column; the counters stay in nanoseconds.
BENCHMARK (vantra::networkModelBench::BM_InterpretedGainChainBesideJuceAndCompiled)->Unit (benchmark::kMicrosecond);
