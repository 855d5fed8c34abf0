// The convolution node with a 2 s stereo impulse at 48 kHz, per block of 64 to 512 samples,
// with its tails computed in the processing call ("Off") and on its background thread ("On"),
// beside juce::dsp::Convolution (uniformly partitioned, no latency) and zita-convolver
// (Convproc, its own partition threads, the block as its smallest partition, called in its
// synchronous mode, which waits for those threads; its latency is one block), all fed the
// same block in one loop. Each side's mean and worst block time are reported in ns, and the
// ratios of ours over theirs (mean over mean, worst over worst). The "allocations" counter
// counts the heap calls of our two sides and must stay 0.

#include "nodegraph/filters/convolution.h"
#include "support/AllocationCounter.h"
#include "complexdata/ExternalData.h"
#include "complexdata/MultiChannelAudioBuffer.h"

#include "ConvolutionBeside.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace vantra::convolutionBench
{

constexpr double sampleRate = 48000.0;
constexpr int impulseLength = 2 * 48000;

using Buffer = kobu::MultiChannelAudioBuffer;
using namespace kobu::bench::convolution;

juce::AudioBuffer<float> makeImpulse()
{
    juce::AudioBuffer<float> b (2, impulseLength);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < impulseLength; ++i)
            b.setSample (c, i, 0.3f * dist (rng) * std::exp (-5.0f * (float) i / (float) impulseLength));

    return b;
}

/** Serves the one impulse. */
struct Provider : public Buffer::DataProvider
{
    Buffer::LoadResult loadFile (const juce::String& reference) override
    {
        Buffer::LoadResult r;
        r.reference = reference;
        r.buffer = makeImpulse();
        r.sampleRate = sampleRate;
        r.ok = true;
        return r;
    }
};

/** The node with the impulse in its slot. */
struct Ours
{
    Ours (int blockSize, bool multithread)
    {
        file->setProvider (provider.get());
        file->fromBase64String ("impulse");
        node.setMultithread (multithread ? 1.0 : 0.0);
        node.prepare ({ sampleRate, blockSize, 2 });
        node.setExternalData (brel::ExternalData (file.get()), 0);
    }

    ~Ours()     { node.setExternalData ({}, 0); }

    void process (float* const* channels, int numSamples) noexcept
    {
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = numSamples;
        node.process (d);
    }

    juce::ReferenceCountedObjectPtr<Provider> provider { new Provider() };
    juce::ReferenceCountedObjectPtr<Buffer> file { new Buffer() };
    filters::convolution node;
};

void ConvolutionBeside (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);

    Ours off (blockSize, false), on (blockSize, true);
    JuceConvolution juceSide (makeImpulse(), sampleRate, blockSize);
    ZitaConvolution zitaSide (makeImpulse(), blockSize);

    std::vector<std::vector<float>> data (8, std::vector<float> ((size_t) blockSize));
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    BlockTimes times[4];
    double energy[4] = {};
    int64_t allocations = 0;

    if (zitaSide.failed)
    {
        state.SkipWithError ("zita-convolver did not start");
        return;
    }

    // Past the crossfades of our sides.
    for (int i = 0; i < 48000 / blockSize; ++i)
    {
        float* channels[] = { data[0].data(), data[1].data() };
        std::fill (data[0].begin(), data[0].end(), 0.0f);
        std::fill (data[1].begin(), data[1].end(), 0.0f);
        off.process (channels, blockSize);
        on.process (channels, blockSize);
    }

    for (auto _ : state)
    {
        state.PauseTiming();

        for (size_t i = 0; i < (size_t) blockSize; ++i)
        {
            const auto l = dist (rng), r = dist (rng);

            for (size_t s = 0; s < 4; ++s)
            {
                data[2 * s][i] = l;
                data[2 * s + 1][i] = r;
            }
        }

        float* channels[4][2] = { { data[0].data(), data[1].data() }, { data[2].data(), data[3].data() },
                                  { data[4].data(), data[5].data() }, { data[6].data(), data[7].data() } };
        state.ResumeTiming();

        {
            kobu::test::ScopedAllocationCounter counter;
            times[0].time ([&] { off.process (channels[0], blockSize); });
            times[1].time ([&] { on.process (channels[1], blockSize); });
            allocations += counter.getCount();
        }

        times[2].time ([&] { juceSide.process (channels[2], blockSize); });
        times[3].time ([&] { zitaSide.process (channels[3], blockSize); });
        for (size_t s = 0; s < 4; ++s)
            for (size_t i = 0; i < (size_t) blockSize; ++i)
                energy[s] += (double) data[2 * s][i] * data[2 * s][i];
    }

    const auto n = (double) state.iterations();
    const char* names[] = { "off", "on", "juce", "zita" };

    for (int s = 0; s < 4; ++s)
    {
        state.counters[std::string (names[s]) + "MeanNs"] = times[s].meanNs (n);
        state.counters[std::string (names[s]) + "WorstNs"] = times[s].worstNs();
    }

    auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };
    state.counters["offVsJuceMean"] = ratio (times[0].meanNs (n), times[2].meanNs (n));
    state.counters["onVsJuceMean"] = ratio (times[1].meanNs (n), times[2].meanNs (n));
    state.counters["offVsZitaMean"] = ratio (times[0].meanNs (n), times[3].meanNs (n));
    state.counters["onVsZitaMean"] = ratio (times[1].meanNs (n), times[3].meanNs (n));
    state.counters["offVsJuceWorst"] = ratio (times[0].worstNs(), times[2].worstNs());
    state.counters["onVsJuceWorst"] = ratio (times[1].worstNs(), times[2].worstNs());
    state.counters["offVsZitaWorst"] = ratio (times[0].worstNs(), times[3].worstNs());
    state.counters["onVsZitaWorst"] = ratio (times[1].worstNs(), times[3].worstNs());
    state.counters["allocations"] = (double) allocations;

    // The same work: each side's output level over ours (a side that skipped work shows). Ours
    // is half the convolution, so the others read 2.
    for (int s = 1; s < 4; ++s)
        state.counters[std::string (names[s]) + "LevelVsOff"] = energy[0] > 0.0 ? std::sqrt (energy[s] / energy[0]) : 0.0;
}

// Ten seconds of audio per block size.
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/64")->Arg (64)->Iterations (480000 / 64);
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/128")->Arg (128)->Iterations (480000 / 128);
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/256")->Arg (256)->Iterations (480000 / 256);
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/512")->Arg (512)->Iterations (480000 / 512);

} // namespace vantra::convolutionBench
