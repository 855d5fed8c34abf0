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

    timeBesideJuceAndZita (state, blockSize, off, on, juceSide, zitaSide);
}

// Ten seconds of audio per block size.
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/64")->Arg (64)->Iterations (480000 / 64);
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/128")->Arg (128)->Iterations (480000 / 128);
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/256")->Arg (256)->Iterations (480000 / 256);
BENCHMARK (ConvolutionBeside)->Name ("ConvolutionBeside/512")->Arg (512)->Iterations (480000 / 512);

} // namespace vantra::convolutionBench
