#pragma once

// The two convolutions that ours is timed beside: JUCE's juce::dsp::Convolution (uniformly
// partitioned, no latency) and zita-convolver's Convproc (its own partition threads, the block
// as its smallest partition, called in its synchronous mode, which waits for those threads; its
// latency is one block), the mean and worst time of a block, and the loop that times ours
// beside them.

#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>
#include <zita-convolver.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kobu::bench::convolution
{

using Clock = std::chrono::steady_clock;

/** JUCE's convolution, its impulse loaded (which it does on a thread of its own). */
struct JuceConvolution
{
    JuceConvolution (const juce::AudioBuffer<float>& impulse, double sampleRate, int blockSize)
    {
        convolution.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        convolution.loadImpulseResponse (juce::AudioBuffer<float> (impulse), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

        juce::AudioBuffer<float> silence (2, blockSize);

        for (int i = 0; i < 100000 && convolution.getCurrentIRSize() != impulse.getNumSamples(); ++i)
        {
            silence.clear();
            process (silence.getArrayOfWritePointers(), blockSize);
            juce::Thread::sleep (1);
        }
    }

    void process (float* const* channels, int numSamples) noexcept
    {
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    juce::dsp::Convolution convolution;
};

/** zita-convolver's Convproc for two channels. */
struct ZitaConvolution
{
    ZitaConvolution (const juce::AudioBuffer<float>& impulseToUse, int blockSize)
        : impulse (impulseToUse)
    {
        const auto length = (uint32_t) impulse.getNumSamples();
        failed = convproc.configure (2, 2, length, (uint32_t) blockSize, (uint32_t) blockSize, Convproc::MAXPART, 0.5f) != 0;

        for (int c = 0; c < 2; ++c)
            failed = failed || convproc.impdata_create ((uint32_t) c, (uint32_t) c, 1, impulse.getWritePointer (c), 0, (int) length) != 0;

        failed = failed || convproc.start_process (0, SCHED_OTHER) != 0;
    }

    ~ZitaConvolution()
    {
        convproc.stop_process();

        while (! convproc.check_stop())
            juce::Thread::sleep (1);

        convproc.cleanup();
    }

    void process (float* const* channels, int numSamples) noexcept
    {
        for (int c = 0; c < 2; ++c)
            std::copy (channels[c], channels[c] + numSamples, convproc.inpdata ((uint32_t) c));

        // Synchronous: the call waits for its partition threads, so that it delivers the
        // whole convolution (asynchronously it drops late partitions on a loaded machine).
        convproc.process (true);

        for (int c = 0; c < 2; ++c)
            std::copy (convproc.outdata ((uint32_t) c), convproc.outdata ((uint32_t) c) + numSamples, channels[c]);
    }

    juce::AudioBuffer<float> impulse;
    Convproc convproc;
    bool failed = false;
};

/** The sum and the worst of one side's block times. */
struct BlockTimes
{
    template <typename Process>
    void time (Process&& process)
    {
        const auto start = Clock::now();
        process();
        const auto t = Clock::now() - start;
        sum += t;
        worst = std::max (worst, t);
    }

    double meanNs (double n) const  { return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (sum).count() / n : 0.0; }
    double worstNs() const          { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (worst).count(); }

    Clock::duration sum {}, worst {};
};

/** Times our two sides (tails in the processing call and on the background thread) beside JUCE's
    and zita's, all fed the same random stereo block in one loop, after a second of silence that
    takes ours past their crossfades. Reports each side's mean and worst block time in ns, the
    ratios of ours over theirs, the heap calls of our sides ("allocations", which must stay 0),
    and each side's output level over ours (ours is half the convolution, so the others read 2).
*/
template <typename Ours>
void timeBesideJuceAndZita (benchmark::State& state, int block, Ours& off, Ours& on,
                            JuceConvolution& juceSide, ZitaConvolution& zitaSide)
{
    if (zitaSide.failed)
    {
        state.SkipWithError ("zita-convolver did not start");
        return;
    }

    std::vector<std::vector<float>> data (8, std::vector<float> ((size_t) block));
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    BlockTimes times[4];
    double energy[4] = {};
    int64_t allocations = 0;

    for (int i = 0; i < 48000 / block; ++i)
    {
        float* channels[] = { data[0].data(), data[1].data() };
        std::fill (data[0].begin(), data[0].end(), 0.0f);
        std::fill (data[1].begin(), data[1].end(), 0.0f);
        off.process (channels, block);
        on.process (channels, block);
    }

    for (auto _ : state)
    {
        state.PauseTiming();

        for (size_t i = 0; i < (size_t) block; ++i)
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
            times[0].time ([&] { off.process (channels[0], block); });
            times[1].time ([&] { on.process (channels[1], block); });
            allocations += counter.getCount();
        }

        times[2].time ([&] { juceSide.process (channels[2], block); });
        times[3].time ([&] { zitaSide.process (channels[3], block); });

        for (size_t s = 0; s < 4; ++s)
            for (size_t i = 0; i < (size_t) block; ++i)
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

    for (int ours = 0; ours < 2; ++ours)
    {
        for (int theirs = 2; theirs < 4; ++theirs)
        {
            const auto prefix = std::string (names[ours]) + "Vs" + (theirs == 2 ? "Juce" : "Zita");
            state.counters[prefix + "Mean"] = ratio (times[ours].meanNs (n), times[theirs].meanNs (n));
            state.counters[prefix + "Worst"] = ratio (times[ours].worstNs(), times[theirs].worstNs());
        }
    }

    state.counters["allocations"] = (double) allocations;

    for (int s = 1; s < 4; ++s)
        state.counters[std::string (names[s]) + "LevelVsOff"] = energy[0] > 0.0 ? std::sqrt (energy[s] / energy[0]) : 0.0;
}

} // namespace kobu::bench::convolution
