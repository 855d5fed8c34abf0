// The code editor typing at many carets beside the bare code document: one character typed
// at 100 carets of a 10,000-line document, beside juce::CodeDocument::insertText at the same
// positions.
//
//   build/bench/kobu_benchmarks --benchmark_filter=TextEditor
//
// Counters (per iteration): "insertNs" our insert at every caret, "codeDocumentNs" the code
// document's own inserts, "insertRatio" ours over the code document's.

#include "markdown/ui/codeeditor/FullEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace textEditorBench
{
    using Clock = std::chrono::steady_clock;

    juce::String makeDocument()
    {
        juce::String text;

        for (int i = 0; i < 10000; ++i)
            text << "    var value" << i << " = compute (" << i << ", \"text\");\n";

        return text;
    }

    juce::Array<vesk::TextSpan> carets()
    {
        juce::Array<vesk::TextSpan> spans;

        for (int i = 0; i < 100; ++i)
            spans.add ({ { i * 100, 8 }, { i * 100, 8 } });

        return spans;
    }
} // namespace textEditorBench

static void TextEditorTypingAtManyCarets (benchmark::State& state)
{
    using namespace textEditorBench;
    const auto text = makeDocument();
    Clock::duration ours {}, theirs {};

    vesk::FullEditor panel;
    juce::CodeDocument plain;

    for (auto _ : state)
    {
        state.PauseTiming();
        panel.codeDocument.replaceAllContent (text);
        panel.codeDocument.clearUndoHistory();
        panel.document.replaceSelections (carets());
        plain.replaceAllContent (text);
        plain.clearUndoHistory();
        state.ResumeTiming();

        auto t0 = Clock::now();
        panel.editor.insert ("x");
        auto t1 = Clock::now();
        ours += t1 - t0;

        t0 = Clock::now();

        for (int i = 0; i < 100; ++i)
            plain.insertText (juce::CodeDocument::Position (plain, i * 100, 8 + 0), "x");

        t1 = Clock::now();
        theirs += t1 - t0;
    }

    const auto n = (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
    const auto oursNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (ours).count() / n;
    const auto theirsNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirs).count() / n;
    state.counters["insertNs"] = oursNs;
    state.counters["codeDocumentNs"] = theirsNs;
    state.counters["insertRatio"] = theirsNs > 0.0 ? oursNs / theirsNs : 0.0;
}

BENCHMARK (TextEditorTypingAtManyCarets)->Unit (benchmark::kMillisecond)->Iterations (20);

} // namespace kobu::bench
