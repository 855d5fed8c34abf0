// The add of a voice's span into its synth's buffer on its own, in the cache.
//
// BM_VoiceSpanAdder/<level>/<samples>: one stereo span added at the level given (0 plain,
// 1 AVX2, 2 AVX-512; a level the processor lacks is skipped), for the spans of a block cut by
// events (8 and 85 samples) and a whole block (512). items_per_second counts samples a channel.

#include "core/synth/VoiceSpanAdder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void BM_VoiceSpanAdder (benchmark::State& state)
{
    using Level = kobu::VoiceSpanAdder::Level;
    const auto level = (Level) state.range (0);
    const int numSamples = (int) state.range (1);

    if ((int) level > (int) kobu::VoiceSpanAdder::getBestLevel())
    {
        state.SkipWithError ("this processor lacks the level");
        return;
    }

    std::vector<float> left (512, 0.0f), right (512, 0.0f), sourceLeft (512, 1.0e-7f), sourceRight (512, -1.0e-7f);

    for (auto _ : state)
    {
        kobu::VoiceSpanAdder::addStereo (level, left.data(), right.data(), sourceLeft.data(), sourceRight.data(), numSamples);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * numSamples);
}

} // namespace

BENCHMARK (BM_VoiceSpanAdder)->ArgsProduct ({ { 0, 1, 2 }, { 8, 85, 512 } });
