// Threads calling one inline function at once: each call's parameters, locals and result
// belong to the thread that makes it, also where both threads run through the same call node,
// and where more threads than the function has records ready for take theirs at the same time.

#include "ScriptTestHelpers.h"

#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Scope.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace
{
    /** Calls the function through its own call record (as native code does) with the values
        base + i and i for i in 0..numCalls, and counts the results that are not its own.
    */
    int countForeignResults (KobuJavascriptEngine::RootObject& root, KobuJavascriptEngine::RootObject::InlineFunction::Object& f,
                             juce::int64 base, int numCalls, std::atomic<int>& started, juce::String& error, int numThreads = 2)
    {
        using RootObject = KobuJavascriptEngine::RootObject;

        // The threads start calling together, so their calls overlap.
        ++started;

        while (started.load() < numThreads)
            std::this_thread::yield();

        int foreign = 0;
        const RootObject::Scope scope (nullptr, &root, &root);

        for (int i = 0; i < numCalls; ++i)
        {
            juce::var values[] = { juce::var (base + i), juce::var ((juce::int64) i) };

            try
            {
                const auto result = f.dynamicFunctionCall->callWithValues (scope, values);

                // f(a, b) = (a * 10 + b) + (a * 10 + b) * 2 through two locals and an inner call.
                const auto expected = (base + i) * 30 + i * 3;

                if (! result.isInt64() || (juce::int64) result != expected)
                    ++foreign;
            }
            catch (const RootObject::Error& e)
            {
                error = e.toString();
                return numCalls;
            }
        }

        return foreign;
    }

    /** Two threads calling the function numCalls times each at once; fails the test when a
        call threw or saw the other thread's values.
    */
    void expectTwoThreadsGetTheirOwnResults (KobuJavascriptEngine::RootObject& root, KobuJavascriptEngine::RootObject::InlineFunction::Object& f,
                                             int numCalls)
    {
        std::atomic<int> started { 0 };
        juce::String errorA, errorB;
        int foreignA = 0, foreignB = 0;

        std::thread a ([&] { foreignA = countForeignResults (root, f, 1000000, numCalls, started, errorA); });
        std::thread b ([&] { foreignB = countForeignResults (root, f, 5000000, numCalls, started, errorB); });
        a.join();
        b.join();

        EXPECT_TRUE (errorA.isEmpty()) << errorA.toStdString();
        EXPECT_TRUE (errorB.isEmpty()) << errorB.toStdString();
        EXPECT_EQ (foreignA, 0) << "calls on the first thread saw the other thread's values";
        EXPECT_EQ (foreignB, 0) << "calls on the second thread saw the other thread's values";
    }
}

TEST_F (ScriptTest, InlineStressTwoThreadsCallingOneFunctionEachGetTheirOwnResults)
{
    // The inner call g(...) is one node that both threads run through at once.
    run ("inline function g(x) { local y = x * 2; return y + x; }"
         "inline function f(a, b) { local t = a * 10; local u = t + b; return g(u); }"
         "var warm = f(1, 1);");

    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);

    root()->startTimeLimit();
    expectTwoThreadsGetTheirOwnResults (*root(), *f, 20000);
    EXPECT_EQ (f->getCurrentCall(), nullptr);
}

TEST_F (ScriptTest, InlineStressMoreThreadsThanPreparedRecordsTakeTheirsAtOnce)
{
    using Object = KobuJavascriptEngine::RootObject::InlineFunction::Object;

    // No call before the threads start: every thread's first call takes its record while the
    // others take theirs, and the last ones get records made for them.
    run ("inline function g(x) { local y = x * 2; return y + x; }"
         "inline function f(a, b) { local t = a * 10; local u = t + b; return g(u); }");

    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);

    root()->startTimeLimit();

    constexpr int numThreads = Object::numPreparedRecords + 4;
    constexpr int numCalls = 2000;
    std::atomic<int> started { 0 };
    std::vector<juce::String> errors ((size_t) numThreads);
    std::vector<int> foreign ((size_t) numThreads, 0);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            foreign[(size_t) t] = countForeignResults (*root(), *f, 1000000 * (t + 1), numCalls, started, errors[(size_t) t], numThreads);
        });

    for (auto& t : threads)
        t.join();

    for (int t = 0; t < numThreads; ++t)
    {
        EXPECT_TRUE (errors[(size_t) t].isEmpty()) << t << ": " << errors[(size_t) t].toStdString();
        EXPECT_EQ (foreign[(size_t) t], 0) << "calls on thread " << t << " saw another thread's values";
    }

    EXPECT_EQ (f->getCurrentCall(), nullptr);
}

TEST_F (ScriptTest, InlineStressThreadsThatFirstReadAConstantKeyAtOnceReadTheSameProperty)
{
    // No call before the threads start: both meet the subscript's constant key for the first
    // time together, and each makes the key's identifier while the other may publish its own.
    run ("const var o = { \"seven\": 7 };"
         "inline function g(x) { local y = x * 2; return y + x; }"
         "inline function f(a, b) { local t = a * 10; local u = t + b + o[\"seven\"] - 7; return g(u); }");

    auto* f = root()->getSpecialData().findInlineFunction ("f");
    ASSERT_NE (f, nullptr);

    root()->startTimeLimit();
    expectTwoThreadsGetTheirOwnResults (*root(), *f, 2000);
}

} // namespace kobu::test
