// The CSS engine's painting and flex layout beside JUCE's own:
// - a 200 x 40 button with radius, gradient, drop and inset shadow painted by the renderer,
//   cold (a new target, so its shadows are blurred again) and warm (the cached masks), beside
//   LookAndFeel_V4::drawButtonBackground plus DropShadow::drawForPath of the same shape;
// - 500 flex children laid out by a FlexboxComponent from their sheets, beside
//   juce::FlexBox::performLayout on the same items.
//
//   build/bench/kobu_benchmarks --benchmark_filter=CssPaint
//
// Counters (per iteration): "coldNs", "warmNs", "juceNs" and the ratios "coldRatio" and
// "warmRatio" (ours over JUCE's); for the layout "oursNs", "juceNs" and "ratio".

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/FlexboxComponent.h"
#include "ui/css/Renderer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace cssPaintingBench
{
    using namespace kobu::simple_css;
    using Clock = std::chrono::steady_clock;

    struct Root : public juce::Component, public CSSRootComponent
    {
    };

    double nsOf (Clock::duration d, double n)
    {
        return n > 0.0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n : 0.0;
    }
} // namespace cssPaintingBench

void BM_CssPaintButtonBesideJuce (benchmark::State& state)
{
    using namespace cssPaintingBench;

    Root root;
    root.setSize (220, 60);
    (void) root.setStyleSheets ("button { border-radius: 6px; background: linear-gradient(#FF5A9AE8, #FF2A5A90);"
                                "  box-shadow: 0px 2px 6px #A0000000, inset 0px 1px 3px #80FFFFFF; }");

    juce::OwnedArray<juce::TextButton> buttons;
    juce::Image image (juce::Image::ARGB, 220, 60, true);
    juce::LookAndFeel_V4 v4;
    juce::DropShadow shadow (juce::Colour (0xa0000000), 6, { 0, 2 });

    juce::Path shape;
    shape.addRoundedRectangle (10.0f, 10.0f, 200.0f, 40.0f, 6.0f);

    Clock::duration cold {}, warm {}, juceTime {};

    for (auto _ : state)
    {
        auto* b = buttons.add (new juce::TextButton ("x"));
        root.addAndMakeVisible (b);
        b->setBounds (10, 10, 200, 40);
        auto sheet = root.css.getForComponent (b);

        for (int pass = 0; pass < 2; ++pass)
        {
            juce::Graphics g (image);
            const auto t0 = Clock::now();
            Renderer r (b, &root.stateWatcher);
            root.stateWatcher.checkChanges ({ b }, sheet, 0);
            r.drawBackground (g, b->getLocalBounds().toFloat(), sheet);
            (pass == 0 ? cold : warm) += Clock::now() - t0;
        }

        {
            juce::Graphics g (image);
            const auto t0 = Clock::now();
            shadow.drawForPath (g, shape);
            v4.drawButtonBackground (g, *b, juce::Colours::blue, false, false);
            juceTime += Clock::now() - t0;
        }

        root.removeChildComponent (b);
        buttons.removeLast();
        benchmark::DoNotOptimize (image.getPixelAt (20, 20));
    }

    const auto n = (double) state.iterations();
    state.counters["coldNs"] = nsOf (cold, n);
    state.counters["warmNs"] = nsOf (warm, n);
    state.counters["juceNs"] = nsOf (juceTime, n);
    state.counters["coldRatio"] = juceTime.count() > 0 ? (double) cold.count() / (double) juceTime.count() : 0.0;
    state.counters["warmRatio"] = juceTime.count() > 0 ? (double) warm.count() / (double) juceTime.count() : 0.0;
}

void BM_CssPaintFlexLayoutBesideJuce (benchmark::State& state)
{
    using namespace cssPaintingBench;

    Root root;
    root.setSize (2000, 2000);
    (void) root.setStyleSheets ("#box { display: flex; flex-wrap: wrap; gap: 4px; }"
                                ".item { width: 60px; height: 20px; flex-grow: 1; }");

    FlexboxComponent box { Selector ("#box") };
    root.addAndMakeVisible (box);
    juce::OwnedArray<juce::Component> items;

    for (int i = 0; i < 500; ++i)
    {
        auto* c = items.add (new juce::Component());
        setComponentSelectors (c, { ".item" });
        box.addFlexItem (*c);
    }

    box.setBounds (root.getLocalBounds());
    box.setCSS (root.css);

    juce::FlexBox plain;
    plain.flexWrap = juce::FlexBox::Wrap::wrap;
    plain.alignItems = juce::FlexBox::AlignItems::center;
    plain.alignContent = juce::FlexBox::AlignContent::center;

    for (auto* c : items)
        plain.items.add (juce::FlexItem (*c).withWidth (60.0f).withHeight (20.0f).withFlex (1.0f).withMargin (2.0f));

    Clock::duration ours {}, juceTime {};
    int width = 1000;

    for (auto _ : state)
    {
        width = width == 1000 ? 1001 : 1000;   // a new size every time: the layout runs in full
        const auto t0 = Clock::now();
        box.setSize (width, 2000);
        const auto t1 = Clock::now();
        plain.performLayout (juce::Rectangle<float> (0.0f, 0.0f, (float) width, 2000.0f));
        const auto t2 = Clock::now();
        ours += t1 - t0;
        juceTime += t2 - t1;
    }

    const auto n = (double) state.iterations();
    state.counters["oursNs"] = nsOf (ours, n);
    state.counters["juceNs"] = nsOf (juceTime, n);
    state.counters["ratio"] = juceTime.count() > 0 ? (double) ours.count() / (double) juceTime.count() : 0.0;
}

BENCHMARK (BM_CssPaintButtonBesideJuce)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CssPaintFlexLayoutBesideJuce)->Unit (benchmark::kMicrosecond);

} // namespace kobu::bench
