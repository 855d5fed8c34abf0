// Script data through a value tree and back (as custom preset data travels), beside the same
// data through JUCE's JSON text.

#include "BesideCounters.h"

#include "resources/pools/ScriptObjectConversion.h"

#include <benchmark/benchmark.h>

namespace
{

/** An object with the members m0 ... m(n - 1): numbers, texts and now and then a small list. */
juce::var createConversionObject (int numMembers)
{
    auto* o = new juce::DynamicObject();

    for (int i = 0; i < numMembers; ++i)
    {
        const juce::Identifier name ("m" + juce::String (i));

        switch (i % 4)
        {
            case 0:  o->setProperty (name, i); break;
            case 1:  o->setProperty (name, i * 0.25); break;
            case 2:  o->setProperty (name, "text " + juce::String (i)); break;
            default: o->setProperty (name, juce::Array<juce::var> { i, i + 1 }); break;
        }
    }

    return juce::var (o);
}

void BM_ScriptObjectTreeRoundTripBesideJson (benchmark::State& state)
{
    const auto object = createConversionObject ((int) state.range (0));
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            const auto tree = kobu::scriptObjectToValueTree (object, "CustomJSON");
            juce::var back (new juce::DynamicObject());
            kobu::valueTreeToScriptObject (back, tree);
            benchmark::DoNotOptimize (back);
        },
        [&]
        {
            auto back = juce::JSON::parse (juce::JSON::toString (object, true));
            benchmark::DoNotOptimize (back);
        });
    }

    timer.report (state);
}

BENCHMARK (BM_ScriptObjectTreeRoundTripBesideJson)->Arg (10000)->Unit (benchmark::kMillisecond);

} // namespace
