// A layout of floating tiles built from its JSON text, laid out and written back, beside
// juce::JSON::parse and juce::JSON::toString of the same text, in one run. The layout has three
// levels and 100 tiles: a root split of nine containers (tab containers and both kinds of
// split, in turn) of ten panels each (notes, spacers, keyboards). Counters: "ratio" (our time
// over JUCE's), "oursUsPerLayout", "juceUsPerLayout".
//
//   build/bench/kobu_benchmarks --benchmark_filter=FloatingTileLayout

#include "ui/tiles/FloatingTile.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace
{
    // Generates a layout description as JSON text, then times two round trips of that text:
    // through a FloatingTile tree that is built, sized and written back, and through JUCE's parser
    // and writer alone. The text is built once by nested loops whose indices vary the types, sizes
    // and optional properties, so it is identical in every run. Each iteration takes three clock
    // readings, the middle one closing our interval and opening JUCE's.
    juce::String createLayoutText()
    {
        const char* const containers[] = { "Tabs", "HorizontalTile", "VerticalTile" };
        const char* const panels[] = { "Note", "Spacer", "Keyboard" };

        juce::Array<juce::var> level2;

        for (int i = 0; i < 9; ++i)
        {
            // One list per container, filled with its ten panels before it becomes "Content".
            juce::Array<juce::var> level3;

            for (int j = 0; j < 10; ++j)
            {
                auto* panel = new juce::DynamicObject();
                // Adding i shifts the rotation from container to container: container 0 starts
                // with a Note, container 1 with a Spacer.
                panel->setProperty ("Type", panels[(i + j) % 3]);
                panel->setProperty ("Title", "Panel " + juce::String (i) + "." + juce::String (j));

                auto* layout = new juce::DynamicObject();
                layout->setProperty ("ID", "tile" + juce::String (i * 10 + j));
                // Panels 0, 4 and 8 of each container get 40.0 and the other seven -0.5, so both
                // signs occur in every container.
                layout->setProperty ("Size", j % 4 == 0 ? 40.0 : -0.5);
                // The var takes a reference to the new object, so nothing here is deleted by hand.
                panel->setProperty ("LayoutData", juce::var (layout));

                // Panels 0, 3, 6 and 9 carry a text whatever their type.
                if (j % 3 == 0)
                    panel->setProperty ("Text", "A note of panel " + juce::String (j));

                level3.add (juce::var (panel));
            }

            auto* container = new juce::DynamicObject();
            container->setProperty ("Type", containers[i % 3]);
            container->setProperty ("Content", level3);
            level2.add (juce::var (container));
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("Type", "VerticalTile");
        root->setProperty ("Content", level2);
        return juce::JSON::toString (juce::var (root));
    }
}

static void BM_FloatingTileLayout_BesideJuceJson (benchmark::State& state)
{
    const auto text = createLayoutText();

    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {}, theirsTime {};
    int64_t runs = 0;
    size_t checksum = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();

        {
            // The inner braces matter: the tile tree and the description are destroyed before the
            // middle clock reading, so tearing them down counts as our time. JUCE's half is scoped
            // the same way.
            juce::var description;
            FloatingTile::parseLayoutText (text, description);

            FloatingTile root (nullptr, nullptr, description);
            // Setting the size is what makes the component lay out its contents.
            root.setSize (1600, 900);

            const auto written = FloatingTile::toLayoutText (root.getCurrentContent()->toDynamicObject());
            checksum += (size_t) written.length();
        }

        const auto middle = Clock::now();

        {
            const auto parsed = juce::JSON::parse (text);
            // The arguments ask for multi-line output with at most 8 decimal places.
            const auto written = juce::JSON::toString (parsed, false, 8);
            checksum += (size_t) written.length();
        }

        const auto end = Clock::now();
        oursTime += middle - start;
        theirsTime += end - middle;
        ++runs;
    }

    benchmark::DoNotOptimize (checksum);

    // At least 1, so the divisions below cannot divide by zero.
    const auto n = (double) juce::jmax ((int64_t) 1, runs);
    state.counters["oursUsPerLayout"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (oursTime).count() / n / 1000.0;
    state.counters["juceUsPerLayout"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirsTime).count() / n / 1000.0;
    state.counters["ratio"] = theirsTime.count() > 0 ? (double) oursTime.count() / (double) theirsTime.count() : 0.0;
}

BENCHMARK (BM_FloatingTileLayout_BesideJuceJson)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
