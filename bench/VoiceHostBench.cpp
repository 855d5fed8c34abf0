// A compiled network run for 64 voices, one block of 512 stereo samples at 48 kHz per voice.
//
// BM_HardcodedPolyFX_64Voices: the hardcoded polyphonic effect renders each voice of 64 started
// voices through its network (the test network of the host tests: each voice scales its input
// and adds a level of its own), as the effect chain of a generator renders them.
// BM_HardcodedPolyFX_64Voices_ByHand: the same network in an opaque node, told the voice and
// processed per voice directly, without the host. BM_HardcodedPolyFX_64Voices_Juce: the same
// arithmetic per voice with JUCE's vector operations. BM_HardcodedPolyFX_64Voices_NetworkOnly:
// the effect's applyEffect() per voice, without the nine modulation chains that renderVoice()
// computes first. The ratio of the first to the second is what the host adds (the chains,
// voice bookkeeping, lock attempt, routing, tail tracking); "allocations" must stay 0.

#include "frontend/controller/MainController.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "networks/hosts/VoiceProbeNetwork.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kobu::voiceHostBench
{

using test::ScopedAllocationCounter;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numVoices = 64;

using ProbeNetwork = test::voiceprobe::Network<2, test::voiceprobe::Plain>;

/** One stereo buffer per voice, filled with the same input before every block. */
struct VoiceBuffers
{
    VoiceBuffers()
    {
        for (int v = 0; v < numVoices; ++v)
            buffers.emplace_back (2, blockSize);

        refill();
    }

    void refill() noexcept
    {
        for (auto& b : buffers)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.125f, blockSize);
    }

    std::vector<juce::AudioBuffer<float>> buffers;
};

template <typename Function>
void timeVoices (benchmark::State& state, Function&& renderAllVoices)
{
    VoiceBuffers voices;
    int allocations = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        voices.refill();
        state.ResumeTiming();

        ScopedAllocationCounter counter;
        renderAllVoices (voices.buffers);
        allocations += counter.getCount();
        benchmark::DoNotOptimize (voices.buffers.back().getReadPointer (1));
    }

    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * numVoices * blockSize);
}

/** The effect with 64 started voices; renderVoice() computes the nine chains first, as the
    effect chain asks for, applyEffect() only runs the network.
*/
void timeEffect (benchmark::State& state, bool withModulation)
{
    MainController mc;

    {
        HardcodedPolyphonicFX fx (&mc, "Poly", 256);
        fx.setNetworkFactory (std::make_unique<test::voiceprobe::Factory>());
        fx.prepareToPlay (sampleRate, blockSize);
        fx.setEffect ("Stereo", false);

        for (int v = 0; v < numVoices; ++v)
            fx.startVoice (v, test::voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 40 + v, v + 1));

        timeVoices (state, [&] (std::vector<juce::AudioBuffer<float>>& buffers)
        {
            for (int v = 0; v < numVoices; ++v)
            {
                if (withModulation)
                    fx.renderVoice (v, buffers[(size_t) v], 0, blockSize);
                else
                    fx.applyEffect (v, buffers[(size_t) v], 0, blockSize);
            }
        });
    }

    mc.setMainSynthChain (nullptr);
}

void BM_HardcodedPolyFX_64Voices (benchmark::State& state)             { timeEffect (state, true); }
void BM_HardcodedPolyFX_64Voices_NetworkOnly (benchmark::State& state) { timeEffect (state, false); }

void BM_HardcodedPolyFX_64Voices_ByHand (benchmark::State& state)
{
    vantra::OpaqueNode node;
    node.create<ProbeNetwork>();
    brel::Types::PolyHandler voice { true };

    vantra::PrepareSpecs specs;
    specs.sampleRate = sampleRate;
    specs.blockSize = blockSize;
    specs.numChannels = 2;
    specs.voiceIndex = &voice;
    node.prepare (specs);
    node.reset();

    for (int v = 0; v < numVoices; ++v)
    {
        voice.setVoiceIndex (v);
        node.reset();
        auto e = test::voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 40 + v, v + 1);
        node.handleKobuEvent (e);
    }

    timeVoices (state, [&] (std::vector<juce::AudioBuffer<float>>& buffers)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            auto& b = buffers[(size_t) v];
            float* channels[2] = { b.getWritePointer (0), b.getWritePointer (1) };

            vantra::ProcessData data;
            data.channels = channels;
            data.numChannels = 2;
            data.numSamples = blockSize;

            voice.setVoiceIndex (v);
            node.process (data);
        }

        voice.setVoiceIndex (-1);
    });

    node.callDestructor();
}

void BM_HardcodedPolyFX_64Voices_Juce (benchmark::State& state)
{
    std::vector<float> levels;

    for (int v = 0; v < numVoices; ++v)
        levels.push_back ((float) (40 + v) / 128.0f + 0.25f);

    timeVoices (state, [&] (std::vector<juce::AudioBuffer<float>>& buffers)
    {
        for (int v = 0; v < numVoices; ++v)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::add (buffers[(size_t) v].getWritePointer (c), levels[(size_t) v], blockSize);
    });
}

BENCHMARK (BM_HardcodedPolyFX_64Voices);
BENCHMARK (BM_HardcodedPolyFX_64Voices_NetworkOnly);
BENCHMARK (BM_HardcodedPolyFX_64Voices_ByHand);
BENCHMARK (BM_HardcodedPolyFX_64Voices_Juce);

} // namespace kobu::voiceHostBench
