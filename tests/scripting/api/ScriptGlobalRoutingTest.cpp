// The routing objects as scripts see them: "Engine.getGlobalRoutingManager()" with its OSC
// callbacks (messages handed to the instance's receiver as if they came over the socket),
// script errors of bad addresses and values, and cables reached by id; and the other objects
// the Engine creates for a script.

#include "ScriptApiTestHelpers.h"

#include "modules/generators/GlobalModulatorContainer.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/routing/KobuOSCReceiver.h"
#include "scripting/api/DebugInformation.h"
#include "scripting/api/GlobalCableReference.h"
#include "scripting/objects/fixobj/ObjectReference.h"
#include "scripting/processors/VariantBuffer.h"

#include <juce_osc/juce_osc.h>

#include <vector>

namespace kobu::test
{

namespace
{
    /** A loopback port nobody holds at the moment (0 when the loopback cannot be bound). */
    int freeLoopbackPort()
    {
        // Datagram socket with broadcasting off. It closes when the function returns, so the port
        // is free again by the time the caller or the script's receiver binds the number.
        juce::DatagramSocket s (false);

        // Port 0 asks the system to pick an unused port, and getBoundPort() then reads back which
        // one it chose.
        if (! s.bindToPort (0, "127.0.0.1"))
            return 0;

        return s.getBoundPort();
    }

    // A message with an address and no arguments. The routing tests use it for input that must not
    // call a callback.
    juce::OSCMessage message (const char* address)
    {
        return juce::OSCMessage (juce::OSCAddressPattern (address));
    }
} // namespace

// Compiles a script that owns "rm" and a log array "calls", which the C++ side reads through
// takeCalls(). A derived fixture changes what the script does with "rm" by overriding
// getCallbacksAndConnection(). SetUp() is what calls it, so the override is already in effect
// there.
class ScriptGlobalRoutingTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        // The port has to be picked before the onInit text is put together, because
        // getConnection() writes its number into that text.
        port = freeLoopbackPort();

        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the tests can
        // rely on a port other than 0.
        if (port == 0)
            GTEST_SKIP() << "the loopback address cannot be bound here";

        // Every call is noted as "name|sub-address|value as JSON" (read back without blanks).
        setCallback (Callback::onInit, "var calls = [];\n"
                                       "inline function note(name, sub, v) { calls.push(name + \"|\" + sub + \"|\" + trace(v)); }\n"
                                       "const var rm = Engine.getGlobalRoutingManager();\n"
                                       + getCallbacksAndConnection());
        // A fatal failure here also keeps the test body from running, so the tests never work with
        // a half-made script.
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** What the script does with "rm" after it made it: three callbacks, then the connection
        to "/q" on the free port, receive-only.
    */
    virtual juce::String getCallbacksAndConnection() const
    {
        // Two functions share "/fader" and log under the names "a" and "b", so a test can tell
        // which of them ran and in what order. The last argument of connectToOSC, where an error
        // function would go, is 0 here. "stands" keeps the result of the connection for the tests
        // to check.
        return "rm.addOSCCallback(\"/fader\", function(sub, v) { note(\"a\", sub, v); });\n"
               "rm.addOSCCallback(\"/fader\", function(sub, v) { note(\"b\", sub, v); });\n"
               "rm.addOSCCallback(\"/knob\", function(sub, v) { note(\"k\", sub, v); });\n"
               "const var stands = rm.connectToOSC(" + getConnection() + ", 0);\n";
    }

    // The connection as a script object literal. Tests that connect a second time paste the same
    // text, so they stay on the port that SetUp picked.
    juce::String getConnection() const
    {
        return "{ \"Domain\": \"/q\", \"SourcePort\": " + juce::String (port) + ", \"TargetPort\": -1 }";
    }

    // Looks the receiver up on each call instead of keeping a pointer, so a test that connects
    // again gets the present one. The result is null when the main controller has no manager of
    // this type or the manager has no receiver.
    vantra::routing::KobuOSCReceiver* receiver()
    {
        auto* m = dynamic_cast<vantra::routing::GlobalRoutingManager*> (mc.getGlobalRoutingManager());
        return m != nullptr ? m->getOSCReceiver() : nullptr;
    }

    // Returns the noted calls joined with " ; " and empties the log, so the next call reports only
    // what came after. An empty result means that no callback ran.
    juce::String takeCalls()
    {
        // Messages queue their callbacks instead of running them in place. Without this wait the
        // log could be read before the functions have written to it.
        waitForScriptThread();
        juce::StringArray lines;

        // Blanks are stripped because the JSON of an array has spaces or line breaks between its
        // elements. What trace writes for 1 and "a" becomes [1,"a"]. Blanks inside a string value
        // would vanish as well, so the test values contain none.
        if (auto* a = eval ("calls").getArray())
            for (const auto& v : *a)
                lines.add (v.toString().removeCharacters (" \t\r\n"));

        run ("calls = [];");
        return lines.joinIntoString (" ; ");
    }

    // Stays 0 until SetUp has found a port. Text built by getConnection() before that would carry
    // port 0.
    int port = 0;
};

// Hands messages to the receiver directly, without a socket, so the cases depend on matching and
// conversion alone and not on delivery.
TEST_F (ScriptGlobalRoutingTest, MessagesReachEveryMatchingCallbackWithTheSubAddressAndTheirValues)
{
    ASSERT_TRUE ((bool) eval ("stands"));
    auto* r = receiver();
    ASSERT_NE (r, nullptr);

    juce::MemoryBlock blob ("xyz", 3);

    // An empty "expected" means that no callback may run for the message.
    struct Case { juce::OSCMessage m; juce::String expected; const char* what; };
    // A message for "/q/fader" with 0.5 loses the domain "/q" and reaches both "/fader" functions
    // in the order they were added, which gives "a" and then "b". One argument arrives as the
    // plain value, several arrive as an array, and a blob arrives as null.
    const Case cases[] = {
        { juce::OSCMessage (juce::OSCAddressPattern ("/q/fader"), 0.5f), "a|/fader|0.5 ; b|/fader|0.5", "one float" },
        { juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), (juce::int32) 1, juce::String ("a")), "k|/knob|[1,\"a\"]", "two arguments" },
        { juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), juce::String ("text")), "k|/knob|\"text\"", "a string" },
        { juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), blob), "k|/knob|null", "a blob" },
        { message ("/q/fader"), {}, "no arguments" },
        { juce::OSCMessage (juce::OSCAddressPattern ("/q/*"), 0.5f), {}, "a wildcard pattern" },
        { juce::OSCMessage (juce::OSCAddressPattern ("/other/fader"), 0.5f), {}, "another domain" },
    };

    for (const auto& c : cases)
    {
        r->handleMessage (c.m);
        EXPECT_EQ (takeCalls(), c.expected) << c.what;
    }

    // Bundles are flattened depth first, in order.
    juce::OSCBundle inner;
    // The inner bundle holds 2.0 and 3.0 and comes after the message with 1.0 in the outer one, so
    // the flattened order is 1.0, 2.0, 3.0.
    inner.addElement (juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), 2.0f));
    inner.addElement (juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), 3.0f));
    juce::OSCBundle outer;
    outer.addElement (juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), 1.0f));
    outer.addElement (inner);
    r->handleBundle (outer);
    EXPECT_EQ (takeCalls(), "k|/knob|1.0 ; k|/knob|2.0 ; k|/knob|3.0");

    // The first callback of the sub-address goes; the other stays.
    EXPECT_TRUE ((bool) eval ("rm.removeOSCCallback(\"/fader\")"));
    r->handleMessage (juce::OSCMessage (juce::OSCAddressPattern ("/q/fader"), 0.5f));
    EXPECT_EQ (takeCalls(), "b|/fader|0.5");
    // Removing a sub-address that has no callback returns false and is no script error.
    EXPECT_FALSE ((bool) eval ("rm.removeOSCCallback(\"/nothing\")"));
}

// Messages over the loopback address: each callback that a message calls keeps its value as
// the last one, which the callback's row in the debugger shows (a copy of an array).
TEST_F (ScriptGlobalRoutingTest, EachCallbackShowsTheValueOfTheLastMessageThatCalledIt)
{
    ASSERT_TRUE ((bool) eval ("stands"));

    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));

    // The debugger view of "rm" has one child row per callback, in the order they were added: "a"
    // and "b" for "/fader", then "k" for "/knob".
    auto* object = dynamic_cast<DebugableObjectBase*> (eval ("rm").getObject());
    ASSERT_NE (object, nullptr);
    ASSERT_EQ (object->getNumChildElements(), 3);

    // The rows are fetched once, before the first message, and read again after each case. They
    // must therefore look up the last value when asked and not keep the text they had when they
    // were made.
    std::vector<juce::ReferenceCountedObjectPtr<DebugInformationBase>> rows;

    for (int i = 0; i < 3; ++i)
        rows.push_back (object->getChildElement (i));

    EXPECT_EQ (rows[0]->getTextForName(), "%PARENT%[\"/fader\"]");
    EXPECT_EQ (rows[2]->getTextForName(), "%PARENT%[\"/knob\"]");
    EXPECT_FALSE (rows[2]->getSecondFlag());

    // The parentheses keep a row without a value visible: three empty rows read "() () ()".
    const auto shown = [&rows]
    {
        juce::StringArray values;

        for (auto& r : rows)
            values.add ("(" + r->getTextForValue() + ")");

        return values.joinIntoString (" ");
    };

    EXPECT_EQ (shown(), "() () ()") << "no message yet";

    // "numCalls" is how many callback calls to wait for before anything is compared, and "calls"
    // and "values" are the log and the row texts expected after that.
    struct Case { std::vector<juce::OSCMessage> messages; int numCalls; const char* calls; const char* values; };
    // The cases build on each other, since a last value stays until its callback is called again.
    // The 0.25 of the first case is therefore still in both "/fader" rows in the later ones. In
    // the second case the message that does call a function is sent last, so the wait cannot end
    // before the silent ones have been sent.
    const Case cases[] = {
        { { juce::OSCMessage (juce::OSCAddressPattern ("/q/fader"), 0.25f) }, 2,
          "a|/fader|0.25 ; b|/fader|0.25", "(0.25) (0.25) ()" },
        // Nothing that calls no callback changes a last value: a message without arguments,
        // a wildcard pattern, another domain.
        { { message ("/q/knob"), juce::OSCMessage (juce::OSCAddressPattern ("/q/*"), 0.75f),
            juce::OSCMessage (juce::OSCAddressPattern ("/other/knob"), 0.75f),
            juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), (juce::int32) 1, juce::String ("a")) }, 1,
          "k|/knob|[1,\"a\"]", "(0.25) (0.25) ([1, a])" },
        { { juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), juce::String ("text")) }, 1,
          "k|/knob|\"text\"", "(0.25) (0.25) (text)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.calls);

        for (const auto& m : c.messages)
            ASSERT_TRUE (sender.send (m));

        // A message travels through the socket and then the script's queue, so the condition waits
        // for the script thread on each poll. It accepts a larger count than expected, and the
        // comparison of the log below catches surplus calls.
        ASSERT_TRUE (runMessageLoopUntil ("the calls of the messages", [&]
        {
            waitForScriptThread();
            return (int) eval ("calls.length") >= c.numCalls;
        }));

        // Taking the calls also empties the log, which is why "numCalls" of the next case counts
        // from zero again.
        EXPECT_EQ (takeCalls(), c.calls);
        EXPECT_EQ (shown(), c.values);
    }

    // A function that changes the array it was given leaves the last value as it arrived.
    run ("rm.addOSCCallback(\"/list\", function(sub, v) { v.push(3); note(\"l\", sub, v); });\n"
         "rm.connectToOSC(" + getConnection() + ", 0);\n");
    // The three callbacks of SetUp stay registered through the second connection, so "/list" is
    // the fourth child, at index 3.
    ASSERT_EQ (object->getNumChildElements(), 4);
    auto listRow = object->getChildElement (3);
    ASSERT_TRUE (sender.send (juce::OSCMessage (juce::OSCAddressPattern ("/q/list"), 1.0f, 2.0f)));
    ASSERT_TRUE (runMessageLoopUntil ("the call of the list", [this] { waitForScriptThread(); return (int) eval ("calls.length") > 0; }));
    // The function pushes the integer 3 before it notes the array, so the log has three elements,
    // while the row still shows the two floats of the message.
    EXPECT_EQ (takeCalls(), "l|/list|[1.0,2.0,3]");
    EXPECT_EQ (listRow->getTextForValue(), "[1.0, 2.0]");

    sender.disconnect();
}

// The reference belongs to its main controller, which lists it among the objects it tells when
// it shuts down, from the script's call until the script lets the reference go.
TEST_F (ScriptGlobalRoutingTest, TheReferenceIsOneOfItsControllersObjectsWhileItLives)
{
    // SetUp has already made "rm", which is included in this count. The difference below is
    // therefore due to "extra" alone.
    const int before = mc.getNumRegisteredControlledObjects();
    run ("var extra = Engine.getGlobalRoutingManager();");

    auto* controlled = dynamic_cast<ControlledObject*> (eval ("extra").getObject());
    ASSERT_NE (controlled, nullptr);
    EXPECT_EQ (controlled->getMainController(), &mc);
    EXPECT_TRUE (controlled->isRegisteredWithMainController());
    EXPECT_EQ (mc.getNumRegisteredControlledObjects(), before + 1);

    // Overwriting the variable drops the last reference to the object, which has to leave the
    // controller's list at once and not at a later collection. "controlled" must not be used after
    // this line.
    run ("extra = 0;");
    EXPECT_EQ (mc.getNumRegisteredControlledObjects(), before);
}

TEST_F (ScriptGlobalRoutingTest, EveryValueACableSendsGoesOutAsAMessageOfItsOwnInOrder)
{
    const int targetPort = freeLoopbackPort();
    ASSERT_NE (targetPort, 0);

    // With RealtimeCallback JUCE calls the listener on the receiver's network thread, while the
    // test reads the values on its own thread. The lock guards the vector on both sides, and get()
    // returns a copy so that nothing is read outside it.
    struct Recorder : public juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
    {
        void oscMessageReceived (const juce::OSCMessage& m) override
        {
            // Accepts just a single float at the full address, domain included. A list of values
            // sent in one message would not be recorded, and the comparison below would fail.
            if (m.getAddressPattern().toString() == "/q/v" && m.size() == 1 && m[0].isFloat32())
            {
                const juce::ScopedLock sl (lock);
                values.push_back (m[0].getFloat32());
            }
        }

        std::vector<float> get() const
        {
            const juce::ScopedLock sl (lock);
            return values;
        }

        juce::CriticalSection lock;
        std::vector<float> values;
    } recorder;

    // The receiver uses this socket without owning it, so the socket must live longer. Being
    // declared before the receiver, it is destroyed after it, and the same holds for the recorder.
    juce::DatagramSocket socket (false);
    ASSERT_TRUE (socket.bindToPort (targetPort, "127.0.0.1"));
    juce::OSCReceiver listening;
    // The listener is added before the receiver starts, so that no early message is missed.
    listening.addListener (&recorder);
    ASSERT_TRUE (listening.connectToSocket (socket));

    // Connects again on the same source port, this time with a target port, which gives the
    // connection a sender. The cable "/v" is made after that, so its address on the wire is
    // "/q/v".
    run ("const var both = rm.connectToOSC({ \"Domain\": \"/q\", \"SourcePort\": " + juce::String (port)
         + ", \"TargetPort\": " + juce::String (targetPort) + " }, 0);\n"
         "const var v = rm.getCable(\"/v\");\n"
         "for (var i = 1; i <= 10; i++)\n"
         "    v.setValue(i / 10);\n");
    ASSERT_TRUE ((bool) eval ("both"));

    // The new cable's value 0 first, then each of the ten values, none merged with another.
    std::vector<float> expected { 0.0f };

    // Divides in double and then rounds to float, the precision an OSC float has. This makes the
    // exact comparison below valid: the third value is 0.3 rounded to float, not 0.3 in double.
    for (int i = 1; i <= 10; ++i)
        expected.push_back ((float) (i / 10.0));

    // The result is kept instead of asserted, so that after a timeout the comparison below still
    // prints which values did arrive.
    const bool arrived = runMessageLoopUntil ("eleven messages", [&] { return recorder.get().size() >= expected.size(); });
    EXPECT_EQ (recorder.get(), expected) << (arrived ? "" : "not every value went out");

    // Stops the network thread while the recorder and the socket still exist.
    listening.disconnect();
}

TEST_F (ScriptGlobalRoutingTest, BadAddressesAndValuesAreScriptErrors)
{
    struct Case { const char* code; const char* error; };
    const Case cases[] = {
        { "rm.addOSCCallback(\"/a b\", function(a, b) {})", "OSC format error" },
        { "rm.sendOSCMessage(\"/x\", 1)", "" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        eval (c.code, &error);
        // An empty expected text asks for no error at all. It needs a branch of its own, because
        // every string contains the empty string and contains() would accept any error.
        EXPECT_TRUE (juce::String (c.error).isEmpty() ? error.isEmpty() : error.contains (c.error)) << c.code << ": " << error;
    }

    // A receive-only connection has no sender: nothing is sent.
    EXPECT_FALSE ((bool) eval ("rm.sendOSCMessage(\"/x\", 1)"));
}

/** A script that adds its callbacks, "/a b" among them, and does not connect. */
class ScriptOSCCallbacksBeforeTheConnection : public ScriptGlobalRoutingTest
{
protected:
    // The bad sub-address stands between two good ones, so the test can see what happens to the
    // callbacks on either side of it.
    juce::String getCallbacksAndConnection() const override
    {
        return "rm.addOSCCallback(\"/first\", function(sub, v) { note(\"f\", sub, v); });\n"
               "rm.addOSCCallback(\"/a b\", function(sub, v) { note(\"bad\", sub, v); });\n"
               "rm.addOSCCallback(\"/after\", function(sub, v) { note(\"x\", sub, v); });\n";
    }
};

TEST_F (ScriptOSCCallbacksBeforeTheConnection, TheConnectionThatGivesThemTheirDomainRejectsABadSubAddress)
{
    // Without a connection nothing can check the sub-address. The connection that gives the
    // callbacks their domain rejects it with the library's error, as addOSCCallback does once
    // connected: the callback before it has its address, the one after it keeps its own.
    juce::String error;
    // The script error does not undo the connection: the assertions below need a receiver that
    // exists and is connected.
    eval ("rm.connectToOSC(" + getConnection() + ", 0)", &error);
    EXPECT_TRUE (error.contains ("OSC format error")) << error;

    auto* r = receiver();
    ASSERT_NE (r, nullptr);
    ASSERT_TRUE (r->isConnected());

    r->handleMessage (juce::OSCMessage (juce::OSCAddressPattern ("/q/first"), 0.5f));
    EXPECT_EQ (takeCalls(), "f|/first|0.5");

    // The rejected sub-address ends the pass that hands out the domain, so "/after" does not
    // answer to "/q/after".
    r->handleMessage (juce::OSCMessage (juce::OSCAddressPattern ("/q/after"), 0.5f));
    EXPECT_EQ (takeCalls(), "") << "the callback after the bad one has no domain";
}

TEST_F (ScriptGlobalRoutingTest, CablesAreSharedByEveryReferenceAndTakeScriptCallbacks)
{
    run ("var seen = [];\n"
         "const var c = rm.getCable(\"gain\");\n"
         "c.setRange(20.0, 20000.0);\n"
         "c.setValue(10010.0);\n"
         "const var other = Engine.getGlobalRoutingManager().getCable(\"gain\");\n"
         "inline function onValue(v) { seen.push(v); }\n"
         "function plain(v) { seen.push(-1); }\n"
         "other.registerCallback(onValue, SyncNotification);\n"
         "other.registerCallback(plain, SyncNotification);\n"
         "other.registerCallback(42, SyncNotification);\n");

    // The value 10010 in the range 20 to 20000 is (10010 - 20) / 19980 = 0.5. The second reference
    // reads the same 0.5, since the cable itself carries the normalised value.
    EXPECT_DOUBLE_EQ ((double) eval ("other.getValueNormalised()"), 0.5);
    EXPECT_DOUBLE_EQ ((double) eval ("c.getValue()"), 10010.0);

    // The inline function is called at once and on every value; the plain one never is.
    run ("c.setValueNormalised(0.25);");
    // The range was set on "c" and does not carry over to "other". The function registered through
    // "other" therefore gets 0.5 and 0.25 and not values between 20 and 20000. The -1 of the plain
    // function would show up in this list if it were ever called.
    EXPECT_EQ (juce::JSON::toString (eval ("seen"), true), "[0.5, 0.25]");

    EXPECT_TRUE ((bool) eval ("other.deregisterCallback(onValue)"));
    // The first call has removed the function, so a second one finds nothing and returns false.
    EXPECT_FALSE ((bool) eval ("other.deregisterCallback(onValue)"));
    run ("c.setValueNormalised(0.75);");
    EXPECT_EQ (juce::JSON::toString (eval ("seen"), true), "[0.5, 0.25]");

    juce::String error;
    eval ("c.setRange(5.0, 5.0)", &error);
    EXPECT_FALSE (error.isEmpty()) << "a range without extent is refused";
    // The refused range leaves the old one in place: 0.75 still reads as 20 + 19980 * 0.75 =
    // 15005.
    EXPECT_DOUBLE_EQ ((double) eval ("c.getValue()"), 20.0 + 19980.0 * 0.75);
}

// The notification mode is read as an integer: the constants, and any other number as a
// switch. A synchronous inline callback is called at once with the cable's present value; an
// asynchronous one not before the next tick (it goes again before any tick).
TEST_F (ScriptGlobalRoutingTest, TheNotificationModeIsReadAsAnInteger)
{
    struct Case { const char* mode; bool synchronous; };

    // Reading the mode as an integer cuts 0.5 down to 0, which makes it asynchronous, while 2
    // counts as switched on. Strings are converted to a number first, so they go through the same
    // choice.
    const Case cases[] = {
        { "SyncNotification", true },   { "AsyncNotification", false }, { "AsyncHiPriorityNotification", false },
        { "true", true },               { "false", false },             { "2", true },
        { "0", false },                 { "0.5", false },               { "\"911\"", true },
        { "\"912\"", false },
    };

    // The value is set before any callback is registered and does not change again, so a call
    // counted below can only come from the registration.
    run ("var heard = 0;\n"
         "inline function onValue(v) { heard = heard + 1; }\n"
         "const var modes = rm.getCable(\"modes\");\n"
         "modes.setValue(0.3);\n");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        run (juce::String ("heard = 0; modes.registerCallback(onValue, ") + c.mode + ");");
        EXPECT_EQ ((int) eval ("heard"), c.synchronous ? 1 : 0);
        // True shows that the asynchronous modes registered the function too, although it was not
        // called. Removing it also keeps the next case from starting with an extra callback.
        EXPECT_TRUE ((bool) eval ("modes.deregisterCallback(onValue)"));
    }
}

TEST_F (ScriptGlobalRoutingTest, AsynchronousCallbacksHearOnlyChangedValues)
{
    // "quiet" keeps the initial value 0 of a new cable, while "set" already has 0.3 when its
    // callback is registered. Both log into one array, so the order across the two cables can be
    // checked as well.
    run ("var heard = [];\n"
         "const var quiet = rm.getCable(\"quiet\");\n"
         "quiet.registerCallback(function(v) { heard.push([\"quiet\", v]); }, AsyncNotification);\n"
         "const var set = rm.getCable(\"set\");\n"
         "set.setValue(0.3);\n"
         "set.registerCallback(function(v) { heard.push([\"set\", v]); }, AsyncNotification);\n");

    // Each step, then one delivery (as a timer tick would make it) before the next step.
    auto* quiet = dynamic_cast<ScriptingObjects::GlobalCableReference*> (eval ("quiet").getObject());
    auto* set = dynamic_cast<ScriptingObjects::GlobalCableReference*> (eval ("set").getObject());
    ASSERT_TRUE (quiet != nullptr && set != nullptr);

    // The second step sets both cables to the values they already have, the third changes "quiet"
    // to 0.5, and the fourth repeats that 0.5. Of these three, only the third may lead to a call.
    const char* steps[] = { "", "quiet.setValue(0); set.setValue(0.3);", "quiet.setValue(0.5);", "quiet.setValue(0.5);" };

    for (const auto* step : steps)
    {
        run (step);
        // Delivering after each step keeps the steps apart. With a single delivery at the end, the
        // repeated 0.5 could not be told from a merged one.
        quiet->flushAsyncCallbacks();
        set->flushAsyncCallbacks();
    }

    // The value at registration once when it is not 0 (in single precision), then each
    // change once.
    waitForScriptThread();
    ASSERT_EQ ((int) eval ("heard.length"), 2) << juce::JSON::toString (eval ("heard"), true);
    EXPECT_EQ (eval ("heard[0][0]").toString(), "set");
    // The value has passed through a float, so it equals 0.3 rounded to single precision and not
    // the double 0.3. The 0.5 below is exact in both.
    EXPECT_EQ ((double) eval ("heard[0][1]"), (double) 0.3f);
    EXPECT_EQ (eval ("heard[1][0]").toString(), "quiet");
    EXPECT_EQ ((double) eval ("heard[1][1]"), 0.5);
}

TEST_F (ScriptGlobalRoutingTest, AnUnknownParameterIdDisconnectsEveryParameterOfTheModule)
{
    // Each connection maps the cable's 0 to 1 onto its own range. At 0.25 the gain becomes 0.25
    // and the balance -100 + 200 * 0.25 = -50.
    run ("const var c = rm.getCable(\"drive\");\n"
         "c.connectToModuleParameter(\"Sine\", \"Gain\", { \"MinValue\": 0.0, \"MaxValue\": 1.0 });\n"
         "c.connectToModuleParameter(\"Sine\", \"Balance\", { \"MinValue\": -100.0, \"MaxValue\": 100.0 });\n"
         "c.setValue(0.25);\n");

    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Balance), -50.0f);

    // The unknown id (and an unknown module) is a silent report: the script goes on, and
    // nothing reaches the console.
    takeConsole();
    // Were the connections still there, 0.75 would move the gain to 0.75 and the balance to 50.
    // "reached" shows that no error stopped the script on the way.
    run ("c.connectToModuleParameter(\"Sine\", \"NoSuchParameter\", {});\n"
         "c.setValue(0.75);\n"
         "var reached = true;\n");

    EXPECT_TRUE ((bool) eval ("reached"));
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.25f) << "the cable drives the module no more";
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Balance), -50.0f);

    auto* reference = dynamic_cast<ScriptingObjects::GlobalCableReference*> (eval ("c").getObject());
    ASSERT_NE (reference, nullptr);
    EXPECT_EQ (reference->getLastSilentReport(), "Can't find parameter ID NoSuchParameter");

    run ("c.connectToModuleParameter(\"Nowhere\", 0, {});\n");
    // The reference keeps just its latest report, so the one about the module replaces the one
    // about the parameter.
    EXPECT_EQ (reference->getLastSilentReport(), "Can't find module with ID Nowhere");
    EXPECT_EQ (takeConsole(), juce::String());
}

TEST_F (ScriptGlobalRoutingTest, DataTravelsInTheValueStreamForm)
{
    // A native reader of the cable's data block, as a node or module would read it.
    struct NativeReader : public vantra::routing::GlobalRoutingManager::CableTargetBase
    {
        juce::String getTargetId() const override       { return "native"; }
        void sendValue (double) override                {}

        void sendData (const void* data, size_t numBytes) override
        {
            // The stream reads the block in place without copying it. That is enough here, because
            // the var it builds has its own data by the time sendData returns.
            juce::MemoryInputStream in (data, numBytes, false);
            last = juce::var::readFromStream (in);
        }

        juce::var last;
    } reader;

    run ("const var sender = rm.getCable(\"data\");\n"
         "const var receiver = Engine.getGlobalRoutingManager().getCable(\"data\");\n"
         "var received = [];\n"
         "receiver.registerDataCallback(function(d) { received.push(d); });\n");

    // Targets are added to the cable behind the script's reference, so this goes through the C++
    // object to reach it.
    auto* cable = dynamic_cast<ScriptingObjects::GlobalCableReference*> (eval ("sender").getObject());
    ASSERT_NE (cable, nullptr);
    cable->getCable()->addTarget (&reader);

    run ("sender.sendData([1, 2.5, \"three\"]);");
    // Nothing waits here, because a native target is called within the script's sendData. The
    // script callback on "receiver" is queued, so its results are read only after
    // waitForScriptThread().
    ASSERT_TRUE (reader.last.isArray()) << "JUCE's own reader reads the block";
    EXPECT_EQ (juce::JSON::toString (reader.last, true), juce::String ("[1, 2.5, \"three\"]"));
    EXPECT_TRUE (reader.last[1].isDouble() && reader.last[2].isString());

    run ("sender.sendData({ \"name\": \"x\", \"list\": [undefined, { \"deep\": 2 }] });");
    waitForScriptThread();

    // The array sent first and this object both arrived. The object is at index 1.
    EXPECT_EQ ((int) eval ("received.length"), 2);
    EXPECT_EQ (eval ("received[1].name").toString(), "x");
    EXPECT_TRUE (eval ("received[1].list[0]").isUndefined()) << "undefined stays undefined";
    EXPECT_EQ ((int) eval ("received[1].list[1].deep"), 2);

    // The reader is a local object and the cable holds its address, so it has to be taken off
    // before the test ends.
    cable->getCable()->removeTarget (&reader);
}

TEST_F (ScriptGlobalRoutingTest, ABufferTravelsAsItsSamplesAndIsWrittenAsItsLengthInText)
{
    run ("const var sender = rm.getCable(\"samples\");\n"
         "const var receiver = Engine.getGlobalRoutingManager().getCable(\"samples\");\n"
         "var received = [];\n"
         "receiver.registerDataCallback(function(d) { received.push(d); });\n"
         "var b = Buffer.create(3); b[0] = 0.5; b[1] = -0.25; b[2] = 1.0;\n"
         "sender.sendData(b);\n"
         "sender.sendData({ \"inside\": [b] });\n"
         "var asText = trace(b);\n"
         "var asJSON = JSON.stringify({ \"b\": b });\n");
    waitForScriptThread();

    ASSERT_EQ ((int) eval ("received.length"), 2);

    // A buffer of its own with the samples, also inside an object.
    for (const auto* expression : { "received[0]", "received[1].inside[0]" })
    {
        SCOPED_TRACE (expression);
        // The plain pointer stays valid after the evaluated var is gone, because the script's
        // "received" array still holds the buffer. The three samples are exact in single
        // precision, so they can be compared with equality.
        auto* arrived = juce::VariantBuffer::fromVar (eval (expression));
        ASSERT_NE (arrived, nullptr);
        ASSERT_EQ (arrived->size(), 3);
        EXPECT_EQ (arrived->getReadPointer()[0], 0.5f);
        EXPECT_EQ (arrived->getReadPointer()[1], -0.25f);
        EXPECT_EQ (arrived->getReadPointer()[2], 1.0f);
        EXPECT_NE (eval (expression).getObject(), eval ("b").getObject()) << "a copy, not the sender's buffer";
    }

    // The text form gives just the length. Inside JSON it is written without quotes, so that
    // output cannot be parsed back into a buffer.
    EXPECT_EQ (eval ("asText").toString(), "buffer[3]");
    EXPECT_EQ (eval ("asJSON").toString().removeCharacters (" \r\n"), juce::String ("{\"b\":buffer[3]}"));
}

TEST_F (ScriptGlobalRoutingTest, FixedLayoutRecordsAndArraysArriveAsEmptyObjects)
{
    // A record or an array only views memory of its layout: the receiver gets an empty
    // object in its place, alone and inside other data, and the values around it intact.
    run ("const var sender = rm.getCable(\"records\");\n"
         "const var receiver = Engine.getGlobalRoutingManager().getCable(\"records\");\n"
         "var received = [];\n"
         "receiver.registerDataCallback(function(d) { received.push(d); });\n"
         "const var f = Engine.createFixObjectFactory({ \"x\": 1, \"y\": 0.5 });\n"
         "var r = f.create(); r.x = 7;\n"
         "var a = f.createArray(3);\n"
         "sender.sendData(r);\n"
         "sender.sendData(a);\n"
         "sender.sendData({ \"before\": 1, \"record\": r, \"list\": [a, 2] });\n");
    waitForScriptThread();

    ASSERT_EQ ((int) eval ("received.length"), 3);

    // Covers a record and an array sent alone, a record as a property and an array as a list
    // element.
    for (const auto* expression : { "received[0]", "received[1]", "received[2].record", "received[2].list[0]" })
    {
        SCOPED_TRACE (expression);
        // The var keeps the object alive while the raw pointer taken from it is in use.
        const auto v = eval (expression);
        auto* o = v.getDynamicObject();
        ASSERT_NE (o, nullptr) << "an object, not " << juce::JSON::toString (v).toStdString();
        EXPECT_EQ (o->getProperties().size(), 0);
        EXPECT_EQ (dynamic_cast<fixobj::ObjectReference*> (v.getObject()), nullptr) << "not the sender's record";
    }

    EXPECT_EQ ((int) eval ("received[2].before"), 1);
    EXPECT_EQ ((int) eval ("received[2].list[1]"), 2);
    EXPECT_EQ ((int) eval ("r.x"), 7) << "the sender's record is untouched";
}

TEST_F (ScriptGlobalRoutingTest, TheEngineMakesNewObjectsForEveryCall)
{
    struct Case { const char* expression; juce::var expected; };
    const Case cases[] = {
        { "Engine.getLorisManager() == undefined", true },
        { "Engine.createMidiList().isEmpty()", true },
        { "Engine.createMidiList().getNumSetValues()", 0 },
        { "Engine.createMidiList().getValue(64)", -1 },
        { "Engine.createUnorderedStack().size()", 0 },
        { "Engine.createUnorderedStack().EqualData", 4 },
        { "Engine.createFFT().Kaiser", 5 },
        { "Engine.createAndRegisterSliderPackData(0) != Engine.createAndRegisterSliderPackData(0)", true },
        { "Engine.getGlobalRoutingManager() != rm", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.expected) << c.expression;

    // The script processor holds the data at the index: a second reference sees the first's edit.
    run ("const var packA = Engine.createAndRegisterSliderPackData(2);\n"
         "packA.setNumSliders(4);\n"
         "packA.setValue(3, 0.75);\n");
    EXPECT_DOUBLE_EQ ((double) eval ("Engine.createAndRegisterSliderPackData(2).getValue(3)"), 0.75);

    auto* holder = dynamic_cast<brel::ExternalDataHolder*> (script);
    ASSERT_NE (holder, nullptr);
    // Asking for index 2 makes the holder provide the slots 0, 1 and 2, so it has at least three.
    EXPECT_GE (holder->getNumDataObjects (brel::ExternalData::DataType::SliderPack), 3);

    // A module that is no global modulator container (or none at all) is reported silently;
    // the object that comes back changes nothing.
    const auto reportOfMatrix = [this] (const juce::String& id)
    {
        // The var has to outlive the cast, since it may be the only thing that holds the new
        // matrix. "no object" is a text that matches no expected report, so a missing object fails
        // the comparison instead of crashing.
        auto matrix = eval ("Engine.createModulationMatrix(\"" + id + "\")");
        auto* object = dynamic_cast<ConstScriptingObject*> (matrix.getObject());
        return object != nullptr ? object->getLastSilentReport() : juce::String ("no object");
    };

    // "Sine" is a module of another type and "Nothing" is no module at all. Both give the same
    // wording, with the id in front.
    for (const char* id : { "Sine", "Nothing" })
    {
        takeConsole();
        EXPECT_TRUE (eval ("Engine.createModulationMatrix(\"" + juce::String (id) + "\").getSourceList().length == 0")) << id;
        EXPECT_EQ (reportOfMatrix (id), juce::String (id) + " is not a global modulation container") << id;
        EXPECT_EQ (takeConsole(), "") << id;
    }

    // For a container the matrix object, without a report.
    root->getHandler()->add (new GlobalModulatorContainer (&mc, "Globals", 8), nullptr);
    EXPECT_TRUE (eval ("Engine.createModulationMatrix(\"Globals\") != Engine.createModulationMatrix(\"Globals\")"));
    EXPECT_EQ (reportOfMatrix ("Globals"), "");

    // The method names are not uniform: "Table" gives createAndRegisterTableData and "AudioFile"
    // gives createAndRegisterAudioFile.
    for (const char* id : { "Table", "AudioFile" })
        EXPECT_EQ (eval ("Engine.createAndRegister" + juce::String (id) + (juce::String (id) == "Table" ? "Data" : "") + "(0)").isObject(), true) << id;
}


TEST_F (ScriptGlobalRoutingTest, TheEnginesObjectsRegisterTheirMethodsInTableOrder)
{
    // Each method by its number of arguments, in the order of registration: the n-th method of
    // a number of arguments sits in slot n of that table.
    struct Case { const char* expression; std::vector<std::pair<const char*, int>> methods; };

    const Case cases[] = {
        { "Engine.createMidiList()",
          { { "fill", 1 }, { "clear", 0 }, { "getValue", 1 }, { "getValueAmount", 1 }, { "getIndex", 1 },
            { "isEmpty", 0 }, { "setRange", 3 }, { "getNumSetValues", 0 }, { "setValue", 2 },
            { "restoreFromBase64String", 1 }, { "getBase64String", 0 } } },
        { "Engine.createUnorderedStack()",
          { { "isEmpty", 0 }, { "size", 0 }, { "asBuffer", 1 }, { "insert", 1 }, { "remove", 1 },
            { "removeElement", 1 }, { "contains", 1 }, { "clear", 0 }, { "setIsEventStack", 2 },
            { "storeEvent", 2 }, { "removeIfEqual", 1 }, { "copyTo", 1 } } },
        { "Engine.createBackgroundTask(\"table\")",
          { { "sendAbortSignal", 1 }, { "shouldAbort", 0 }, { "setProperty", 2 }, { "getProperty", 1 },
            { "runProcess", 3 }, { "setFinishCallback", 1 }, { "callOnBackgroundThread", 1 },
            { "killVoicesAndCall", 1 }, { "getProgress", 0 }, { "setProgress", 1 }, { "setTimeOut", 1 },
            { "setStatusMessage", 1 }, { "getStatusMessage", 0 }, { "setForwardStatusToLoadingThread", 1 } } },
        { "Engine.createFFT()",
          { { "setWindowType", 1 }, { "prepare", 2 }, { "setOverlap", 1 }, { "process", 1 },
            { "setMagnitudeFunction", 2 }, { "setPhaseFunction", 1 }, { "setEnableSpectrum2D", 1 },
            { "setEnableInverseFFT", 1 }, { "setSpectrum2DParameters", 1 }, { "getSpectrum2DParameters", 0 },
            { "dumpSpectrum", 4 }, { "setUseFallbackEngine", 1 }, { "setUseSpectrumList", 1 } } },
        { "Engine.createNeuralNetwork(\"table\")",
          { { "process", 1 }, { "clearModel", 0 }, { "build", 1 }, { "reset", 0 }, { "loadWeights", 1 },
            { "createModelJSONFromTextFile", 1 }, { "loadTensorFlowModel", 1 }, { "loadPytorchModel", 1 },
            { "loadNAMModel", 1 }, { "getModelJSON", 0 }, { "loadOnnxModel", 2 }, { "processFFTSpectrum", 3 } } },
        { "Engine.getGlobalRoutingManager()",
          { { "getCable", 1 }, { "connectToOSC", 2 }, { "sendOSCMessage", 2 }, { "addOSCCallback", 2 },
            { "removeOSCCallback", 1 }, { "setEventData", 3 }, { "getEventData", 2 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        const auto object = eval (c.expression);
        auto* api = dynamic_cast<ApiClass*> (object.getObject());
        ASSERT_NE (api, nullptr);

        juce::Array<juce::Identifier> names;
        // Comparing the number of names makes the table exhaustive: a method added to one of these
        // classes fails here until it is listed at its place.
        api->addMethodNames (names);
        EXPECT_EQ (names.size(), (int) c.methods.size()) << "no other methods";

        // One counter per number of arguments, from 0 to 5. The largest number in the table is 4,
        // and a method with more than 5 needs a longer array.
        int nextSlot[6] = {};

        for (const auto& [name, numArguments] : c.methods)
        {
            const auto slot = api->findMethod (name);
            EXPECT_EQ (slot.numArguments, numArguments) << name;
            // For the MIDI list, "fill" takes slot 0 of the one-argument methods, "clear" slot 0
            // of those without arguments, and "getValue" slot 1 of the one-argument ones. Moving a
            // method past another with the same number of arguments swaps their slots and fails
            // here.
            EXPECT_EQ (slot.index, nextSlot[numArguments]++) << name;
        }
    }
}

TEST_F (ScriptGlobalRoutingTest, TheErrorFunctionHearsTheManagersErrorsAndARecompileDropsThePatterns)
{
    // Connects again with the same ports as SetUp, this time with an error function in place of
    // the 0.
    run ("var errors = [];\n"
         "rm.connectToOSC({ \"Domain\": \"/q\", \"SourcePort\": " + juce::String (port) + ", \"TargetPort\": -1 },\n"
         "                function(text) { errors.push(text); });");

    auto* m = dynamic_cast<vantra::routing::GlobalRoutingManager*> (mc.getGlobalRoutingManager());
    ASSERT_NE (m, nullptr);
    // The manager lists full addresses, the domain "/q" followed by the sub-address.
    EXPECT_TRUE (m->scriptCallbackPatterns.contains ("/q/fader")) << m->scriptCallbackPatterns.joinIntoString (",");

    // The text reaches the script function through the queue, so the test has to poll for it.
    m->reportError ("broken");
    ASSERT_TRUE (runMessageLoopUntil ("the error function", [this] { waitForScriptThread(); return (int) eval ("errors.length") > 0; }));
    EXPECT_EQ (eval ("errors[0]").toString(), "broken");

    // A new compile drops the old reference: its patterns leave the manager.
    setCallback (Callback::onInit, "var none = 0;");
    // The new onInit code does not make a routing reference, so nothing registers the patterns
    // anew. The manager outlives the compile, and "m" can still be read.
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_FALSE (m->scriptCallbackPatterns.contains ("/q/fader")) << m->scriptCallbackPatterns.joinIntoString (",");
    EXPECT_FALSE (m->scriptCallbackPatterns.contains ("/q/knob"));
}

// OSC callbacks and cable callbacks are events a performance drives and queue at high priority;
// the OSC error function is an ordinary callback and queues at low priority.
TEST_F (ScriptGlobalRoutingTest, EachRoutingCallbackQueuesAtItsOwnPriority)
{
    using TaskType = JavascriptThreadPool::TaskType;

    // Connects again to install the error function and makes a second reference to the cable
    // "data" as the listener. The callbacks "k" and the like from SetUp stay in use for the OSC
    // case.
    run ("var errors = [];\n"
         "var data = [];\n"
         "rm.connectToOSC(" + getConnection() + ", function(text) { errors.push(text); });\n"
         "const var sender = rm.getCable(\"data\");\n"
         "const var listener = Engine.getGlobalRoutingManager().getCable(\"data\");\n"
         "listener.registerDataCallback(function(v) { data.push(v); });\n");

    auto* m = dynamic_cast<vantra::routing::GlobalRoutingManager*> (mc.getGlobalRoutingManager());
    ASSERT_NE (m, nullptr);
    ASSERT_NE (receiver(), nullptr);

    // "send" triggers one callback, "arrived" is a script expression that grows when that callback
    // has run, and "type" is the queue it must have gone through.
    struct Case
    {
        const char* what;
        std::function<void()> send;
        const char* arrived;
        TaskType type;
    };

    const Case cases[] = {
        { "an OSC message", [this] { receiver()->handleMessage (juce::OSCMessage (juce::OSCAddressPattern ("/q/knob"), 0.5f)); },
          "calls.length", TaskType::HiPriorityCallbackExecution },
        { "a cable's data block", [this] { run ("sender.sendData({ \"a\": 1 });"); },
          "data.length", TaskType::HiPriorityCallbackExecution },
        { "an OSC error text", [m] { m->reportError ("broken"); },
          "errors.length", TaskType::LowPriorityCallbackExecution },
    };

    auto& pool = mc.getJavascriptThreadPool();

    // A task's count goes up as it ends: read the counts once the pool runs none.
    const auto settled = [&pool] (const char* what)
    {
        // A current task type of -1 means that the pool is running nothing.
        return runMessageLoopUntil (what, [&pool] { return pool.getCurrentTaskType() == -1; });
    };

    for (const auto& c : cases)
    {
        // Work left over from the setup or the previous case has to finish before the counts are
        // read, otherwise it would be added to this case.
        waitForScriptThread();
        ASSERT_TRUE (settled ("the pool to be idle before the call"));
        const auto high = pool.getNumTasksRun (TaskType::HiPriorityCallbackExecution);
        const auto low = pool.getNumTasksRun (TaskType::LowPriorityCallbackExecution);
        const auto before = (int) eval (c.arrived);

        c.send();
        // The growing length proves that the function has run, but its task may not have ended
        // yet. The wait after it closes that gap before the counts are read again.
        ASSERT_TRUE (runMessageLoopUntil (c.what, [&] { return (int) eval (c.arrived) > before; }));
        ASSERT_TRUE (settled ("the pool to be idle after the call"));

        const auto ranHigh = pool.getNumTasksRun (TaskType::HiPriorityCallbackExecution) - high;
        const auto ranLow = pool.getNumTasksRun (TaskType::LowPriorityCallbackExecution) - low;
        const bool isHigh = c.type == TaskType::HiPriorityCallbackExecution;
        // Exactly one task in the expected queue and none in the other. This also relies on the
        // evaluations used for polling adding no task to either count.
        EXPECT_EQ (ranHigh, isHigh ? 1 : 0) << c.what;
        EXPECT_EQ (ranLow, isHigh ? 0 : 1) << c.what;
    }
}

} // namespace kobu::test
