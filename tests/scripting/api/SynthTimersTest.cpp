// The "Synth" object's timers (the sound generator's four slots, the deferred mode's own
// timer), the key state, the front-interface mark and the owner's clock and retrigger modes.

#include "ScriptEventTestHelpers.h"

#include "frontend/util/UpdateDispatcher.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/components/ScriptingApiContent.h"

namespace kobu::test
{

// Adds builders for further script processors next to the fixture's own one, because the timer
// slots belong to the root and are shared among its processors.
class SynthTimersTest : public ScriptEventTest
{
protected:
    /** Another script processor of the root whose onInit runs the code. */
    JavascriptMidiProcessor* addCompiledProcessor (const juce::String& id, const juce::String& onInit)
    {
        auto* p = addScriptProcessor (id);
        // The code has to be set before compile(), which runs onInit: a timer started there is
        // already set up when the processor is returned.
        setCallback (Callback::onInit, onInit, p);
        // EXPECT lets the function go on and return the processor; ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE (compile (p).r.wasOk()) << id;
        return p;
    }

    /** A processor whose onTimer counts its ticks in "ticks". */
    JavascriptMidiProcessor* addCountingProcessor (const juce::String& id, const juce::String& onInit)
    {
        auto* p = addScriptProcessor (id);
        // The counter is declared ahead of the given code, so it exists as a script variable
        // before a tick can arrive, and the test can read it by name.
        setCallback (Callback::onInit, "var ticks = 0;\n" + onInit, p);
        setCallback (Callback::onTimer, "function onTimer()\n{\n\tticks++;\n}\n", p);
        EXPECT_TRUE (compile (p).r.wasOk()) << id;
        return p;
    }
};

// Starts one timer more than there are slots, then passes one slot on by stopping its timer.
TEST_F (SynthTimersTest, FourProcessorsTakeTheFourSlotsAndAFifthGetsNoneWithoutAnError)
{
    std::vector<JavascriptMidiProcessor*> processors;

    for (int i = 0; i < 5; ++i)
        processors.push_back (addCompiledProcessor ("Timer" + juce::String (i), "Synth.startTimer(0.1);"));

    juce::Array<int> slots;

    for (int i = 0; i < 4; ++i)
    {
        // Two processors with the same slot would leave fewer than four entries. As there are no
        // duplicates, slots[i] is also the slot of processor i, which the hand-over below relies
        // on.
        slots.addIfNotAlreadyThere (processors[(size_t) i]->getTimerSlot());
        EXPECT_TRUE (processors[(size_t) i]->isScriptTimerRunning()) << i;
    }

    EXPECT_EQ (slots.size(), 4);
    // Four different slots that are not negative and add up to 6 can only be 0, 1, 2 and 3, in
    // whatever order they were given out.
    EXPECT_EQ (slots.getFirst() + slots[1] + slots[2] + slots[3], 0 + 1 + 2 + 3);

    // The fifth processor compiled without an error, so its missing slot and the refusal text are
    // the signs that its timer did not start.
    EXPECT_EQ (processors[4]->getTimerSlot(), -1);
    EXPECT_FALSE (processors[4]->isScriptTimerRunning());
    EXPECT_EQ (processors[4]->getSynthObject()->getLastRefusal(), "All 4 timers are used");

    // A stopped timer gives its slot to the next one that asks.
    ASSERT_TRUE (processors[1]->getScriptEngine()->execute ("Synth.stopTimer();").wasOk());
    EXPECT_EQ (processors[1]->getTimerSlot(), -1);
    ASSERT_TRUE (processors[4]->getScriptEngine()->execute ("Synth.startTimer(0.2);").wasOk());
    EXPECT_EQ (processors[4]->getTimerSlot(), slots[1]);
    // The interval is read from the root, which shows that the slot now runs with the new owner's
    // 0.2 and not with the 0.1 it had before.
    EXPECT_EQ (root->getTimerInterval (slots[1]), 0.2);
}

// Covers an interval below 4 ms in both states, as the result depends on whether the processor's
// slot is already running.
TEST_F (SynthTimersTest, ShortIntervalsKeepTheSlotButClearItsNextTick)
{
    // Without a slot: one is taken, with interval 0, so it still counts as free.
    eval ("Synth.startTimer(0.001)");
    const auto slot = script->getTimerSlot();
    // The range check comes first because the index is used on the root further down.
    ASSERT_TRUE (juce::isPositiveAndBelow (slot, 4));
    EXPECT_FALSE ((bool) eval ("Synth.isTimerRunning()"));

    auto* other = addCompiledProcessor ("Other", "Synth.startTimer(0.05);");
    EXPECT_EQ (other->getTimerSlot(), slot) << "the slot is free for the next processor";

    // With a running slot: the next tick is cleared, the interval stays.
    ASSERT_TRUE (other->getScriptEngine()->execute ("Synth.startTimer(0.003);").wasOk());
    // The 0.003 is not stored: the next tick goes to 0 while the interval is still the 0.05 of the
    // first start.
    EXPECT_EQ (root->getNextTimerTick (slot), 0.0);
    EXPECT_EQ (root->getTimerInterval (slot), 0.05);
}

TEST_F (SynthTimersTest, ARemovedProcessorGivesItsSlotBack)
{
    // Four scripts with timers removed one after another: a fifth still finds a slot.
    for (int i = 0; i < 4; ++i)
    {
        auto* p = addCompiledProcessor ("Removed" + juce::String (i), "Synth.startTimer(0.1);");
        // Read before the removal, which also deletes the processor, so p must not be used
        // afterwards.
        const auto slot = p->getTimerSlot();
        ASSERT_GE (slot, 0) << i;
        root->getMidiProcessorChain()->getHandler()->remove (p, true);
        // An interval of 0 marks the slot as free. If the slots were kept, four rounds would use
        // them all up and the processor added below would get none.
        EXPECT_EQ (root->getTimerInterval (slot), 0.0) << i;
    }

    auto* last = addCompiledProcessor ("Last", "Synth.startTimer(0.1);");
    EXPECT_GE (last->getTimerSlot(), 0);
    EXPECT_TRUE (last->isScriptTimerRunning());
}

// A slot that a processor freed but kept goes to the next processor that asks: from then on
// the ticks, the stop and the next start of the first one leave the other one's timer alone.
TEST_F (SynthTimersTest, AFreedSlotThatAnotherProcessorTookIsNoLongerTheFirstOnes)
{
    // The code that frees the slot is the first processor's onInit; the restart code runs later,
    // once the second processor has the slot.
    struct Case { const char* what; const char* freeTheSlot; const char* restartFirst; };
    const Case cases[] = {
        { "deferred and back",       "Synth.startTimer(0.5); Synth.deferCallbacks(true);",
                                     "Synth.deferCallbacks(false); Synth.startTimer(0.3);" },
        { "started below 4 ms",      "Synth.startTimer(0.001);", "Synth.startTimer(0.3);" },
        { "deferred and started",    "Synth.startTimer(0.5); Synth.deferCallbacks(true);", "Synth.startTimer(0.3);" },
    };

    // Processors of earlier cases stay in the chain, so the number keeps the ids of each case
    // distinct.
    int caseIndex = 0;

    for (const auto& c : cases)
    {
        const auto suffix = juce::String (caseIndex++);
        auto* first = addCountingProcessor ("First" + suffix, c.freeTheSlot);
        // The index is remembered here because the first processor loses it as soon as the second
        // one starts its timer.
        const auto kept = first->getTimerSlot();
        ASSERT_GE (kept, 0) << c.what << ": the slot is kept while it is free";

        auto* second = addCountingProcessor ("Second" + suffix, "Synth.startTimer(0.1);");
        ASSERT_EQ (second->getTimerSlot(), kept) << c.what << ": the free slot goes to the next one";

        // The first processor has run nothing since then: the answer changes because the slot has
        // a new owner.
        EXPECT_EQ (first->getTimerSlot(), -1) << c.what;
        EXPECT_FALSE (first->isScriptTimerRunning()) << c.what;

        // A tick of the slot is the second one's, though the first one comes first in the chain.
        KobuEvent tick (KobuEvent::Type::TimerEvent, (uint8_t) kept, 0, 0);
        // Sent through the whole chain, so both processors are offered the tick and have to decide
        // by their slot whether it is theirs.
        root->getMidiProcessorChain()->processKobuEvent (tick);
        EXPECT_EQ ((int) get ("ticks", first), 0) << c.what;
        EXPECT_EQ ((int) get ("ticks", second), 1) << c.what;

        // Its next start takes another slot; its stop leaves the second one running.
        ASSERT_TRUE (first->getScriptEngine()->execute (c.restartFirst).wasOk()) << c.what;
        // Compared with "not equal" because the cases differ: the third one is still deferred when
        // it starts again and uses its own timer, without any slot.
        EXPECT_NE (first->getTimerSlot(), kept) << c.what;
        EXPECT_EQ (root->getTimerInterval (kept), 0.1) << c.what;
        // Stops the timer in the mode the case ended in, leaves the deferred mode and stops once
        // more, so that both kinds of stop are tried against the other processor's slot.
        ASSERT_TRUE (first->getScriptEngine()->execute ("Synth.stopTimer(); Synth.deferCallbacks(false); Synth.stopTimer();").wasOk());
        EXPECT_TRUE (second->isScriptTimerRunning()) << c.what;
        EXPECT_EQ (root->getTimerInterval (kept), 0.1) << c.what;

        // Gives the slot back, so the next case does not begin with this timer still running.
        ASSERT_TRUE (second->getScriptEngine()->execute ("Synth.stopTimer();").wasOk());
    }
}

// Starts the same interval once outside a callback and once inside one, and compares the distance
// to the next tick.
TEST_F (SynthTimersTest, ATimerStartedInACallbackStartsAtItsEvent)
{
    eval ("Synth.startTimer(0.5)");
    const auto slot = script->getTimerSlot();
    // Taken relative to the uptime, so the two starts can be compared. The tolerance covers the
    // rounding of the subtraction.
    const auto outside = root->getNextTimerTick (slot) - mc.getUptime();
    EXPECT_NEAR (outside, 0.5, 1.0e-9);
    EXPECT_EQ ((double) eval ("Synth.getTimerInterval()"), 0.5);

    runInNoteOn ("Synth.startTimer(0.5);", noteOnAt (441));
    const auto inside = root->getNextTimerTick (slot) - mc.getUptime();
    // The event's offset is added to the interval: 441 / 44100 is 0.01 s, so the tick lies 0.51 s
    // ahead instead of 0.5 s.
    EXPECT_NEAR (inside - outside, 0.01, 1.0e-9) << "441 samples at 44.1 kHz";
}

// Switches a running timer to deferred mode, then starts and stops it there.
TEST_F (SynthTimersTest, DeferredModeUsesTheProcessorsOwnTimerInWholeMilliseconds)
{
    eval ("Synth.startTimer(0.5)");
    const auto slot = script->getTimerSlot();

    // Deferring frees the slot (the index stays) and starts nothing.
    eval ("Synth.deferCallbacks(true)");
    EXPECT_EQ (root->getTimerInterval (slot), 0.0);
    // The kept index is no sign of a running timer; the interval of 0 above is what marks the slot
    // as free.
    EXPECT_EQ (script->getTimerSlot(), slot);
    EXPECT_FALSE ((bool) eval ("Synth.isTimerRunning()"));

    struct Case { double seconds; double interval; };
    // 0.0125 s is 12.5 ms and becomes 12 ms, so the script reads back 0.012. The 0.5 s are 500
    // whole milliseconds and stay as they are.
    const Case cases[] = { { 0.5, 0.5 }, { 0.0125, 0.012 } };

    for (const auto& c : cases)
    {
        eval ("Synth.startTimer(" + juce::String (c.seconds) + ")");
        EXPECT_TRUE ((bool) eval ("Synth.isTimerRunning()")) << c.seconds;
        EXPECT_DOUBLE_EQ ((double) eval ("Synth.getTimerInterval()"), c.interval) << c.seconds;
        // Starting in deferred mode gives up the index that deferring alone had left in place.
        EXPECT_EQ (script->getTimerSlot(), -1) << "no slot in deferred mode";
    }

    eval ("Synth.stopTimer()");
    EXPECT_FALSE ((bool) eval ("Synth.isTimerRunning()"));
    EXPECT_EQ ((double) eval ("Synth.getTimerInterval()"), 0.0);
}

// The cases build on each other: the keys held after one are the starting point of the next, so
// their order must stay.
TEST_F (SynthTimersTest, TheKeyStateCountsTheKeysThatAreHeld)
{
    struct Case { const char* what; std::vector<KobuEvent> events; int keys; bool legato; };

    auto on = [] (int n) { return KobuEvent (KobuEvent::Type::NoteOn, 1, (uint8_t) n, 100); };
    auto off = [] (int n) { return KobuEvent (KobuEvent::Type::NoteOff, 1, (uint8_t) n, 0); };
    // Takes the event by value, marks the copy and returns it, so a plain note-on can be wrapped
    // in place.
    auto artificial = [] (KobuEvent e) { e.setArtificial(); return e; };

    // Legato is false for exactly one key and true for none or several. The artificial note leaves
    // the count at 2. In the last case key 64 is still held: the first note-off takes the count
    // from 1 to 0 although its key was not pressed, and the second leaves it at 0 instead of going
    // below.
    const Case cases[] = {
        { "no key",                {},                          0, true },
        { "one key",               { on (60) },                 1, false },
        { "two keys",              { on (64) },                 2, true },
        { "an artificial note",    { artificial (on (67)) },    2, true },
        { "one released",          { off (60) },                1, false },
        { "a note-off of no key",  { off (70), off (71) },      0, true },
    };

    for (const auto& c : cases)
    {
        for (auto e : c.events)
            script->processKobuEvent (e);

        EXPECT_EQ ((int) eval ("Synth.getNumPressedKeys()"), c.keys) << c.what;
        EXPECT_EQ ((bool) eval ("Synth.isLegatoInterval()"), c.legato) << c.what;
    }

    auto held = on (62);
    script->processKobuEvent (held);
    EXPECT_TRUE ((bool) eval ("Synth.isKeyDown(62)"));

    // Numbers outside 0 to 127 answer false instead of raising an error, also while a key is held.
    for (auto* outside : { "-1", "128", "200" })
        EXPECT_FALSE ((bool) eval ("Synth.isKeyDown(" + juce::String (outside) + ")")) << outside;
}

// These settings belong to the owner or the processor, so each is made through the script and read
// back from there.
TEST_F (SynthTimersTest, TheOwnersClockSpeedRetriggerModeAndTheFrontMark)
{
    struct Case { int speed; int exponent; };
    // The exponent is the power of two of speed / 4: 1 gives -2, 4 gives 0 and 32 gives 3. The
    // speeds 3 and -1 are unknown and leave the 3 set by 32 in place, so they have to follow it.
    const Case cases[] = { { 0, ModulatorSynth::clockGridOff }, { 1, -2 }, { 2, -1 }, { 4, 0 }, { 8, 1 }, { 16, 2 }, { 32, 3 },
                           { 3, 3 }, { -1, 3 } };

    for (const auto& c : cases)
    {
        eval ("Synth.setClockSpeed(" + juce::String (c.speed) + ")");
        EXPECT_EQ (root->getClockGridExponent(), c.exponent) << c.speed;
    }

    // Left behind by the last case, the speed of -1.
    EXPECT_EQ (synth().getLastRefusal(), "Unknown clockspeed. Use 1,2,4,8,16 or 32");

    eval ("Synth.setShouldKillRetriggeredNote(false)");
    EXPECT_FALSE (root->isKillingRetriggeredNotes());

    eval ("Synth.addToFront(true)");
    EXPECT_TRUE (script->isFront());
    eval ("Synth.addToFront(false)");
    EXPECT_FALSE (script->isFront());
}

// Checks the dispatcher's state first and then a real delivery, as a listener would see it.
TEST_F (SynthTimersTest, MarkingTheFrontStartsTheInterfacesUpdatesWhateverTheArgument)
{
    // The widgets of an interface take their updates from the content's dispatcher, which runs
    // only for a front interface.
    struct Updated : public UpdateDispatcher::Listener
    {
        using UpdateDispatcher::Listener::Listener;
        void handleDispatchedUpdate() override  { ++calls; }
        int calls = 0;
    };

    auto* dispatcher = script->getScriptingContent()->getUpdateDispatcher();
    ASSERT_NE (dispatcher, nullptr);
    // The dispatcher has to be idle beforehand, or the check after the call would prove nothing.
    ASSERT_FALSE (dispatcher->isDispatching());

    // The argument is false on purpose: the mark itself stays off, yet the updates must start.
    eval ("Synth.addToFront(false)");
    EXPECT_TRUE (dispatcher->isDispatching());

    Updated widget (dispatcher);
    widget.requestAsyncUpdate();
    // The update arrives asynchronously, so the message loop has to run until the listener has
    // counted a call.
    EXPECT_TRUE (runMessageLoopUntil ("the dispatcher to deliver the update", [&] { return widget.calls > 0; }));
}

} // namespace kobu::test
