// The flexible AHDSR node per stereo block of 512 samples at 48 kHz, for 1 and for 256 voices
// (the 256-voice node rendered once per voice, as a polyphonic network does), beside
// juce::ADSR with the same times (attack 5 ms, decay 100 ms, sustain 0.5, release 300 ms; hold
// 0 and straight curves), one juce::ADSR per voice, each applied to its own copy of the block.
// Every voice plays the same pattern: a note for 100 blocks, released for 100 blocks.
// Counters (see BesideCounters.h): "oursNs", "besideNs", "ratio" (ours over JUCE's),
// "allocations" (must stay 0).

#include "BesideCounters.h"

#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/envelope/flex_ahdsr.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace vantra::flexAhdsrBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int blocksPerPhase = 100;

template <int NV>
using FlexNode = envelope::flex_ahdsr<NV, parameter::dynamic_list, envelope::Factory::parameter_handler>;

/** A stereo block refilled with the same signal before every voice. */
struct StereoBlock
{
    StereoBlock() : buffer (2, blockSize) {}

    void fill() noexcept
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.5f * std::sin ((float) i * (0.01f + 0.02f * (float) c)));
    }

    ProcessData data() noexcept
    {
        ProcessData d;
        d.channels = buffer.getArrayOfWritePointers();
        d.numChannels = 2;
        d.numSamples = blockSize;
        return d;
    }

    juce::AudioBuffer<float> buffer;
};

template <int NV>
void FlexAhdsrBesideJuceAdsr (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;

    brel::Types::PolyHandler voice { true };
    OpaqueNode node;
    node.create<FlexNode<NV>>();

    for (const auto& p : node.getParameterList())
        node.setParameter (p.descriptor.index, p.descriptor.defaultValue);

    node.setParameter (FlexNode<NV>::Decay, 100.0);
    node.prepare ({ sampleRate, blockSize, 2, NV > 1 ? &voice : nullptr });
    node.reset();

    std::vector<juce::ADSR> adsrs ((size_t) NV);

    for (auto& a : adsrs)
    {
        a.setSampleRate (sampleRate);
        a.setParameters ({ 0.005f, 0.1f, 0.5f, 0.3f });
    }

    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 64, 100), off (kobu::KobuEvent::Type::NoteOff, 1, 64, 0);
    StereoBlock ours, theirs;
    kobu::bench::BesideTimer timer;
    int block = 0;

    for (auto _ : state)
    {
        const int phase = block % (2 * blocksPerPhase);
        ++block;

        timer.time ([&]
        {
            for (int v = 0; v < NV; ++v)
            {
                voice.setVoiceIndex (NV > 1 ? v : -1);
                ours.fill();

                if (phase == 0)
                    node.handleKobuEvent (on);
                else if (phase == blocksPerPhase)
                    node.handleKobuEvent (off);

                auto d = ours.data();
                node.process (d);
                benchmark::DoNotOptimize (ours.buffer.getReadPointer (0));
            }
        },
        [&]
        {
            for (auto& a : adsrs)
            {
                theirs.fill();

                if (phase == 0)
                    a.noteOn();
                else if (phase == blocksPerPhase)
                    a.noteOff();

                a.applyEnvelopeToBuffer (theirs.buffer, 0, blockSize);
                benchmark::DoNotOptimize (theirs.buffer.getReadPointer (0));
            }
        });

        benchmark::ClobberMemory();
    }

    timer.report (state);
}

BENCHMARK_TEMPLATE (FlexAhdsrBesideJuceAdsr, 1);
BENCHMARK_TEMPLATE (FlexAhdsrBesideJuceAdsr, 256);

} // namespace vantra::flexAhdsrBench
