// The script halves of the global routing manager and of its cables, called from C++: value
// ranges, refused ranges and values, data messages, value and data callbacks, macro and module
// parameter targets, and the OSC connection on the loopback address (a test skips itself when
// the loopback socket cannot be bound).

#include "RoutingTestNetwork.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/routing/CableTargetIcons.h"
#include "nodegraph/routing/GlobalCableNode.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/routing/KobuOSCReceiver.h"
#include "nodegraph/routing/KobuOSCSender.h"
#include "nodegraph/routing/OSCConnectionData.h"
#include "scripting/api/GlobalCableReference.h"
#include "scripting/api/GlobalRoutingManagerReference.h"
#include "scripting/api/MacroCableTarget.h"
#include "scripting/api/ProcessorParameterTarget.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace kobu::routing_script_tests
{

using Manager = vantra::routing::GlobalRoutingManager;
using ScriptingObjects::GlobalCableReference;
using ScriptingObjects::GlobalRoutingManagerReference;

/** What the recording functions were called with, from any thread. */
struct CallRecord
{
    // Copies the arguments into a vector of its own, so a record stays readable after the caller's
    // array is gone. The lock is taken because an asynchronous or OSC callback may add while the
    // test thread asks for the size.
    void add (const juce::var* args, int numArgs)
    {
        const std::lock_guard<std::mutex> l (lock);
        calls.emplace_back (args, args + numArgs);
    }

    size_t size()
    {
        const std::lock_guard<std::mutex> l (lock);
        return calls.size();
    }

    // Hands out a copy made under the lock, so a later add cannot move the data while the caller
    // reads it. With no call recorded the vector is empty, and indexing it would be out of range:
    // check size() first where a call is not certain.
    std::vector<juce::var> last()
    {
        const std::lock_guard<std::mutex> l (lock);
        return calls.empty() ? std::vector<juce::var>() : calls.back();
    }

    std::mutex lock;
    std::vector<std::vector<juce::var>> calls;
};

struct RecordingFunction : public RoutingScriptCallback
{
    // The last argument is what isRealtimeSafe() answers: true plays an inline function, false an
    // ordinary one that synchronous mode must not call.
    RecordingFunction (std::shared_ptr<CallRecord> r, int functionId, bool inlineFunction = true)
        : record (std::move (r)), id (functionId), realtimeSafe (inlineFunction) {}

    void callSync (const juce::var* args, int numArgs) override     { record->add (args, numArgs); }
    void callAsync (const juce::var* args, int numArgs) override    { record->add (args, numArgs); }
    bool isRealtimeSafe() const override                            { return realtimeSafe; }
    // The name ends up in the target ids: the icon test finds its callbacks by the endings ".f1"
    // and ".dataCallbackf2", so changing this format breaks those matches.
    juce::String getDebugName() const override                      { return "f" + juce::String (id); }
    // Identity is the number alone. This lets a test deregister with a plain int, and two objects
    // made with the same id count as the same function.
    bool holds (const juce::var& function) const override           { return (int) function == id; }

    // Shared, because the function object is given away on registration while the test goes on
    // reading what it recorded.
    std::shared_ptr<CallRecord> record;
    int id;
    bool realtimeSafe;
};

// Returns a unique_ptr, so ownership passes to whatever registers the function; the caller keeps
// just the record.
std::unique_ptr<RecordingFunction> function (std::shared_ptr<CallRecord> r, int id, bool inlineFunction = true)
{
    return std::make_unique<RecordingFunction> (std::move (r), id, inlineFunction);
}

//==============================================================================
TEST (GlobalCableReference, RangesConvertValuesAndEmptyRangesAreRefused)
{
    // Declared before the reference, so the reference is destroyed first, while the manager it was
    // made with still exists.
    Manager m;
    GlobalCableReference ref (m, "c");
    // Before a range is set, the converted value and the raw cable value are the same number.
    EXPECT_EQ (ref.getValue(), ref.getValueNormalised());

    ASSERT_TRUE (ref.setRange (20.0, 20000.0).wasOk());
    // (10010 - 20) / (20000 - 20) = 9990 / 19980 = 0.5 on the cable, and reading it back through
    // the range gives 10010 again.
    ASSERT_TRUE (ref.setValue (10010.0).wasOk());
    EXPECT_DOUBLE_EQ (ref.getCable()->getValue(), 0.5);
    EXPECT_DOUBLE_EQ (ref.getValue(), 10010.0);

    ASSERT_TRUE (ref.setRangeWithSkew (20.0, 20000.0, 1000.0).wasOk());
    // The third argument is the value that lies at the middle of the cable: skew = ln 0.5 / ln
    // (980 / 19980) = -0.69315 / -3.01494 = 0.22990. The next check sets 1000 and finds 0.5 on the
    // cable.
    EXPECT_NEAR (ref.getRange().range.skew, 0.22990, 1.0e-5);
    ASSERT_TRUE (ref.setValue (1000.0).wasOk());
    EXPECT_NEAR (ref.getCable()->getValue(), 0.5, 1.0e-12);

    ASSERT_TRUE (ref.setRangeWithStep (0.0, 10.0, 1.0).wasOk());
    // Sent on the cable itself, so the 0.55 is stored unstepped. The step acts when the reference
    // reads: 0.55 * 10 = 5.5, less the remainder 0.5, is 5.0. Rounding to the nearest step would
    // have given 6.
    ref.getCable()->sendValue (nullptr, 0.55);
    EXPECT_DOUBLE_EQ (ref.getValue(), 5.0);

    // A value less its remainder by the step: a negative step cuts as its size does.
    ASSERT_TRUE (ref.setRangeWithStep (0.0, 10.0, -2.0).wasOk());
    // The cable still holds 0.55, as a new range does not rewrite the value: 5.5 less its
    // remainder by 2, which is 1.5, is 4.0.
    EXPECT_DOUBLE_EQ (ref.getValue(), 4.0);

    ASSERT_TRUE (ref.setRangeWithStep (0.0, 1.0, 0.1).wasOk());
    EXPECT_TRUE (ref.getRange().isUnitRange) << "a unit range with a step does no stepping";

    // Refused: the range stays, the cable keeps its value.
    ASSERT_TRUE (ref.setRange (20.0, 20000.0).wasOk());
    // Equal ends leave no width to divide by when a value is converted.
    EXPECT_TRUE (ref.setRange (5.0, 5.0).failed());
    // The middle value 2.0 lies outside 0 ... 1, so no skew can put it at the centre.
    EXPECT_TRUE (ref.setRangeWithSkew (0.0, 1.0, 2.0).failed());
    EXPECT_EQ (ref.getRange().range.end, 20000.0);
    // A known value to compare with: if a refused NaN or infinity were stored or clamped, the
    // cable would no longer read exactly 0.25.
    ref.setValueNormalised (0.25);
    EXPECT_TRUE (ref.setValue (std::nan ("")).failed());
    EXPECT_TRUE (ref.setValueNormalised (std::numeric_limits<double>::infinity()).failed());
    EXPECT_EQ (ref.getCable()->getValue(), 0.25);

    // A finite value beyond the end is treated differently from infinity: it is clamped to 1.0
    // instead of being refused.
    ref.setValueNormalised (2.0);
    EXPECT_EQ (ref.getCable()->getValue(), 1.0);
}

TEST (GlobalCableReference, CallbacksDataAndDeregistration)
{
    MainController mc;
    Manager m;
    // Two references to the same cable id share one cable. The data checks below need this, as
    // they tell the sender's own callbacks from those of the other reference.
    GlobalCableReference a (m, "c", &mc), b (m, "c", &mc);
    auto record = std::make_shared<CallRecord>();

    // A synchronous inline function is called at once with the present value and then on
    // every send; an ordinary function in synchronous mode is kept but never called.
    a.getCable()->sendValue (nullptr, 0.3);
    a.registerCallback (function (record, 1), GlobalCableReference::SyncNotification);
    ASSERT_EQ (record->size(), 1u);
    EXPECT_DOUBLE_EQ ((double) record->last()[0], 0.3);

    auto ordinary = std::make_shared<CallRecord>();
    a.registerCallback (function (ordinary, 2, false), true);
    a.setValueNormalised (0.6);
    // One call came from the registration and one from the 0.6. The ordinary function saw the same
    // send and stayed at zero; that deregistering it returns true shows it was registered all the
    // same.
    EXPECT_EQ (record->size(), 2u);
    EXPECT_EQ (ordinary->size(), 0u);
    EXPECT_TRUE (a.deregisterCallback (2));

    // Asynchronous: the latest value once per delivery, nothing for an unchanged value.
    auto async = std::make_shared<CallRecord>();
    a.registerCallback (function (async, 3), GlobalCableReference::AsyncNotification);
    a.setValueNormalised (0.1);
    a.setValueNormalised (0.2);
    // The two values set before this flush collapse into one call with 0.2. The second flush finds
    // nothing new, so the count must stay at 1.
    a.flushAsyncCallbacks();
    a.flushAsyncCallbacks();
    ASSERT_EQ (async->size(), 1u);
    EXPECT_FLOAT_EQ ((float) (double) async->last()[0], 0.2f);

    // Data goes to the other reference's data callbacks, never to the sender's own.
    auto dataA = std::make_shared<CallRecord>(), dataB = std::make_shared<CallRecord>();
    a.registerDataCallback (function (dataA, 4));
    b.registerDataCallback (function (dataB, 5));
    ASSERT_TRUE (a.sendData (juce::Array<juce::var> { 1, 2, 3 }).wasOk());
    EXPECT_EQ (dataA->size(), 0u);
    ASSERT_EQ (dataB->size(), 1u);
    // Compared as JSON text, which checks the order and the content of the array in one step.
    EXPECT_EQ (juce::JSON::toString (dataB->last()[0], true), "[1, 2, 3]");

    auto late = std::make_shared<CallRecord>();
    b.registerDataCallback (function (late, 6));
    EXPECT_EQ (late->size(), 1u) << "a later data callback gets the last block at once";

    // The same function as value and data callback: data first, then value, then nothing.
    a.registerCallback (function (record, 7), true);
    a.registerDataCallback (function (record, 7));
    // Counted with both registrations of function 7 in place. Each successful deregistration takes
    // one target off the cable, hence two fewer at the end, while function 1 stays because its id
    // differs.
    const int before = a.getCable()->getNumTargets();
    EXPECT_TRUE (a.deregisterCallback (7));
    EXPECT_TRUE (a.deregisterCallback (7));
    EXPECT_FALSE (a.deregisterCallback (7));
    EXPECT_EQ (a.getCable()->getNumTargets(), before - 2);
}

TEST (GlobalCableReference, MacroAndModuleParameterTargetsBelongToTheCable)
{
    MainController mc;
    // The controller is given a bare pointer to this chain, so the test takes it back with
    // setMainSynthChain (nullptr) before the chain is destroyed. The manager is declared after the
    // chain and is therefore destroyed before it, together with the cable's parameter target.
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());
    Manager m;

    {
        GlobalCableReference ref (m, "c", &mc);
        auto* cable = ref.getCable();

        ref.connectToMacroControl (2, true, true);
        ref.setValueNormalised (0.5);
        // Macro values run from 0 to 127: 0.5 * 127 = 63.5. The 1.3 further down is clamped to 1.0
        // on the cable and so arrives as 127, not 165.1.
        EXPECT_FLOAT_EQ (root->getMacroControlData (2)->getCurrentValue(), 63.5f);
        ref.setValueNormalised (1.3);
        EXPECT_FLOAT_EQ (root->getMacroControlData (2)->getCurrentValue(), 127.0f);

        const int withMacro = cable->getNumTargets();
        // The index -1 stands for no macro: the call takes the existing macro target off and adds
        // none, so the count falls by one.
        ref.connectToMacroControl (-1, true, false);
        EXPECT_EQ (cable->getNumTargets(), withMacro - 1);

        // A module parameter target, then calls that are refused.
        const auto parameterId = root->getAttributeId (0).toString();
        ASSERT_TRUE (parameterId.isNotEmpty());
        EXPECT_TRUE (ref.connectToModuleParameter ("Root", parameterId, juce::var()).wasOk());
        // The count with exactly one parameter target connected; the refused calls below are
        // measured against it.
        const int withParameter = cable->getNumTargets();

        // An unknown module or parameter id is a silent report: the call returns as if done.
        EXPECT_TRUE (ref.connectToModuleParameter ("Nowhere", 0, {}).wasOk());
        EXPECT_EQ (ref.getLastSilentReport(), "Can't find module with ID Nowhere");
        EXPECT_EQ (cable->getNumTargets(), withParameter) << "an unknown module changes nothing";
        EXPECT_TRUE (ref.connectToModuleParameter ("Root", "NoSuchId", {}).wasOk());
        EXPECT_EQ (ref.getLastSilentReport(), "Can't find parameter ID NoSuchId");
        EXPECT_EQ (cable->getNumTargets(), withParameter - 1) << "an unknown id disconnects every parameter of the module";

        // Connects again, since the unknown id above removed the target and the next call needs
        // one to take away.
        EXPECT_TRUE (ref.connectToModuleParameter ("Root", parameterId, juce::var()).wasOk());

        // Unlike the call with "Nowhere", this one does remove the parameter target, although it
        // too leaves a report that no module was found.
        EXPECT_TRUE (ref.connectToModuleParameter ("", -1, {}).wasOk());
        EXPECT_EQ (cable->getNumTargets(), withParameter - 1);
        EXPECT_EQ (ref.getLastSilentReport(), "Can't find module with ID ");

        // Here the parameter is named by its index instead of its id. This target is left
        // connected on purpose, to be counted after the reference has gone.
        EXPECT_TRUE (ref.connectToModuleParameter ("Root", 0, {}).wasOk());
    }

    // The reference is gone; its parameter target stays with the cable and is deleted with it.
    auto* cable = dynamic_cast<Manager::Cable*> (m.getSlotBase ("c", Manager::SlotType::Cable).get());
    // The one target left is the module parameter. The reference's own entry has gone with it, so
    // code that destroys a reference must not expect the parameter connection to end too.
    EXPECT_EQ (cable->getNumTargets(), 1);
    mc.setMainSynthChain (nullptr);
}

TEST (GlobalCableReference, EveryKindOfTargetShowsTheSymbolOfWhatItStandsFor)
{
    // One cable with an end of every kind: a cable node in a network and a script's reference
    // with its callbacks, a macro and a module parameter (the compiled networks' end is
    // checked with its connection).
    vantra::routing_tests::ControllerHolder holder;
    vantra::NodePropertyRegistry::ScopedReference registry;
    vantra::routing_tests::RoutingTestNetwork network { false, &holder, "n" };
    auto& mc = holder.mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());
    // Comes before the manager is fetched below, because connecting the node is what creates it.
    // The reference then uses the same id, "icons", so that both ends meet on one cable.
    network.add ("routing.global_cable", "gc")->setNodeProperty ("Connection", "icons");

    auto* manager = dynamic_cast<Manager*> (mc.getGlobalRoutingManager());
    ASSERT_NE (manager, nullptr) << "the cable node made the instance's routing manager";
    auto& m = *manager;

    {
        // The inner scope ends the reference, and with it its callbacks, before the chain is taken
        // from the controller.
        GlobalCableReference ref (m, "icons", &mc);
        auto* cable = ref.getCable();
        auto record = std::make_shared<CallRecord>();
        ref.registerCallback (function (record, 1), GlobalCableReference::AsyncNotification);
        ref.registerDataCallback (function (record, 2));
        ref.connectToMacroControl (0, true, false);
        ASSERT_TRUE (ref.connectToModuleParameter ("Root", root->getAttributeId (0).toString(), juce::var()).wasOk());

        const auto script = JavascriptMidiProcessor::createScriptIcon().toString();
        const auto parameter = vantra::routing::CableTargetIcons::parameter().toString();
        const auto cableSymbol = vantra::routing::CableTargetIcons::cable().toString();

        // Each row pairs a test for one kind of target with the symbol expected of it. The
        // script's ends are told apart by how their ids end, the other kinds by their class.
        const struct { const char* kind; std::function<bool (Manager::CableTargetBase&)> is; juce::String icon; } kinds[] = {
            { "cable node", [] (auto& t) { return dynamic_cast<vantra::routing::GlobalCableNode*> (&t) != nullptr; }, cableSymbol },
            { "script reference", [] (auto& t) { return t.getTargetId().endsWith ("GlobalCable (Script Reference)"); }, script },
            { "value callback", [] (auto& t) { return t.getTargetId().endsWith (".f1"); }, script },
            { "data callback", [] (auto& t) { return t.getTargetId().endsWith (".dataCallbackf2"); }, script },
            { "macro", [] (auto& t) { return dynamic_cast<MacroCableTarget*> (&t) != nullptr; }, parameter },
            { "module parameter", [] (auto& t) { return dynamic_cast<ProcessorParameterTarget*> (&t) != nullptr; }, parameter },
        };

        const auto targets = cable->getTargetList();

        for (const auto& k : kinds)
        {
            SCOPED_TRACE (k.kind);
            int found = 0;

            for (const auto& entry : targets)
            {
                auto* t = dynamic_cast<Manager::CableTargetBase*> (entry.get());

                // An entry may be null or a target of another type, and most entries belong to
                // another row; all of these are passed over.
                if (t == nullptr || ! k.is (*t))
                    continue;

                ++found;
                // Checked apart from the comparison below, because an empty icon would equal an
                // expected symbol that is empty as well.
                EXPECT_FALSE (t->getTargetIcon().isEmpty()) << t->getTargetId();
                EXPECT_EQ (t->getTargetIcon().toString(), k.icon) << t->getTargetId();
            }

            // Without this count a row that matches no target would pass, as the checks inside the
            // loop would not have run.
            EXPECT_EQ (found, 1) << "one target of the kind on the cable";
        }
    }

    mc.setMainSynthChain (nullptr);
}

TEST (GlobalCableReference, SmoothedParameterTargetsCountStepsFromTheModulesBlocks)
{
    MainController mc;
    ModulatorSynthChain root (&mc, "Root", 8);
    // Gives the module its rate and block size before the target is built, as the step count
    // depends on both. With 100 taken as milliseconds: 44100 * 0.1 = 4410 samples, and 4410 / 512
    // = 8.6, which counts as 9 steps.
    root.prepareToPlay (44100.0, 512);
    ProcessorParameterTarget t (root, 0, {}, 100.0);
    EXPECT_EQ (t.getNumSteps(), 9);
}

//==============================================================================
/** A loopback port that is free now, or 0 when the loopback address cannot be bound. */
int findFreeLoopbackPort()
{
    juce::DatagramSocket s (false);

    // Port 0 lets the system choose a free one. The socket closes when the function returns, which
    // is what allows the caller to bind the same number afterwards.
    if (! s.bindToPort (0, "127.0.0.1"))
        return 0;

    return s.getBoundPort();
}

// Builds the object a script would pass to connectToOSC. The tests use a target port of -1 for a
// connection that receives without sending.
juce::var connection (int sourcePort, int targetPort, const juce::var& parameters = {})
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("SourcePort", sourcePort);
    o->setProperty ("TargetPort", targetPort);

    // Left out altogether when not given, so the connection sees no such property instead of an
    // empty one.
    if (! parameters.isVoid())
        o->setProperty ("Parameters", parameters);

    // The var takes over the reference-counted object, so the plain new above needs no delete.
    return juce::var (o);
}

// Maps an address to its range. The key is the address without the domain, in the form that also
// names the cable, so "/cutoff" covers a message to "/kobu_osc_receiver/cutoff".
juce::var cutoffRange()
{
    auto* range = new juce::DynamicObject();
    range->setProperty ("MinValue", 20.0);
    range->setProperty ("MaxValue", 20000.0);
    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("/cutoff", juce::var (range));
    return juce::var (parameters);
}

struct OSCFixture : public ::testing::Test
{
    void SetUp() override
    {
        sourcePort = findFreeLoopbackPort();

        // A skip in SetUp keeps the test body from running, so the bodies may rely on a valid port
        // and a connected sender.
        if (sourcePort == 0)
            GTEST_SKIP() << "the loopback address cannot be bound here";

        // The sender aims at the port the receiver will bind later. UDP needs no listener at this
        // point.
        ASSERT_TRUE (sender.connect ("127.0.0.1", sourcePort));
    }

    // True means the datagram was handed over, not that it arrived, so the tests wait for an
    // effect after sending.
    bool send (const juce::OSCMessage& message) { return sender.send (message); }

    MainController mc;
    int sourcePort = 0;
    juce::OSCSender sender;
};

TEST (OSCConnectionData, DomainsAndDefaults)
{
    auto domainOf = [] (const char* d)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("Domain", d);
        return vantra::OSCConnectionData (juce::var (o)).domain;
    };

    // A missing leading slash is added and one trailing slash is cut. Just one: "/a//" becomes
    // "/a/", not "/a".
    EXPECT_EQ (domainOf ("osc/"), "/osc");
    EXPECT_EQ (domainOf ("/a//"), "/a/");

    vantra::OSCConnectionData defaults ({});
    EXPECT_EQ (defaults.domain, "/kobu_osc_receiver");
    EXPECT_EQ (defaults.sourceURL, "127.0.0.1");
    EXPECT_EQ (defaults.sourcePort, 9000);
    EXPECT_TRUE (defaults.receiveOnly);
}

TEST (OSCParsingErrors, TextStaysTextAndOtherBytesAreShownAsBase64)
{
    struct Recorder : public WeakErrorHandler
    {
        void handleErrorMessage (const juce::String& m) override   { texts.add (m); }
        juce::StringArray texts;
    } recorder;

    Manager m;
    // Called for the sake of its second argument, which makes the recorder the manager's error
    // handler; whether the connection stands is not checked.
    m.connectToOSC (connection (-1, -1), &recorder);

    const char text[] = "not osc";
    // 0xE2 opens a three-byte UTF-8 sequence and just two of its bytes are here. The valid 'a' in
    // front does not help: the whole block is shown as Base64.
    const char cut[] = { 'a', (char) 0xE2, (char) 0x82 };     // a sequence cut short at the end
    // sizeof counts the closing zero too, so 8 bytes go in, and the expected text shows that the
    // zero does not come out.
    m.handleParsingError (text, (int) sizeof (text));
    m.handleParsingError (cut, (int) sizeof (cut));
    // Null with a length of zero is accepted and still produces a report, the third one counted
    // below.
    m.handleParsingError (nullptr, 0);

    ASSERT_EQ (recorder.texts.size(), 3);
    EXPECT_EQ (recorder.texts[0], "OSC parsing error: not osc");
    EXPECT_EQ (recorder.texts[1], "OSC parsing error: " + juce::MemoryBlock (cut, sizeof (cut)).toBase64Encoding() + "(converted to Base64)");
    EXPECT_FALSE (Manager::isValidUTF8 ("\xC0\x80", 2)) << "an overlong form";
    EXPECT_TRUE (Manager::isValidUTF8 ("\xE2\x82\xAC", 3));
    m.clearErrorHandler (&recorder);
}

TEST_F (OSCFixture, MessagesSetCablesThroughRangesAndBadArgumentsAreReported)
{
    GlobalRoutingManagerReference ref (mc);
    auto errors = std::make_shared<CallRecord>();
    auto cutoff = ref.getCable ("/cutoff");
    auto plain = ref.getCable ("/plain");
    auto marker = ref.getCable ("/marker");
    // A cable whose id lacks the leading slash is not an OSC address. It must stay at 0 while
    // "/cutoff" receives its value.
    auto noSlash = ref.getCable ("cutoff");
    ASSERT_TRUE (ref.connectToOSC (connection (sourcePort, -1, cutoffRange()), function (errors, 0)));

    // A message to another loopback address does not reach the receiver bound to 127.0.0.1.
    {
        juce::OSCSender elsewhere;

        // Where the system cannot connect to this address the step is left out. Where it can, a
        // message that got through would show as 0.75 in plain.
        if (elsewhere.connect ("127.0.0.2", sourcePort))
            elsewhere.send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/plain"), 0.75f));
    }

    ASSERT_TRUE (send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/cutoff"), 10010.0f)));
    // The string is reported by its OSC type tag: 's' has the character code 115. The 0.5 behind
    // it belongs to "/plain[1]", so plain itself does not move.
    ASSERT_TRUE (send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/plain"), juce::String ("text"), 0.5f)));
    ASSERT_TRUE (send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/cutoff"), std::numeric_limits<float>::quiet_NaN())));
    // Sent last on the same socket. Once it has arrived the earlier messages have been handled,
    // which gives meaning to the checks that a cable did not change.
    ASSERT_TRUE (send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/marker"), 1.0f)));

    ASSERT_TRUE (test::runMessageLoopUntil ("the marker message", [&] { return marker->getValueNormalised() == 1.0; }));

    EXPECT_DOUBLE_EQ (cutoff->getValueNormalised(), 0.5) << "10010 in 20 ... 20000, the NaN refused";
    EXPECT_EQ (plain->getValueNormalised(), 0.0) << "two arguments address /plain[0] and /plain[1]";
    EXPECT_EQ (noSlash->getValueNormalised(), 0.0);

    // Error texts may reach the script function later than the cable values change, so they get a
    // wait of their own.
    ASSERT_TRUE (test::runMessageLoopUntil ("the error texts", [&] { return errors->size() >= 2; }));
    juce::StringArray texts;

    for (const auto& c : errors->calls)
        texts.add (c[0].toString());

    EXPECT_TRUE (texts.contains ("Illegal OSC type: 115")) << texts.joinIntoString ("; ");
    EXPECT_TRUE (texts.contains ("OSC value outside the 0...1 range")) << texts.joinIntoString ("; ");

    // Starts as the opposite of the expected answer, so the check fails if the call leaves it
    // untouched. The call itself succeeds even though nothing is sent.
    bool sent = true;
    EXPECT_TRUE (ref.sendOSCMessage ("/x", 1.0, sent).wasOk());
    EXPECT_FALSE (sent) << "a receive-only connection has no sender";
}

TEST_F (OSCFixture, CableValuesGoOutThroughTheSenderThreadAndScriptCallbacksGetMessages)
{
    const int targetPort = findFreeLoopbackPort();
    ASSERT_NE (targetPort, 0);

    // A realtime listener is called on the receiver's network thread, not through the message
    // loop. That is why the value is atomic.
    struct Dump : public juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
    {
        void oscMessageReceived (const juce::OSCMessage& m) override
        {
            if (m.getAddressPattern().toString() == "/kobu_osc_receiver/cutoff" && m.size() == 1 && m[0].isFloat32())
                last.store (m[0].getFloat32());
        }

        // Lies outside 20 ... 20000, so it cannot be mistaken for a value that was sent.
        std::atomic<float> last { -1.0f };
    } dump;

    juce::OSCReceiver receiver;
    juce::DatagramSocket socket (false);
    // Bound by hand so that the test's receiver listens on the loopback address alone.
    ASSERT_TRUE (socket.bindToPort (targetPort, "127.0.0.1"));
    receiver.addListener (&dump);
    ASSERT_TRUE (receiver.connectToSocket (socket));

    // Both references reach the same manager through the controller, and both register for
    // "/fader". Just ref connects, so a message that reached the other one would show in
    // otherCalls.
    GlobalRoutingManagerReference ref (mc), other (mc);
    auto calls = std::make_shared<CallRecord>(), otherCalls = std::make_shared<CallRecord>();
    ASSERT_TRUE (ref.addOSCCallback ("/fader", function (calls, 1)).wasOk());
    ASSERT_TRUE (other.addOSCCallback ("/fader", function (otherCalls, 2)).wasOk());

    auto cutoff = ref.getCable ("/cutoff");
    ASSERT_TRUE (ref.connectToOSC (connection (sourcePort, targetPort, cutoffRange()), nullptr));
    ASSERT_TRUE (ref.connectToOSC (connection (sourcePort, targetPort, cutoffRange()), nullptr)) << "kept, and it stands";

    // Outgoing values pass through the range the other way: 20 + 0.5 * 19980 = 10010. A float
    // holds this number exactly, so the wait can compare with ==.
    cutoff->setValueNormalised (0.5);
    ASSERT_TRUE (test::runMessageLoopUntil ("the cable value at the target", [&] { return dump.last.load() == 10010.0f; }));

    ASSERT_TRUE (send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/fader"), 0.25f)));
    ASSERT_TRUE (test::runMessageLoopUntil ("the script callback", [&] { return calls->size() == 1; }));
    // The script sees the address without the domain, in the form it registered, and then the
    // value.
    EXPECT_EQ (calls->last()[0].toString(), "/fader");
    EXPECT_DOUBLE_EQ ((double) calls->last()[1], 0.25);
    EXPECT_EQ (otherCalls->size(), 0u) << "a reference that never connected gets no messages";

    bool sent = false;
    EXPECT_TRUE (ref.sendOSCMessage ("/cutoff", 2.0, sent).wasOk());
    EXPECT_TRUE (sent);
    // An object has no OSC form, so here the result itself is a failure, unlike a send without a
    // sender, which succeeds and reports through the flag.
    EXPECT_EQ (ref.sendOSCMessage ("/cutoff", juce::var (new juce::DynamicObject()), sent).getErrorMessage(), "illegal var type for OSC data");
    EXPECT_TRUE (ref.removeOSCCallback ("/fader"));
    EXPECT_FALSE (ref.removeOSCCallback ("/fader"));

    // The receiver uses a socket it does not own. The socket is declared later and so destroyed
    // first; disconnecting here stops the receiver from using it before that.
    receiver.disconnect();
}

TEST_F (OSCFixture, ANewAddressCableIsAnnouncedWithItsOutputTarget)
{
    const int targetPort = findFreeLoopbackPort();
    ASSERT_NE (targetPort, 0);

    Manager m;
    // The target port makes this connection a sending one, which is why a new address cable is
    // given an output target.
    ASSERT_TRUE (m.connectToOSC (connection (sourcePort, targetPort), nullptr));

    // What the slot-list listeners find on the new cable when it is announced.
    struct Listener
    {
        Manager* manager = nullptr;
        juce::StringArray targetsAtAnnouncement;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    } listener;

    listener.manager = &m;
    // The lambda captures nothing and works through the listener passed to it, which is why the
    // listener carries the manager pointer.
    m.slotListBroadcaster.addListener (listener, [] (Listener& l, Manager::SlotType type, const juce::StringArray& ids)
    {
        if (type != Manager::SlotType::Cable || ! ids.contains ("/new"))
            return;

        if (auto* cable = dynamic_cast<Manager::Cable*> (l.manager->findSlotBase ("/new", type).get()))
            for (const auto& t : cable->getTargetList())
                l.targetsAtAnnouncement.add (t != nullptr ? t->getTargetId() : juce::String ("(gone)"));
    }, false);

    // Asking for an id that does not exist creates the cable. The announcement happens inside this
    // call, as the next line checks its outcome without running the message loop. A target
    // attached after the announcement would leave the list empty.
    m.getSlotBase ("/new", Manager::SlotType::Cable);
    EXPECT_EQ (listener.targetsAtAnnouncement.joinIntoString (", "), "OSC Output");
    // The listener is destroyed before the manager, so it is taken off the broadcaster first.
    m.slotListBroadcaster.removeListener (listener);
}

TEST_F (OSCFixture, ConnectingReportsWhetherTheConnectionStands)
{
    // An address of no interface here and a port outside the range cannot be bound: the
    // answer says so; the loopback address can.
    GlobalRoutingManagerReference ref (mc);
    auto foreign = connection (sourcePort, -1);
    foreign.getDynamicObject()->setProperty ("SourceURL", "203.0.113.1");
    EXPECT_FALSE (ref.connectToOSC (foreign, nullptr));
    // Port numbers end at 65535. The good connection after the two failures shows that a failed
    // attempt does not block the same reference.
    EXPECT_FALSE (ref.connectToOSC (connection (70000, -1), nullptr));
    EXPECT_TRUE (ref.connectToOSC (connection (sourcePort, -1), nullptr));

    // Without a range the number is the cable value.
    auto cutoff = ref.getCable ("/cutoff");
    // The same address with cutoffRange() would turn 10010 into 0.5; with no range given, 0.25
    // arrives as 0.25.
    ASSERT_TRUE (send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/cutoff"), 0.25f)));
    ASSERT_TRUE (test::runMessageLoopUntil ("the cable value", [&] { return cutoff->getValueNormalised() == 0.25; }));
}

TEST_F (OSCFixture, AReceiverListensOnTheNetworkOnlyWhenTheScriptNamesAnAddressForIt)
{
    // The receiver is bound to the loopback address unless "SourceURL" names another: a
    // sender on another address of the machine (127.0.0.2 stands for one on the network here)
    // reaches it only through an address that includes it, "0.0.0.0" for every interface.
    GlobalRoutingManagerReference ref (mc);
    auto everywhere = connection (sourcePort, -1);
    everywhere.getDynamicObject()->setProperty ("SourceURL", "0.0.0.0");
    ASSERT_TRUE (ref.connectToOSC (everywhere, nullptr));

    auto level = ref.getCable ("/level");
    juce::OSCSender elsewhere;
    // Required here, not optional as in the test of the refused message: without this second
    // address the test could not show that the wider binding takes effect.
    ASSERT_TRUE (elsewhere.connect ("127.0.0.2", sourcePort));
    ASSERT_TRUE (elsewhere.send (juce::OSCMessage (juce::OSCAddressPattern ("/kobu_osc_receiver/level"), 0.75f)));
    EXPECT_TRUE (test::runMessageLoopUntil ("the message from 127.0.0.2", [&] { return level->getValueNormalised() == 0.75; }));
}

} // namespace kobu::routing_script_tests
