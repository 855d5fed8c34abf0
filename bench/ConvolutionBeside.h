#pragma once

// The two convolutions that ours is timed beside: JUCE's juce::dsp::Convolution (uniformly
// partitioned, no latency) and zita-convolver's Convproc (its own partition threads, the block
// as its smallest partition, called in its synchronous mode, which waits for those threads; its
// latency is one block), and the mean and worst time of a block.

#include <juce_dsp/juce_dsp.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>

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

} // namespace kobu::bench::convolution
