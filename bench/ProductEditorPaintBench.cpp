// BM_ProductEditorPaintBesideDefaultLookAndFeel: the product's editor painted as a host window
// paints it, beside the same components painted with JUCE's default look-and-feel.
//
// Each iteration makes a fresh editor of one instance (untimed) and times its first paint (the
// whole editor into an image, as the window's first paint is) and one repaint of all of it (the
// panels' recorded routines and every widget painted again). Beside it, a fresh editor whose
// every component is given a juce::LookAndFeel_V4, so that the knobs, choosers, buttons and
// menus are drawn by JUCE's default code instead of the interface's scripted look-and-feel; the
// panels replay the same routines on both sides. Under JUCE's look-and-feel a knob shows only
// its value box (the knob's text box takes its whole area), so that side draws less. Counters: "firstPaintMs", "repaintMs" (ours),
// "besideFirstPaintMs", "besideRepaintMs" and the ratios "firstPaintRatio", "repaintRatio"
// (ours over the default look-and-feel's). Needs a display (run it under xvfb-run without one).

#include "plugin/FrontendProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kobu::productEditorPaintBench
{

namespace
{
    using Clock = std::chrono::steady_clock;

    /** Gives the component and all its children the look-and-feel. */
    void giveEveryComponent (juce::Component& c, juce::LookAndFeel& laf)
    {
        c.setLookAndFeel (&laf);

        for (auto* child : c.getChildren())
            giveEveryComponent (*child, laf);
    }

    /** Takes back what giveEveryComponent() set, before the look-and-feel goes. */
    void takeFromEveryComponent (juce::Component& c)
    {
        c.setLookAndFeel (nullptr);

        for (auto* child : c.getChildren())
            takeFromEveryComponent (*child);
    }

    struct PaintTimes
    {
        Clock::duration firstPaint {}, repaint {};
    };

    /** A fresh editor (made untimed, then prepared by `prepare`), its first paint and one
        repaint of the whole of it.
    */
    void paintOnce (juce::AudioProcessor& instance, PaintTimes& times, const std::function<void (juce::Component&)>& prepare,
                    const std::function<void (juce::Component&)>& finish)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditor());

        if (editor == nullptr)
            return;

        prepare (*editor);

        const auto start = Clock::now();
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()));
        const auto end = Clock::now();

        times.firstPaint += middle - start;
        times.repaint += end - middle;

        finish (*editor);
    }

    double toMs (Clock::duration d, double n)
    {
        return std::chrono::duration<double, std::milli> (d).count() / n;
    }
} // namespace

void BM_ProductEditorPaintBesideDefaultLookAndFeel (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFromEmbeddedData());

    if (instance == nullptr || ! instance->hasEditor())
    {
        state.SkipWithError ("the product has no editor");
        return;
    }

    juce::LookAndFeel_V4 defaultLookAndFeel;
    PaintTimes ours, beside;

    for (auto _ : state)
    {
        paintOnce (*instance, ours, [] (juce::Component&) {}, [] (juce::Component&) {});
        paintOnce (*instance, beside,
                   [&defaultLookAndFeel] (juce::Component& c) { giveEveryComponent (c, defaultLookAndFeel); },
                   [] (juce::Component& c) { takeFromEveryComponent (c); });
    }

    const auto n = (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
    state.counters["firstPaintMs"] = toMs (ours.firstPaint, n);
    state.counters["repaintMs"] = toMs (ours.repaint, n);
    state.counters["besideFirstPaintMs"] = toMs (beside.firstPaint, n);
    state.counters["besideRepaintMs"] = toMs (beside.repaint, n);
    state.counters["firstPaintRatio"] = beside.firstPaint.count() > 0 ? (double) ours.firstPaint.count() / (double) beside.firstPaint.count() : 0.0;
    state.counters["repaintRatio"] = beside.repaint.count() > 0 ? (double) ours.repaint.count() / (double) beside.repaint.count() : 0.0;
}

} // namespace kobu::productEditorPaintBench

BENCHMARK (kobu::productEditorPaintBench::BM_ProductEditorPaintBesideDefaultLookAndFeel)->Unit (benchmark::kMillisecond);
