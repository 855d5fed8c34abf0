// The texts of failed script runs: the location part, the callback prefix without the call
// stack, the two lines with it, and hit breakpoints, which copy what the run saw into the root,
// tell the listeners once and fail with "Breakpoint n was hit".

#include "ScriptTestHelpers.h"

#include "scripting/engine/Callback.h"
#include "scripting/engine/KobuSpecialData.h"

#include <vector>

namespace kobu::test
{

namespace
{
    using Breakpoint = KobuJavascriptEngine::Breakpoint;

    // Each call adds an entry, so comparing hits with a one-element vector checks both the index
    // and that the listener was told exactly once.
    struct BreakpointRecorder : public Breakpoint::Listener
    {
        void breakpointWasHit (int index) override      { hits.push_back (index); }
        std::vector<int> hits;
    };
}

/** An engine whose processor has the callbacks "onInit", "onNoteOn" and "onControl". */
class ScriptErrorTextTest : public ScriptTest
{
protected:
    ScriptErrorTextTest()
    {
        // The order of the names fixes the callback indices: "onNoteOn" comes second, and the runs
        // below start it with runRootCallback (1, ...). Putting a name in front of it would make
        // those tests run another callback.
        auto& data = root()->getSpecialData();

        for (auto* name : { "onInit", "onNoteOn", "onControl" })
            data.callbacks.add (new RootObject::Callback (name, 2, 10.0));
    }

    static RootObject::Error makeError (int line, int column, const char* message, const char* file = "")
    {
        RootObject::Error e;
        e.line = line;
        e.column = column;
        e.message = message;
        e.file = file;
        return e;
    }
};

TEST_F (ScriptErrorTextTest, WithoutTheCallStackATextIsItsLocationAndMessage)
{
    // The prefix needs two things: a function that is a registered callback other than "onInit",
    // and an error without a file. With "lib.js" the file form wins even inside onNoteOn. Each
    // text ends in a space, which belongs to the expected value.
    const struct
    {
        const char* name;
        const char* function;
        const char* file;
        int line;
        const char* expected;
    } cases[] = {
        { "callback of the main script",   "onNoteOn",  "",       3,  "onNoteOn() - Line 3, column 5: Boom " },
        { "another callback",              "onControl", "",       3,  "onControl() - Line 3, column 5: Boom " },
        { "onInit has no prefix",          "onInit",    "",       3,  "Line 3, column 5: Boom " },
        { "included file",                 "onInit",    "lib.js", 12, "lib.js (12): Boom " },
        { "included file in a callback",   "onNoteOn",  "lib.js", 12, "lib.js (12): Boom " },
        { "function called from native",   "function",  "",       3,  "Line 3, column 5: Boom " },
        { "name of no callback",           "nothing",   "",       3,  "Line 3, column 5: Boom " },
    };

    for (const auto& c : cases)
    {
        // Formatting may write to the error's file, as the check after the loop shows, so each row
        // starts from a new error.
        auto e = makeError (c.line, 5, "Boom", c.file);
        EXPECT_EQ (root()->formatErrorWithCallstack (e, c.function), c.expected) << c.name;
    }

    // The prefix also names the callback as the error's file.
    auto e = makeError (3, 5, "Boom");
    // Only the change to e matters here, so the returned text is dropped. The callback name now in
    // the file is not taken for an included file: the location still has its line and column.
    root()->formatErrorWithCallstack (e, "onNoteOn");
    EXPECT_EQ (e.file, "onNoteOn()");
    EXPECT_EQ (e.getLocationText(), "Line 3, column 5");
}

TEST_F (ScriptErrorTextTest, WithTheCallStackATextHasTwoLines)
{
    root()->setCallStackEnabled (true);

    // Here "onInit" is named too, unlike in the one-line form.
    const struct { const char* function; const char* file; const char* expected; } cases[] = {
        { "onNoteOn", "",       "Boom \n:\t\t\tonNoteOn() - Line 3, column 5\t\n" },
        { "onInit",   "lib.js", "Boom \n:\t\t\tonInit() - lib.js (3)\t\n" },
    };

    for (const auto& c : cases)
    {
        auto e = makeError (3, 5, "Boom", c.file);
        EXPECT_EQ (root()->formatErrorWithCallstack (e, c.function), c.expected) << c.function;
    }

    // An error without a location prints -1.
    RootObject::Error unlocated;
    unlocated.message = "Boom";
    // Back to the one-line form, which the expected text below has.
    root()->setCallStackEnabled (false);
    EXPECT_EQ (root()->formatErrorWithCallstack (unlocated, "onInit"), "Line -1, column -1: Boom ");
}

TEST_F (ScriptErrorTextTest, AFailedCallbackRunCarriesItsPrefixAndLocation)
{
    run ("function onNoteOn(a, b)\n{\n    x = noSuchFunction(a);\n}");

    const juce::var values[] = { 1, 2 };
    const auto result = engine.runRootCallback (1, values, 2);

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("onNoteOn() - Line 3, column ")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().endsWith (" ")) << result.getErrorMessage();
}

TEST_F (ScriptErrorTextTest, AHitBreakpointIsReportedCopiedAndTold)
{
    BreakpointRecorder live, second;
    // Held by pointer so that it can be destroyed while still registered. It sits between the two
    // others, so second shows that the telling goes on past it.
    auto gone = std::make_unique<BreakpointRecorder>();

    engine.addBreakpointListener (&live);
    engine.addBreakpointListener (gone.get());
    engine.addBreakpointListener (&second);
    gone.reset();

    // Nothing in the tree raises a breakpoint; a native function stands in for the debugger.
    root()->setProperty ("stopHere", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) -> juce::var
    {
        Breakpoint b;
        // The index counts from 0 and the message from 1, so 2 is reported as "Breakpoint 3".
        b.index = 2;
        b.line = 4;
        b.column = 9;
        throw b;
    }));

    // doubled is set before stopHere() throws, so 60 * 2 = 120 is already there to be copied.
    run ("function onNoteOn(note, velocity) { local doubled = note * 2; stopHere(); }");

    const juce::var values[] = { 60, 100 };
    const auto result = engine.runRootCallback (1, values, 2);

    ASSERT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "onNoteOn() - Line 4, column 9: Breakpoint 3 was hit ");

    EXPECT_EQ (live.hits, std::vector<int> { 2 });
    EXPECT_EQ (second.hits, std::vector<int> { 2 }) << "a listener that is gone is skipped, the others are told";

    // What the callback saw now lives in the root, under "args" and "locals", and the watch
    // list shows it.
    EXPECT_EQ ((int) get ("args")["note"], 60);
    EXPECT_EQ ((int) get ("args")["velocity"], 100);
    EXPECT_EQ ((int) get ("locals")["doubled"], 120);

    juce::StringArray listed;

    for (auto* entry : root()->getSpecialData().debugInformation)
        listed.add (entry->getTextForName());

    EXPECT_TRUE (listed.contains ("args") && listed.contains ("locals")) << listed.joinIntoString (", ");
}

TEST_F (ScriptErrorTextTest, CopyingBreakpointLocalsSkipsThisAndAlwaysRebuildsTheWatchList)
{
    Breakpoint b;
    b.localScope = new juce::DynamicObject();
    b.localScope->setProperty ("this", "the caller");
    b.localScope->setProperty ("seen", 7);

    // Called directly, this puts the variables straight into the given object, so "seen" is read
    // from the root and not from "locals".
    Breakpoint::copyBreakpointLocals (b, root());

    EXPECT_EQ ((int) get ("seen"), 7);
    EXPECT_FALSE (root()->hasProperty ("this"));
    EXPECT_EQ (b.localScope, nullptr) << "the copied variables are let go";

    // Without variables the watch list is still rebuilt.
    auto& data = root()->getSpecialData();
    // Emptied first, so that entries found afterwards can only come from the second copy.
    data.debugInformation.clear();
    Breakpoint empty;
    empty.index = 0;
    Breakpoint::copyBreakpointLocals (empty, root());
    EXPECT_FALSE (data.debugInformation.isEmpty());

    EXPECT_EQ (RootObject::Error::makeBreakpointHitError (empty).message, "Breakpoint 1 was hit");
}

} // namespace kobu::test
