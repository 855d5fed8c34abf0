// The script interpreter against JUCE's own JavascriptEngine on the same scripts, parsing
// included: every iteration runs the script once in each (fresh engines), the two must leave
// the same result, and the "ratio" counter is our time divided by JUCE's (below 1 means ours
// is faster). Beside them: calls
// written with registers, inline functions and locals against the plain script, buffer
// arithmetic in a script against FloatVectorOperations, parsing a 10,000-line script, and a
// synchronous call of a script's inline function from native code (through a weakly held
// callback) against JUCE's callFunction, with the heap calls of ours counted.

#include "BesideCounters.h"

#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/Scope.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/VariantBuffer.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{

/** The CPU time of the calling thread: on a loaded machine it measures the work done, where
    the wall clock would also count the time the thread waited for a core. */
struct Clock
{
    using time_point = double;

    static double now() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }
};

double secondsSince (double start)
{
    return Clock::now() - start;
}

/** True when the two engines computed the same value: numbers by value (ours keeps integers
    in 64 bits where JUCE's may use 32), anything else by kind and text.
*/
bool haveEqualResults (const juce::var& ours, const juce::var& theirs)
{
    const auto isNumber = [] (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); };

    if (isNumber (ours) && isNumber (theirs))
        return (ours.isDouble() || theirs.isDouble()) ? (double) ours == (double) theirs
                                                      : (juce::int64) ours == (juce::int64) theirs;

    return ours.isString() == theirs.isString() && ours.toString() == theirs.toString();
}

/** Runs a script in both engines, each iteration with fresh engines, parsing included, and
    checks that both leave the same value in the result variable. A program that uses a
    built-in method which our engine does not have yet (neededBuiltIn) is skipped with a
    message that says so.
*/
void compareWithJuce (benchmark::State& state, const char* script, const char* resultName,
                      const char* neededBuiltIn = nullptr)
{
    double ours = 0.0, theirs = 0.0;
    int iteration = 0;
    juce::var ourResult, theirResult;

    for (auto _ : state)
    {
        // The two run in turns, each starting every other iteration, so that neither always
        // runs on what the other left behind.
        const auto runOurs = [&]
        {
            const auto start = Clock::now();
            kobu::KobuJavascriptEngine engine;
            auto result = engine.execute (script);
            ours += secondsSince (start);

            if (result.failed())
            {
                const auto message = neededBuiltIn != nullptr
                    ? juce::String ("skipped: this program needs ") + neededBuiltIn + ", which the engine reports missing (" + result.getErrorMessage() + ")"
                    : result.getErrorMessage();

                state.SkipWithError (message.toRawUTF8());
                return false;
            }

            ourResult = engine.getRootObject()->getProperty (resultName);
            return true;
        };

        const auto runTheirs = [&]
        {
            const auto start = Clock::now();
            juce::JavascriptEngine engine;
            engine.maximumExecutionTime = juce::RelativeTime::seconds (60);
            auto result = engine.execute (script);
            theirs += secondsSince (start);

            if (result.failed())
            {
                state.SkipWithError (("JUCE: " + result.getErrorMessage()).toRawUTF8());
                return false;
            }

            theirResult = engine.getRootObjectProperties()[resultName];
            return true;
        };

        const auto ranBoth = ((iteration++ & 1) == 0) ? (runOurs() && runTheirs())
                                                      : (runTheirs() && runOurs());

        if (! ranBoth)
            return;

        if (! haveEqualResults (ourResult, theirResult))
        {
            const auto message = juce::String ("results differ: ") + resultName + " is " + ourResult.toString()
                                 + " here and " + theirResult.toString() + " in JUCE's engine";
            state.SkipWithError (message.toRawUTF8());
            return;
        }
    }

    state.counters["ours_ms"] = benchmark::Counter (ours * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["juce_ms"] = benchmark::Counter (theirs * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
}

// The language set: eight programs that each stress one part of the interpreter, run in both
// engines with the same result.

// 10^6 loop passes of integer arithmetic with `%`.
void BM_ScriptIntegerLoopWithModulo (benchmark::State& state)
{
    compareWithJuce (state, "var s = 0; for (var i = 0; i < 1000000; i++) { s += i % 7; }", "s");
}

// 10^6 float multiply-adds.
void BM_ScriptFloatMultiplyAdd (benchmark::State& state)
{
    compareWithJuce (state, "var a = 0.5; for (var i = 0; i < 1000000; i++) { a = a * 0.999 + 0.25; }", "a");
}

// 3 * 10^5 calls of a small script function.
void BM_ScriptFunctionCalls (benchmark::State& state)
{
    compareWithJuce (state, "function add(a, b) { return a + b; } var s = 0; for (var i = 0; i < 300000; i++) { s = add(s, i); }", "s");
}

// Recursion: fib(22) makes 57,313 calls.
void BM_ScriptRecursiveFibonacci (benchmark::State& state)
{
    compareWithJuce (state, "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } var r = fib(22);", "r");
}

// 10^5 pushes, then a sum over the array.
void BM_ScriptArrayPushAndSum (benchmark::State& state)
{
    compareWithJuce (state, "var l = []; for (var i = 0; i < 100000; i++) { l.push(i); }"
                            " var s = 0; for (var j = 0; j < l.length; j++) { s += l[j]; }", "s", "Array.push");
}

// 3 * 10^5 property updates.
void BM_ScriptPropertyUpdates (benchmark::State& state)
{
    compareWithJuce (state, "var o = { x: 0, y: 1 }; for (var i = 0; i < 300000; i++) { o.x = o.x + o.y; } var s = o.x;", "s");
}

// 2 * 10^4 appends to a string.
void BM_ScriptStringAppend (benchmark::State& state)
{
    compareWithJuce (state, "var s = \"\"; for (var i = 0; i < 20000; i++) { s += \"ab\"; }", "s");
}

// 3 * 10^5 calls of Math.sin.
void BM_ScriptMathSin (benchmark::State& state)
{
    compareWithJuce (state, "var s = 0.0; for (var i = 0; i < 300000; i++) { s += Math.sin(i * 0.001); }", "s", "Math.sin");
}

// Beside the set: containers stored into containers, where each store measures the value and
// records its depth.
void BM_ScriptContainerStores (benchmark::State& state)
{
    compareWithJuce (state, "var o = {}; var l = []; for (var i = 0; i < 100000; i++) { var n = { v: i }; o.child = n; l[i % 64] = [n, i]; }"
                            " var s = l[5][1] + o.child.v;", "s");
}

/** Runs the same work written two ways in our engine, in turns; the "ratio" counter is the
    time of the second form divided by the time of the first (below 1 means it is faster).
*/
void compareForms (benchmark::State& state, const char* plainScript, const char* otherScript)
{
    double plain = 0.0, other = 0.0;
    int iteration = 0;

    for (auto _ : state)
    {
        const auto runScript = [&] (const char* script, double& total)
        {
            const auto start = Clock::now();
            kobu::KobuJavascriptEngine engine;
            auto result = engine.execute (script);

            if (result.failed())
                state.SkipWithError (result.getErrorMessage().toRawUTF8());

            total += secondsSince (start);
        };

        if ((iteration++ & 1) == 0)
        {
            runScript (plainScript, plain);
            runScript (otherScript, other);
        }
        else
        {
            runScript (otherScript, other);
            runScript (plainScript, plain);
        }
    }

    state.counters["plain_ms"] = benchmark::Counter (plain * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["other_ms"] = benchmark::Counter (other * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = plain > 0.0 ? other / plain : 0.0;
}

// The 3 * 10^5 calls written with registers, an inline function and a local, against the
// plain script function.
void BM_ScriptInlineFunctionCalls (benchmark::State& state)
{
    compareForms (state,
                  "function add(a, b) { return a + b; } var s = 0; for (var i = 0; i < 300000; i++) { s = add(s, i); }",
                  "inline function add(a, b) { local t = a + b; return t; } reg s = 0; reg i = 0; for (i = 0; i < 300000; i++) { s = add(s, i); }");
}

// fib(22) as an inline function with a register for the result, against the script function.
void BM_ScriptInlineFibonacci (benchmark::State& state)
{
    compareForms (state,
                  "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } var r = fib(22);",
                  "inline function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } reg r = 0; r = fib(22);");
}

// The eight programs of the language set, in order; run them together with
//   build/bench/kobu_benchmarks --benchmark_filter=BM_ScriptLanguageSet
BENCHMARK (BM_ScriptIntegerLoopWithModulo)->Name ("BM_ScriptLanguageSet/1_IntegerLoopWithModulo")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptFloatMultiplyAdd)->Name ("BM_ScriptLanguageSet/2_FloatMultiplyAdd")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptFunctionCalls)->Name ("BM_ScriptLanguageSet/3_FunctionCalls")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptRecursiveFibonacci)->Name ("BM_ScriptLanguageSet/4_RecursiveFibonacci")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptArrayPushAndSum)->Name ("BM_ScriptLanguageSet/5_ArrayPushAndSum")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptPropertyUpdates)->Name ("BM_ScriptLanguageSet/6_PropertyUpdates")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptStringAppend)->Name ("BM_ScriptLanguageSet/7_StringAppend")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptMathSin)->Name ("BM_ScriptLanguageSet/8_MathSin")->Unit (benchmark::kMillisecond);

BENCHMARK (BM_ScriptInlineFunctionCalls)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptInlineFibonacci)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptContainerStores)->Unit (benchmark::kMillisecond);

//==============================================================================
// `buf * 0.5` over 512 samples, evaluated from a parsed tree, against the vector operation
// alone; the ratio is the script's time over the plain call, and the evaluation allocates
// nothing.
void BM_ScriptBufferMultiply (benchmark::State& state)
{
    using RootObject = kobu::KobuJavascriptEngine::RootObject;

    kobu::KobuJavascriptEngine engine;
    auto* root = engine.getRootObject();

    juce::VariantBuffer::Ptr buffer (new juce::VariantBuffer (512));
    auto* data = buffer->getWritePointer();

    if (data == nullptr)
    {
        state.SkipWithError ("no buffer");
        return;
    }

    juce::FloatVectorOperations::fill (data, 1.0f, 512);
    root->setProperty ("buf", juce::var (buffer.get()));

    RootObject::Parser parser ("buf * 0.5", {});
    auto expression = parser.readExpression();
    const RootObject::Scope scope (nullptr, root, root);

    constexpr int passes = 1000;
    double ours = 0.0, plain = 0.0;
    int allocations = 0;

    for (auto _ : state)
    {
        auto start = Clock::now();
        {
            kobu::test::ScopedAllocationCounter counter;

            for (int i = 0; i < passes; ++i)
            {
                benchmark::DoNotOptimize (expression->evaluate (scope));
                data[0] = 1.0f;
            }

            allocations += counter.getCount();
        }
        ours += secondsSince (start);

        start = Clock::now();

        for (int i = 0; i < passes; ++i)
        {
            juce::FloatVectorOperations::multiply (data, 0.5f, 512);
            data[0] = 1.0f;
            benchmark::ClobberMemory();
        }

        plain += secondsSince (start);
    }

    state.counters["ratio"] = plain > 0.0 ? ours / plain : 0.0;
    state.counters["allocations"] = (double) allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * passes * 512);
}

BENCHMARK (BM_ScriptBufferMultiply);

//==============================================================================
void BM_ScriptParseTenThousandLines (benchmark::State& state)
{
    juce::String script;

    for (int i = 0; i < 2000; ++i)
    {
        script << "var v" << i << " = " << i << " * 2 + 1;\n"
               << "function f" << i << " (a, b) { return a + b * " << i << "; }\n"
               << "if (v" << i << " > 10) { v" << i << " = f" << i << " (v" << i << ", 2); }\n"
               << "var o" << i << " = { x: " << i << ", y: [1, 2, 3], z: \"text\" };\n"
               << "for (k = 0; k < 1; k++) { o" << i << ".x += k; }\n";
    }

    for (auto _ : state)
    {
        kobu::KobuJavascriptEngine::RootObject::Parser parser (script, {});
        benchmark::DoNotOptimize (parser.readProgram());
    }

    state.counters["lines"] = 10000;
}

BENCHMARK (BM_ScriptParseTenThousandLines)->Unit (benchmark::kMillisecond);

} // namespace

namespace
{

/** A script module without a module tree, for the call benchmark. */
struct BenchScriptProcessor : public kobu::JavascriptProcessor,
                              public kobu::ProcessorWithScriptingContent
{
    BenchScriptProcessor() : kobu::JavascriptProcessor (nullptr), kobu::ProcessorWithScriptingContent (nullptr) {}
    int getOnControlCallbackIndex() const override { return 0; }
};

void BM_ScriptCallSyncBesideJuceCallFunction (benchmark::State& state)
{
    BenchScriptProcessor processor;
    auto& engine = processor.createScriptEngine();
    engine.execute ("inline function add(a, b) { return a + b; }");

    juce::Result result = juce::Result::ok();
    kobu::WeakCallbackHolder holder (&processor, nullptr, engine.evaluate ("add", &result), 2);

    juce::JavascriptEngine juceEngine;
    juceEngine.execute ("function add(a, b) { return a + b; }");

    const juce::Identifier addId ("add");
    juce::var value;
    double sum = 0.0;

    // Warm-up: the first call of a thread makes its per-thread records.
    {
        const juce::var args[] = { 1, 2 };
        holder.callSync (args, 2, &value);
    }

    std::chrono::steady_clock::duration ours {}, theirs {};
    int64_t allocations = 0;

    for (auto _ : state)
    {
        const juce::var args[] = { (int) (state.iterations() & 127), 2 };

        {
            // The counter is made and read outside the timed call: JUCE's side has none.
            kobu::test::ScopedAllocationCounter counter;
            const auto start = std::chrono::steady_clock::now();
            holder.callSync (args, 2, &value);
            ours += std::chrono::steady_clock::now() - start;
            allocations += counter.getCount();
        }

        sum += (double) value;

        {
            const auto start = std::chrono::steady_clock::now();
            value = juceEngine.callFunction (addId, juce::var::NativeFunctionArgs ({}, args, 2), &result);
            theirs += std::chrono::steady_clock::now() - start;
        }

        sum += (double) value;
    }

    benchmark::DoNotOptimize (sum);
    kobu::bench::reportBeside (state, ours, theirs, allocations);
}

} // namespace

BENCHMARK (BM_ScriptCallSyncBesideJuceCallFunction);
