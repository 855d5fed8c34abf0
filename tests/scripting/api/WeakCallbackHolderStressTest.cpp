// Callback holders called from four threads while the script recompiles: every queued call
// runs once or is dropped, and none runs after the interpreter it belongs to has ended.

#include "../ScriptTestProcessor.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace
{
    constexpr int numGenerations = 8;
    constexpr int numCallers = 4;
    constexpr int callsPerCaller = 150;
    constexpr int callsPerGeneration = numCallers * callsPerCaller;

    /** What the script functions of every generation reported. Written on the script thread
        only (the pool runs compilations and callbacks there), read after the pool stopped.
    */
    struct Record
    {
        std::atomic<bool> alive[numGenerations + 1] {};
        std::atomic<int> runs[numGenerations + 1][callsPerGeneration] {};
        std::atomic<int> runsAfterTheEnd { 0 };

        JUCE_DECLARE_WEAK_REFERENCEABLE (Record)
    };
} // namespace

TEST (WeakCallbackHolderStress, QueuedCallsRunOnceOrAreDroppedAndNeverAfterTheirInterpreter)
{
    MainController mc;
    ScriptTestProcessor p (&mc);
    auto record = std::make_unique<Record>();
    std::vector<std::unique_ptr<WeakCallbackHolder>> holders (numGenerations + 1);
    std::atomic<int> compiled { -1 };

    auto& pool = mc.getJavascriptThreadPool();

    auto compileGeneration = [&] (int generation)
    {
        pool.addTask (JavascriptThreadPool::TaskType::Compilation, nullptr, [&, generation] (Processor*)
        {
            auto& engine = p.compile ("");
            auto* r = record.get();

            record->alive[generation].store (true);
            engine.getShutdownBroadcaster().addListener (*r, [generation] (Record& rec, bool) { rec.alive[generation].store (false); }, false);

            engine.getRootObject()->setProperty ("note", juce::var::NativeFunction ([r] (const juce::var::NativeFunctionArgs& a) -> juce::var
            {
                const auto g = (int) a.arguments[0];
                const auto i = (int) a.arguments[1];

                if (! r->alive[g].load())
                    r->runsAfterTheEnd.fetch_add (1);

                r->runs[g][i].fetch_add (1);
                return {};
            }));

            // Written in place: the holder keeps the function, which outlives its interpreter.
            holders[(size_t) generation] = std::make_unique<WeakCallbackHolder> (&p, nullptr, p.evaluate ("function(g, i) { note(g, i); }"), 2);
            compiled.store (generation);
            return juce::Result::ok();
        });
    };

    compileGeneration (0);

    for (int generation = 0; generation < numGenerations; ++generation)
    {
        ASSERT_TRUE (waitUntil ("the compile of a generation", [&] { return compiled.load() >= generation; }));
        auto* holder = holders[(size_t) generation].get();

        std::vector<std::thread> callers;

        for (int t = 0; t < numCallers; ++t)
        {
            callers.emplace_back ([holder, generation, t]
            {
                for (int i = 0; i < callsPerCaller; ++i)
                {
                    const juce::var args[] = { generation, t * callsPerCaller + i };
                    holder->call (args, 2);
                }
            });
        }

        // The script recompiles while the calls come in.
        if (generation + 1 < numGenerations)
            compileGeneration (generation + 1);

        for (auto& c : callers)
            c.join();
    }

    // A last compile discards what is still queued: nothing waits once it has run.
    compileGeneration (numGenerations);
    ASSERT_TRUE (waitUntil ("the last compile", [&] { return compiled.load() == numGenerations; }));

    // A call of a living interpreter runs.
    std::thread ([&] { const juce::var args[] = { numGenerations, 0 }; holders.back()->call (args, 2); }).join();
    ASSERT_TRUE (waitUntil ("the call of the living interpreter", [&] { return record->runs[numGenerations][0].load() == 1; }));

    pool.cancelAndStop();

    int ran = 0;

    for (int g = 0; g < numGenerations; ++g)
    {
        for (int i = 0; i < callsPerGeneration; ++i)
        {
            const auto n = record->runs[g][i].load();
            EXPECT_LE (n, 1) << "generation " << g << " call " << i;
            ran += n;
        }
    }

    EXPECT_EQ (record->runsAfterTheEnd.load(), 0);
    EXPECT_LE (ran, numGenerations * callsPerGeneration);

    holders.clear();
}

} // namespace kobu::test
