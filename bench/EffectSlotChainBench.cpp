// The product's effect chain with every slot loaded.
//
// BM_EffectSlotChainLoaded: one host block of 512 samples at 48 kHz through a front-end
// processor made from the product's module tree (product/ModuleTree.xml) whose nine effect
// slots each hold one of the compiled networks, followed by the dynamics and the gain, playing
// a held chord. Beside it, BM_EffectSlotChainEmpty: the same tree with the nine slots empty,
// as the product starts. "block_share" is the time of a block as a share of its own length
// (0.01 = 1% of one core in real time); the difference of the two is what the nine networks
// cost. BM_EffectChainAlone: the root's effect chain by itself (the nine loaded slots, the
// dynamics and the gain) on a stereo block of noise, without the instrument that feeds it.

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "networks/compiled/Factory.h"

#include "support/AllocationCounter.h"
#include "support/SourceTree.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace kobu::effectSlotBench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The product's module tree, each slot given the network of its position (none when empty). */
juce::ValueTree makeProductTree (bool loadNetworks)
{
    const auto file = kobu::test::getSourceTree().getChildFile ("product/ModuleTree.xml");
    auto xml = juce::XmlDocument::parse (file);

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    const auto ids = project::Factory::getNetworkIds();
    int slotIndex = 0;

    std::function<void (juce::ValueTree)> assign = [&] (juce::ValueTree v)
    {
        if (v.getProperty ("Type").toString() == "Hardcoded Master FX")
        {
            v.setProperty ("Network", loadNetworks ? ids[slotIndex++ % ids.size()] : juce::String(), nullptr);
            return;
        }

        for (auto child : v)
            assign (child);
    };

    assign (tree);
    return tree;
}

/** Makes a prepared front-end processor of the product's tree and times `renderBlock` on it:
    "allocations" (must stay 0) and "block_share", the time of a block over its length.
*/
void timeBlocks (benchmark::State& state, bool loadNetworks,
                 const std::function<std::function<void()> (FrontendProcessor&)>& makeBlockFunction)
{
    const auto tree = makeProductTree (loadNetworks);

    if (! tree.isValid())
    {
        state.SkipWithError ("product/ModuleTree.xml not found");
        return;
    }

    FrontendProcessor processor (tree, nullptr, nullptr, nullptr, nullptr, nullptr);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto renderBlock = makeBlockFunction (processor);
    int allocations = 0;

    for (auto _ : state)
    {
        test::ScopedAllocationCounter counter;
        renderBlock();
        allocations += counter.getCount();
    }

    state.counters["allocations"] = allocations;
    state.counters["block_share"] = benchmark::Counter ((double) blockSize / sampleRate * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    processor.releaseResources();
}

/** Whole host blocks of the instrument playing a held chord. */
void timeInstrument (benchmark::State& state, bool loadNetworks)
{
    timeBlocks (state, loadNetworks, [] (FrontendProcessor& processor) -> std::function<void()>
    {
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, blockSize);
        auto noMidi = std::make_shared<juce::MidiBuffer>();
        juce::MidiBuffer chord;

        for (int n : { 48, 55, 60, 64 })
            chord.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);

        buffer->clear();
        processor.processBlock (*buffer, chord);

        return [&processor, buffer, noMidi]
        {
            processor.processBlock (*buffer, *noMidi);
            benchmark::DoNotOptimize (buffer->getReadPointer (0));
        };
    });
}

void BM_EffectSlotChainLoaded (benchmark::State& state) { timeInstrument (state, true); }
void BM_EffectSlotChainEmpty (benchmark::State& state)  { timeInstrument (state, false); }

void BM_EffectChainAlone (benchmark::State& state)
{
    timeBlocks (state, true, [] (FrontendProcessor& processor) -> std::function<void()>
    {
        auto* chain = processor.getRootChain()->getEffectChain();
        auto noise = std::make_shared<juce::AudioBuffer<float>> (2, blockSize);
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, blockSize);
        juce::Random random (3);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                noise->setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

        return [chain, noise, buffer]
        {
            buffer->makeCopyOf (*noise, true);
            chain->renderMasterEffects (*buffer);
            benchmark::DoNotOptimize (buffer->getReadPointer (0));
        };
    });
}

BENCHMARK (BM_EffectSlotChainLoaded)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EffectSlotChainEmpty)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EffectChainAlone)->Unit (benchmark::kMicrosecond);

} // namespace kobu::effectSlotBench
