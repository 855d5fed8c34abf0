// Script tables beside their plain equivalents: sorting 10,000 rows by one column with the
// table model's default comparison beside std::stable_sort of the same rows with a native
// comparison, and 512 look-ups of a script table's value beside juce::dsp::LookupTableTransform
// over the same curve. "ratio" is our time over theirs (one run each).

#include "BesideCounters.h"

#include "complexdata/Table.h"
#include "scripting/components/ScriptTableListModel.h"
#include "scripting/objects/ScriptTableData.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace kobu::scriptTableBench
{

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
    const auto rows = makeScriptTableBenchRows (10000);
    const juce::Identifier key ("key");
    bench::BesideTimer timer;

    for (auto _ : state)
    {
        ScriptTableListModel::Ptr model (new ScriptTableListModel (nullptr, juce::var()));
        model->setTableColumns (juce::JSON::parse (R"([{"ID": "key"}, {"ID": "name"}])"));
        model->setTableRowData (rows);

        std::vector<juce::var> plain (rows.getArray()->begin(), rows.getArray()->end());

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

static void BM_ScriptTableValueBesideLookupTableTransform (benchmark::State& state)
{
    SampleLookupTable::Ptr table (new SampleLookupTable());
    table->reset();
    table->addTablePoint (0.3f, 0.8f);

    const auto* values = table->getReadPointer();
    const auto curve = [values] (float x) { return values[juce::jlimit (0, 511, (int) (x * 511.0f))]; };
    juce::dsp::LookupTableTransform<float> transform (curve, 0.0f, 1.0f, 512);

    bench::BesideTimer timer;
    float oursSum = 0.0f, theirsSum = 0.0f;

    for (auto _ : state)
    {
        timer.time ([&] { for (int i = 0; i < 512; ++i) oursSum += ScriptingObjects::ScriptTableData::lookUp (table.get(), (double) i / 512.0); },
                    [&] { for (int i = 0; i < 512; ++i) theirsSum += transform.processSampleUnchecked ((float) i / 512.0f); });

        benchmark::DoNotOptimize (oursSum);
        benchmark::DoNotOptimize (theirsSum);
    }

    timer.report (state);
}

BENCHMARK (BM_ScriptTableValueBesideLookupTableTransform)->Iterations (1);

} // namespace kobu::scriptTableBench
