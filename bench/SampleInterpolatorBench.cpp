// The streaming voice's interpolation kernel on its own, in the cache: one call renders a block
// of 512 samples at a constant step from a position that walks through a sample of 32,768.
//
// BM_SampleInterpolatorConstantStep/<level>/<step x 1000>: stereo 16-bit data (the product's
// voices), at the vector level given (0 scalar, 1 SSE2, 2 AVX2, 3 AVX-512; a level the
// processor lacks is skipped). items_per_second counts output samples.
//
// BM_SampleInterpolatorBesideJuce/<step x 1000>: mono float data at the best level beside
// juce::LinearInterpolator on the same input; ratio = our time / JUCE's (JUCE keeps its own
// running position in single steps, so the two outputs are close but not the same).

#include "BesideCounters.h"

#include "streaming/codec/StreamFormat.h"
#include "streaming/loader/SampleInterpolator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

namespace
{

constexpr int interpolatorBlock = 512;
constexpr int interpolatorDataSize = 32768;

template <typename Sample>
std::vector<Sample> interpolatorData (unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<Sample> d ((size_t) interpolatorDataSize);

    for (auto& v : d)
    {
        if constexpr (std::is_same_v<Sample, float>)
            v = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
        else
            v = (std::int16_t) std::uniform_int_distribution<int> (-32768, 32767) (random);
    }

    return d;
}

void BM_SampleInterpolatorConstantStep (benchmark::State& state)
{
    using Level = kobu::SampleInterpolator::Level;
    const auto level = (Level) state.range (0);
    const double step = (double) state.range (1) / 1000.0;

    if (mavo::capVectorLevel (level, kobu::SampleInterpolator::getBestLevel()) != level)
    {
        state.SkipWithError ("this processor lacks the level");
        return;
    }

    const auto d0 = interpolatorData<std::int16_t> (1);
    const auto d1 = interpolatorData<std::int16_t> (2);
    std::vector<float> left ((size_t) interpolatorBlock), right ((size_t) interpolatorBlock);
    const int advance = (int) std::ceil ((double) interpolatorBlock * step) + 1;
    const double frac = 0.37;
    int offset = 0;

    for (auto _ : state)
    {
        if (offset + advance + 1 >= interpolatorDataSize)
            offset = 0;

        const int limit = interpolatorDataSize - offset - 1;
        benchmark::DoNotOptimize (kobu::SampleInterpolator::renderConstantStep (level, d0.data() + offset, d1.data() + offset,
                                                                                left.data(), right.data(), interpolatorBlock,
                                                                                frac, step, limit));
        benchmark::ClobberMemory();
        offset += advance - 1;
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * interpolatorBlock);
}

BENCHMARK (BM_SampleInterpolatorConstantStep)->ArgsProduct ({ { 0, 1, 2, 3 }, { 500, 919, 1000, 1500, 3000 } });

void BM_SampleInterpolatorBesideJuce (benchmark::State& state)
{
    const double step = (double) state.range (0) / 1000.0;
    const auto d = interpolatorData<float> (3);
    std::vector<float> ours ((size_t) interpolatorBlock), theirs ((size_t) interpolatorBlock);
    const int advance = (int) std::ceil ((double) interpolatorBlock * step) + 1;
    const auto level = kobu::SampleInterpolator::getBestLevel();
    juce::LinearInterpolator juceInterpolator;
    kobu::bench::BesideTimer timer;
    int offset = 0;

    for (auto _ : state)
    {
        if (offset + advance + 1 >= interpolatorDataSize)
        {
            offset = 0;
            juceInterpolator.reset();
        }

        const float* input = d.data() + offset;
        const int limit = interpolatorDataSize - offset - 1;

        timer.time ([&]
                    {
                        benchmark::DoNotOptimize (kobu::SampleInterpolator::renderConstantStep (level, input, input, ours.data(), nullptr,
                                                                                                interpolatorBlock, 0.0, step, limit));
                        benchmark::ClobberMemory();
                    },
                    [&]
                    {
                        benchmark::DoNotOptimize (juceInterpolator.process (step, input, theirs.data(), interpolatorBlock));
                        benchmark::ClobberMemory();
                    });

        offset += advance - 1;
    }

    timer.report (state);
    state.SetItemsProcessed ((int64_t) state.iterations() * interpolatorBlock);
}

BENCHMARK (BM_SampleInterpolatorBesideJuce)->Arg (919)->Arg (1500);

} // namespace
