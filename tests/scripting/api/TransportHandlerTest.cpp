// The "TransportHandler" object: callbacks registered synchronously or deferred, the first
// call at registration, the local grid (multiplier, bypass, restart flag), the refusal of
// plain functions for synchronous callbacks, and the clock settings it writes.

#include "../api/ScriptApiTestHelpers.h"

#include "frontend/controller/BlockRasterAdapter.h"
#include "frontend/controller/MasterClock.h"
#include "scripting/api/ScriptingApiTransportHandler.h"
#include "support/RunningAudio.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

// Registers script functions on a transport handler and checks which calls they get, with which
// values and in which order. The functions push strings into the script's calls array, and
// takeCalls() turns that into one string and empties it, so each check sees just what came since
// the last one. Changes come from the native handler pointer, from script calls, or from whole
// audio blocks and bypass ticks. Deferred callbacks need deliver() before the check, while
// synchronous ones are expected without it. Clock settings are read straight from the master
// clock's fields.
class ScriptTransportHandlerTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        setCallback (Callback::onInit, "var calls = [];\n"
                                       "const var th = Engine.createTransportHandler();\n");
        ASSERT_TRUE (compile().r.wasOk());

        handler = dynamic_cast<ScriptingApi::TransportHandler*> (eval ("th").getObject());
        ASSERT_NE (handler, nullptr);
    }

    /** Lets the pooled updater deliver and the script thread run what it queued. */
    void deliver()
    {
        // The order follows the path of a deferred call: the updater's tick comes first, then the
        // messages pending on this thread, then whatever is queued for the script thread.
        mc.getGlobalUIUpdater()->timerCallback();
        dispatchPendingMessages();
        waitForScriptThread();
    }

    /** The calls so far, sorted when asked, joined by "|"; the list is emptied. */
    juce::String takeCalls (bool sorted = false)
    {
        // Without this wait, a call still queued could land between the reading and the emptying
        // below, and be lost.
        waitForScriptThread();
        juce::StringArray lines;

        if (auto* a = eval ("calls").getArray())
            for (const auto& v : *a)
                lines.add (v.toString());

        run ("calls = [];");

        // Sorting is case-sensitive, so digits come before letters: "3 0" goes ahead of "tempo
        // 90.0".
        if (sorted)
            lines.sort (false);

        return lines.joinIntoString ("|");
    }

    // Joins the expected calls with the same separator as takeCalls(), so that one comparison
    // covers their number, order and text.
    static juce::String lines (std::initializer_list<const char*> l)
    {
        juce::StringArray a;

        for (auto* s : l)
            a.add (s);

        return a.joinIntoString ("|");
    }

    ScriptingApi::TransportHandler* handler = nullptr;
};

TEST_F (ScriptTransportHandlerTest, TempoTransportAndSignatureCallbacksAreCalledOnceAtRegistration)
{
    run ("th.setOnTempoChange(912, function(bpm) { calls.push(\"tempo \" + bpm); });\n"
         "th.setOnTransportChange(false, function(p) { calls.push(\"play \" + p); });\n"
         "th.setOnSignatureChange(913, function(n, d) { calls.push(\"sig \" + n + \"/\" + d); });\n"
         "th.setOnBeatChange(912, function(b, bar) { calls.push(\"beat \" + b); });\n");

    // The beat function is registered too but adds no line: a beat has no current value to report
    // at registration. The playing flag reaches the script as a number, hence "play 0".
    EXPECT_EQ (takeCalls(), lines ({ "tempo 120.0", "play 0", "sig 4/4" }));
    EXPECT_EQ ((int) eval ("th.Inactive"), 0);
    EXPECT_EQ ((int) eval ("th.SyncInternal"), 5);
}

TEST_F (ScriptTransportHandlerTest, AHostThreadThatHoldsTheMessageManagerLockReleasesTheLastReference)
{
    // A wrapper's own thread that holds the message manager's lock lets go of the last
    // reference: the lock order refuses it the AudioLock that the destructor takes to empty the
    // callback slots, and nothing throws out of the destructor.
    juce::var held (new ScriptingApi::TransportHandler (script));
    // The weak reference does not keep the handler alive; it turns null once the object is
    // destroyed, which is how the test sees that the destructor ran.
    const juce::WeakReference<ConstScriptingObject> weak (dynamic_cast<ConstScriptingObject*> (held.getObject()));
    ASSERT_NE (weak.get(), nullptr);

    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        {
            // Taking this lock from another thread needs the message thread to keep dispatching,
            // so the test runs the message loop before it joins.
            const juce::MessageManagerLock lock;
            // The var held the one reference, so the destructor runs here, on this thread and with
            // the lock still held.
            held = juce::var();
        }

        done = true;
    });

    const bool finished = runMessageLoopUntil ("the host thread to release the handler", [&] { return done.load(); });
    // Joined before the assertion, which returns on failure: destroying a std::thread that is
    // still joinable would terminate the program.
    host.join();

    ASSERT_TRUE (finished);
    EXPECT_EQ (weak.get(), nullptr);
}

TEST_F (ScriptTransportHandlerTest, DeferredChangesWithinOneUpdaterTickArriveOnceWithTheLastValues)
{
    run ("th.setOnBeatChange(912, function(b, bar) { calls.push(b + \" \" + bar); });\n"
         "th.setOnTempoChange(912, function(bpm) { calls.push(\"tempo \" + bpm); });");
    // Drops the tempo call made at registration, so that only the changes below are compared.
    takeCalls();

    for (int beat = 0; beat < 4; ++beat)
        handler->onBeatChange (beat, beat == 0);

    handler->tempoChanged (90.0);
    deliver();

    // Beats 0 to 3 collapse into the last one, whose bar flag is 0 because only beat 0 sets it.
    // The list is sorted because the order between the two callbacks is not part of the check.
    EXPECT_EQ (takeCalls (true), lines ({ "3 0", "tempo 90.0" }));

    // A second tick without a new change must not repeat the last values.
    deliver();
    EXPECT_EQ (takeCalls(), juce::String());
}

TEST_F (ScriptTransportHandlerTest, SynchronousCallbacksRunAtOnceAndNeedInlineFunctionsOfTheRightArity)
{
    run ("inline function onTempo(bpm) { calls.push(bpm); }\n"
         "th.setOnTempoChange(SyncNotification, onTempo);");
    EXPECT_EQ (takeCalls(), lines ({ "120.0" }));

    handler->tempoChanged (133.0);
    EXPECT_EQ (takeCalls(), lines ({ "133.0" }));

    run ("inline function two(a, b) { calls.push(a); }");

    // The last two rows pass inline functions, so it is the number of parameters that refuses
    // them: two takes 2 where 1 is expected, onTempo takes 1 where 3 are expected.
    const std::pair<const char*, const char*> refusals[] = {
        { "th.setOnTempoChange(true, function(bpm) {})", "Must use inline functions for synchronous callback" },
        { "th.setOnTempoChange(911, two)", "Parameter amount mismatch for callback. Expected 1" },
        { "th.setOnGridChange(911, onTempo)", "Parameter amount mismatch for callback. Expected 3" },
    };

    for (const auto& [code, message] : refusals)
    {
        juce::String error;
        eval (code, &error);
        EXPECT_TRUE (error.contains (message)) << code << ": " << error;
    }

    // The synchronous callback registered first is still in place.
    handler->tempoChanged (100.0);
    EXPECT_EQ (takeCalls(), lines ({ "100.0" }));
}

TEST_F (ScriptTransportHandlerTest, TheLocalGridPassesEveryNthTickAndFlagsRestarts)
{
    run ("inline function onGrid(i, t, restart) { calls.push(i + \" \" + t + \" \" + restart); }\n"
         "th.setOnGridChange(911, onGrid);");

    struct Step { const char* script; int gridIndex; bool first; const char* expected; };

    // With a multiplier of 4, only indices divisible by 4 pass, and the script gets the index
    // divided by 4: 8 arrives as 2, while 1 to 3 are dropped. Index 16 is swallowed by the bypass,
    // and the first tick after it, 20, arrives as 5 with the restart flag set; 24 arrives without
    // it. With a multiplier of 1, index 25 passes undivided, flagged again.
    const Step steps[] = {
        { "th.setLocalGridMultiplier(4);", 0, false, "0 10 0" },
        { "", 1, false, nullptr },
        { "", 2, false, nullptr },
        { "", 3, false, nullptr },
        { "", 4, false, "1 10 0" },
        { "", 8, false, "2 10 0" },
        { "", 12, true, "3 10 1" },             // the first tick of a playback
        { "th.setLocalGridBypassed(true);", 16, false, nullptr },
        { "th.setLocalGridBypassed(false);", 20, false, "5 10 1" },
        { "", 24, false, "6 10 0" },
        { "th.setLocalGridMultiplier(1);", 25, false, "25 10 1" },
    };

    for (const auto& s : steps)
    {
        // An empty script keeps the settings of the steps before, so the rows build on each other
        // and can't be reordered.
        if (*s.script != 0)
            run (s.script);

        handler->onGridChange (s.gridIndex, 10, s.first);
        EXPECT_EQ (takeCalls(), juce::String (s.expected != nullptr ? s.expected : "")) << "grid index " << s.gridIndex;
    }
}

TEST_F (ScriptTransportHandlerTest, RegisteringTheSameFunctionInTheOtherModeReplacesIt)
{
    const int beatListenersBefore = mc.getNumBeatListeners();

    run ("inline function f(b, bar) { calls.push(b); }\n"
         "th.setOnBeatChange(912, f);\n"
         "th.setOnBeatChange(911, f);");

    // One beat must give one call. If the deferred registration had survived beside the
    // synchronous one, deliver() would add a second "7".
    handler->onBeatChange (7, false);
    deliver();
    EXPECT_EQ (takeCalls(), lines ({ "7" }));
    EXPECT_EQ (mc.getNumBeatListeners(), beatListenersBefore + 1);

    // Undefined takes the handler off the beat listeners; the callback stays.
    run ("th.setOnBeatChange(911, undefined);");
    EXPECT_EQ (mc.getNumBeatListeners(), beatListenersBefore);
}

TEST_F (ScriptTransportHandlerTest, ClockSettingsReachTheMasterClock)
{
    auto& clock = mc.getMasterClock();

    run ("th.setSyncMode(th.InternalOnly);\n"
         "th.stopInternalClockOnExternalStop(true);\n"
         "th.setLinkBpmToSyncMode(true);\n"
         "th.setEnableGrid(true, 8);\n"
         "th.setEnableGrid(true, 19);\n"           // refused: nothing changes
         "th.startInternalClock(64);");

    // The fields show the requests as written by the script; no audio block has run in between.
    // The grid index stays 8 because the call with 19 was refused as a whole.
    EXPECT_EQ (clock.syncMode, 2);
    EXPECT_TRUE (clock.stopInternalClockOnExternalStop);
    EXPECT_TRUE (clock.linkBpmToSyncMode);
    EXPECT_TRUE (clock.gridEnabled);
    EXPECT_EQ (clock.gridIndex, 8);
    // The grid length is in samples, cut to a whole number: at 44100 Hz and 120 BPM a quarter
    // lasts 0.5 s, or 22050 samples, which the tempo factor of index 8 then scales.
    EXPECT_EQ (clock.gridLength, (int) (clock.sampleRate * (TempoSyncer::getTempoFactor (8) * TempoSyncer::getSecondsPerQuarter (clock.bpm))));
    EXPECT_EQ (clock.requestedState, (int) MasterClock::InternalClock);
    EXPECT_EQ (clock.startOffset, 64);

    // Inactive: start and stop requests are ignored.
    run ("th.setSyncMode(th.Inactive); th.stopInternalClock(3);");
    // Still the state left by startInternalClock(64) above, so the stop request did not get
    // through.
    EXPECT_EQ (clock.requestedState, (int) MasterClock::InternalClock);
    EXPECT_EQ ((int) eval ("th.getGridPosition(0)"), 0);
}

TEST_F (ScriptTransportHandlerTest, AGridPositionWithoutASampleRateIsZero)
{
    auto& clock = mc.getMasterClock();
    run ("th.setSyncMode(th.InternalOnly);");

    const auto oldRate = clock.sampleRate;
    clock.sampleRate = 0.0;
    // A position other than zero, so that a result of 0 comes from the missing sample rate and not
    // from a clock at its start.
    clock.position = 4410;

    EXPECT_EQ ((int) eval ("th.getGridPosition(0)"), 0);
    EXPECT_EQ ((int) eval ("th.getGridPosition(8820)"), 0);

    // The clock belongs to the controller, so its rate and position are put back before the
    // fixture is torn down.
    clock.sampleRate = oldRate;
    clock.position = 0;
}

TEST_F (ScriptTransportHandlerTest, AClockStartAskedByANoteReachesTheCallbacksWithinItsBlock)
{
    constexpr int blockSize = 512;
    mc.prepareToPlay (44100.0, blockSize);

    // Compiling again runs onInit anew and makes another th, so this test works through the script
    // and whole blocks and leaves the handler pointer from SetUp alone.
    setCallback (Callback::onInit, "var calls = [];\n"
                                   "const var th = Engine.createTransportHandler();\n"
                                   "th.setSyncMode(th.InternalOnly);\n"
                                   "th.setEnableGrid(true, 5);\n"
                                   "inline function onPlay(playing) { calls.push(\"play \" + playing); }\n"
                                   "inline function onGrid(index, timestamp, first) { calls.push(\"grid \" + index + \" at \" + timestamp); }\n"
                                   "th.setOnTransportChange(true, onPlay);\n"
                                   "th.setOnGridChange(true, onGrid);\n");
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tth.startInternalClock(Message.getTimestamp());\n\tcalls.push(\"started\");\n}\n");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ (takeCalls(), lines ({ "play 0" }));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Room is reserved up front, so that the buffer need not grow up to that size while a block is
    // processed.
    midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 64);

    // The clock starts inside the note's block: the callbacks hear it before onNoteOn goes on.
    mc.processAudioBlock (block, midi);
    // "started" is pushed after startInternalClock() returns, so its place at the end shows that
    // both callbacks ran inside that call. The grid's first tick carries the note's own offset,
    // 64.
    EXPECT_EQ (takeCalls(), lines ({ "play 1", "grid 0 at 64", "started" }));
    EXPECT_EQ (mc.getMasterClock().state, (int) MasterClock::InternalClock);

    // The next block moves on from there, without a second start.
    midi.clear();
    mc.processAudioBlock (block, midi);
    EXPECT_EQ (takeCalls(), "");
    // The clock starts 64 samples into the first block, which adds 512 - 64 = 448; the second adds
    // 512, which makes 960.
    EXPECT_EQ (mc.getMasterClock().position, (juce::int64) (2 * blockSize - 64));
}

TEST_F (ScriptTransportHandlerTest, TheBypassCallbackRunsAtOnceOnTheMessageThreadAlsoWhileAudioRuns)
{
    ThreadRecorder threads (mc);
    mc.prepareToPlay (44100.0, 512);
    auto& bypass = mc.getPluginBypassHandler();
    bypass.stop();

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);
    run ("th.setOnBypass(function(b) { calls.push(\"bypassed \" + b); Globals.recordThread(); });");
    EXPECT_EQ (takeCalls(), lines ({ "bypassed 0" }));
    // Forgets the thread of the call made at registration, so that only the call after the bypass
    // change is recorded.
    threads.clear();

    mc.processAudioBlock (block, midi);
    // Read before the audio starts, so that the tick below is timed from the block processed here.
    const auto lastBlock = bypass.getLastBlockTime();

    // While audio runs, a task from the message thread would wait for the script thread.
    RunningAudio audio (mc);
    bypass.update (lastBlock + 400);
    // The state change waits as a message until this thread dispatches it, and the function runs
    // within that dispatch.
    dispatchPendingMessages();

    EXPECT_EQ (takeCalls(), lines ({ "bypassed 1" }));
    EXPECT_EQ (threads.getNames(), juce::StringArray ({ "another thread" })) << "the message thread, not the script thread";
}

TEST_F (ScriptTransportHandlerTest, TheBypassCallbackHearsTheHostsStateAtOnceAndAtEveryChange)
{
    mc.prepareToPlay (44100.0, 512);

    // The ticks are made here, with chosen times, not by the updater's own timer.
    auto& bypass = mc.getPluginBypassHandler();
    bypass.stop();

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);

    run ("th.setOnBypass(function(b) { calls.push(\"first \" + b); });");
    EXPECT_EQ (takeCalls(), lines ({ "first 0" })) << "called at once with the current state";

    // A second registration replaces the function and keeps one listener for the handler.
    run ("th.setOnBypass(function(b) { calls.push(\"bypassed \" + b); });");
    EXPECT_EQ (takeCalls(), lines ({ "bypassed 0" }));

    mc.processAudioBlock (block, midi);
    // A tick 400 after the last block counts as bypassed; the tick 1 after the next block, further
    // down, counts as running again.
    bypass.update (bypass.getLastBlockTime() + 400);
    dispatchPendingMessages();
    EXPECT_EQ (takeCalls(), lines ({ "bypassed 1" })) << "the host stopped calling";

    mc.processAudioBlock (block, midi);
    bypass.update (bypass.getLastBlockTime() + 1);
    dispatchPendingMessages();
    EXPECT_EQ (takeCalls(), lines ({ "bypassed 0" })) << "the host called again";

    // A handler that goes takes its listener with it.
    const auto listeners = bypass.getStateBroadcaster().getNumListeners();
    run ("var other = Engine.createTransportHandler(); other.setOnBypass(function(b) {}); other = undefined;");
    EXPECT_EQ (bypass.getStateBroadcaster().getNumListeners(), listeners);
}

} // namespace kobu::test
