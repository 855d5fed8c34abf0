// Scoped statements: how `.set`, `.call`, `.lock`, `.defer` and the rest are read, where they
// may stand, and what their entries and exits do around a block, also when it fails.

#include "ScriptTestHelpers.h"

#include "frontend/controller/MainController.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/ScopedCall.h"
#include "scripting/engine/ScopedDebugStatements.h"
#include "scripting/engine/ScopedLocker.h"
#include "scripting/engine/ScopedSetter.h"
#include "scripting/engine/ScopedSuspender.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

namespace
{
    using RootObject = KobuJavascriptEngine::RootObject;

    /** Reads one scoped statement from a text that starts with it. */
    std::unique_ptr<RootObject::ScopedBlockStatement> readScoped (const juce::String& text)
    {
        // The parser lives only for this call, while the tests go on using the returned statement.
        // Calling readScopedStatement directly also skips the rules on where a statement may
        // stand, so the text needs no braces.
        RootObject::Parser parser (text, {});
        return parser.readScopedStatement();
    }

    /** The message of the error that reading the program raises, or "" when it reads. */
    std::string parseErrorOf (const juce::String& program)
    {
        // Reading runs nothing, so the names in a program needn't exist. Only the engine's own
        // error type is turned into a message; another exception would leave this function and
        // fail the test.
        try
        {
            RootObject::Parser parser (program, {});
            parser.readProgram();
        }
        catch (const RootObject::Error& e)
        {
            return e.message.toStdString();
        }

        return {};
    }
}

//==============================================================================
TEST (ScriptScopedStatementSyntax, EachKeywordMakesItsStatement)
{
    struct Case
    {
        const char* text;
        // A reference is enough, as type_info objects last until the program ends.
        const std::type_info& type;
    };

    const Case cases[] = {
        { ".set(a.value, 5)",          typeid (RootObject::ScopedSetter) },
        { ".defer(\"*.b\")",           typeid (RootObject::ScopedSuspender) },
        { ".defer(\"a.b.c.d.e\")",     typeid (RootObject::ScopedSuspender) },
        { ".trace(\"t\")",             typeid (RootObject::ScopedTracer) },
        { ".profile(\"p\")",           typeid (RootObject::ScopedProfiler) },
        { ".call(f)",                  typeid (RootObject::ScopedCall) },
        { ".count(\"c\")",             typeid (RootObject::ScopedCounter) },
        { ".dump(a, b)",               typeid (RootObject::ScopedDumper) },
        { ".noop(a, 1 + 2))",          typeid (RootObject::ScopedNoop) },
        { ".sample(a * 2)",            typeid (RootObject::ScopedSampling) },
        { ".print(\"p\")",             typeid (RootObject::ScopedPrinter) },
        { ".lock(4)",                  typeid (RootObject::ScopedLocker) },
        { ".before(1, a)",             typeid (RootObject::ScopedBefore) },
        { ".after(1, a)",              typeid (RootObject::ScopedAfter) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        RootObject::Parser parser (c.text, {});
        auto s = parser.readScopedStatement();
        // Has to come before typeid (*s), which throws std::bad_typeid when the pointer is null.
        // For a valid pointer typeid gives the class of the object made, not the declared base
        // class.
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (typeid (*s), c.type);
        // Without a leading .if there is no condition, which the tests below tell from a condition
        // that is present.
        EXPECT_EQ (s->condition, nullptr);
        EXPECT_EQ (parser.currentType, ScriptTokens::eof) << "the statement left tokens behind";
    }
}

TEST (ScriptScopedStatementSyntax, ArgumentsAreKeptAsWritten)
{
    auto noArguments = readScoped (".call(f)");
    EXPECT_TRUE (dynamic_cast<RootObject::ScopedCall&> (*noArguments).arguments.empty());

    // The first expression is the function to call and isn't counted, so .call(f, 1, 2) has two
    // arguments. argumentValues already has one slot per argument before the statement has run.
    auto twoArguments = readScoped (".call(f, 1, 2)");
    EXPECT_EQ (dynamic_cast<RootObject::ScopedCall&> (*twoArguments).arguments.size(), 2u);
    EXPECT_EQ (dynamic_cast<RootObject::ScopedCall&> (*twoArguments).argumentValues.size(), 2);

    auto dump = readScoped (".dump(a, b)");
    EXPECT_EQ (dynamic_cast<RootObject::ScopedDumper&> (*dump).expressions.size(), 2u);

    // In the conditional form the dot belongs to .if, and the keyword follows the colon without
    // one. The pointer cast is asserted first because the lines after it dereference the same
    // object.
    auto printer = readScoped (".if (a > 1): print(\"p\")");
    ASSERT_NE (dynamic_cast<RootObject::ScopedPrinter*> (printer.get()), nullptr);
    EXPECT_NE (printer->condition, nullptr);
    EXPECT_EQ (dynamic_cast<RootObject::ScopedPrinter&> (*printer).name, "p");

    // The jump text names the file and the byte offset of the statement.
    RootObject::Parser parser ("var a;\n.trace(\"t\")", "lib.js");
    // Moves the parser past the var statement so that it stands at the dot. "var a;" takes 6 bytes
    // and the line break 1, which gives the offset 7 in the jump text.
    parser.readStatement();
    auto tracer = parser.readScopedStatement();
    EXPECT_EQ (dynamic_cast<RootObject::ScopedTracer&> (*tracer).jumpText, "goto lib.js@7");

    auto defer = readScoped (".defer(\"*.b\")");
    EXPECT_EQ (dynamic_cast<RootObject::ScopedSuspender&> (*defer).path.toString(), "*.b..");
}

TEST (ScriptScopedStatementSyntax, TheLockKindIsFixedWhenRead)
{
    struct Case
    {
        const char* text;
        // Compared right after reading, with nothing run: 2 + 2 is already worked out to 4, and
        // 3.7 loses its fraction and becomes 3.
        int kind;
    };

    // A name has no value yet when the statement is read: undefined, kind 0.
    const Case cases[] = { { ".lock(1)", 1 }, { ".lock(2 + 2)", 4 }, { ".lock(x)", 0 }, { ".lock(3.7)", 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto s = readScoped (c.text);
        EXPECT_EQ (dynamic_cast<RootObject::ScopedLocker&> (*s).kind, c.kind);
    }
}

TEST (ScriptScopedStatementSyntax, MalformedStatementsAreParseErrors)
{
    struct Case
    {
        const char* program;
        const char* message;
    };

    // The programs put their statements in braces, so the errors come from the statement and not
    // from a missing block. A .defer path that can't be read is reported as an unknown statement
    // type, although the keyword is known. Lock kinds 5 and -1 are out of range, while 4 is read
    // without an error in the test above. In the last row the var statement comes before .set and
    // so ends the scope start.
    const Case cases[] = {
        { "{ .dump(); }",                    "expected expressions" },
        { "{ .defer(\".a\"); }",             "unknown scope statement type defer" },
        { "{ .defer(\"*a.b\"); }",           "unknown scope statement type defer" },
        { "{ .defer(\"a..b\"); }",           "unknown scope statement type defer" },
        { "{ .defer(\"\"); }",               "unknown scope statement type defer" },
        { "{ .frobnicate(1); }",             "unknown scope statement type frobnicate" },
        { "{ .lock(5); }",                   "unknown lock kind 5" },
        { "{ .lock(-1); }",                  "unknown lock kind -1" },
        { "{ .set(a); }",                    "Found ')' when expecting ','" },
        { "{ .print(a); }",                  "Found identifier when expecting literal" },
        { "{ var a = 1; .set(a, 2); }",      "Scoped block statements must be added at the scope start." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseErrorOf (c.program), c.message) << c.program;
}

// As the lone body of an `if`, a loop or a `case`, only the entry would run: a lock would stay
// held and a value would stay set. Such a statement is refused when it is read.
TEST (ScriptScopedStatementSyntax, AScopedStatementOutsideABlockIsRefused)
{
    // One program for each place that takes a single statement: both branches of if, the three
    // loops, a case and a function body.
    const char* programs[] = {
        "if (true) .lock(1);",
        "if (false) {} else .set(a, 2);",
        "while (false) .lock(1);",
        "for (i = 0; i < 1; i++) .set(a, 2);",
        "do .lock(1); while (false);",
        "switch (1) { case 1: .lock(1); }",
        "function f() .lock(1);",
    };

    // Asks just for some error here, since the wording may depend on the place. The next loop pins
    // the exact message for three of the programs.
    for (auto* p : programs)
        EXPECT_NE (parseErrorOf (p), "") << p;

    for (auto* p : { "if (true) .lock(1);", "for (i = 0; i < 1; i++) .set(a, 2);", "switch (1) { case 1: .lock(1); }" })
        EXPECT_EQ (parseErrorOf (p), "Scoped block statements must be written inside a block in braces.") << p;

    // The last program has no braces at all: the top level of a program takes scoped statements at
    // its start, as a block does. A case needs braces of its own inside the switch.
    for (auto* p : { "if (true) { .lock(1); }", "switch (1) { case 1: { .lock(1); } }", ".set(a, 2); a = 3;" })
        EXPECT_EQ (parseErrorOf (p), "") << p;
}

TEST (ScriptScopedStatementSyntax, DebuggingAidsAreDroppedFromTheBlock)
{
    RootObject::Parser parser ("{ .count(\"c\"); .dump(a); .before(1, 2); .set(a, 1); .print(\"p\"); .profile(\"p\"); a = 2; }", {});
    auto program = parser.readProgram();
    // The cast to a reference throws std::bad_cast if the first statement isn't a block, so the
    // test can't go on with a wrong object.
    auto& block = dynamic_cast<RootObject::BlockStatement&> (*program->statements[0]);

    // .count, .dump, .before and .print leave no entry in the list, so .set and .profile move up
    // to the places 0 and 1 and keep the order they were written in.
    ASSERT_EQ (block.scopedStatements.size(), 2u);
    EXPECT_NE (dynamic_cast<RootObject::ScopedSetter*> (block.scopedStatements[0].get()), nullptr);
    EXPECT_NE (dynamic_cast<RootObject::ScopedProfiler*> (block.scopedStatements[1].get()), nullptr);

    // The six semicolons are empty statements, then the assignment.
    EXPECT_EQ (block.statements.size(), 7u);
}

// ".set(...);" is the statement and an empty statement after it.
TEST (ScriptScopedStatementSyntax, TheSemicolonAfterAStatementIsAnEmptyStatement)
{
    RootObject::Parser parser ("{ .set(obj.value, 5); x = 1; }", {});
    auto program = parser.readProgram();
    auto& block = dynamic_cast<RootObject::BlockStatement&> (*program->statements[0]);

    EXPECT_EQ (block.scopedStatements.size(), 1u);
    // The empty statement and the assignment. The semicolon isn't swallowed by .set, so code that
    // counts or indexes the block's statements has to reckon with it.
    EXPECT_EQ (block.statements.size(), 2u);

    // So a scoped statement may follow another one and its semicolon, but no other statement.
    EXPECT_EQ (parseErrorOf ("{ .set(a, 1);; .set(b, 2); ; .lock(1); a = 2; }"), "");
    EXPECT_EQ (parseErrorOf ("{ .set(a, 1); a = 2; .set(b, 2); }"), "Scoped block statements must be added at the scope start.");
}

//==============================================================================
// Runs without a module: the statements that need no controller.
using ScriptScopedStatementTest = ScriptTest;

TEST_F (ScriptScopedStatementTest, SetHoldsTheValueForTheBlockOnly)
{
    // The targets are a plain variable, an object's property and an array element. seen is
    // declared outside and isn't a target of .set, so the values noted inside the block stay
    // readable after the three targets are back at 1, 10 and 2.
    run ("var x = 1; var o = { v: 10 }; var a = [1, 2]; var seen = [];"
         "{ .set(x, 5); .set(o.v, 20); .set(a[1], 30); seen = [x, o.v, a[1]]; }");

    EXPECT_EQ (juce::JSON::toString (get ("seen"), true), "[5, 20, 30]");
    EXPECT_EQ ((int) get ("x"), 1);
    EXPECT_EQ ((int) get ("o")["v"], 10);
    EXPECT_EQ ((int) get ("a")[1], 2);
}

TEST_F (ScriptScopedStatementTest, SetRestoresTheValueWhenTheBlockFails)
{
    struct Case
    {
        const char* failingBlock;
        const char* message;
    };

    // The first row also assigns x in the block; the exit brings back the 1 from before the entry,
    // not the 7. In the second row .set has been entered when the next entry fails, so it has to
    // be undone though the body never starts. The third row unwinds two levels, from 6 to 5 and
    // then to 1.
    const Case cases[] = {
        { "{ .set(x, 5); x = 7; missingFunction(); }",       "" },
        { "{ .set(x, 5); .call(5); }",                        "expression is not a callable object" },
        { "{ .set(x, 5); { .set(x, 6); missing.member(); } }", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.failingBlock);
        // Sets x anew on each pass, so a value left over by one row can't decide the result of the
        // next.
        run ("var x = 1;");
        const auto e = errorOf (c.failingBlock);

        if (*c.message != 0)
        {
            EXPECT_EQ (e.message, c.message);
        }

        EXPECT_EQ ((int) get ("x"), 1);
    }
}

TEST_F (ScriptScopedStatementTest, CallRunsAtEntryAndExitWithFreshArguments)
{
    // The entries run in written order with v at 1, giving "1:x;g1;". The exits run in reverse
    // order and evaluate their arguments again, so with v at 2 they give "g2;2:x;". Both an
    // ordinary and an inline function can be called this way.
    run ("var log = ''; var v = 1;"
         "function f(a, b) { log += a + ':' + b + ';'; }"
         "inline function g(a) { log += 'g' + a + ';'; }"
         "{ .call(f, v, 'x'); .call(g, v); v = 2; log += 'body;'; }");

    EXPECT_EQ (get ("log").toString(), "1:x;g1;body;g2;2:x;");
}

TEST_F (ScriptScopedStatementTest, CallExitRunsWhenTheBlockFails)
{
    run ("var log = ''; function f() { log += 'f;'; }");
    // The error still reaches the caller; the exit call comes on top of it and doesn't replace it.
    // The second "f;" in the log is that call.
    errorOf ("{ .call(f); log += 'body;'; missingFunction(); }");

    EXPECT_EQ (get ("log").toString(), "f;body;f;");
}

TEST_F (ScriptScopedStatementTest, CallOfAValueThatIsNotAFunctionIsAnError)
{
    // A number, a text, an object and an undeclared name give the same message. The undeclared
    // name gets no error of its own kind for being unknown.
    for (auto* program : { "{ .call(5); }", "{ .call('f'); }", "{ .call({}); }", "{ .call(missing); }" })
        EXPECT_EQ (errorOf (program).message, "expression is not a callable object") << program;

    // The block's statements do not run after the failed entry.
    run ("var ran = 0;");
    errorOf ("{ .call(1); ran = 1; }");
    EXPECT_EQ ((int) get ("ran"), 0);
}

TEST_F (ScriptScopedStatementTest, AConditionIsEvaluatedOnEveryRun)
{
    // With the condition true, false and true, x reads 1, 0 and 1, which makes "101". A condition
    // kept from the first run would give "111". x is 0 again after each call, so the middle run
    // can't see the first one's value.
    run ("var x = 0; var seen = '';"
         "function f(on) { { .if (on): set(x, 1); seen += x; } }"
         "f(true); f(false); f(true);");

    EXPECT_EQ (get ("seen").toString(), "101");
    EXPECT_EQ ((int) get ("x"), 0);
}

TEST_F (ScriptScopedStatementTest, BypassOfAValueThatIsNotABroadcasterIsAnError)
{
    // The counter separates entry from exit: 5 is refused at entry, yet the exit still runs. A
    // count of exactly 1 shows that the resend expression isn't evaluated at entry as well.
    run ("var resent = 0; var ran = 0; function resend() { resent++; return true; }");
    EXPECT_EQ (errorOf ("{ .bypass(5, resend()); ran = 1; }").message, "expression is not a broadcaster");

    // The exit evaluates the resend expression and changes nothing else.
    EXPECT_EQ ((int) get ("resent"), 1);
    EXPECT_EQ ((int) get ("ran"), 0);
}

TEST_F (ScriptScopedStatementTest, ProfileAndDebuggingAidsLeaveTheBlockAsItIs)
{
    // The arguments of .noop and .sample are assignments on purpose. If either were evaluated, s
    // would become 5 or 6 instead of 1.
    run ("var x = 1; var s = 0;"
         "{ .count(\"c\"); .dump(x); .print(\"p\"); .before(1, 2); .after(1, 2); .trace(\"t\");"
         "  .noop(x = 5); .sample(x = 6); .profile(\"p\"); s = x; }");

    EXPECT_EQ ((int) get ("s"), 1);
}

TEST_F (ScriptScopedStatementTest, LockAndDeferWithoutAControllerTakeNothing)
{
    // This engine has no controller to lock or suspend. The statements then let the block run and
    // raise no error, so a script that uses them also works outside a module.
    run ("var ran = 0; { .lock(1); .lock(4); .defer(\"*.*\"); ran = 1; }");
    EXPECT_EQ ((int) get ("ran"), 1);
}

//==============================================================================
/** A script module of a main controller, whose engine takes the controller's locks. */
class ScriptScopedLockTest : public ::testing::Test
{
protected:
    using Type = LockHelpers::Type;

    // Adds two functions that scripts call from inside a block, since the state they report is
    // gone once the block has ended. The engine member already exists here, because members are
    // built before the constructor's body runs.
    ScriptScopedLockTest()
    {
        // A native function that tells whether the calling thread holds a lock kind.
        engine.getRootObject()->setProperty ("holds", juce::var::NativeFunction ([this] (const juce::var::NativeFunctionArgs& a)
        {
            // Asks about the thread that runs the script, so the answer is also right when a test
            // runs its script on a thread of its own. The script passes the lock kind as the
            // number of the enum value.
            return juce::var (locks().currentThreadHoldsLock ((Type) (int) a.arguments[0]));
        }));

        engine.getRootObject()->setProperty ("deferred", juce::var::NativeFunction ([this] (const juce::var::NativeFunctionArgs&)
        {
            return juce::var (processor.getDispatcher().getState() == dispatch::suspended);
        }));
    }

    EngineLocks& locks()                { return mc.getEngineLocks(); }
    juce::var get (const char* name)    { return engine.getRootObject()->getProperty (name); }

    // Hands the result back without checking it, as some tests expect the script to fail.
    juce::Result run (const juce::String& code)  { return engine.execute (code); }

    // The order of these three matters: the processor is given the controller and the engine is
    // given the processor. Members are destroyed in reverse order, so the engine goes first and
    // the controller last.
    MainController mc;
    JavascriptMidiProcessor processor { &mc, "Script" };
    KobuJavascriptEngine engine { &processor };
};

TEST_F (ScriptScopedLockTest, TheLockIsHeldAndRecordedForTheBlock)
{
    struct Case
    {
        Type type;
        const char* name;
    };

    // The message lock isn't in this list; it depends on which thread runs the script and has two
    // tests of its own below.
    for (auto c : { Case { Type::ScriptLock, "ScriptLock" }, Case { Type::IteratorLock, "IteratorLock" },
                    Case { Type::AudioLock, "AudioLock" } })
    {
        SCOPED_TRACE (c.name);
        const auto kind = juce::String ((int) c.type);
        const auto r = run ("var inside = false; { .lock(" + kind + "); inside = holds(" + kind + "); }");

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE ((bool) get ("inside"));
        // Checks the record of the holder as well as the thread's own state, so a lock that was
        // released but left its holder recorded would fail here.
        EXPECT_EQ (locks().getLockHolder (c.type), TargetThread::Free);
        EXPECT_FALSE (locks().currentThreadHoldsLock (c.type));
    }
}

TEST_F (ScriptScopedLockTest, ALockThatBreaksTheOrderIsRefusedAndTheBlockDoesNotRun)
{
    {
        // Holding the audio lock first makes the request for the script lock break the lock order.
        // The braces around this part matter: the audio lock must be gone before the second run,
        // which would otherwise be refused too.
        const LockHelpers::ScopedLock audio (locks(), Type::AudioLock);
        const auto r = run ("var ran = 0; { .lock(1); ran = 1; }");

        EXPECT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().contains ("Error at acquiring ScriptLock: PossibleDeadlock")) << r.getErrorMessage();
        EXPECT_EQ ((int) get ("ran"), 0);
        // A refused entry must leave nothing behind, neither a held lock nor a started body.
        EXPECT_FALSE (locks().currentThreadHoldsLock (Type::ScriptLock));
    }

    // The next run of the same block gets the lock and gives it back.
    ASSERT_TRUE (engine.getRootObject() != nullptr);
    // ran was declared by the first script and lives on in the engine, so this one assigns it
    // without var. It now receives the answer of holds(1) from inside the block.
    const auto again = run ("function f() { { .lock(1); ran = holds(1); } } f();");
    ASSERT_TRUE (again.wasOk()) << again.getErrorMessage();
    EXPECT_TRUE ((bool) get ("ran"));
    EXPECT_EQ (locks().getLockHolder (Type::ScriptLock), TargetThread::Free);
}

TEST_F (ScriptScopedLockTest, AThreadThatHoldsTheKindTakesAndReleasesNothing)
{
    // Taken on the same thread that runs the script, so the block finds the kind already held. Its
    // exit must then leave the lock to this object, which gives it back at the end of the test.
    const LockHelpers::ScopedLock script (locks(), Type::ScriptLock);
    const auto r = run ("var ran = 0; { .lock(1); ran = 1; }");

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ ((int) get ("ran"), 1);
    EXPECT_TRUE (locks().currentThreadHoldsLock (Type::ScriptLock)) << "the outer lock was released";
}

// A function that re-enters its own block finds the kind held by the outer run, which alone
// releases it, also when the condition of the statement changes on the way.
TEST_F (ScriptScopedLockTest, ARecursiveBlockReleasesTheLockOnce)
{
    // f(2) takes the lock, f(1) skips it because its condition is false, and f(0) asks again and
    // finds it held. Six notes of 'h' come from two per call. If f(0) released the lock at its
    // exit, the notes that f(1) and f(2) make afterwards would be missing it and the log would
    // read "hhhh--".
    const auto r = run ("var log = '';"
                        "function f(n) { { .if (n != 1): lock(3); log += holds(3) ? 'h' : '-'; if (n > 0) f(n - 1); log += holds(3) ? 'h' : '-'; } }"
                        "f(2);");

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (get ("log").toString(), "hhhhhh");
    EXPECT_EQ (locks().getLockHolder (Type::IteratorLock), TargetThread::Free);
}

// The scripting thread may have waited for the script lock while the block held it: the end
// of such a block wakes the thread's pool, also with nothing queued. Other kinds wake nothing.
TEST_F (ScriptScopedLockTest, TheEndOfAScriptLockBlockWakesTheScriptThreadPool)
{
    auto& pool = mc.getJavascriptThreadPool();

    // With the worker stopped nothing takes the pool's wake-up but this test; the one that
    // stopping the thread left behind goes first.
    pool.cancelAndStop();
    pool.waitForWakeUp (0);

    struct Case
    {
        Type type;
        bool wakes;
    };

    // The kinds that must not wake the pool come first, so a wake-up seen in their passes can't
    // stem from the script lock's block.
    for (auto c : { Case { Type::IteratorLock, false }, Case { Type::AudioLock, false }, Case { Type::ScriptLock, true } })
    {
        SCOPED_TRACE ((int) c.type);
        const auto r = run ("var ran = 0; { .lock(" + juce::String ((int) c.type) + "); ran = 1; }");

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_EQ ((int) get ("ran"), 1);
        // A wait of 0 doesn't give a late wake-up time to arrive: it must have been sent by the
        // time the script returned. This also uses up the wake-up of the last pass, which the
        // check after the loop relies on.
        EXPECT_EQ (pool.waitForWakeUp (0), c.wakes);
    }

    // A thread that already held the script lock took nothing, so its block releases and wakes
    // nothing.
    {
        const LockHelpers::ScopedLock script (locks(), Type::ScriptLock);
        ASSERT_TRUE (run ("{ .lock(1); ran = 2; }").wasOk());
        EXPECT_EQ ((int) get ("ran"), 2);
        EXPECT_FALSE (pool.waitForWakeUp (0));
    }
}

TEST_F (ScriptScopedLockTest, TheMessageLockOnTheMessageThreadRunsTheBlock)
{
    // The test depends on this: kind 0 is the message lock, and here the script runs on the very
    // thread that another caller would have to wait for. The block must run without waiting for
    // itself.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto r = run ("var ran = 0; { .lock(0); ran = 1; }");

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ ((int) get ("ran"), 1);
}

TEST_F (ScriptScopedLockTest, TheMessageLockOnAnotherThreadHoldsTheMessageManagerForTheBlock)
{
    // Atomic because the script thread writes it while this thread polls it. result is a plain
    // object and is read only after the join.
    std::atomic<bool> finished { false };
    auto result = juce::Result::ok();

    std::thread scriptThread ([&]
    {
        // holds(0) is asked on the script thread, once in the block and once after it, so the
        // release is checked on the thread that took the lock.
        result = run ("var inside = false; { .lock(0); inside = holds(0); } var after = holds(0);");
        finished = true;
    });

    // The statement waits until the message thread lets go: it has to keep running.
    const auto ended = runMessageLoopUntil ("the script to end", [&] { return finished.load(); });

    // If the wait above gave up early, the script may still be waiting for the message lock.
    // Joining without running the loop would then block both threads for good, so the loop keeps
    // turning until the script has ended.
    while (! finished)
        runMessageLoopFor (10);

    // Joined before the first ASSERT, which returns from the test when it fails. Destroying a
    // std::thread that is still joinable ends the whole process.
    scriptThread.join();
    ASSERT_TRUE (ended);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE ((bool) get ("inside"));
    EXPECT_FALSE ((bool) get ("after"));
}

TEST_F (ScriptScopedLockTest, DeferSuspendsTheSourcesOfThePathForTheBlock)
{
    struct Case
    {
        const char* path;
        bool matches;
    };

    // The module is named Script, so its source answers to modules.Script. A star may stand for
    // either part; a different name or a different first part must leave the dispatcher running.
    const Case cases[] = { { "modules.Script", true }, { "*.Script", true }, { "modules.*", true },
                           { "modules.Other", false }, { "other.Script", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto r = run (juce::String ("var inside = false; { .defer(\"") + c.path + "\"); inside = deferred(); }");

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_EQ ((bool) get ("inside"), c.matches);
        // Holds for matching and other paths alike: the block resumes what it suspended, and a
        // path without a match changes nothing.
        EXPECT_EQ (processor.getDispatcher().getState(), dispatch::running);
    }

    // Resumed also when the block fails.
    EXPECT_TRUE (run ("{ .defer(\"modules.Script\"); missingFunction(); }").failed());
    EXPECT_EQ (processor.getDispatcher().getState(), dispatch::running);
}

} // namespace kobu::test
