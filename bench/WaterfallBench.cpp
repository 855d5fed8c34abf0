// The wavetable waterfall's repaint beside stroking the same tables directly:
// - BM_WaterfallRepaintBesideStrokedPaths: a waterfall of 64 tables of 2,048 values at
//   800 x 300 with its background prerendered (so a repaint draws the image and the current
//   table) painted into an image, against the same 64 tables stroked as juce::Paths on a
//   juce::Graphics of the same image at each repaint.
// Counters: oursNs and besideNs per iteration, ratio (ours over JUCE's).
//
//   build/bench/kobu_benchmarks --benchmark_filter=Waterfall

#include "BesideCounters.h"

#include "identifiers/SharedIdentifiers.h"
#include "core/synth/WavetableSound.h"
#include "ui/panels/WaterfallComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace kobu::bench
{

namespace waterfallBench
{
    constexpr int numTables = 64, tableSize = 2048;

    WavetableSound::Ptr makeBenchSound()
    {
        std::vector<float> samples ((size_t) (numTables * tableSize));

        for (int k = 0; k < numTables; ++k)
        {
            const auto morph = (float) k / (float) (numTables - 1);

            for (int i = 0; i < tableSize; ++i)
            {
                const auto phase = (float) i / (float) tableSize;
                samples[(size_t) (k * tableSize + i)] = 0.8f * (std::sin (juce::MathConstants<float>::twoPi * phase) * (1.0f - morph)
                                                                + (2.0f * phase - 1.0f) * morph);
            }
        }

        juce::ValueTree child ("wavetable");
        child.setProperty (SamplePropertyIds::Root, 60, nullptr);
        child.setProperty ("amount", numTables, nullptr);
        child.setProperty ("data", juce::MemoryBlock (samples.data(), samples.size() * sizeof (float)), nullptr);

        juce::String error;
        return WavetableSound::create (child, 44100.0, error);
    }
} // namespace waterfallBench

static void BM_WaterfallRepaintBesideStrokedPaths (benchmark::State& state)
{
    using namespace waterfallBench;

    auto sound = makeBenchSound();
    WaterfallComponent wc (nullptr, nullptr, sound);
    wc.numDisplayTables = numTables;
    wc.setSize (800, 300);

    const auto position = 0.5f;
    wc.displayFunction = [sound, position] { return WaterfallComponent::DisplayData { position, sound }; };
    wc.timerCallback();

    juce::Image image (juce::Image::ARGB, 800, 300, true);
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            juce::Graphics g (image);
            wc.paint (g);
        },
        [&]
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff222222));
            g.setColour (juce::Colour (0x30ffffff));

            for (const auto& p : wc.getPaths())
                g.strokePath (p, stroke);
        });

        benchmark::DoNotOptimize (image.getPixelAt (400, 150));
    }

    if (wc.getPaths().size() != numTables)
        state.SkipWithError ("the waterfall made no paths");

    timer.report (state);
}

BENCHMARK (BM_WaterfallRepaintBesideStrokedPaths)->Unit (benchmark::kMicrosecond);

} // namespace kobu::bench
