// Updates of a fixed-layout record member in a script loop against the same updates of an
// object property in JUCE's JavascriptEngine: 300,000 stores of the loop counter, each side in
// a prepared engine (the record or object made beforehand, parsing of the loop included). The
// "ratio" counter is our time divided by JUCE's (below 1 means ours is faster); both must
// leave the last counter value in the member.

#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

constexpr int numUpdates = 300000;

const char* const ourSetUp = "var f = Engine.createFixObjectFactory({x: 0, gain: 0.0}); var o = f.create();";
const char* const juceSetUp = "var o = { x: 0, gain: 0.0 };";
const char* const updateLoop = "for (var i = 0; i < 300000; i++) { o.x = i; } var r = o.x;";

void BM_FixObjectMemberUpdatesBesideJuceProperties (benchmark::State& state)
{
    std::chrono::steady_clock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        juce::var ourResult, theirResult;

        {
            kobu::KobuJavascriptEngine engine;
            engine.registerApiObject (new kobu::ScriptingApi::Engine (nullptr));
            engine.setMaximumExecutionTime (juce::RelativeTime::seconds (60));

            if (engine.execute (ourSetUp).failed())
            {
                state.SkipWithError ("the record could not be made");
                return;
            }

            const auto start = std::chrono::steady_clock::now();
            const auto result = engine.execute (updateLoop);
            ours += std::chrono::steady_clock::now() - start;

            if (result.failed())
            {
                state.SkipWithError (result.getErrorMessage().toRawUTF8());
                return;
            }

            ourResult = engine.getRootObject()->getProperty ("r");
        }

        {
            juce::JavascriptEngine engine;
            engine.maximumExecutionTime = juce::RelativeTime::seconds (60);
            engine.execute (juceSetUp);

            const auto start = std::chrono::steady_clock::now();
            const auto result = engine.execute (updateLoop);
            theirs += std::chrono::steady_clock::now() - start;

            if (result.failed())
            {
                state.SkipWithError (("JUCE: " + result.getErrorMessage()).toRawUTF8());
                return;
            }

            theirResult = engine.getRootObjectProperties()["r"];
        }

        if ((int) ourResult != numUpdates - 1 || (int) theirResult != numUpdates - 1)
        {
            state.SkipWithError ("the member does not hold the last update");
            return;
        }
    }

    const auto n = (double) state.iterations();
    const auto ms = [n] (std::chrono::steady_clock::duration d)
    {
        return (double) std::chrono::duration_cast<std::chrono::microseconds> (d).count() / 1000.0 / n;
    };

    state.counters["ours_ms"] = ms (ours);
    state.counters["juce_ms"] = ms (theirs);
    state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
}

} // namespace

BENCHMARK (BM_FixObjectMemberUpdatesBesideJuceProperties)->Unit (benchmark::kMillisecond)->Iterations (3);
