// The blocking overlay's background: the picture made from a 1,600 x 1,000 snapshot of the
// editor as the overlay shows (noise, stack blurs of radius 6 and 10, fine noise), beside
// JUCE's juce::ImageConvolutionKernel Gaussian blurs of the same radii on the same snapshot,
// in one run. Counters: "oursNs", "besideNs", "ratio" (ours over JUCE's time) and
// "allocations" (both sides: each makes its output image).
//
//   build/bench/kobu_benchmarks --benchmark_filter=OverlayBackground

#include "plugin/ui/DeactiveOverlay.h"

#include "BesideCounters.h"

#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

namespace kobu::bench
{

namespace overlayBackgroundBench
{
    /** A snapshot with edges for the blurs to soften: coloured bands and a few rectangles. */
    juce::Image makeSnapshot()
    {
        juce::Image image (juce::Image::ARGB, 1600, 1000, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff252525));

        juce::Random r (7);

        for (int i = 0; i < 60; ++i)
        {
            g.setColour (juce::Colour (r.nextInt (256), r.nextInt (256), r.nextInt (256)));
            g.fillRect (r.nextInt (1500), r.nextInt (900), 20 + r.nextInt (200), 10 + r.nextInt (120));
        }

        return image;
    }

    void blurWithJuce (juce::Image& image, int radius)
    {
        juce::ImageConvolutionKernel kernel (2 * radius + 1);
        kernel.createGaussianBlur ((float) radius);
        kernel.applyToImage (image, image, image.getBounds());
    }
} // namespace overlayBackgroundBench

static void BM_OverlayBackgroundBesideJuceGaussianBlur (benchmark::State& state)
{
    const auto snapshot = overlayBackgroundBench::makeSnapshot();
    BesideTimer timer;

    for (auto _ : state)
    {
        juce::Image ours, theirs;

        timer.time ([&] { ours = DeactiveOverlay::createBackground (snapshot, 10, true); },
                    [&]
                    {
                        theirs = snapshot.createCopy();
                        overlayBackgroundBench::blurWithJuce (theirs, 6);
                        overlayBackgroundBench::blurWithJuce (theirs, 10);
                    });

        benchmark::DoNotOptimize (ours.getPixelAt (800, 500));
        benchmark::DoNotOptimize (theirs.getPixelAt (800, 500));
    }

    timer.report (state);
}

BENCHMARK (BM_OverlayBackgroundBesideJuceGaussianBlur)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace kobu::bench
