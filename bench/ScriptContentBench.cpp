// An interface built by its script: 300 Content.addKnob calls in onInit, then the export of
// the knobs' values into a "Content" tree and their restore from it, beside the same work
// done with plain juce::ValueTrees (a "Component" node of the description and a "Control"
// value for each knob, then each value found again by its id).
//
//   build/bench/kobu_benchmarks --benchmark_filter=ScriptContent

#include "BesideCounters.h"

#include "scripting/components/ScriptSlider.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <benchmark/benchmark.h>

namespace
{

/** A script processor without a module tree. */
struct ContentBenchProcessor : public kobu::JavascriptProcessor,
                               public kobu::ProcessorWithScriptingContent
{
    ContentBenchProcessor() : kobu::JavascriptProcessor (nullptr), kobu::ProcessorWithScriptingContent (nullptr) {}
    int getOnControlCallbackIndex() const override { return 0; }
};

constexpr int numKnobs = 300;

/** The knobs with plain value trees: their description nodes and their values, exported and
    restored by id.
*/
int buildAndRestoreWithValueTrees()
{
    juce::ValueTree description ("ContentProperties");
    juce::ValueTree values ("Content");

    for (int i = 0; i < numKnobs; ++i)
    {
        const auto id = "Knob" + juce::String (i);

        juce::ValueTree node ("Component");
        node.setProperty ("type", "ScriptSlider", nullptr);
        node.setProperty ("id", id, nullptr);
        node.setProperty ("x", i, nullptr);
        node.setProperty ("y", 0, nullptr);
        description.appendChild (node, nullptr);

        juce::ValueTree control ("Control");
        control.setProperty ("type", "ScriptSlider", nullptr);
        control.setProperty ("id", id, nullptr);
        control.setProperty ("value", 0.0, nullptr);
        values.appendChild (control, nullptr);
    }

    int restored = 0;

    for (const auto& node : description)
        if (values.getChildWithProperty ("id", node["id"]).isValid())
            ++restored;

    return restored;
}

void BM_ScriptContentAddKnobsBesideValueTrees (benchmark::State& state)
{
    ContentBenchProcessor processor;
    auto& engine = processor.createScriptEngine();
    engine.execute ("function makeKnobs() { for (i = 0; i < " + juce::String (numKnobs) + "; i++) Content.addKnob(\"Knob\" + i, i, 0); }");

    std::chrono::steady_clock::duration ours {}, theirs {};
    int checksum = 0;

    for (auto _ : state)
    {
        // A fresh content with an empty description, as a first compile finds it.
        processor.createContent();
        auto* content = processor.getScriptingContent();
        content->setPropertyTree (juce::ValueTree ("ContentProperties"));
        engine.getRootObject()->setProperty ("Content", juce::var (content));

        {
            const auto start = std::chrono::steady_clock::now();
            content->setAllowedToAddComponents (true);
            engine.evaluate ("makeKnobs()");
            content->setAllowedToAddComponents (false);

            const auto values = content->exportAsValueTree();
            content->restoreFromValueTree (values);
            ours += std::chrono::steady_clock::now() - start;
            checksum += content->getNumComponents();
        }

        {
            const auto start = std::chrono::steady_clock::now();
            checksum += buildAndRestoreWithValueTrees();
            theirs += std::chrono::steady_clock::now() - start;
        }
    }

    if (checksum != 2 * numKnobs * (int) state.iterations())
        state.SkipWithError ("the two sides did not make the same number of knobs");

    kobu::bench::reportBeside (state, ours, theirs, 0);
    state.counters.erase ("allocations");   // not counted here: both sides allocate by design
}

} // namespace

BENCHMARK (BM_ScriptContentAddKnobsBesideValueTrees)->Unit (benchmark::kMillisecond);
