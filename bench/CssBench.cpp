// The CSS engine beside Debian's LibSass: a style sheet of 200 rules parsed and built into
// sheets by ours and compiled by LibSass (plain CSS is valid SCSS), then the sheets of 500
// components looked up, once with empty caches and once from them.
//
//   build/bench/kobu_benchmarks --benchmark_filter=Css
//
// Counters (per iteration): "parseBuildNs" ours, "libSassNs" LibSass on the same text, "ratio"
// the two, ours over LibSass; "coldLookupNs" and "warmLookupNs" getForComponent for all 500
// components with the caches cleared and filled; "coldVsLibSass" the cold lookups over LibSass.

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Parser.h"

#include <benchmark/benchmark.h>

#include <sass.h>

#include <chrono>
#include <memory>

namespace kobu::bench
{

namespace cssBench
{
    using namespace kobu::simple_css;
    using Clock = std::chrono::steady_clock;

    constexpr int numRules = 200;
    constexpr int numPanels = 20;
    constexpr int numItemsPerPanel = 24;

    /** 200 rules of five kinds: classes, ids with a pseudo-class, ancestor chains, selector
        lists with a pseudo-element, and types with classes, each with the same ten
        declarations in varying values.
    */
    juce::String makeStyleSheet()
    {
        juce::String css;

        for (int i = 0; i < numRules; ++i)
        {
            const auto k = i / 5;

            switch (i % 5)
            {
                case 0:  css << ".item-" << k; break;
                case 1:  css << "#widget-" << k << ":hover"; break;
                case 2:  css << "div .panel-" << (k % numPanels) << " .item-" << k; break;
                case 3:  css << "button, .button-" << (k % 10) << "::before"; break;
                default: css << "p.text-" << (k % 30) << ":active, label"; break;
            }

            css << " {\n"
                << "  color: rgba(" << (i * 7 % 256) << ", " << (i * 13 % 256) << ", " << (i * 29 % 256) << ", 0.5);\n"
                << "  background-color: #" << juce::String::toHexString (0x102030 + i * 0x010203).paddedLeft ('0', 6) << ";\n"
                << "  margin: " << (i % 4) << "px 2px 3px 4px;\n"
                << "  border: 1px solid #abc;\n"
                << "  border-radius: " << (i % 8) << "px;\n"
                << "  width: calc(100% - " << (i % 20) << "px);\n"
                << "  font-size: " << (10 + i % 8) << "px;\n"
                << "  opacity: 0.8;\n"
                << "  --gap: " << (i % 6) << "px;\n"
                << "  transition: color 200ms ease-in;\n"
                << "}\n";
        }

        return css;
    }

    struct Root : public juce::Component,
                  public CSSRootComponent
    {
        Root() { setSize (800, 600); }
    };

    /** 20 panels of 24 items under a root: 500 components with the classes and ids that the
        rules name.
    */
    struct Tree
    {
        Tree()
        {
            root.animator.stopTimer();

            for (int p = 0; p < numPanels; ++p)
            {
                auto* panel = components.add (new juce::Component());
                setComponentSelectors (panel, { ".panel-" + juce::String (p), ".item-" + juce::String (p) });
                root.addAndMakeVisible (panel);

                for (int i = 0; i < numItemsPerPanel; ++i)
                {
                    const auto n = p * numItemsPerPanel + i;
                    juce::Component* item = (n % 6 == 0) ? new juce::TextButton() : new juce::Component();
                    components.add (item);

                    if (n % 6 == 3)
                        item->getProperties().set (ComponentPropertyIds::customType, "p");

                    setComponentSelectors (item, { ".item-" + juce::String (n % 40), ".text-" + juce::String (n % 30),
                                                   ".button-" + juce::String (n % 10), "#widget-" + juce::String (n % 100) });
                    panel->addAndMakeVisible (item);
                }
            }
        }

        ~Tree()
        {
            root.removeAllChildren();
        }

        /** The number of components that got a sheet. */
        int lookUpAll()
        {
            int found = 0;

            for (auto* c : components)
                found += root.css.getForComponent (c) != nullptr ? 1 : 0;

            return found;
        }

        Root root;
        juce::OwnedArray<juce::Component> components;
    };

    /** LibSass compiling the text; false when it reports an error. */
    bool compileWithLibSass (const std::string& text, size_t& outputLength)
    {
        auto* context = sass_make_data_context (sass_copy_c_string (text.c_str()));
        sass_option_set_output_style (sass_data_context_get_options (context), SASS_STYLE_NESTED);
        sass_compile_data_context (context);

        auto* result = sass_data_context_get_context (context);
        const auto ok = sass_context_get_error_status (result) == 0;
        const auto* output = sass_context_get_output_string (result);
        outputLength = output != nullptr ? std::strlen (output) : 0;

        sass_delete_data_context (context);
        return ok;
    }

    int parseAndBuild (const juce::String& text, StyleSheet::Collection& result)
    {
        Parser parser (text);

        if (parser.parse().failed())
            return -1;

        result = parser.createStyleSheets();
        return (int) parser.getRules().size();
    }
} // namespace cssBench

static void BM_CssParseBuildAndLookupBesideLibSass (benchmark::State& state)
{
    using namespace cssBench;

    const auto text = makeStyleSheet();
    const auto utf8 = text.toStdString();
    Tree tree;

    // Both sides must do their whole job before anything is timed.
    {
        size_t length = 0;

        if (! compileWithLibSass (utf8, length) || length == 0)
        {
            state.SkipWithError ("LibSass did not compile the style sheet");
            return;
        }

        StyleSheet::Collection collection;

        if (parseAndBuild (text, collection) != numRules)
        {
            state.SkipWithError ("the parser did not read every rule");
            return;
        }

        tree.root.setStyleSheets (std::move (collection));

        if (tree.lookUpAll() != tree.components.size())
        {
            state.SkipWithError ("a component got no style sheet");
            return;
        }
    }

    Clock::duration ours {}, theirs {}, cold {}, warm {};

    for (auto _ : state)
    {
        StyleSheet::Collection collection;
        size_t length = 0;

        const auto start = Clock::now();
        benchmark::DoNotOptimize (parseAndBuild (text, collection));
        const auto built = Clock::now();
        benchmark::DoNotOptimize (compileWithLibSass (utf8, length));
        const auto compiled = Clock::now();

        tree.root.setStyleSheets (std::move (collection));
        const auto installed = Clock::now();
        benchmark::DoNotOptimize (tree.lookUpAll());
        const auto coldEnd = Clock::now();
        benchmark::DoNotOptimize (tree.lookUpAll());
        const auto warmEnd = Clock::now();

        ours += built - start;
        theirs += compiled - built;
        cold += coldEnd - installed;
        warm += warmEnd - coldEnd;
    }

    const auto n = (double) state.iterations();
    auto ns = [n] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n; };

    state.counters["parseBuildNs"] = ns (ours);
    state.counters["libSassNs"] = ns (theirs);
    state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
    state.counters["coldLookupNs"] = ns (cold);
    state.counters["warmLookupNs"] = ns (warm);
    state.counters["coldVsLibSass"] = theirs.count() > 0 ? (double) cold.count() / (double) theirs.count() : 0.0;
}

BENCHMARK (BM_CssParseBuildAndLookupBesideLibSass)->Unit (benchmark::kMicrosecond);

} // namespace kobu::bench
