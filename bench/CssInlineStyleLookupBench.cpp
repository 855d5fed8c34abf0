// The sheet of a component with a "style" and an "inline-style" text looked up, as every
// flexbox of a dialog is looked up again after its page changed.
//
// BM_CssInlineStyleLookupBesideParser: 200 components under a root with a small style sheet,
// each with one of 8 "style" texts and one of 4 "inline-style" texts; one iteration drops the
// components' cached sheets and looks up all 200 again, beside the CSS parser reading the 200
// pairs of texts once each, which is what a lookup cost when every lookup parsed its texts.
//
//   build/bench/kobu_benchmarks --benchmark_filter=CssInlineStyle
//
// Counters (per iteration): "oursNs" the 200 lookups, "besideNs" the 400 parses, "ratio" ours
// over the parses.

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Parser.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace cssInlineStyleBench
{
    using namespace kobu::simple_css;
    using Clock = std::chrono::steady_clock;

    constexpr int numComponents = 200;

    const char* const styleTexts[] = {
        "display: flex; flex-direction: column; gap: 10px; padding: 4px 8px;",
        "display: flex; flex-direction: row; flex-wrap: wrap; width: 100%; height: auto;",
        "width: 100%; flex-grow: 1; display: flex; margin: 2px;",
        "height: 32px; width: auto; background: rgba(0, 0, 0, 0.1); border-radius: 3px;",
        "display: flex; align-items: center; justify-content: space-between; gap: 5px;",
        "width: 128px; height: 24px; font-size: 13px; color: #dddddd;",
        "flex-grow: 0; width: 80px; text-align: left; padding: 0px 10px;",
        "display: flex; flex-direction: column; width: 100%; height: 100%; --gap: 4px;"
    };

    const char* const inlineTexts[] = {
        "color: white; padding: 10px; text-align: left;",
        "background-color: #333; border: 1px solid #888; transition: color 200ms ease-in;",
        "margin-top: 5px; min-height: 20px; font-weight: bold;",
        "opacity: 0.8; box-shadow: 0px 2px 4px rgba(0, 0, 0, 0.5);"
    };

    struct Root : public juce::Component,
                  public CSSRootComponent
    {
        Root() { setSize (800, 600); }
    };

    struct Tree
    {
        Tree()
        {
            root.animator.stopTimer();
            (void) root.setStyleSheets ("* { color: #eeeeee; font-size: 14px; } .row { padding: 2px; } #item-3 { color: red; }");

            for (int i = 0; i < numComponents; ++i)
            {
                auto* c = components.add (new juce::Component());
                setComponentSelectors (c, { ".row", "#item-" + juce::String (i % 10) });
                c->getProperties().set (ComponentPropertyIds::style, styleText (i));
                c->getProperties().set (ComponentPropertyIds::inlineStyle, inlineText (i));
                root.addAndMakeVisible (c);
            }
        }

        ~Tree()
        {
            root.removeAllChildren();
        }

        static juce::String styleText (int i)   { return styleTexts[i % (int) std::size (styleTexts)]; }
        static juce::String inlineText (int i)  { return inlineTexts[i % (int) std::size (inlineTexts)]; }

        /** The number of components that got a sheet, their cached sheets dropped first. */
        int lookUpAll()
        {
            root.css.clearCache();
            int found = 0;

            for (auto* c : components)
                found += root.css.getForComponent (c) != nullptr ? 1 : 0;

            return found;
        }

        Root root;
        juce::OwnedArray<juce::Component> components;
    };

    /** Parses the texts of every component as a lookup reads them; the number of rules. */
    int parseAll()
    {
        int rules = 0;

        for (int i = 0; i < numComponents; ++i)
        {
            for (const auto& text : { "element(1){ " + Tree::styleText (i) + " }", "element(1){" + Tree::inlineText (i) + "}" })
            {
                Parser parser (text);

                if (parser.parse().wasOk())
                    rules += parser.createStyleSheets().list.size();
            }
        }

        return rules;
    }
} // namespace cssInlineStyleBench

static void BM_CssInlineStyleLookupBesideParser (benchmark::State& state)
{
    using namespace cssInlineStyleBench;

    Tree tree;

    if (tree.lookUpAll() != numComponents || parseAll() != 2 * numComponents)
    {
        state.SkipWithError ("a component got no sheet, or a text did not parse");
        return;
    }

    Clock::duration ours {}, beside {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (tree.lookUpAll());
        const auto looked = Clock::now();
        benchmark::DoNotOptimize (parseAll());
        const auto parsed = Clock::now();

        ours += looked - start;
        beside += parsed - looked;
    }

    const auto n = (double) state.iterations();
    auto ns = [n] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n; };

    state.counters["oursNs"] = ns (ours);
    state.counters["besideNs"] = ns (beside);
    state.counters["ratio"] = beside.count() > 0 ? (double) ours.count() / (double) beside.count() : 0.0;
}

BENCHMARK (BM_CssInlineStyleLookupBesideParser)->Unit (benchmark::kMicrosecond);

} // namespace kobu::bench
