// Script tables beside their plain equivalents: sorting 10,000 rows by one column with the
// table model's default comparison, and with a script comparator of a compiled interface,
// beside std::stable_sort of the same rows with a native comparison, and 512 look-ups of a script table's value beside juce::dsp::LookupTableTransform
// over the same curve. "ratio" is our time over theirs (one run each).

#include "BesideCounters.h"

#include "complexdata/Table.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptTableListModel.h"
#include "scripting/components/ScriptedViewport.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "scripting/objects/ScriptTableData.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace kobu::scriptTableBench
{

// The fixed seed gives the same rows on every run, so timings of different runs compare. Keys lie
// between 0 and 999, so 10,000 rows hold about ten rows per key and a sort has many ties to
// handle.
static juce::var makeScriptTableBenchRows (int numRows)
{
    juce::Random random (42);
    juce::Array<juce::var> rows;

    for (int i = 0; i < numRows; ++i)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("key", random.nextInt (1000));
        o->setProperty ("name", "row " + juce::String (i));
        rows.add (juce::var (o));
    }

    return rows;
}

static void BM_ScriptTableSortBesideStableSort (benchmark::State& state)
{
    // Made once before the loop, so building 10,000 objects never counts as sorting time.
    const auto rows = makeScriptTableBenchRows (10000);
    const juce::Identifier key ("key");
    bench::BesideTimer timer;

    for (auto _ : state)
    {
        // A new model for each iteration, filled before the timer starts, so no earlier sort order
        // carries over.
        ScriptTableListModel::Ptr model (new ScriptTableListModel (nullptr, juce::var()));
        model->setTableColumns (juce::JSON::parse (R"([{"ID": "key"}, {"ID": "name"}])"));
        model->setTableRowData (rows);

        // Copying a juce::var that holds an object copies a reference, not the object. The native
        // side therefore sorts light handles to the same rows, and sorts its own vector instead of
        // the shared array.
        std::vector<juce::var> plain (rows.getArray()->begin(), rows.getArray()->end());

        // JUCE table column ids start at 1, and true asks for the forwards order, which matches
        // the native "less than". The native comparison also looks "key" up by identifier in both
        // objects each time, so the property access is part of its cost.
        timer.time ([&] { model->sortOrderChanged (1, true); },
                    [&] { std::stable_sort (plain.begin(), plain.end(), [&key] (const juce::var& a, const juce::var& b)
                          {
                              return (int) a.getDynamicObject()->getProperty (key) < (int) b.getDynamicObject()->getProperty (key);
                          }); });

        benchmark::DoNotOptimize (plain.data());
    }

    timer.report (state);
}

BENCHMARK (BM_ScriptTableSortBesideStableSort)->Iterations (1)->Unit (benchmark::kMillisecond);

/** A compiled interface with a viewport table sorted by a script comparator. */
struct ScriptComparatorTable
{
    // The main chain is set and the script placed in its handler before compiling, so onInit runs
    // inside a complete module tree. The compile callback captures this, so the object has to stay
    // where it was built.
    ScriptComparatorTable()
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
        mc.setMainSynthChain (root.get());

        script = new JavascriptMidiProcessor (&mc, "Interface");
        script->setOwnerSynth (root.get());
        root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

        // compareKeys compares its two arguments directly: 3 and 7 give -1, 7 and 3 give 1, equal
        // keys give 0.
        const juce::String onInit = "const var V = Content.addViewport(\"V\", 0, 0);\n"
                                    "V.setTableMode({});\n"
                                    "V.setTableColumns([{\"ID\": \"key\"}, {\"ID\": \"name\"}]);\n"
                                    "inline function compareKeys(a, b) { return a < b ? -1 : (a > b ? 1 : 0); }\n"
                                    "V.setTableSortFunction(compareKeys);\n";

        script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (onInit);
        script->compileScript ([this] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
    }

    ~ScriptComparatorTable()
    {
        // The script thread is stopped first, then the controller lets go of the root chain, and
        // only after that do the members go.
        mc.getJavascriptThreadPool().cancelAndStop();
        mc.setMainSynthChain (nullptr);
    }

    // Gives null when the script made no viewport named "V", for example after a failed compile.
    ScriptTableListModel* getModel() const
    {
        auto* v = dynamic_cast<ScriptingApi::Content::ScriptedViewport*> (script->getScriptingContent()->getComponent (juce::Identifier ("V")));
        return v != nullptr ? v->getTableModel() : nullptr;
    }

    // Declared before root, so it is destroyed after it: the chain and the script were both built
    // with a pointer to this controller.
    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    JavascriptMidiProcessor* script = nullptr;
    bool compiled = false;
};

static void BM_ScriptTableScriptComparatorBesideStableSort (benchmark::State& state)
{
    ScriptComparatorTable table;
    auto* model = table.getModel();

    if (! table.compiled || model == nullptr)
    {
        state.SkipWithError ("the interface script did not make its table");
        return;
    }

    const auto rows = makeScriptTableBenchRows (10000);
    const juce::Identifier key ("key");
    bench::BesideTimer timer;

    for (auto _ : state)
    {
        // The rows are set again before each timed sort. The model itself is kept, as the compiled
        // script's comparator belongs to it.
        model->setTableRowData (rows);
        std::vector<juce::var> plain (rows.getArray()->begin(), rows.getArray()->end());

        // The native side is the same as in the default-comparison benchmark, so the gap between
        // the two ratios shows what the script comparator costs.
        timer.time ([&] { model->sortOrderChanged (1, true); },
                    [&] { std::stable_sort (plain.begin(), plain.end(), [&key] (const juce::var& a, const juce::var& b)
                          {
                              return (int) a.getDynamicObject()->getProperty (key) < (int) b.getDynamicObject()->getProperty (key);
                          }); });

        benchmark::DoNotOptimize (plain.data());
    }

    timer.report (state);
}

BENCHMARK (BM_ScriptTableScriptComparatorBesideStableSort)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_ScriptTableValueBesideLookupTableTransform (benchmark::State& state)
{
    SampleLookupTable::Ptr table (new SampleLookupTable());
    table->reset();
    table->addTablePoint (0.3f, 0.8f);

    // Points into the table's own storage, so table has to outlive every use of curve.
    const auto* values = table->getReadPointer();
    // Maps 0 to 1 onto the 512 entries by truncating: 0.5 gives 255.5, so entry 255, and 1.0 gives
    // entry 511. The limit keeps inputs slightly outside the range from reading past either end.
    const auto curve = [values] (float x) { return values[juce::jlimit (0, 511, (int) (x * 511.0f))]; };
    // The transform samples curve at 512 points while it is constructed, so the timed loop reads
    // its own table and never calls the lambda.
    juce::dsp::LookupTableTransform<float> transform (curve, 0.0f, 1.0f, 512);

    bench::BesideTimer timer;
    float oursSum = 0.0f, theirsSum = 0.0f;

    for (auto _ : state)
    {
        // The inputs run from 0 to 511/512, inside the transform's range, which
        // processSampleUnchecked relies on because it does not clamp. The sums give every look-up
        // a visible use, so the compiler can't drop the loops.
        timer.time ([&] { for (int i = 0; i < 512; ++i) oursSum += ScriptingObjects::ScriptTableData::lookUp (table.get(), (double) i / 512.0); },
                    [&] { for (int i = 0; i < 512; ++i) theirsSum += transform.processSampleUnchecked ((float) i / 512.0f); });

        benchmark::DoNotOptimize (oursSum);
        benchmark::DoNotOptimize (theirsSum);
    }

    timer.report (state);
}

BENCHMARK (BM_ScriptTableValueBesideLookupTableTransform)->Iterations (1);

} // namespace kobu::scriptTableBench
