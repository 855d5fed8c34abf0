// The markdown parser and renderer beside reference implementations: a page of 5,000 lines
// parsed by ours and by Debian's libcmark, its first layout at width 800 beside juce::TextLayout
// of the same paragraphs, and a repaint after a scroll.
//
//   build/bench/kobu_benchmarks --benchmark_filter=Markdown
//
// Counters (per iteration): "parseNs" ours, "cmarkNs" libcmark on the same text, "parseRatio"
// ours over libcmark; "layoutNs" our first layout, "textLayoutNs" juce::TextLayout of the
// paragraphs' attributed texts, "layoutRatio"; "repaintNs" a draw of a 600-pixel view after
// a scroll, "elementsDrawn" the elements it painted and "elements" the document's count.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"

#include <benchmark/benchmark.h>

#include <cmark.h>

#include <chrono>

namespace kobu::bench
{

namespace markdownBench
{
    using Clock = std::chrono::steady_clock;

    /** About 5,000 lines: headlines, paragraphs with inline markup, lists, code and tables. */
    juce::String makePage()
    {
        juce::String page;

        for (int i = 0; i < 250; ++i)
        {
            page << "## Section " << i << "\n\n"
                 << "A paragraph with **bold**, *italic*, `code` and a [link](/docs/page-" << i << ") that runs on\n"
                 << "over a second line of the same paragraph.\n\n"
                 << "- first item\n- second item with `code`\n- third\n\n"
                 << "```cpp\nint x = " << i << ";\nreturn x;\n```\n\n"
                 << "| A | B |\n| --- | --- |\n| 1 | 2 |\n\n"
                 << "> A remark\n\n";
        }

        return page;
    }

    double nsPerIteration (Clock::duration d, benchmark::State& state)
    {
        return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
    }
} // namespace markdownBench

static void MarkdownParseLayoutAndRepaint (benchmark::State& state)
{
    using namespace markdownBench;
    const auto page = makePage();
    const auto utf8 = page.toStdString();
    Clock::duration parse {}, cmark {}, layout {}, textLayout {}, repaint {};
    int drawn = 0, numElements = 0;

    juce::Image image (juce::Image::ARGB, 800, 600, true);

    for (auto _ : state)
    {
        auto t0 = Clock::now();
        MarkdownRenderer renderer ({});
        renderer.setText (page);
        auto t1 = Clock::now();
        auto* doc = cmark_parse_document (utf8.data(), utf8.size(), CMARK_OPT_DEFAULT);
        auto t2 = Clock::now();
        cmark_node_free (doc);

        const auto t3 = Clock::now();
        const auto height = renderer.getHeightForWidth (800.0f);
        const auto t4 = Clock::now();

        for (auto* e : renderer.getElements())
            if (auto* text = dynamic_cast<MarkdownParser::TextBlock*> (e))
            {
                juce::TextLayout l;
                l.createLayout (text->content, 800.0f);
                benchmark::DoNotOptimize (l.getHeight());
            }

        const auto t5 = Clock::now();

        {
            juce::Graphics g (image);
            const juce::Rectangle<float> total (0.0f, 0.0f, 800.0f, height);
            renderer.draw (g, {}, total);   // the first draw after a layout paints everything

            const auto t6 = Clock::now();
            g.setOrigin ({ 0, -2000 });
            renderer.draw (g, { 0, 2000, 800, 600 }, total);
            repaint += Clock::now() - t6;
        }

        drawn = renderer.getNumElementsDrawnLastTime();
        numElements = renderer.getNumElements();
        parse += t1 - t0;
        cmark += t2 - t1;
        layout += t4 - t3;
        textLayout += t5 - t4;
    }

    state.counters["parseNs"] = nsPerIteration (parse, state);
    state.counters["cmarkNs"] = nsPerIteration (cmark, state);
    state.counters["parseRatio"] = (double) parse.count() / (double) juce::jmax ((Clock::rep) 1, cmark.count());
    state.counters["layoutNs"] = nsPerIteration (layout, state);
    state.counters["textLayoutNs"] = nsPerIteration (textLayout, state);
    state.counters["layoutRatio"] = (double) layout.count() / (double) juce::jmax ((Clock::rep) 1, textLayout.count());
    state.counters["repaintNs"] = nsPerIteration (repaint, state);
    state.counters["elementsDrawn"] = drawn;
    state.counters["elements"] = numElements;
}

BENCHMARK (MarkdownParseLayoutAndRepaint)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
