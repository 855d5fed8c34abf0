// The documentation database's rebuild beside libcmark: a generated folder of 2,000 pages
// scanned into the database (every page parsed for its front matter and headlines), beside
// libcmark parsing the same files after reading them.
//
//   build/bench/kobu_benchmarks --benchmark_filter=MarkdownDataBase
//
// Counters (per iteration): "rebuildNs" our rebuild, "cmarkNs" reading and parsing every page
// with libcmark, "rebuildRatio" ours over libcmark; "items" the items in the database.
//
// The search of the documentation preview over the same database: one keystroke (the search
// that runs when the 200 ms debounce has passed: the page, then every item of the database,
// up to 50 result rows made and laid out). Counters: "keystrokeNs", "debounceRatio" the
// keystroke over the 200 ms debounce, "rows" the rows of the last search.

#include "markdown/ui/MarkdownContentProcessor.h"
#include "markdown/ui/MarkdownDatabaseHolder.h"
#include "markdown/ui/preview/MarkdownPreview.h"

#include <benchmark/benchmark.h>

#include <cmark.h>

#include <chrono>

namespace kobu::bench
{

namespace markdownDataBaseBench
{
    using Clock = std::chrono::steady_clock;

    struct FolderHolder : public MarkdownDatabaseHolder
    {
        explicit FolderHolder (const juce::File& f) : folder (f) {}
        void setupContentProcessor (MarkdownContentProcessor&) override {}
        void addItemGenerators() override
        {
            db.itemGenerators.add (new MarkdownDataBase::DirectoryItemGenerator (folder, juce::Colours::white));
        }
        juce::File getCacheFolder() const override  { return folder; }
        juce::File getSourceFolder() const override { return folder; }
        juce::File folder;
    };

    /** 20 sections of 100 pages, each page with front matter, three headlines and text. */
    juce::Array<juce::File> makeFolder (const juce::File& root)
    {
        juce::Array<juce::File> pages;

        for (int s = 0; s < 20; ++s)
        {
            const auto section = root.getChildFile ("section-" + juce::String (s));
            section.createDirectory();
            section.getChildFile ("Readme.md").replaceWithText ("---\nkeywords: Section " + juce::String (s) + "\nindex: " + juce::String (s) + "\n---\n\nIntro.\n");

            for (int p = 0; p < 100; ++p)
            {
                juce::String text;
                text << "---\nkeywords: Page " << p << "\nsummary: Page " << p << " of section " << s << "\nweight: +" << (p % 7) << "\n---\n\n"
                     << "# Page " << p << "\n\nA paragraph with **bold** and a [link](/section-0/page-1).\n\n"
                     << "## Usage\n\n- one\n- two\n\n```js\nvar x = " << p << ";\n```\n\n## Details\n\nMore text.\n";
                const auto f = section.getChildFile ("page-" + juce::String (p) + ".md");
                f.replaceWithText (text);
                pages.add (f);
            }
        }

        return pages;
    }

    double nsPerIteration (Clock::duration d, benchmark::State& state)
    {
        return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
    }
} // namespace markdownDataBaseBench

static void MarkdownDataBaseRebuild (benchmark::State& state)
{
    using namespace markdownDataBaseBench;

    const juce::TemporaryFile tempFolder;
    const auto root = tempFolder.getFile();
    root.createDirectory();
    const auto pages = makeFolder (root);

    FolderHolder holder (root);
    Clock::duration rebuild {}, cmark {};

    for (auto _ : state)
    {
        auto t0 = Clock::now();
        holder.rebuildDatabase();
        auto t1 = Clock::now();
        rebuild += t1 - t0;

        t0 = Clock::now();

        for (const auto& f : pages)
        {
            const auto utf8 = f.loadFileAsString().toStdString();
            auto* doc = cmark_parse_document (utf8.data(), utf8.size(), CMARK_OPT_DEFAULT);
            benchmark::DoNotOptimize (doc);
            cmark_node_free (doc);
        }

        t1 = Clock::now();
        cmark += t1 - t0;
    }

    const auto ours = nsPerIteration (rebuild, state);
    const auto theirs = nsPerIteration (cmark, state);
    state.counters["rebuildNs"] = ours;
    state.counters["cmarkNs"] = theirs;
    state.counters["rebuildRatio"] = theirs > 0.0 ? ours / theirs : 0.0;
    state.counters["items"] = (double) holder.getDatabase().getFlatItems().size();

    root.deleteRecursively();
}

BENCHMARK (MarkdownDataBaseRebuild)->Unit (benchmark::kMillisecond)->Iterations (3);

static void MarkdownDataBaseSearchKeystroke (benchmark::State& state)
{
    using namespace markdownDataBaseBench;

    const juce::TemporaryFile tempFolder;
    const auto root = tempFolder.getFile();
    root.createDirectory();
    makeFolder (root);

    FolderHolder holder (root);
    holder.rebuildDatabase();

    MarkdownPreview preview (holder);
    preview.setSize (1200, 800);
    preview.topbar.searchBar.setText ("p", juce::dontSendNotification);
    preview.topbar.showSearchResults();
    auto* results = preview.currentSearchResults.get();

    // Typing "page 4" a key at a time, then deleting it again.
    const juce::String typed ("page 4");
    Clock::duration total {};
    int step = 0;

    for (auto _ : state)
    {
        const auto n = step % (2 * typed.length());
        const auto length = n < typed.length() ? n + 1 : 2 * typed.length() - n;
        results->searchString = typed.substring (0, length);
        ++step;

        const auto t0 = Clock::now();
        results->timerCallback();
        total += Clock::now() - t0;
    }

    const auto ns = nsPerIteration (total, state);
    state.counters["keystrokeNs"] = ns;
    state.counters["debounceRatio"] = ns / 200.0e6;
    state.counters["rows"] = (double) results->displayedItems.size();

    preview.closeSearchResults();
    root.deleteRecursively();
}

BENCHMARK (MarkdownDataBaseSearchKeystroke)->Unit (benchmark::kMillisecond)->Iterations (24);

} // namespace kobu::bench
