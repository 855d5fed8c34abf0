// The framework's knob painter beside JUCE's own knob: 1,000 knobs of 48 x 48 painted into an
// image with GlobalKobuLookAndFeel::paintModulationKnob and with
// juce::LookAndFeel_V4::drawRotarySlider, in one run. Counters: "ratio" (ours over JUCE's
// time), "allocationsPerPaint" and "juceAllocationsPerPaint" (heap calls of one knob paint).
//
//   build/bench/kobu_benchmarks --benchmark_filter=KnobPaint

#include "ui/laf/GlobalKobuLookAndFeel.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

// Each iteration paints the same grid of knobs twice through one Graphics context, first with our
// painter and then with JUCE's, and reads the clock before, between and after the two loops. Times
// and heap counts add up over the whole run and are divided by the number of painted knobs only at
// the end, so the per-knob counters are averages. Both loops derive cell and value from the index
// in the same way, which keeps the two sides comparable.
static void BM_KnobPaint_BesideJuceRotarySlider (benchmark::State& state)
{
    constexpr int numKnobs = 1000, size = 48, columns = 40;

    // 1000 / 40 gives 25 rows, so the image is 1920 x 1200. The division must stay exact: a
    // partial last row would be painted outside the image.
    juce::Image image (juce::Image::ARGB, columns * size, (numKnobs / columns) * size, true);
    GlobalKobuLookAndFeel ours;
    juce::LookAndFeel_V4 juceLaf;

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setSize (size, size);
    slider.setLookAndFeel (&juceLaf);

    const auto params = slider.getRotaryParameters();

    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {}, theirsTime {};
    int64_t oursAllocations = 0, theirsAllocations = 0, paints = 0;

    for (auto _ : state)
    {
        juce::Graphics g (image);

        const auto start = Clock::now();

        {
            test::ScopedAllocationCounter counter;

            for (int i = 0; i < numKnobs; ++i)
            {
                ModulationDisplayValue v;
                // The remainder runs from 0 to 100, so both ends of the range are painted; knob
                // 250 gets 48 / 100 = 0.48.
                v.valueNormalized = (double) (i % 101) / 100.0;
                v.scaledValue = v.valueNormalized;

                // Knob 85 sits in column 5 of row 2, at x = 240 and y = 96.
                const juce::Rectangle<float> area ((float) ((i % columns) * size), (float) ((i / columns) * size), (float) size, (float) size);
                ours.paintModulationKnob (g, false, false, false, true, area, v);
            }

            oursAllocations += counter.getCount();
        }

        const auto middle = Clock::now();

        {
            test::ScopedAllocationCounter counter;

            for (int i = 0; i < numKnobs; ++i)
            {
                const auto pos = (float) (i % 101) / 100.0f;
                juceLaf.drawRotarySlider (g, (i % columns) * size, (i / columns) * size, size, size, pos,
                                          params.startAngleRadians, params.endAngleRadians, slider);
            }

            theirsAllocations += counter.getCount();
        }

        const auto end = Clock::now();
        oursTime += middle - start;
        theirsTime += end - middle;
        paints += numKnobs;
    }

    // The slider doesn't own its look-and-feel, so the pointer is cleared while juceLaf still
    // exists.
    slider.setLookAndFeel (nullptr);

    // The floor of 1 avoids a division by zero when no iteration ran.
    const auto n = (double) juce::jmax ((int64_t) 1, paints);
    state.counters["oursNsPerKnob"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (oursTime).count() / n;
    state.counters["juceNsPerKnob"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirsTime).count() / n;
    state.counters["ratio"] = theirsTime.count() > 0 ? (double) oursTime.count() / (double) theirsTime.count() : 0.0;
    state.counters["allocationsPerPaint"] = (double) oursAllocations / n;
    state.counters["juceAllocationsPerPaint"] = (double) theirsAllocations / n;
}

BENCHMARK (BM_KnobPaint_BesideJuceRotarySlider)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
