// Broadcasters as scripts use them: creation and the argument properties, delivery in priority
// order, failures and count reports, delayed listeners and delayed calls, chained broadcasters,
// module-parameter syncers, and the sources that follow the engine's processing specs and its
// offline switch.

#include "api/ScriptApiTestHelpers.h"

#include "core/effects/RoutableProcessor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "complexdata/Table.h"
#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/PolyshapeFX.h"
#include "modules/modulators/LfoModulator.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/OtherBroadcasterListener.h"
#include "support/HostAudioThread.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

// Runs small scripts that create broadcasters and compares what their listeners recorded, and the
// state of the C++ objects behind the script variables, with expected values. A typical test
// builds its variables with run, triggers a delivery by a send or an engine change, and reads the
// recording back as one joined text. Synchronous sends can be compared straight away, while
// delayed, queued or engine-driven messages need the message loop, and in places the script
// thread, to run first. Reading the console empties it, so a test clears it before the step whose
// reports it checks.
class ScriptBroadcasterScriptTest : public ScriptApiObjectTest
{
protected:
    /** The console texts written since the last call. */
    std::vector<juce::String> takeConsole()
    {
        std::vector<juce::String> texts;
        mc.getConsoleHandler().takeMessages ([&texts] (const CodeHandler::ConsoleMessage& m) { texts.push_back (m.text); });
        return texts;
    }

    /** True when one of the console texts since the last call contains the text. */
    bool consoleContains (const juce::String& text)
    {
        // The call takes all texts at once, so those that do not match are gone afterwards too. To
        // look for two texts in the same output, keep one takeConsole result and search that.
        for (auto& t : takeConsole())
            if (t.contains (text))
                return true;

        return false;
    }

    /** The broadcaster of a script variable; the test fails with an exception when it is none. */
    ScriptBroadcaster& broadcaster (const juce::String& name)
    {
        // The script variable keeps the object alive, not this reference. Code that assigns the
        // variable again can destroy the object, so the loops below fetch it anew for each case.
        if (auto* b = dynamic_cast<ScriptBroadcaster*> (get (name).getObject()))
            return *b;

        throw std::runtime_error ("no broadcaster in " + name.toStdString());
    }

    juce::String text (const juce::String& expression)
    {
        return get (expression).toString();
    }
};

TEST_F (ScriptBroadcasterScriptTest, TheDefaultValuesGiveTheArgumentsAndTheirProperties)
{
    struct Case
    {
        const char* name;
        const char* defaults;
        const char* id;
        int numArguments;
        const char* read;      // an expression over bc
        const char* expected;  // its value as text
    };

    // The shape of the value decides the arguments. With id and args, the args entry names them; a
    // plain object turns each property into an argument with that default, so a + b reads 3; an
    // array gives names without defaults; a bare 5 becomes the default of one argument that has no
    // name.
    const Case cases[] = {
        { "id and argument names", "{\"id\": \"x\", \"args\": [\"a\"]}", "x", 1, "bc.a",          "" },
        { "id and defaults",       "{\"id\": \"y\", \"args\": {\"v\": 3}}", "y", 1, "bc.v",      "3" },
        { "an object of defaults", "{\"a\": 1, \"b\": 2}",             "",  2, "bc.a + bc.b",     "3" },
        { "an array of names",     "[\"a\", \"b\"]",                    "",  2, "bc.b",            "" },
        { "a single value",        "5",                               "",  1, "bc.foo",          "" },
    };

    for (const auto& c : cases)
    {
        run (juce::String ("var bc = Engine.createBroadcaster(") + c.defaults + ");");
        auto& b = broadcaster ("bc");
        EXPECT_EQ (b.getName(), juce::String (c.id)) << c.name;
        EXPECT_EQ (b.getNumArguments(), c.numArguments) << c.name;
        EXPECT_EQ (text (c.read), juce::String (c.expected)) << c.name;
    }

    // The last broadcaster has one unnamed argument: any name is unknown, read or written.
    takeConsole();
    // Reading an unknown name gives a void value and a console text, while writing one also raises
    // a script error, which eval hands back in error.
    EXPECT_TRUE (get ("bc.foo").isVoid());
    EXPECT_TRUE (consoleContains ("This broadcaster doesn't have a foo property"));
    juce::String error;
    eval ("bc.bar = 4", &error);
    EXPECT_TRUE (error.contains ("Cannot assign to bar property")) << error;
    EXPECT_TRUE (consoleContains ("This broadcaster doesn't have a bar property"));
    // The refused assignment left the stored default alone.
    EXPECT_EQ (broadcaster ("bc").getLastValues(), (juce::Array<juce::var> { 5 }));
}

TEST_F (ScriptBroadcasterScriptTest, AnArgumentWithoutANameKeepsThePlacesOfTheNamedOnesAfterIt)
{
    // The empty middle name must still take up index 1. If the names were packed together, b would
    // move from index 2 to index 1 and read 2 instead of 3.
    run ("var bc = Engine.createBroadcaster([\"a\", \"\", \"b\"]);\n"
         "bc.sendMessage([1, 2, 3], true);");

    auto& b = broadcaster ("bc");
    ASSERT_EQ (b.getNumArguments(), 3);
    EXPECT_EQ (text ("bc.a"), "1");
    EXPECT_EQ (text ("bc.b"), "3") << "the name after the unnamed argument reads its own value";

    // Writing goes by the same index as reading: the 7 has to replace the third value and leave
    // the unnamed second one at 2.
    run ("bc.b = 7;");
    EXPECT_EQ (b.getLastValues(), (juce::Array<juce::var> { 1, 2, 7 }));

    // The child entries follow the argument order, and the one without a name is shown by its
    // zero-based index, so the second argument appears as arg1.
    const char* names[] = { "%PARENT%.a", "%PARENT%.arg1", "%PARENT%.b" };
    const int values[] = { 1, 2, 7 };

    for (int i = 0; i < 3; ++i)
    {
        auto entry = b.getChildElement (i);
        ASSERT_NE (entry, nullptr) << i;
        EXPECT_EQ (entry->getTextForName(), names[i]) << i;
        EXPECT_EQ ((int) entry->getValue(), values[i]) << i;
    }
}

TEST_F (ScriptBroadcasterScriptTest, TargetsAreCalledInDescendingPriorityAndAFailureStopsTheRest)
{
    // The listeners are added as low, high, mid, an order that differs from the expected calls, so
    // neither the order of adding nor its reverse can pass for sorting by priority.
    run ("var calls = [];\n"
         "var bc = Engine.createBroadcaster({\"id\": \"order\", \"args\": [\"v\"]});\n"
         "bc.addListener(0, {\"id\": \"low\", \"priority\": 0}, function(v) { calls.push(\"low\"); });\n"
         "bc.addListener(0, {\"id\": \"high\", \"priority\": 10}, function(v) { calls.push(\"high\"); });\n"
         "bc.addListener(0, {\"id\": \"mid\", \"priority\": 5}, function(v) { calls.push(\"mid\"); });\n"
         "bc.sendMessage([1], true);");

    EXPECT_EQ (text ("calls.join(',')"), "high,mid,low");

    // Targets of one priority take the place that the sorted insertion of the engine's arrays
    // gives them: the first stays first and each later one goes right behind it. Scripts that
    // add several listeners of the default priority rely on this order of their calls.
    struct Case { const char* priorities; const char* expected; };

    // With [0, 0, 0, 0] the list grows from t0 to t0,t1, then t0,t2,t1, then t0,t3,t2,t1. With [5,
    // 5, 10, 5, 0], t2 goes to the front, t3 lands right behind t0, the first of priority 5, and
    // t4 goes to the end.
    const Case cases[] = {
        { "[0, 0]",             "t0,t1" },
        { "[0, 0, 0, 0]",       "t0,t3,t2,t1" },
        { "[10, 5, 5, 5]",      "t0,t1,t3,t2" },
        { "[5, 5, 10, 5, 0]",   "t2,t0,t3,t1,t4" },
    };

    for (const auto& c : cases)
    {
        // The first argument of addListener is this inside the callback, so pushing this records
        // which target was called, t0 for the first one added.
        run ("calls = [];\n"
             "var same = Engine.createBroadcaster({\"id\": \"same\", \"args\": [\"v\"]});\n"
             "var p = " + juce::String (c.priorities) + ";\n"
             "for (var i = 0; i < p.length; i++)\n"
             "    same.addListener(\"t\" + i, {\"id\": \"t\" + i, \"priority\": p[i]}, function(v) { calls.push(this); });\n"
             "same.sendMessage([1], true);");

        EXPECT_EQ (text ("calls.join(',')"), juce::String (c.expected)) << c.priorities;
    }

    // The second of three throws: the third is not called and the failure names the broadcaster.
    run ("calls = [];\n"
         "var failing = Engine.createBroadcaster({\"id\": \"chain\", \"args\": [\"v\"]});\n"
         "failing.addListener(0, {\"id\": \"first\", \"priority\": 3}, function(v) { calls.push(\"first\"); });\n"
         "failing.addListener(0, {\"id\": \"second\", \"priority\": 2}, function(v) { calls.push(\"second\"); undefinedFunction(); });\n"
         "failing.addListener(0, {\"id\": \"third\", \"priority\": 1}, function(v) { calls.push(\"third\"); });\n"
         "failing.sendMessage([1], true);");

    // The second listener pushes its name before the unknown call throws, so its entry is there
    // although it failed.
    EXPECT_EQ (text ("calls.join(',')"), "first,second");
    // After a failed send the broadcaster keeps the target that failed, the error text with its
    // own id in front, and a failed result. The three are checked together because they describe
    // the same send.
    auto& b = broadcaster ("failing");
    auto* failed = b.getLastErrorItem();
    ASSERT_NE (failed, nullptr);
    EXPECT_EQ (failed->metadata.id, juce::Identifier ("second"));
    EXPECT_TRUE (b.getLastErrorMessage().startsWith ("chain: ")) << b.getLastErrorMessage();
    EXPECT_TRUE (b.getLastResult().failed());

    // removeListener picks the target by its id.
    EXPECT_TRUE ((bool) get ("failing.removeListener(\"second\")"));
    // The second removal finds no target with that id any more and says so with false.
    EXPECT_FALSE ((bool) get ("failing.removeListener(\"second\")"));
    // The value changes from 1 to 2 because a message equal to the stored values is not delivered.
    // With the failing target gone, the third one is reached again.
    run ("calls = []; failing.sendMessage([2], true);");
    EXPECT_EQ (text ("calls.join(',')"), "first,third");
}

TEST_F (ScriptBroadcasterScriptTest, SendsDeliverChangedDefinedValuesAndReportWrongCounts)
{
    run ("var got = [];\n"
         "var bc = Engine.createBroadcaster({\"id\": \"pair\", \"args\": [\"a\", \"b\"]});\n"
         "bc.addListener(0, \"rec\", function(a, b) { got.push(a + \":\" + b); });");

    struct Case
    {
        const char* name;
        const char* code;
        const char* delivered;   // got after the code
        const char* reported;    // a console text, or empty
    };

    // The cases build on each other: they share one broadcaster and got is not cleared between
    // them. The message with an undefined second value delivers nothing but stores the 3, which is
    // why the later assignment of 4 to b delivers 3:4. The array of three is cut to its first two
    // values and the array of one leaves b void, each with a report.
    const Case cases[] = {
        { "a new message",              "bc.sendMessage([1, 2], true);",             "1:2",          "" },
        { "the same values again",      "bc.sendMessage([1, 2], true);",             "1:2",          "" },
        { "an undefined argument",      "bc.sendMessage([3, undefined], true);",     "1:2",          "" },
        { "a property assignment",      "bc.b = 4;",                                 "1:2,3:4",      "" },
        { "the same property value",    "bc.b = 4;",                                 "1:2,3:4",      "" },
        { "a longer array",             "bc.sendMessage([5, 6, 7], true);",          "1:2,3:4,5:6",  "argument amount mismatch. Expected: 2" },
        { "a shorter array",            "bc.sendMessage([8], true);",                "1:2,3:4,5:6",  "argument amount mismatch. Expected: 2" },
        { "reset delivers the defaults", "bc.reset();",                              "1:2,3:4,5:6",  "" },
    };

    takeConsole();

    for (const auto& c : cases)
    {
        run (c.code);
        EXPECT_EQ (text ("got.join(',')"), juce::String (c.delivered)) << c.name;

        // An empty reported text means that the code must write nothing to the console at all, not
        // merely that no text is expected.
        if (*c.reported != 0)
            EXPECT_TRUE (consoleContains (c.reported)) << c.name;
        else
            EXPECT_TRUE (takeConsole().empty()) << c.name;
    }

    // The undefined argument was stored; the short array left a void second value.
    EXPECT_EQ (text ("bc.a"), "8");
    // The void value explains why the message with 8 was not delivered: a message goes out when
    // its values are defined, unless the broadcaster is told to send undefined ones.
    EXPECT_TRUE (broadcaster ("bc").getLastValues()[1].isVoid());

    // While bypassed, messages only update the values; an un-bypass with resend delivers them.
    run ("bc.setBypassed(true, false, false); bc.sendMessage([9, 10], true);");
    EXPECT_EQ (text ("got.join(',')"), "1:2,3:4,5:6");
    // The values 9 and 10 were stored while the broadcaster was bypassed, so leaving the bypass
    // with a resend can deliver them without another send.
    run ("bc.setBypassed(false, true, true);");
    EXPECT_EQ (text ("got.join(',')"), "1:2,3:4,5:6,9:10");
    run ("bc.setBypassed(false, true, true);");
    EXPECT_EQ (text ("got.join(',')"), "1:2,3:4,5:6,9:10") << "no change of state, no resend";

    // One value that is no array is the message of a broadcaster of one argument only: for
    // two it is reported, and goes on standing for both.
    takeConsole();
    run ("bc.sendMessage(11, true);");
    EXPECT_EQ (text ("got.join(',')"), "1:2,3:4,5:6,9:10,11:11");
    EXPECT_TRUE (consoleContains ("argument amount mismatch. Expected: 2"));

    run ("var single = [];\n"
         "var one = Engine.createBroadcaster({\"id\": \"one\", \"args\": [\"v\"]});\n"
         "one.addListener(0, \"rec\", function(v) { single.push(v); });\n");
    // Cleared after the set-up, so the check for an empty console covers just the two sends.
    takeConsole();
    run ("one.sendMessage(12, true); one.sendMessage([13], true);");
    EXPECT_EQ (text ("single.join(',')"), "12,13");
    EXPECT_TRUE (takeConsole().empty()) << "a value or an array of one: both valid";
}

TEST_F (ScriptBroadcasterScriptTest, ALateTargetGetsTheCurrentStateUnlessAValueIsUndefined)
{
    struct Case
    {
        const char* name;
        const char* setUp;
        const char* calls;
    };

    // An expected text of 1 stands for a call whose second value was undefined: the listener
    // writes a:b when b is 2 and a alone otherwise. An empty text means that the listener was not
    // called.
    const Case cases[] = {
        { "defined last values",          "bc.sendMessage([1, 2], true);",                                       "1:2" },
        { "an undefined last value",      "bc.sendMessage([1, undefined], true);",                               "" },
        { "undefined values sent anyway", "bc.setSendMessageForUndefinedArgs(true); bc.sendMessage([1, undefined], true);", "1" },
        { "bypassed",                     "bc.sendMessage([1, 2], true); bc.setBypassed(true, false, false);",   "" },
    };

    for (const auto& c : cases)
    {
        // The set-up sends run before there is a target, so an entry in got can only come from the
        // registration itself.
        run (juce::String ("var got = [];\nvar bc = Engine.createBroadcaster([\"a\", \"b\"]);\n") + c.setUp
             + "\nbc.addListener(0, \"late\", function(a, b) { got.push(b == 2 ? a + \":\" + b : a); });");

        EXPECT_EQ (text ("got.join(',')"), juce::String (c.calls)) << c.name;
    }

    // A delayed target receives no state at registration.
    run ("var delayedCalls = 0; var d = Engine.createBroadcaster([\"a\"]); d.sendMessage([1], true);\n"
         "d.addDelayedListener(20, 0, \"later\", function(a) { delayedCalls++; });");
    // Waits three times the delay of 20 ms, long enough for a call started by the registration to
    // show up.
    runMessageLoopFor (60);
    EXPECT_EQ ((int) get ("delayedCalls"), 0);
}

TEST_F (ScriptBroadcasterScriptTest, ADelayedListenerCallsOnceWithTheNewestValuesAfterTheLastMessage)
{
    // The three sends are about 20 ms apart and the delay is 100 ms, so the waits overlap and one
    // call with the value 3 is expected. The object passed as second argument is this in the
    // callback, which gives the text me3.
    run ("var calls = [];\nvar self = {\"name\": \"me\"};\n"
         "var bc = Engine.createBroadcaster([\"v\"]);\n"
         "bc.addDelayedListener(100, self, \"later\", function(v) { calls.push(this.name + v); });");

    run ("bc.sendMessage([1], true);");
    runMessageLoopFor (20);
    run ("bc.sendMessage([2], true);");
    runMessageLoopFor (20);
    run ("bc.sendMessage([3], true);");
    const auto lastSend = juce::Time::getMillisecondCounterHiRes();

    // The timer needs the message loop to run, so the test pumps it until the first call has been
    // recorded instead of sleeping.
    ASSERT_TRUE (runMessageLoopUntil ("the delayed call", [this] { return (int) get ("calls.length") > 0; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastSend, 50.0) << "the wait starts again with every message";

    waitForScriptThread();
    // Runs on for longer than the 100 ms delay, so that a second call left over from one of the
    // earlier messages would be seen in the comparison.
    runMessageLoopFor (150);
    EXPECT_EQ (text ("calls.join(',')"), "me3");

    // A delay of 0 is a plain listener: called at once with the last values.
    run ("bc.addDelayedListener(0, self, \"now\", function(v) { calls.push(\"now\" + v); });");
    EXPECT_EQ (text ("calls.join(',')"), "me3,now3");
}

TEST_F (ScriptBroadcasterScriptTest, ABurstOfDelayedSendsSendsItsLastValuesOnceUnlessSendsAreForcedSynchronous)
{
    // The three sends ask for the same 200 ms, and the check right after them shows that none was
    // delivered at the call. What arrives later is one message with the newest value, 3.
    run ("var got = [];\nvar bc = Engine.createBroadcaster([\"v\"]);\n"
         "bc.addListener(0, \"keep\", function(v) { got.push(v); });\n"
         "bc.sendMessageWithDelay([1], 200); bc.sendMessageWithDelay([2], 200); bc.sendMessageWithDelay([3], 200);");

    EXPECT_EQ (text ("got.join(',')"), "") << "nothing before the delay";
    ASSERT_TRUE (runMessageLoopUntil ("the delayed send", [this] { return (int) get ("got.length") > 0; }));
    waitForScriptThread();
    // 250 ms is longer than the delay of 200 ms, so a separate delivery for 1 or 2 would have
    // arrived by now.
    runMessageLoopFor (250);
    EXPECT_EQ (text ("got.join(',')"), "3");

    // With synchronous execution forced the delay is passed over and the sends are not merged, so
    // 4 and 5 are both in got before any message loop runs.
    run ("got = []; bc.setForceSynchronousExecution(true);\n"
         "bc.sendMessageWithDelay([4], 200); bc.sendMessageWithDelay([5], 200);");
    EXPECT_EQ (text ("got.join(',')"), "4,5") << "each call sends at once";
}

TEST_F (ScriptBroadcasterScriptTest, ANewDelayedCallReplacesThePendingOneAndABadArgumentListCancelsIt)
{
    // callWithDelay passes its own argument array to the given function, so two values are fine
    // for a broadcaster of one argument. The second call takes the place of the pending one, which
    // leaves g3 and no f12.
    run ("var calls = [];\nvar bc = Engine.createBroadcaster([\"v\"]);\n"
         "bc.callWithDelay(50, [1, 2], function(a, b) { calls.push(\"f\" + a + b); });\n"
         "bc.callWithDelay(50, [3], function(a) { calls.push(\"g\" + a); });");

    ASSERT_TRUE (runMessageLoopUntil ("the second call", [this] { return (int) get ("calls.length") > 0; }));
    waitForScriptThread();
    // Another 80 ms, past the 50 ms delay, give a first call that was not replaced the time to
    // show up.
    runMessageLoopFor (80);
    EXPECT_EQ (text ("calls.join(',')"), "g3");

    // A value that is not an array is reported and drops the pending call.
    takeConsole();
    // The bad call comes while the 30 ms call is pending. It is refused because 5 is not an array,
    // and neither its own function nor the pending one may run afterwards.
    run ("calls = [];\n"
         "bc.callWithDelay(30, [1], function(a) { calls.push(\"dropped\"); });\n"
         "bc.callWithDelay(50, 5, function(a) { calls.push(\"never\"); });");
    EXPECT_TRUE (consoleContains ("argArray must be an array"));

    // A later call with a longer delay fires after the dropped one would have.
    run ("bc.callWithDelay(90, [7], function(a) { calls.push(\"marker\" + a); });");
    ASSERT_TRUE (runMessageLoopUntil ("the marker call", [this] { return (int) get ("calls.length") > 0; }));
    waitForScriptThread();
    EXPECT_EQ (text ("calls.join(',')"), "marker7");
}

TEST_F (ScriptBroadcasterScriptTest, AttachedBroadcastersForwardTheirMessagesThroughTheTransform)
{
    // A 0 in place of the transform forwards the values unchanged, so 3 arrives in plain as 3,
    // while the function given for doubled returns [6]. The link is a target inside source, not
    // inside the receiving broadcaster, which is why the target count is checked on source.
    run ("var got = [];\n"
         "var source = Engine.createBroadcaster({\"id\": \"source\", \"args\": [\"x\"]});\n"
         "var plain = Engine.createBroadcaster({\"id\": \"plain\", \"args\": [\"x\"]});\n"
         "var doubled = Engine.createBroadcaster({\"id\": \"doubled\", \"args\": [\"x\"]});\n"
         "plain.attachToOtherBroadcaster(source, 0, true, \"link\");\n"
         "doubled.attachToOtherBroadcaster([source, 4], function(x) { return [x * 2]; }, true, \"twice\");\n"
         "plain.addListener(0, \"p\", function(x) { got.push(\"p\" + x); });\n"
         "doubled.addListener(0, \"d\", function(x) { got.push(\"d\" + x); });\n"
         "source.sendMessage([3], true);");

    EXPECT_EQ (text ("got.join(',')"), "p3,d6");
    EXPECT_EQ (broadcaster ("source").getNumTargets(), 2) << "the number 4 is skipped";

    // A transform that returns no array forwards the message as it is.
    run ("var keep = Engine.createBroadcaster([\"x\"]);\n"
         "keep.attachToOtherBroadcaster(source, function(x) { return 1; }, true, \"keep\");\n"
         "keep.addListener(0, \"k\", function(x) { got.push(\"k\" + x); });\n"
         "got = []; source.sendMessage([5], true);");
    EXPECT_EQ (text ("got.join(',')"), "p5,k5,d10") << "the third target of one priority goes right behind the first";
}

TEST_F (ScriptBroadcasterScriptTest, AChainFromTwoBroadcastersOutlivesItsSourceAndANumberLinksNothing)
{
    // got is cleared after the set-up, so it holds the two sends alone, whatever the attach itself
    // may have delivered.
    run ("var got = [];\n"
         "var a = Engine.createBroadcaster({\"id\": \"a\", \"args\": [\"x\"]});\n"
         "var b = Engine.createBroadcaster({\"id\": \"b\", \"args\": [\"x\"]});\n"
         "var sink = Engine.createBroadcaster({\"id\": \"sink\", \"args\": [\"x\"]});\n"
         "sink.attachToOtherBroadcaster([a, b], 0, true, \"both\");\n"
         "sink.addListener(0, \"s\", function(x) { got.push(x); });\n"
         "got = []; a.sendMessage([1], true); b.sendMessage([2], true);");

    EXPECT_EQ (text ("got.join(',')"), "1,2") << "a message of either reaches the chained broadcaster";
    // Attaching to an array puts one forwarding target into each of the listed broadcasters.
    EXPECT_EQ (broadcaster ("a").getNumTargets(), 1);
    EXPECT_EQ (broadcaster ("b").getNumTargets(), 1);

    // A number is no broadcaster: no target anywhere, yet a source without children.
    run ("sink.attachToOtherBroadcaster(7, 0, true, \"none\");");
    auto& sink = broadcaster ("sink");
    // The link to a and b is one source although it covers two broadcasters, and the attach to 7
    // adds a second one. The sources differ in their children: two for the first, none for the
    // other.
    ASSERT_EQ (sink.getNumSources(), 2);
    EXPECT_TRUE (sink.getSource (1)->createChildArray().isEmpty());
    EXPECT_EQ (sink.getSource (0)->createChildArray().size(), 2);

    // The targets in the other broadcasters stay when the source is removed.
    run ("sink.removeSource(\"both\"); got = []; a.sendMessage([3], true); b.sendMessage([4], true);");
    // Removing the source takes away the sink's record of the link, not the link: the forwarding
    // targets belong to a and b, so 3 and 4 still arrive.
    EXPECT_EQ (sink.getNumSources(), 1);
    EXPECT_EQ (text ("got.join(',')"), "3,4");
}

TEST_F (ScriptBroadcasterScriptTest, AForwardingTargetCallsItsTransformWithTheSenderAndStopsWhereItFails)
{
    // The failing transform is attached first and so stays first among the targets of one priority
    // in source. Assigning a property to a number is the error, and it happens for values above 4
    // only: 3 passes through all targets, while 7 stops before the other link and the plain
    // listener are reached.
    run ("var got = []; var after = [];\n"
         "var source = Engine.createBroadcaster({\"id\": \"source\", \"args\": [\"x\"]});\n"
         "var sender = Engine.createBroadcaster({\"id\": \"sender\", \"args\": [\"x\"]});\n"
         "var failing = Engine.createBroadcaster({\"id\": \"failing\", \"args\": [\"x\"]});\n"
         "failing.attachToOtherBroadcaster(source, function(x) { if (x > 4) x.size = 1; return [x]; }, true, \"fail\");\n"
         "sender.attachToOtherBroadcaster(source, function(x) { return [this == source ? x : -1]; }, true, \"self\");\n"
         "sender.addListener(0, \"s\", function(x) { got.push(\"s\" + x); });\n"
         "failing.addListener(0, \"f\", function(x) { got.push(\"f\" + x); });\n"
         "source.addListener(0, \"after\", function(x) { after.push(x); });");

    struct Case { int value; const char* received; const char* after; bool ok; };
    const Case cases[] = {
        { 3, "f3,s3", "3", true },   // the transform sees the sender as this
        { 7, "",      "",  false },  // a failing transform forwards nothing, and the targets after it wait
    };

    for (const auto& c : cases)
    {
        // Both arrays are emptied before the send, so each case is compared with its own
        // deliveries.
        run (juce::String ("got.clear(); after.clear(); source.sendMessage([") + juce::String (c.value) + "], true);");
        EXPECT_EQ (text ("got.join(',')"), c.received) << c.value;
        EXPECT_EQ (text ("after.join(',')"), c.after) << c.value;
        EXPECT_EQ (broadcaster ("source").getLastResult().wasOk(), c.ok) << c.value;

        if (! c.ok)
        {
            // Target 0 is the link with the failing transform, so the error belongs to the
            // forwarding target in the sender and not to the broadcaster that would have received
            // the message.
            EXPECT_EQ (broadcaster ("source").getLastErrorItem(), broadcaster ("source").getTarget (0))
                << broadcaster ("source").getLastResult().getErrorMessage();
        }
    }
}

TEST_F (ScriptBroadcasterScriptTest, AForwardingTargetFailsOnceItsReceiverIsGone)
{
    // The var made from this pointer takes a share in the object, which is reference counted, so
    // it needs no delete.
    auto* description = new juce::DynamicObject();
    description->setProperty ("id", "S");
    description->setProperty ("args", juce::Array<juce::var> { "v" });
    ScriptBroadcaster::Ptr sender (new ScriptBroadcaster (script, juce::var (description)));
    ScriptBroadcaster::Ptr receiver (new ScriptBroadcaster (script, juce::var ("second")));

    // Called from C++ so that the test holds the one pointer to the receiver and can let go of it
    // below. The empty value stands for no transform, and the forwarding target ends up in the
    // sender.
    ScriptBroadcaster::OtherBroadcasterListener::attach (*receiver, juce::var (sender.get()), {}, true, "link");
    ASSERT_EQ (sender->getNumTargets(), 1);
    auto* forwarding = sender->getTarget (0);

    sender->sendMessageInternal (1, true);
    EXPECT_TRUE (sender->getLastResult().wasOk());
    EXPECT_EQ (receiver->getLastValues(), (juce::Array<juce::var> { 1 }));

    // Releases the receiver while the sender still has its forwarding target. The expected
    // failures show that the target does not keep the receiver alive, so it has to check for it at
    // each send.
    receiver = nullptr;

    // Two different values, so that each counts as a changed message and is sent. The target fails
    // both times and stays in the sender after the first failure.
    for (int v : { 2, 3 })
    {
        sender->sendMessageInternal (v, true);
        EXPECT_EQ (sender->getLastResult().getErrorMessage(), "no broadcaster") << v;
        EXPECT_EQ (sender->getLastErrorItem(), forwarding) << v;
        EXPECT_EQ (sender->getLastErrorMessage(), "S: no broadcaster") << v;
    }
}

TEST_F (ScriptBroadcasterScriptTest, AModuleParameterSyncerWritesTheLastArgumentAtOnce)
{
    auto* sine = ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine");
    ASSERT_NE (sine, nullptr);
    // The attribute is looked up by name and checked, so a wrong name stops the test here and does
    // not reach getAttribute as a bad index.
    const auto gain = sine->getAttributeIndex ("Gain");
    ASSERT_GE (gain, 0);

    // The syncer uses the last argument as the parameter value, here the default 0.5, and takes no
    // notice of the text x before it.
    run ("var bc = Engine.createBroadcaster({\"id\": \"level\", \"args\": {\"name\": \"x\", \"value\": 0.5}});\n"
         "var added = bc.addModuleParameterSyncer(\"Sine\", \"Gain\", \"sync\");");

    EXPECT_TRUE ((bool) get ("added"));
    EXPECT_FLOAT_EQ (sine->getAttribute (gain), 0.5f) << "called once at once with the last values";
    // Adding the syncer switched the broadcaster to synchronous execution. The loop below depends
    // on that: it uses the asynchronous send and reads the attribute straight after it.
    EXPECT_TRUE (broadcaster ("bc").isForcingSynchronousExecution());

    struct Case { const char* message; float expected; };
    // Values that cannot be a gain end up as 0: a text, and 10 to the power of 400, which
    // overflows a double to infinity. The 0.75 between them moves the attribute away from 0, so
    // the last case shows a real write.
    const Case cases[] = {
        { "[\"x\", 0.25]",        0.25f },
        { "[\"x\", \"text\"]",    0.0f },
        { "[\"x\", 0.75]",        0.75f },
        { "[\"x\", Math.pow(10, 400)]", 0.0f },
    };

    for (const auto& c : cases)
    {
        run (juce::String ("bc.sendAsyncMessage(") + c.message + ");");
        EXPECT_FLOAT_EQ (sine->getAttribute (gain), c.expected) << c.message << ": delivered synchronously";
    }

    // A parameter name, a module name and an attribute index that do not exist each give false,
    // and the target count afterwards shows that none of them left a target behind.
    EXPECT_FALSE ((bool) get ("bc.addModuleParameterSyncer(\"Sine\", \"NoSuchAttribute\", \"x\")"));
    EXPECT_FALSE ((bool) get ("bc.addModuleParameterSyncer(\"NoSuchModule\", \"Gain\", \"y\")"));
    EXPECT_FALSE ((bool) get ("bc.addModuleParameterSyncer(\"Sine\", 1000, \"z\")"));
    EXPECT_EQ (broadcaster ("bc").getNumTargets(), 1);
}

TEST_F (ScriptBroadcasterScriptTest, TheSpecSourceSendsTheSpecsAtAttachAndAfterEachPrepare)
{
    // The specs are set before the attach, so that the first message has known values: 44100 and
    // 512.
    mc.prepareToPlay (44100.0, 512);

    // The rate is a floating-point number, so the listener rounds it to compare the text 44100/512
    // without decimals.
    run ("var specs = [];\nvar bc = Engine.createBroadcaster({\"id\": \"specs\", \"args\": [\"sampleRate\", \"blockSize\"]});\n"
         "bc.addListener(0, \"first\", function(sampleRate, blockSize) { specs.push(Math.round(sampleRate) + \"/\" + blockSize); });\n"
         "bc.attachToProcessingSpecs(\"engine\");");

    EXPECT_EQ (text ("specs.join(',')"), "44100/512");
    EXPECT_EQ (broadcaster ("bc").getLastValues(), (juce::Array<juce::var> { 44100.0, 512 }));

    // A later target is handed the current specs by the source.
    run ("var late = []; bc.addListener(0, \"late\", function(sampleRate, blockSize) { late.push(blockSize); });");
    EXPECT_EQ (text ("late.join(',')"), "512");

    mc.prepareToPlay (48000.0, 256);
    // The attach delivered at once, but the specs of a later prepare come through the message
    // loop, so the test pumps it until exactly the second entry has been added.
    ASSERT_TRUE (runMessageLoopUntil ("the new specs", [this] { return text ("specs.join(',')") == "44100/512,48000/256"; }));

    // A broadcaster with another argument count is told so and still attached.
    takeConsole();
    run ("var wrong = Engine.createBroadcaster([\"a\"]); wrong.attachToProcessingSpecs(\"x\");");
    EXPECT_TRUE (consoleContains ("it needs two parameters (sampleRate, blockSize)"));
}

TEST_F (ScriptBroadcasterScriptTest, RealtimeModeReportsAnOrdinaryFunctionAndStillAddsIt)
{
    takeConsole();
    // Realtime mode is on before the listeners are added, so the check is made at each
    // addListener: the ordinary function is reported there, and the call still returns true.
    run ("reg total = 0;\nvar bc = Engine.createBroadcaster([\"v\"]);\nbc.setRealtimeMode(true);\n"
         "inline function onValue(v) { total = total + v; }\n"
         "var ordinary = bc.addListener(0, \"ordinary\", function(v) { total = 100; });\n"
         "var inlined = bc.addListener(0, \"inline\", onValue);");

    EXPECT_TRUE ((bool) get ("ordinary"));
    EXPECT_TRUE ((bool) get ("inlined"));
    EXPECT_TRUE (consoleContains ("You need to use inline functions in order to ensure realtime safe execution"));
    EXPECT_EQ (broadcaster ("bc").getNumTargets(), 2);

    // Off the audio thread both are called, in their order.
    run ("bc.sendMessage([4], true);");
    // The result depends on the order: the ordinary function sets total to 100 and the inline one
    // then adds 4, which gives 104. The other way round total would end at 100.
    EXPECT_EQ ((int) get ("total"), 104);
}

TEST_F (ScriptBroadcasterScriptTest, ARealtimeSendOnTheAudioThreadCallsEveryTargetInPriorityOrder)
{
    // onNoteOn runs on the audio thread and sends synchronously: in realtime mode every target
    // is called there with the values, the ordinary function (reported when it was added) too.
    setCallback (Callback::onInit,
                 "reg trace = 0;\nreg inlineSum = 0;\nvar ordinarySum = 0;\n"
                 "inline function first(a, b) { trace = trace * 10 + 1; inlineSum = a + b; }\n"
                 "inline function last(a, b) { trace = trace * 10 + 3; }\n"
                 "const var bc = Engine.createBroadcaster([\"note\", \"velocity\"]);\n"
                 "bc.setRealtimeMode(true);\n"
                 "bc.addListener(0, {\"id\": \"last\", \"priority\": 0}, last);\n"
                 "bc.addListener(0, {\"id\": \"first\", \"priority\": 10}, first);\n"
                 "bc.addListener(0, {\"id\": \"ordinary\", \"priority\": 5},"
                 " function(a, b) { trace = trace * 10 + 2; ordinarySum = a + b; });\n");
    // The send is synchronous and the values come from the event, so the listeners run inside the
    // note callback with the note number and the velocity.
    setCallback (Callback::onNoteOn,
                 "function onNoteOn()\n{\n\tbc.sendSyncMessage([Message.getNoteNumber(), Message.getVelocity()]);\n}\n");

    takeConsole();
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_TRUE (consoleContains ("You need to use inline functions in order to ensure realtime safe execution"));
    ASSERT_EQ (broadcaster ("bc").getNumTargets(), 3);

    HostAudioThread audioThread;
    bool sentOnAudioThread = false;
    // Starts at -1 so that a count of 0 can only come from the processor, not from a lambda that
    // did not run.
    int numDeferred = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        // The engine has to know this thread as an audio thread while the note is processed. It is
        // registered first and removed at the end of the same call, so the registration does not
        // outlast the work.
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        sentOnAudioThread = mc.getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
        KobuEvent noteOn (KobuEvent::Type::NoteOn, 1, 60, 100);
        script->processKobuEvent (noteOn);
        // A note callback that was put off for another thread would be counted here. Zero shows
        // that the script, and with it the send, ran during processKobuEvent.
        numDeferred = script->getNumDeferredEvents();
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    }));

    EXPECT_TRUE (sentOnAudioThread);
    ASSERT_EQ (numDeferred, 0) << "onNoteOn ran on the audio thread";
    // Each listener appends its digit to trace, so it goes from 0 to 1, 12 and 123. A wrong order,
    // a missing call or a double call would each give another number.
    EXPECT_EQ ((int) get ("trace"), 123) << "each target once, in descending priority";
    // Note 60 plus velocity 100 gives 160, in the inline function and the ordinary one alike.
    EXPECT_EQ ((int) get ("inlineSum"), 160);
    EXPECT_EQ ((int) get ("ordinarySum"), 160);
    EXPECT_TRUE (broadcaster ("bc").getLastResult().wasOk()) << broadcaster ("bc").getLastResult().getErrorMessage();
}

TEST_F (ScriptBroadcasterScriptTest, TheOfflineSourceSwitchesToRealtimeModeAlsoWithAnInterpretedTarget)
{
    // An interpreted target added before is reported (realtime sends call it all the same) and
    // the attach goes on: the target hears the state at attach.
    takeConsole();
    run ("var plainCalls = 0;\nvar plain = Engine.createBroadcaster([\"isOffline\"]);\n"
         "plain.addListener(0, \"ordinary\", function(v) { plainCalls++; });");

    juce::String error;
    // Run through eval and not run, so that a script error would be returned as text and the test
    // can show that the attach raised none.
    eval ("plain.attachToNonRealtimeChange(\"offline\")", &error);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_TRUE (consoleContains ("You need to use inline functions in order to ensure realtime safe execution"));
    EXPECT_TRUE (broadcaster ("plain").isRealtimeMode());
    EXPECT_EQ (broadcaster ("plain").getNumSources(), 1);
    EXPECT_EQ ((int) get ("plainCalls"), 1);

    // lastState starts at -1, which counts as true, so reading it as false after the attach proves
    // that the listener was called with the flag and did not just keep its start value.
    run ("reg numCalls = 0;\nreg lastState = -1;\ninline function onSwitch(v) { numCalls = numCalls + 1; lastState = v; }\n"
         "var bc = Engine.createBroadcaster([\"isOffline\"]);\n"
         "bc.addListener(0, \"inline\", onSwitch);\n"
         "bc.attachToNonRealtimeChange(\"offline\");");

    EXPECT_TRUE (broadcaster ("bc").isRealtimeMode());
    EXPECT_EQ ((int) get ("numCalls"), 1) << "the current state at attach";
    EXPECT_FALSE ((bool) get ("lastState"));

    // The switch reaches the broadcaster through the message loop. The call counter goes from 1 at
    // attach to 2 and then 3, and the test waits for each step before it switches again, so the
    // two changes cannot run into one.
    mc.setNonRealtime (true);
    ASSERT_TRUE (runMessageLoopUntil ("the offline switch", [this] { return (int) get ("numCalls") == 2; }));
    EXPECT_TRUE ((bool) get ("lastState"));
    mc.setNonRealtime (false);
    ASSERT_TRUE (runMessageLoopUntil ("the switch back", [this] { return (int) get ("numCalls") == 3; }));
    EXPECT_FALSE ((bool) get ("lastState"));
}

TEST_F (ScriptBroadcasterScriptTest, TheOfflineSourceSendsOneArgumentAlsoToABroadcasterOfTwo)
{
    takeConsole();
    // The witness has the right argument count and is attached before the pair. Its calls show
    // that a switch has been delivered, which gives a point in time at which the silence of the
    // pair can be judged.
    run ("reg witnessCalls = 0;\nreg pairCalls = 0;\nreg pairSameFlags = 0;\n"
         "inline function onWitness(v) { witnessCalls = witnessCalls + 1; }\n"
         "inline function onPair(a, b) { pairCalls = pairCalls + 1; if (isDefined(b) && a == b) pairSameFlags = pairSameFlags + 1; }\n"
         "var witness = Engine.createBroadcaster([\"isOffline\"]);\n"
         "witness.addListener(0, \"witness\", onWitness);\n"
         "witness.attachToNonRealtimeChange(\"offline\");\n"
         "var pair = Engine.createBroadcaster([\"a\", \"b\"]);\n"
         "pair.addListener(0, \"pair\", onPair);\n"
         "pair.attachToNonRealtimeChange(\"offline\");");

    EXPECT_TRUE (consoleContains ("it needs a single parameter (bool isNonRealtime)")) << "the argument count is reported";
    EXPECT_EQ (broadcaster ("pair").getNumSources(), 1) << "and the source is attached all the same";

    mc.setNonRealtime (true);
    ASSERT_TRUE (runMessageLoopUntil ("the offline switch", [this] { return (int) get ("witnessCalls") == 2; }));
    mc.setNonRealtime (false);
    ASSERT_TRUE (runMessageLoopUntil ("the switch back", [this] { return (int) get ("witnessCalls") == 3; }));

    // The message is [isNonRealtime]: the flag is never repeated into the second argument,
    // which stays void, so that the pair's listener is never called.
    EXPECT_EQ ((int) get ("pairSameFlags"), 0) << (int) get ("pairCalls") << " calls";
    EXPECT_EQ ((int) get ("pairCalls"), 0) << "a message with a void value is not delivered";
}

TEST_F (ScriptBroadcasterScriptTest, AModuleParameterSourceSendsTheStateAtAttachAndEveryChange)
{
    auto* sine = ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine");
    ASSERT_NE (sine, nullptr);
    const auto gain = sine->getAttributeIndex ("Gain");
    // Set synchronously, so that the start value is in place before a watcher is attached and does
    // not arrive later as a change.
    sine->setAttribute (gain, 0.5f, dispatch::dispatchSync);

    struct Case
    {
        const char* name;
        const char* parameterIds;
        const char* atAttach;    // the messages when attached, joined
        const char* afterChange; // the messages after the change, joined
        int change;              // 0: gain to 0.25, 1: bypass
    };

    // The messages repeat the parameter as the script gave it, so Gain asked for by index is
    // reported as 0. Enabled is the reverse of the bypass state: bypassing the module sends 0.0
    // for it and 1.0 for Bypassed. When both kinds are watched, the bypass state comes before the
    // attributes at attach, whatever the order in the list.
    const Case cases[] = {
        { "an attribute by name",   "\"Gain\"",            "Sine|Gain|0.5",   "Sine|Gain|0.5,Sine|Gain|0.25",   0 },
        { "an attribute by index",  "0",                     "Sine|0|0.5",      "Sine|0|0.5,Sine|0|0.25",         0 },
        { "the enabled state",      "\"Enabled\"",         "Sine|Enabled|1.0",  "Sine|Enabled|1.0,Sine|Enabled|0.0",  1 },
        { "the bypass state",       "[\"Gain\", \"Bypassed\"]", "Sine|Bypassed|0.0,Sine|Gain|0.5", "Sine|Bypassed|0.0,Sine|Gain|0.5,Sine|Bypassed|1.0", 1 },
    };

    for (const auto& c : cases)
    {
        // The case before left the gain at 0.25 or the module bypassed. Both are put back before
        // the next attach, because its first messages report the current state.
        sine->setAttribute (gain, 0.5f, dispatch::dispatchSync);
        sine->setBypassed (false, dispatch::dispatchSync);

        run (juce::String ("var got = [];\n"
                           "var bc = Engine.createBroadcaster({\"id\": \"watch\", \"args\": [\"id\", \"parameter\", \"value\"]});\n"
                           "bc.addListener(0, \"rec\", function(id, parameter, value) { got.push(id + \"|\" + parameter + \"|\" + value); });\n"
                           "bc.attachToModuleParameter(\"Sine\", ") + c.parameterIds + ", \"source\");");

        EXPECT_EQ (text ("got.join(',')"), juce::String (c.atAttach)) << c.name;

        if (c.change == 0)
            sine->setAttribute (gain, 0.25f, dispatch::dispatchAsync);
        else
            sine->setBypassed (true, dispatch::dispatchAsync);

        // The change was dispatched asynchronously, so it takes the message loop to arrive.
        // Comparing the whole list also shows that the parameter left alone sent nothing before
        // the changed one arrived.
        EXPECT_TRUE (runMessageLoopUntil (c.name, [&] { return text ("got.join(',')") == juce::String (c.afterChange); }))
            << text ("got.join(',')");

        // Detaches this case's watcher, so that the next case can put the module back without the
        // old broadcaster still following it.
        run ("bc.removeAllSources();");
    }

    sine->setBypassed (false, dispatch::dispatchSync);

    // Unknown ids are reported and left out; the source still attaches.
    takeConsole();
    // One good and one unknown entry in each list: the source is made from Sine and Gain, and the
    // unknown module is named in the console.
    run ("var other = Engine.createBroadcaster([\"id\", \"parameter\", \"value\"]);\n"
         "other.attachToModuleParameter([\"Sine\", \"Nothing\"], [\"Gain\", \"NoSuchParameter\"], \"s\");");
    EXPECT_TRUE (consoleContains ("Can't find module with ID Nothing"));
    EXPECT_EQ (broadcaster ("other").getNumSources(), 1);
}

TEST_F (ScriptBroadcasterScriptTest, AWatchedModuleThatGoesLeavesItsWatcherSilent)
{
    // Each kind of watched parameter, and each way the watcher ends after its module went:
    // the script compiled again, its sources removed, or the whole tree torn down.
    const char* parameterIds[] = { "\"Enabled\"", "\"Bypassed\"", "\"Gain\"", "0", "[\"Gain\", \"Enabled\"]" };
    enum class End { recompile, removeSources, teardown };

    for (const auto* ids : parameterIds)
    {
        for (const auto end : { End::recompile, End::removeSources, End::teardown })
        {
            SCOPED_TRACE (juce::String (ids) + " " + juce::String ((int) end));

            // The round before removed the module or tore down its tree, so a new one with the
            // same id is needed for the script to find.
            if (sine == nullptr)
            {
                sine = new SineSynth (&mc, "Sine", 8);
                root->getHandler()->add (sine, nullptr);
            }

            // Set as the onInit callback and not run as loose code, because the recompile at the
            // end of a round has to run the same script again.
            setCallback (Callback::onInit, juce::String ("var got = [];\n"
                         "const var bc = Engine.createBroadcaster({\"id\": \"watch\", \"args\": [\"id\", \"parameter\", \"value\"]});\n"
                         "bc.addListener(0, \"rec\", function(id, parameter, value) { got.push(id + \"|\" + parameter); });\n"
                         "bc.attachToModuleParameter(\"Sine\", ") + ids + ", \"source\");\n");
            ASSERT_TRUE (compile().r.wasOk()) << takeConsole().size();
            // The initial messages prove that the watcher was attached to a living module; without
            // them the silence checked below would mean nothing.
            ASSERT_FALSE (text ("got.join(',')").isEmpty());

            if (end == End::teardown)
            {
                // The tree goes with the script in it; the fixture builds a new one.
                dispatchPendingMessages();
                waitForScriptThread();
                // The controller lets go of the chain before the chain is destroyed, so it is not
                // left with a pointer to it. Sine belonged to that tree, so its pointer is cleared
                // too.
                mc.setMainSynthChain (nullptr);
                root.reset();
                sine = nullptr;

                root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
                mc.setMainSynthChain (root.get());
                // The old script processor went with the old tree. The fixture's pointer has to be
                // set to the new one before the next round calls setCallback and compile.
                script = addScriptProcessor ("Script");
                continue;
            }

            root->getHandler()->remove (sine, true);
            sine = nullptr;
            // Lets messages that were pending when the module was removed run now, before the
            // source is examined.
            dispatchPendingMessages();

            // Silent: no children in the map, nothing for a new target.
            auto& b = broadcaster ("bc");
            ASSERT_EQ (b.getNumSources(), 1);
            EXPECT_TRUE (b.getSource (0)->createChildArray().isEmpty());
            // Adding a listener asks the sources for their current state. The source still exists
            // but has no module to describe, so late stays empty.
            run ("var late = []; bc.addListener(0, \"late\", function(id, parameter, value) { late.push(id); });");
            EXPECT_EQ (text ("late.join(',')"), "");

            if (end == End::removeSources)
                run ("bc.removeAllSources();");

            // Compiling replaces the broadcaster and its remaining sources after the module has
            // gone. The script must also compile although its attach call now names a module that
            // is not in the tree.
            ASSERT_TRUE (compile().r.wasOk());
        }
    }
}

TEST_F (ScriptBroadcasterScriptTest, ARoutingSourceSendsTheSameMatrixObjectAfterEachChange)
{
    auto* sine = dynamic_cast<RoutableProcessor*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine"));
    ASSERT_NE (sine, nullptr);

    // The unknown module in the list makes no message, so the attach leaves one entry, for Sine.
    run ("var got = []; var matrices = [];\n"
         "var bc = Engine.createBroadcaster({\"id\": \"routing\", \"args\": [\"processorId\", \"matrix\"]});\n"
         "bc.addListener(0, \"rec\", function(processorId, matrix) { got.push(processorId); matrices.push(matrix); });\n"
         "bc.attachToRoutingMatrix([\"Sine\", \"Nothing\"], \"routing\");");

    EXPECT_EQ (text ("got.join(',')"), "Sine") << "the target gets the state at attach";
    EXPECT_EQ (broadcaster ("bc").getNumSources(), 1);

    auto& matrix = sine->getMatrix();
    // The change below uses source channel 1, the second one, so the matrix needs at least two.
    ASSERT_GE (matrix.getNumSourceChannels(), 2);
    // Moves source channel 1 from destination 1 to destination 0. These are two edits, which may
    // arrive as one message or as two, so the wait accepts two or more entries.
    matrix.removeConnection (1, 1);
    matrix.addConnection (1, 0);

    ASSERT_TRUE (runMessageLoopUntil ("the routing change", [this] { return (int) get ("got.length") >= 2; }));
    EXPECT_EQ (text ("got[1]"), "Sine");
    EXPECT_TRUE ((bool) get ("matrices[0] == matrices[1]")) << "every message carries the same matrix object";

    takeConsole();
    run ("var wrong = Engine.createBroadcaster([\"a\"]); wrong.attachToRoutingMatrix(\"Sine\", \"r\");");
    EXPECT_TRUE (consoleContains ("it needs two parameters (processorId, matrix)"));
}

TEST_F (ScriptBroadcasterScriptTest, TheInterfaceSizeSourceSendsTheSizeAtAttachAndAfterAResize)
{
    // The interface gets its size before the attach, so that the first message can be expected as
    // 300x200.
    run ("Content.makeFrontInterface(300, 200);\n"
         "var sizes = [];\n"
         "var bc = Engine.createBroadcaster({\"id\": \"size\", \"args\": [\"width\", \"height\"]});\n"
         "bc.addListener(0, \"rec\", function(width, height) { sizes.push(width + \"x\" + height); });\n"
         "bc.attachToInterfaceSize(\"size\");");

    ASSERT_FALSE (text ("sizes.join(',')").isEmpty());
    // Compares the start of the list alone, which leaves room for further size messages after the
    // first.
    EXPECT_TRUE (text ("sizes.join(',')").startsWith ("300x200")) << text ("sizes.join(',')");

    run ("Content.setWidth(600); Content.setHeight(400);");
    // Width and height are set one after the other, so a size in between, such as 600x200, may be
    // recorded. The test looks for the final size at the end of the list.
    ASSERT_TRUE (runMessageLoopUntil ("the new size", [this] { return text ("sizes.join(',')").endsWith ("600x400"); }))
        << text ("sizes.join(',')");

    // A broadcaster with another argument count shows the error on the source.
    run ("var wrong = Engine.createBroadcaster([\"a\"]); wrong.attachToInterfaceSize(\"s\");");
    auto& wrong = broadcaster ("wrong");
    // The error is stored with the source as its item, which also shows that the source was
    // created in spite of the wrong argument count.
    EXPECT_EQ (wrong.getLastErrorItem(), wrong.getSource (0));
    EXPECT_TRUE (wrong.getLastErrorMessage().contains ("two parameters (width, height)"));
}

TEST_F (ScriptBroadcasterScriptTest, AModuleParameterSourceFollowsTheIntensityOfAModulator)
{
    auto* sine = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine"));
    ASSERT_NE (sine, nullptr);
    auto* lfo = new LfoModulator (&mc, "Wobble", Modulation::Gain);
    sine->getGainChain()->getHandler()->add (lfo, nullptr);
    // The intensity is set before the attach, so both first messages carry 0.5.
    lfo->setIntensity (0.5f);

    run ("var got = [];\n"
         "var bc = Engine.createBroadcaster({\"id\": \"depth\", \"args\": [\"id\", \"parameter\", \"value\"]});\n"
         "bc.addListener(0, \"rec\", function(id, parameter, value) { got.push(id + \"|\" + parameter + \"|\" + value); });\n"
         "bc.attachToModuleParameter(\"Wobble\", \"Intensity\", \"source\");");

    // The watcher's own first message is a queued delivery besides the source's initial one,
    // which the target hears at once: two messages.
    EXPECT_TRUE (text ("got.join(',')").startsWith ("Wobble|Intensity|0.5"));
    // The watcher's message needs the message loop and then the script thread, so the condition
    // waits for that thread before it reads the list. Reaching exactly two entries here matters
    // for the next step, which expects the new intensity as the third.
    EXPECT_TRUE (runMessageLoopUntil ("the watcher's first message", [&] { waitForScriptThread(); return text ("got.join(',')") == "Wobble|Intensity|0.5,Wobble|Intensity|0.5"; }))
        << text ("got.join(',')");

    lfo->setIntensity (0.25f);
    EXPECT_TRUE (runMessageLoopUntil ("the new intensity", [&] { return text ("got.join(',')") == "Wobble|Intensity|0.5,Wobble|Intensity|0.5,Wobble|Intensity|0.25"; }))
        << text ("got.join(',')");

    // A late target gets the current intensity.
    run ("var late = []; bc.addListener(0, \"late\", function(id, parameter, value) { late.push(parameter + \"=\" + value); });");
    // One entry, and with the new value: the late target is given the state at the time it is
    // added, not the messages it missed.
    EXPECT_EQ (text ("late.join(',')"), "Intensity=0.25");
}

TEST_F (ScriptBroadcasterScriptTest, AComplexDataSourceSendsTheDataAtAttachAndAfterEachChange)
{
    auto* sine = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine"));
    ASSERT_NE (sine, nullptr);
    auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
    sine->getGainChain()->getHandler()->add (lfo, nullptr);

    auto* table = lfo->getTable (0);
    ASSERT_NE (table, nullptr);
    // The table's content travels as its base64 text, so this snapshot is what the message at
    // attach should carry.
    const auto before = table->toBase64String();

    run ("var got = [];\n"
         "var bc = Engine.createBroadcaster({\"id\": \"data\", \"args\": [\"processorId\", \"index\", \"value\"]});\n"
         "bc.addListener(0, \"rec\", function(processorId, index, value) { got.push(processorId + \"|\" + index + \"|\" + value); });\n"
         "bc.attachToComplexData(\"Table.Content\", [\"LFO\", \"Sine\"], 0, \"table\");");

    // Sine is in the list of modules but has no entry, so the attach sends one message, for the
    // LFO's table.
    EXPECT_EQ (text ("got.join(',')"), "LFO|0|" + before);

    const Table::GraphPoint points[] = { { 0.0f, 0.3f, 0.5f }, { 1.0f, 0.9f, 0.5f } };
    table->setGraphPoints (points, 2, juce::sendNotificationAsync);
    const auto after = table->toBase64String();
    // If the new points gave the same text as before, the wait below would be satisfied by the
    // message from the attach.
    ASSERT_NE (after, before);

    ASSERT_TRUE (runMessageLoopUntil ("the table change", [&] { return text ("got.join(',')").endsWith ("LFO|0|" + after); }))
        << text ("got.join(',')");

    // Display events do not reach a content source; a display source gets the position.
    run ("var positions = [];\n"
         "var display = Engine.createBroadcaster([\"processorId\", \"index\", \"value\"]);\n"
         "display.attachToComplexData(\"Table.Display\", \"LFO\", 0, \"ruler\");\n"
         "display.addListener(0, \"rec\", function(processorId, index, value) { positions.push(Math.round(value * 100)); });");

    // Counted before the display position moves, so that the comparison after it shows whether the
    // content source reacted.
    const auto numContent = (int) get ("got.length");
    table->setDisplayIndex (0.25);
    // The listener multiplies the position by 100 and rounds it, so 0.25 is recorded as 25. The
    // wait looks at the end of the list, since the attach may have sent an earlier position.
    ASSERT_TRUE (runMessageLoopUntil ("the display position", [this] { return text ("positions.join(',')").endsWith ("25"); }))
        << text ("positions.join(',')");
    EXPECT_EQ ((int) get ("got.length"), numContent);

    takeConsole();
    // One call with two mistakes: the type lacks its event part and index 5 is out of range. Both
    // are reported, so the first does not end the checks.
    run ("var bad = Engine.createBroadcaster([\"a\", \"b\", \"c\"]); bad.attachToComplexData(\"Table\", \"LFO\", 5, \"x\");");
    const auto console = takeConsole();
    auto has = [&console] (const char* t) { return std::any_of (console.begin(), console.end(), [t] (const juce::String& s) { return s.contains (t); }); };
    EXPECT_TRUE (has ("dataTypeAndEvent must be formatted like `AudioFile.Content`"));
    EXPECT_TRUE (has ("illegal index: 5"));
}

TEST_F (ScriptBroadcasterScriptTest, AComplexDataSourceNamesEachIndexAModuleLacksIndexByIndex)
{
    // The shaper owns two tables, the LFO one; the LFO's table slot is then linked to a table
    // that the shaper lacks, so it stays within the count but holds no table.
    auto* shaper = new PolyshapeFX (&mc, "Shaper", 1);
    root->getEffectChain()->getHandler()->add (shaper, nullptr);
    auto* sine = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::getFirstProcessorWithId (mc.getMainSynthChain(), "Sine"));
    ASSERT_NE (sine, nullptr);
    auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
    sine->getGainChain()->getHandler()->add (lfo, nullptr);

    struct Case
    {
        const char* typeAndEvent;
        const char* modules;
        const char* indexes;
        const char* errors;    // the complex-data errors in the order the console shows them
        const char* items;     // the watched objects, in the order of the initial messages
    };

    // The indexes are the outer loop and the modules the inner one. For Shaper and LFO with [1,
    // 5], index 1 fails for the LFO alone and index 5 for both, which gives the errors 1, 5, 5 and
    // the single item Shaper/1. With [0, -1] both have a table at 0 and both fail at -1.
    const Case cases[] = {
        { "Table.Content", "[\"Shaper\", \"LFO\"]", "[1, 5]", "illegal index: 1|illegal index: 5|illegal index: 5", "Shaper/1" },
        { "Table.Content", "[\"LFO\", \"Shaper\"]", "[0, -1]", "illegal index: -1|illegal index: -1", "LFO/0,Shaper/0" },
        { "Table.Content", "\"Shaper\"", "2", "illegal index: 2", "" },
        // A kind that is none of the five is named and never looked up.
        { "Tabel.Content", "\"Shaper\"", "[0, 7]", "Tabel is not a complex data type", "" },
        // The LFO's slot within its count that holds nothing makes no item and no error.
        { "Table.Content", "[\"LFO\", \"Shaper\"]", "0", "", "Shaper/0" },
    };

    // Keeps just the two kinds of complex-data errors and joins them in console order, so other
    // console output does not disturb the comparison while a missing, extra or swapped error does.
    auto errorsOf = [] (const std::vector<juce::String>& console)
    {
        juce::StringArray errors;

        for (const auto& t : console)
            if (t.contains ("illegal index: ") || t.contains (" is not a complex data type"))
                errors.add (t.trim());

        return errors.joinIntoString ("|");
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typeAndEvent) + " " + c.modules + " " + c.indexes);

        // True for the last case alone, whose index text is exactly 0. It has to stay last: the
        // link leaves slot 0 of the LFO without a table, and the second case expects LFO/0 as an
        // item.
        if (juce::String (c.indexes) == "0")
            lfo->linkTo (brel::ExternalData::DataType::Table, *shaper, 9, 0);

        takeConsole();
        run (juce::String ("var got = [];\n"
                           "var bc = Engine.createBroadcaster([\"processorId\", \"index\", \"value\"]);\n"
                           "bc.addListener(0, \"rec\", function(processorId, index, value) { got.push(processorId + \"/\" + index); });\n"
                           "bc.attachToComplexData(\"") + c.typeAndEvent + "\", " + c.modules + ", " + c.indexes + ", \"data\");");

        // The console was emptied just before the run, so the errors belong to this attach. The
        // items are checked beside them because a failing index must not keep the valid ones from
        // being watched.
        EXPECT_EQ (errorsOf (takeConsole()), juce::String (c.errors));
        EXPECT_EQ (text ("got.join(',')"), juce::String (c.items));
    }
}

} // namespace kobu::test
