// Recursion: deep but bounded recursion gives its result; unbounded recursion ends in the
// call-depth error at the call (its opening parenthesis), also on a thread whose stack is small.

#include "ScriptTestHelpers.h"

namespace kobu::test
{

namespace
{
    /** Runs a script on a thread of its own with the given stack size and keeps the error. */
    class ScriptThread : public juce::Thread
    {
    public:
        ScriptThread (const juce::String& scriptToRun, size_t stackBytes)
            : juce::Thread ("script test thread", stackBytes), script (scriptToRun)
        {
        }

        ~ScriptThread() override    { stopThread (-1); }

        void run() override
        {
            KobuJavascriptEngine engine;

            try
            {
                engine.getRootObject()->runScriptText (script);
            }
            catch (const KobuJavascriptEngine::RootObject::Error& e)
            {
                error = e;
                failed = true;
            }

            finished.signal();
        }

        const juce::String script;
        KobuJavascriptEngine::RootObject::Error error;
        bool failed = false;
        juce::WaitableEvent finished;
    };

    struct RunawayCase
    {
        juce::String script;
        int line, column;
    };

    std::vector<RunawayCase> runawayRecursions()
    {
        // Each call level evaluates 60 nested additions before it calls again, so it uses
        // much more stack than a plain call: the stack bound ends it, not the depth bound.
        const auto deepBody = "function f(n) { return " + juce::String::repeatedString ("n + (", 60) + "f(n + 1)"
                            + juce::String::repeatedString (")", 60) + "; }\nf(0);";

        return {
            { "function f(n) { return f(n + 1); }\nf(0);", 1, 25 },
            { "function a(n) { return b(n); }\nfunction b(n) { return a(n); }\na(0);", 2, 25 },
            { "var o = { f: function(n) { return this.f(n + 1); } };\no.f(0);", 1, 41 },
            { "var g = function(n) { var r = 0; for (var i = 0; i < 2; i++) r += g(n + 1); return r; };\ng(0);", 1, 68 },
            { deepBody, 1, 325 },
        };
    }
}

TEST_F (ScriptTest, DeepButBoundedRecursionGivesItsResult)
{
    struct Case { const char* script; juce::var expected; };

    const Case cases[] = {
        { "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\nvar r = fib(22);", 17711 },
        { "function sum(n) { return n == 0 ? 0 : n + sum(n - 1); }\nvar r = sum(200);", 20100 },
        { "var o = { down: function(n) { return n == 0 ? \"end\" : this.down(n - 1); } };\nvar r = o.down(150);", "end" },
    };

    for (const auto& c : cases)
    {
        run (c.script);
        EXPECT_TRUE (get ("r") == c.expected) << c.script << " gave " << describe (get ("r"));
    }
}

TEST_F (ScriptTest, UnboundedRecursionEndsInTheCallDepthErrorAtTheCall)
{
    for (const auto& c : runawayRecursions())
    {
        const auto e = errorOf (c.script);
        EXPECT_EQ (e.message, RootObject::getCallDepthMessage()) << c.script;
        EXPECT_EQ (e.line, c.line) << c.script;
        EXPECT_EQ (e.column, c.column) << c.script;
    }
}

TEST (ScriptCallDepthTest, UnboundedRecursionOnASmallStackEndsInTheCallDepthError)
{
    for (const auto& c : runawayRecursions())
    {
        ScriptThread thread (c.script, 512 * 1024);
        ASSERT_TRUE (thread.startThread());
        ASSERT_TRUE (thread.finished.wait (120000)) << "the script did not end: " << c.script;

        ASSERT_TRUE (thread.failed) << c.script;
        EXPECT_EQ (thread.error.message, KobuJavascriptEngine::RootObject::getCallDepthMessage()) << c.script;
        EXPECT_EQ (thread.error.line, c.line) << c.script;
        EXPECT_EQ (thread.error.column, c.column) << c.script;
    }
}

TEST (ScriptCallDepthTest, BoundedRecursionRunsOnASmallStack)
{
    ScriptThread thread ("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\nif (fib(22) != 17711) throwAnError();",
                         512 * 1024);
    ASSERT_TRUE (thread.startThread());
    ASSERT_TRUE (thread.finished.wait (120000)) << "the script did not end";
    EXPECT_FALSE (thread.failed) << thread.error.toString();
}

} // namespace kobu::test
