// The attack/release ("simple_ar") and AHDSR ("ahdsr") envelope nodes beside juce::ADSR with
// the same times, per 512-sample stereo block at 48 kHz: one voice, and 256 voices (each
// voice's block in turn, as a polyphonic network renders them). The gates open and close
// every 64 blocks on both sides. "ratio" is ours over juce::ADSR; "allocations" must stay 0.

#include "BesideCounters.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/envelope/ahdsr.h"
#include "nodegraph/envelope/simple_ar.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vantra::envelopeBench
{

// Runs an envelope node and juce::ADSR over equal blocks and reports how their times compare. Each
// small benchmark function at the end picks a node, a voice count and a set of times for
// runBeside(), which builds both sides once before the loop. Each iteration then refills the audio
// outside the timed part and hands the timer one lambda per side, ours first. Both lambdas read
// the same gate decision, taken from a block counter, so the envelopes change stage on the same
// blocks.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// In blocks: 64 * 512 / 48000 is about 683 ms, longer than the attack and decay of either set of
// times together, so each gate phase also measures the settled envelope.
constexpr int gatePeriod = 64;

using P = parameter::dynamic_list;

/** The times both sides use (ms; hold 0, which juce::ADSR does not have). */
struct Times
{
    float attack, decay, sustain, release;
};

// Decay 0 and sustain 1 reduce juce::ADSR to a plain attack and release.
constexpr Times arTimes { 10.0f, 0.0f, 1.0f, 50.0f };
constexpr Times ahdsrTimes { 10.0f, 300.0f, 0.5f, 20.0f };

// Chooses at compile time: a node with setRelease() takes attack and release only, so decay and
// sustain in the given times are ignored there. Other nodes get their values through the indexed
// setParameter(), with hold at 0 to match juce::ADSR.
template <class Node>
void setTimes (Node& n, const Times& t)
{
    if constexpr (requires { n.setRelease (1.0); })
    {
        n.setAttack (t.attack);
        n.setRelease (t.release);
        n.setAttackCurve (0.5);
    }
    else
    {
        n.template setParameter<Node::Attack> (t.attack);
        n.template setParameter<Node::Hold> (0.0);
        n.template setParameter<Node::Decay> (t.decay);
        n.template setParameter<Node::Sustain> (t.sustain);
        n.template setParameter<Node::Release> (t.release);
    }
}

// juce::ADSR wants seconds, so 300 ms becomes 0.3; sustain is a level and stays unscaled.
juce::ADSR::Parameters adsrParameters (const Times& t)
{
    return { t.attack * 0.001f, t.decay * 0.001f, t.sustain, t.release * 0.001f };
}

/** One stereo block per voice for each side, refilled before every block. */
struct Blocks
{
    // The voices lie end to end in each channel: voice v owns the samples from v * 512 up to (v +
    // 1) * 512.
    explicit Blocks (int numVoices) : ours (2, blockSize * numVoices), theirs (2, blockSize * numVoices) {}

    // juce::ADSR multiplies the buffer in place, so without a refill a closed gate would leave
    // silence for all later blocks.
    void fill()
    {
        for (auto* b : { &ours, &theirs })
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (b->getWritePointer (c), 0.25f, b->getNumSamples());
    }

    juce::AudioSampleBuffer ours, theirs;
};

template <template <int, typename> class Envelope, int NV>
void runBeside (benchmark::State& state, const Times& times)
{
    NodePropertyRegistry::ScopedReference registry;
    // Declared before the node that is given its address, so it is destroyed after it.
    brel::Types::PolyHandler voice { true };

    auto node = std::make_unique<Envelope<NV, P>>();
    setTimes (*node, times);
    node->prepare ({ sampleRate, blockSize, 2, NV > 1 ? &voice : nullptr });
    node->reset();

    std::vector<juce::ADSR> adsrs ((size_t) NV);

    for (auto& a : adsrs)
    {
        // The rate must come first: setParameters() works out the per-sample steps from it.
        a.setSampleRate (sampleRate);
        a.setParameters (adsrParameters (times));
    }

    Blocks blocks (NV);
    kobu::bench::BesideTimer timer;
    int64_t blockIndex = 0;

    for (auto _ : state)
    {
        blocks.fill();
        // Block 0 opens the gate, block 64 closes it (64 / 64 = 1, odd) and block 128 opens it
        // again. Only those multiples of 64 send a gate change.
        const bool open = (blockIndex / gatePeriod) % 2 == 0;
        const bool toggle = blockIndex % gatePeriod == 0;
        ++blockIndex;

        timer.time ([&]
        {
            for (int v = 0; v < NV; ++v)
            {
                // Has to precede setGate() and process(), so that both act on this voice's state.
                // The single-voice node has no handler, and the index stays at -1.
                voice.setVoiceIndex (NV > 1 ? v : -1);

                if (toggle)
                    node->setGate (open ? 1.0 : 0.0);

                float* channels[] = { blocks.ours.getWritePointer (0, v * blockSize), blocks.ours.getWritePointer (1, v * blockSize) };
                ProcessData d;
                d.channels = channels;
                d.numChannels = 2;
                d.numSamples = blockSize;
                node->process (d);
            }

            voice.setVoiceIndex (-1);
        },
        [&]
        {
            for (int v = 0; v < NV; ++v)
            {
                auto& a = adsrs[(size_t) v];

                if (toggle)
                {
                    if (open)
                        a.noteOn();
                    else
                        a.noteOff();
                }

                a.applyEnvelopeToBuffer (blocks.theirs, v * blockSize, blockSize);
            }
        });

        benchmark::DoNotOptimize (blocks.ours.getReadPointer (0));
        benchmark::DoNotOptimize (blocks.theirs.getReadPointer (0));
        // Makes the compiler treat the written samples as read, so neither side's work can be
        // dropped.
        benchmark::ClobberMemory();
    }

    timer.report (state);
    state.counters["voices"] = NV;
}

void simple_ar_1 (benchmark::State& state)      { runBeside<envelope::simple_ar, 1> (state, arTimes); }
void simple_ar_256 (benchmark::State& state)    { runBeside<envelope::simple_ar, 256> (state, arTimes); }
void ahdsr_1 (benchmark::State& state)          { runBeside<envelope::ahdsr, 1> (state, ahdsrTimes); }
void ahdsr_256 (benchmark::State& state)        { runBeside<envelope::ahdsr, 256> (state, ahdsrTimes); }

BENCHMARK (simple_ar_1)->Name ("simple_ar/1 voice");
BENCHMARK (simple_ar_256)->Name ("simple_ar/256 voices");
BENCHMARK (ahdsr_1)->Name ("ahdsr/1 voice");
BENCHMARK (ahdsr_256)->Name ("ahdsr/256 voices");

} // namespace vantra::envelopeBench
