// A stretched voice's audio-thread cost per block of 512 stereo output samples at 48 kHz: each
// stretch engine (0: the default "signalsmith" engine over SoundTouch, 1: "rubberband" over
// Rubber Band's real-time mode) at several time ratios and with a transposition, beside the work
// of an unstretched voice (reading its source at a pitch with linear interpolation) as the
// reference cost. "budgetShare" is the block's time as a share of the 10.67 ms that 512 samples
// last, "toUnstretched" the block's time over the unstretched voice's (measured once per run);
// "allocations" must stay 0.

#include "streaming/stretch/TimeStretcher.h"
#include "streaming/stretch/rubber_band_stretcher.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace kobu::stretchBench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int sourceLength = 1 << 18;

juce::AudioBuffer<float> makeSource()
{
    juce::AudioBuffer<float> source (2, sourceLength + 2 * blockSize * 2);

    for (int i = 0; i < source.getNumSamples(); ++i)
    {
        source.setSample (0, i, 0.4f * std::sin (0.031f * (float) i) + 0.1f * std::sin (0.29f * (float) i));
        source.setSample (1, i, 0.4f * std::sin (0.017f * (float) i) + 0.1f * std::sin (0.23f * (float) i));
    }

    return source;
}

void setBudgetShare (benchmark::State& state, double secondsPerBlock)
{
    state.counters["budgetShare"] = secondsPerBlock / (blockSize / sampleRate);
}

/** The unstretched voice's work for one block at a pitch: the reference cost. */
void renderUnstretched (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& output, double& position)
{
    constexpr double pitch = 1.3;

    for (int c = 0; c < 2; ++c)
    {
        const auto* in = source.getReadPointer (c);
        auto* out = output.getWritePointer (c);
        auto p = position;

        for (int i = 0; i < blockSize; ++i)
        {
            const auto index = (int) p;
            const auto fraction = (float) (p - index);
            out[i] = in[index] + fraction * (in[index + 1] - in[index]);
            p += pitch;
        }
    }

    position += blockSize * pitch;

    if (position >= sourceLength)
        position = 0.0;
}

/** The unstretched voice's time per block, measured once per run over many blocks. */
double unstretchedSecondsPerBlock()
{
    static const auto seconds = []
    {
        const auto source = makeSource();
        juce::AudioBuffer<float> output (2, blockSize);
        double position = 0.0;
        constexpr int numBlocks = 20000;

        const auto t0 = std::chrono::steady_clock::now();

        for (int i = 0; i < numBlocks; ++i)
        {
            renderUnstretched (source, output, position);
            benchmark::DoNotOptimize (output.getReadPointer (1)[blockSize - 1]);
        }

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count() / numBlocks;
    }();

    return seconds;
}

/** engine: 0 the default, 1 the Rubber Band engine; ratio: input samples per output sample
    (the time ratio); semitones: transposition.
*/
void BM_StretchedVoiceBlock (benchmark::State& state)
{
    const auto ratio = (double) state.range (1) / 1000.0;
    const auto semitones = (double) state.range (2);

    TimeStretcher stretcher (true);
    stretcher.configure (2, sampleRate);
    stretcher.setResampleBuffer (1.0, nullptr, 0);

    std::unique_ptr<timestretch_engine_base> rubberBand;
    timestretch_engine_base* engine = stretcher.getEngine();

    if (state.range (0) == 1)
    {
        rubberBand = std::make_unique<rubber_band_stretcher>();
        rubberBand->configure (2, sampleRate);
        rubberBand->reset();
        engine = rubberBand.get();
    }

    engine->setTransposeSemitones (semitones, 0.0);
    state.SetLabel (engine->getEngineId().toString().toStdString());

    const auto source = makeSource();
    juce::AudioBuffer<float> output (2, blockSize);
    double position = rubberBand != nullptr ? 0.0 : stretcher.skipLatency (source.getArrayOfReadPointers(), ratio);
    int allocations = 0;
    double seconds = 0.0;
    int64_t blocks = 0;

    for (auto _ : state)
    {
        const auto start = (int) position;
        const auto numInput = (int) (position + blockSize * ratio) - start;
        const float* in[2] = { source.getReadPointer (0, start), source.getReadPointer (1, start) };

        const auto t0 = std::chrono::steady_clock::now();
        {
            test::ScopedAllocationCounter counter;
            engine->process (in, numInput, output.getArrayOfWritePointers(), blockSize);
            allocations += counter.getCount();
        }
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        ++blocks;

        benchmark::DoNotOptimize (output.getReadPointer (0)[blockSize - 1]);
        position += blockSize * ratio;

        if (position >= sourceLength)
            position = 0.0;
    }

    state.counters["allocations"] = allocations;
    const auto perBlock = blocks > 0 ? seconds / (double) blocks : 0.0;
    setBudgetShare (state, perBlock);
    state.counters["toUnstretched"] = perBlock / unstretchedSecondsPerBlock();
}

BENCHMARK (BM_StretchedVoiceBlock)
    ->ArgNames ({ "engine", "ratio_x1000", "semitones" })
    ->ArgsProduct ({ { 0, 1 }, { 1000, 500, 2000, 62 }, { 0 } })
    ->Args ({ 0, 1000, 7 })->Args ({ 1, 1000, 7 })->Args ({ 0, 2000, 12 })->Args ({ 1, 2000, 12 })
    ->Unit (benchmark::kMicrosecond);

/** The reference: an unstretched voice's block, its source read at a pitch with linear
    interpolation.
*/
void BM_UnstretchedVoiceBlock (benchmark::State& state)
{
    const auto source = makeSource();
    juce::AudioBuffer<float> output (2, blockSize);
    double position = 0.0;
    double seconds = 0.0;
    int64_t blocks = 0;

    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        renderUnstretched (source, output, position);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        ++blocks;
        benchmark::DoNotOptimize (output.getReadPointer (1)[blockSize - 1]);
    }

    setBudgetShare (state, blocks > 0 ? seconds / (double) blocks : 0.0);
}

BENCHMARK (BM_UnstretchedVoiceBlock)->Unit (benchmark::kMicrosecond);

} // namespace kobu::stretchBench
