// The slider matrix of the modulation matrix beside plain JUCE sliders: a matrix of 16
// targets by 8 sources (128 intensity sliders) built, laid out and painted into an image,
// beside 128 juce::Slider built, laid out by a juce::Grid of 16 rows and 8 columns and painted
// into an image of the same size, in one run. Neither side has a CSS root: both paint with
// the default look-and-feel. Counters: each side's time per frame ("oursNs", "besideNs") and
// ours over JUCE's ("ratio").
//
//   build/bench/kobu_benchmarks --benchmark_filter=SliderMatrix

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/MatrixModulator.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/ui/mpe/SliderMatrix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace kobu::bench
{

static void BM_SliderMatrix_BesideJuceSlidersInAGrid (benchmark::State& state)
{
    constexpr int numTargets = 16, numSources = 8, width = 800, height = 16 * 38 + 80;

    const juce::ScopedJuceInitialiser_GUI gui;

    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
    mc.setMainSynthChain (root.get());

    auto* container = new GlobalModulatorContainer (&mc, "Globals", 8);
    root->getHandler()->add (container, nullptr);

    for (int i = 0; i < numSources; ++i)
        container->getModulatorChain()->getHandler()->add (new LfoModulator (&mc, "LFO " + juce::String (i + 1), Modulation::Raw), nullptr);

    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);

    for (int i = 0; i < numTargets; ++i)
        sine->getGainChain()->getHandler()->add (new MatrixModulator (&mc, "Target " + juce::String (i + 1), 8, Modulation::Gain), nullptr);

    // A connection in every other cell, so that half of the sliders show one.
    for (int t = 0; t < numTargets; ++t)
        for (int s = t % 2; s < numSources; s += 2)
            MatrixIds::Helpers::addConnection (container->getMatrixConnectionData(), "Target " + juce::String (t + 1), s,
                                               nullptr, { 0.5, 0 });

    juce::Image oursImage (juce::Image::ARGB, width, height, true), theirsImage (juce::Image::ARGB, width, height, true);

    using Clock = std::chrono::steady_clock;
    Clock::duration ours {}, theirs {};
    int rows = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();

        {
            SliderMatrix matrix (&mc, {});
            matrix.setBounds (0, 0, width, height);
            juce::Graphics g (oursImage);
            matrix.paintEntireComponent (g, false);
            rows = matrix.getNumRows();
        }

        const auto middle = Clock::now();

        {
            juce::Component parent;
            juce::OwnedArray<juce::Slider> sliders;
            juce::Grid grid;

            for (int i = 0; i < numSources; ++i)
                grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));

            for (int i = 0; i < numTargets; ++i)
                grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Px (38)));

            for (int i = 0; i < numTargets * numSources; ++i)
            {
                auto* s = sliders.add (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow));
                s->setRange (-1.0, 1.0);
                s->setValue ((i % 2) != 0 ? 0.5 : 0.0, juce::dontSendNotification);
                parent.addAndMakeVisible (s);
                grid.items.add (juce::GridItem (*s));
            }

            parent.setBounds (0, 0, width, height);
            grid.performLayout (parent.getLocalBounds().withTrimmedTop (80));

            juce::Graphics g (theirsImage);
            parent.paintEntireComponent (g, false);
        }

        const auto end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
    }

    // Building allocates on both sides: no allocation counter here.
    const auto n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["oursNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (ours).count() / n;
    state.counters["besideNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirs).count() / n;
    state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
    state.counters["rows"] = rows;

    mc.setMainSynthChain (nullptr);
    root.reset();
}

BENCHMARK (BM_SliderMatrix_BesideJuceSlidersInAGrid)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
