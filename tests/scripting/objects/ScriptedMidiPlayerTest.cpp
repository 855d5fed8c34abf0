// The "MidiPlayer" object on a player of the tree: its fixed answers while stopped, the units of
// its event lists, edits with and without undo, time signatures and new sequences, the transport
// with the sync to the master clock, the three callbacks and the connected panel, and the
// neutral answers once the module is gone.

#include "ScriptedMidiPlayerTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "frontend/controller/MasterClock.h"
#include "modules/effects/MidiMetronome.h"
#include "scripting/components/ScriptPanel.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>

namespace kobu::test
{

TEST_F (ScriptedMidiPlayerTest, FixedAnswersWhileStoppedAndWithoutSequence)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");

    struct Case { const char* expression; juce::var expected; };

    const Case empty[] = {
        { "mp.getTicksPerQuarter()",        960 },
        { "mp.getLastPlayedNotePosition()", -1.0 },
        { "mp.getPlayState()",              0 },
        { "mp.isEmpty()",                   true },
        { "mp.getNumSequences()",           0 },
        { "mp.getNumTracks()",              0 },
        { "mp.getPlaybackPosition()",       0.0 },
        { "mp.isSequenceEmpty(-1)",         true },
        { "mp.play(0)",                     false },    // nothing to play
        { "mp.getEventList().length",       0 },
        { "typeof mp.getTimeSignature()",   "undefined" },
    };

    for (const auto& c : empty)
        EXPECT_EQ (eval (c.expression), c.expected) << c.expression;

    EXPECT_EQ (object()->getValueText(), "");

    player->addSequence (makeBar ({ { 960.0, 60, 480.0 } }), true);

    // Still stopped: -1; playing, the place of the last note played.
    EXPECT_EQ ((double) eval ("mp.getLastPlayedNotePosition()"), -1.0);
    ASSERT_TRUE ((bool) eval ("mp.play(0)"));
    EXPECT_EQ ((int) eval ("mp.getPlayState()"), 1);
    EXPECT_EQ ((double) eval ("mp.getLastPlayedNotePosition()"), 0.0);    // nothing played yet

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 60; ++i)        // about 0.7 s: the note at 0.5 s has been played
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);

    EXPECT_NEAR ((double) eval ("mp.getLastPlayedNotePosition()"), 0.25, 1e-9);
    EXPECT_GT ((double) eval ("mp.getPlaybackPosition()"), 0.25);
    EXPECT_EQ (object()->getValueText(), juce::String ((double) eval ("mp.getPlaybackPosition()"), 2));
}

TEST_F (ScriptedMidiPlayerTest, EventListsInSamplesOrTicksAndTheirLimits)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");

    // A note on the second quarter, one starting on the last tick, one running past the end.
    player->addSequence (makeBar ({ { 960.0, 60, 480.0 }, { 3839.0, 62, 100.0 }, { 3000.0, 64, 2000.0 } }), true);

    struct Case { bool ticks; int firstOn, lateOn, lateOff; };

    // At 44.1 kHz and 120 bpm a quarter is 22,050 samples.
    const Case cases[] = {
        { true,  960,   3000,                              3839 },
        { false, 22050, (int) (3000.0 / 960.0 * 22050.0), (int) (3839.0 / 960.0 * 22050.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ticks ? "ticks" : "samples");
        run (juce::String ("mp.setUseTimestampInTicks(") + (c.ticks ? "true" : "false") + ");\n"
             "var list = mp.getEventList();\n"
             "var found = {};\n"
             "for (e in list) found[(e.isNoteOn() ? 'on' : 'off') + e.getNoteNumber()] = e.getTimestamp();");

        // The note that starts on the last tick has no length left: it is not in the list.
        EXPECT_EQ ((int) eval ("list.length"), 4);
        EXPECT_EQ ((int) eval ("found.on60"), c.firstOn);
        EXPECT_EQ ((int) eval ("found.on64"), c.lateOn);
        EXPECT_EQ ((int) eval ("found.off64"), c.lateOff);
        EXPECT_TRUE (eval ("found.on62").isUndefined()) << "a member that nothing set";
    }

    struct IndexCase { int index; int expectedLength; };

    const IndexCase indexes[] = { { -1, 4 }, { 1, 4 }, { 0, 0 }, { 2, 0 }, { -2, 0 } };

    for (const auto& c : indexes)
        EXPECT_EQ ((int) eval ("mp.getEventListFromSequence(" + juce::String (c.index) + ").length"), c.expectedLength) << c.index;
}

TEST_F (ScriptedMidiPlayerTest, FlushedListsReplaceTheTrackAndUndoFollowsTheUndoManager)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "mp.setUseTimestampInTicks(true);\n"
                   "inline function note(type, number, tick) {\n"
                   "  local h = Engine.createMessageHolder();\n"
                   "  h.setType(type); h.setChannel(1); h.setNoteNumber(number); h.setVelocity(90);\n"
                   "  h.setTimestamp(tick);\n"
                   "  return h;\n"
                   "}\n"
                   "const var edit = [note(1, 72, 0), note(2, 72, 480), 'not a holder'];\n");

    player->addSequence (makeBar ({ { 960.0, 60, 480.0 } }), true);
    player->addSequence (makeBar ({ { 0.0, 48, 480.0 } }), false);

    // Not an array, or no such sequence: nothing changes.
    run ("mp.flushMessageListToSequence(5, 1); mp.flushMessageListToSequence(edit, 3); mp.flushMessageListToSequence(edit, 0);");
    EXPECT_EQ (describeCurrentTrack(), "960:60");
    EXPECT_EQ (describeNotes (player->getSequence (2)->getTrackCopy (0)), "0:48");

    struct Case
    {
        const char* undoSetting;    // script code run before the edit
        bool undoRestores;
    };

    // The player's own undo manager first: every switch deletes it.
    const Case cases[] = {
        { "",                                   true },
        { "mp.setUseGlobalUndoManager(true);",  true },
        { "mp.setUseGlobalUndoManager(false);", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.undoSetting);
        auto original = makeBar ({ { 960.0, 60, 480.0 } })->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0);
        player->getSequence (1)->loadFromEventList (original, KobuMidiSequence::Ticks, 120.0, 44100.0);
        mc.getControlUndoManager()->clearUndoHistory();
        run (c.undoSetting);

        run ("mp.flushMessageListToSequence(edit, 1);");
        EXPECT_EQ (describeCurrentTrack(), "0:72");
        EXPECT_EQ (describeNotes (player->getSequence (2)->getTrackCopy (0)), "0:48");

        run ("mp.undo();");
        EXPECT_EQ (describeCurrentTrack(), c.undoRestores ? "960:60" : "0:72");

        run ("mp.redo();");
        EXPECT_EQ (describeCurrentTrack(), "0:72");

        // Each flush is a step of its own.
        run ("mp.flushMessageListToSequence([note(1, 40, 0), note(2, 40, 480)], 1); mp.undo();");
        EXPECT_EQ (describeCurrentTrack(), c.undoRestores ? "0:72" : "0:40");
    }

    EXPECT_EQ (player->getOwnUndoManager(), nullptr);

    // flushMessageList writes the current sequence.
    run ("mp.setSequence(2); mp.flushMessageList([note(1, 50, 960), note(2, 50, 1920)]);");
    EXPECT_EQ (describeNotes (player->getSequence (2)->getTrackCopy (0)), "960:50");
}

TEST_F (ScriptedMidiPlayerTest, TimeSignaturesAndNewSequences)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");

    // Refused without a sequence.
    EXPECT_FALSE ((bool) eval ("mp.setTimeSignature({Nominator: 3, Denominator: 4, NumBars: 2})"));

    run ("mp.create(4, 4, 2);");
    ASSERT_EQ (player->getNumSequences(), 1);
    EXPECT_EQ ((int) eval ("mp.getNumTracks()"), 1);
    EXPECT_TRUE ((bool) eval ("mp.isSequenceEmpty(1)"));
    EXPECT_EQ (player->getCurrentSequence()->getLengthInQuarters(), 8.0);

    // A bad size makes no sequence.
    run ("mp.create(0, 4, 2); mp.create(4, 0, 2); mp.create(4, 4, 0);");
    EXPECT_EQ (player->getNumSequences(), 1);

    struct Expected { double numBars, nominator, denominator, tempo, loopStart, loopEnd; };

    struct Case
    {
        const char* signature;
        bool accepted;
        double quarters;
        Expected after;
    };

    player->getCurrentSequence()->signature.bpm = 90.0;

    // Refused objects change nothing; accepted ones reset the tempo to 120.
    const Case cases[] = {
        { "{Nominator: 3, Denominator: 4, NumBars: 0}", false, 8.0,  { 2, 4, 4, 90, 0, 1 } },
        { "'3/4'",                                      false, 8.0,  { 2, 4, 4, 90, 0, 1 } },
        { "{Nominator: 3, Denominator: 4, NumBars: 2}", true,  6.0,  { 2, 3, 4, 120, 0, 1 } },
        { "{Nominator: 7, Denominator: 8, NumBars: 4, LoopStart: 0.5, LoopEnd: 0.25}", true, 14.0, { 4, 7, 8, 120, 0.5, 0.5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.signature);
        EXPECT_EQ ((bool) eval (juce::String ("mp.setTimeSignature(") + c.signature + ")"), c.accepted);
        EXPECT_EQ (player->getCurrentSequence()->getLengthInQuarters(), c.quarters);

        run ("var ts = mp.getTimeSignature();");
        EXPECT_EQ ((double) eval ("ts.NumBars"), c.after.numBars);
        EXPECT_EQ ((double) eval ("ts.Nominator"), c.after.nominator);
        EXPECT_EQ ((double) eval ("ts.Denominator"), c.after.denominator);
        EXPECT_EQ ((double) eval ("ts.Tempo"), c.after.tempo);
        EXPECT_EQ ((double) eval ("ts.LoopStart"), c.after.loopStart);
        EXPECT_EQ ((double) eval ("ts.LoopEnd"), c.after.loopEnd);
    }

    EXPECT_TRUE ((bool) eval ("mp.setTimeSignatureToSequence(1, {Nominator: 5, Denominator: 4, NumBars: 1})"));
    EXPECT_FALSE ((bool) eval ("mp.setTimeSignatureToSequence(2, {Nominator: 5, Denominator: 4, NumBars: 1})"));
    EXPECT_EQ ((double) eval ("mp.getTimeSignatureFromSequence(1).Nominator"), 5.0);
    EXPECT_TRUE (eval ("mp.getTimeSignatureFromSequence(0)").isUndefined());
}

TEST_F (ScriptedMidiPlayerTest, TransportWithAndWithoutTheMasterClock)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");
    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);

    // Without the sync: record starts and still answers false.
    EXPECT_FALSE ((bool) eval ("mp.record(0)"));
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Record);
    EXPECT_TRUE ((bool) eval ("mp.stop(0)"));

    // The sync needs the master clock's grid.
    run ("mp.setSyncToMasterClock(true);");
    EXPECT_FALSE (player->syncToMasterClock.load());

    mc.getMasterClock().setGrid (true, TempoSyncer::quarterIndex);
    const auto beatListenersBefore = mc.getNumBeatListeners();
    run ("mp.setSyncToMasterClock(true);");
    EXPECT_TRUE (player->syncToMasterClock.load());
    EXPECT_EQ (mc.getNumBeatListeners(), beatListenersBefore + 1);

    struct Step
    {
        const char* call;
        bool result;
        MidiPlayer::PlayState state;
        bool armed;
    };

    const Step steps[] = {
        { "mp.play(0)",   false, MidiPlayer::Stop, false },    // waits for the clock
        { "mp.record(0)", false, MidiPlayer::Stop, true },     // arms the next clock start
        { "mp.stop(0)",   false, MidiPlayer::Stop, false },    // disarms
    };

    for (const auto& s : steps)
    {
        EXPECT_EQ ((bool) eval (s.call), s.result) << s.call;
        EXPECT_EQ (player->getPlayState(), s.state) << s.call;
        EXPECT_EQ (player->recordOnNextPlaybackStart.load(), s.armed) << s.call;
    }

    // Turning the sync off always stops, and leaves the beat listeners.
    player->syncToMasterClock.store (false);
    ASSERT_TRUE (player->play (0));
    player->syncToMasterClock.store (true);
    mc.getMasterClock().setGrid (false, TempoSyncer::quarterIndex);
    run ("mp.setSyncToMasterClock(false);");
    EXPECT_EQ (player->getPlayState(), MidiPlayer::Stop);
    EXPECT_FALSE (player->syncToMasterClock.load());
    EXPECT_EQ (mc.getNumBeatListeners(), beatListenersBefore);
}

TEST_F (ScriptedMidiPlayerTest, PlaybackPositionIsClampedAndNeedsASequence)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");

    run ("mp.setPlaybackPosition(0.5);");
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentPosition), 0.0f);

    // The player keeps its place only while it plays.
    player->addSequence (makeBar ({}), true);
    ASSERT_TRUE (player->play (0));

    struct Case { const char* value; const char* sameAs; };

    const Case cases[] = { { "0.25", "0.25" }, { "1.5", "1.0" }, { "-3", "0" } };

    for (const auto& c : cases)
    {
        run (juce::String ("mp.setPlaybackPosition(") + c.sameAs + ");");
        const auto expected = player->getAttribute (MidiPlayer::CurrentPosition);
        run ("mp.setPlaybackPosition(0.5);");
        run (juce::String ("mp.setPlaybackPosition(") + c.value + ");");
        EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentPosition), expected) << c.value;
    }

    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentPosition), 0.0f);
    run ("mp.setPlaybackPosition(0.25);");
    EXPECT_NEAR ((double) eval ("mp.getPlaybackPosition()"), 0.25, 1e-9);
}

TEST_F (ScriptedMidiPlayerTest, PlaybackCallbackAtOnceOrOncePerTick)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "var calls = [];\n"
                   "function onPlayback(timestamp, state) { calls.push(timestamp + ':' + state); }\n");
    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);

    struct Case
    {
        const char* mode;
        const char* expectedCalls;
    };

    const Case cases[] = {
        { "SyncNotification",            "3:1|5:2|9:0" },
        { "true",                        "3:1|5:2|9:0" },
        { "AsyncNotification",           "9:0" },      // three changes within one tick: the last
        { "AsyncHiPriorityNotification", "9:0" },
        { "false",                       "9:0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        run (juce::String ("calls = []; mp.setPlaybackCallback(onPlayback, ") + c.mode + ");");
        deliver();      // the updater's timer starts
        run ("mp.play(3); mp.record(5); mp.stop(9);");

        // An asynchronous callback may take more than one tick on a busy machine: wait until
        // as many calls as expected have come, then compare them.
        const auto expectedCount = juce::StringArray::fromTokens (c.expectedCalls, "|", "").size();
        ASSERT_TRUE (runMessageLoopUntil ("the playback callbacks", [&] { deliver(); return eval ("calls").getArray()->size() >= expectedCount; }));

        juce::StringArray calls;

        const auto callList = eval ("calls");

        for (const auto& v : *callList.getArray())
            calls.add (v.toString());

        EXPECT_EQ (calls.joinIntoString ("|"), c.expectedCalls);

        // A tick without a change calls nothing.
        deliver();
        EXPECT_EQ (eval ("calls").getArray()->size(), calls.size());
    }

    // A non-callable value removes the callback.
    run ("calls = []; mp.setPlaybackCallback(0, true); mp.play(1); mp.stop(2);");
    deliver();
    EXPECT_EQ (eval ("calls").getArray()->size(), 0);
}

TEST_F (ScriptedMidiPlayerTest, ASynchronousPlaybackCallbackMayAddAndClearSequences)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "var action = '';\n"
                   "function onPlayback(timestamp, state)\n"
                   "{\n"
                   "    if (action == 'create' && state != 0) mp.create(4, 4, 1);\n"
                   "    if (action == 'clear' && state == 0) mp.clearAllSequences();\n"
                   "}\n"
                   "mp.setPlaybackCallback(onPlayback, SyncNotification);\n");

    struct Case
    {
        const char* name;
        const char* action;
        std::function<void()> trigger;      // on a thread of its own: a hang must not hang the test
        int expectedSequences;
    };

    const Case cases[] = {
        { "play",   "create", [this] { run ("mp.play(0);"); },   2 },
        { "record", "create", [this] { run ("mp.record(0);"); }, 2 },
        { "stop",   "clear",  [this] { run ("mp.stop(0);"); },   0 },
        // Without a loop the block that starts past the end stops the player on the audio thread.
        { "the end of the sequence", "clear", [this] { renderBlocks (40); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        run ("action = '';");
        player->stop (0);
        player->clearSequences (false);
        player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);
        player->setAttribute (MidiPlayer::LoopEnabled, 0.0f, dispatch::dontDispatch);
        player->setAttribute (MidiPlayer::PlaybackSpeed, 16.0f, dispatch::dontDispatch);

        if (juce::String (c.name) != "play" && juce::String (c.name) != "record")
        {
            ASSERT_TRUE (player->play (0));
        }

        run (juce::String ("action = '") + c.action + "';");

        juce::WaitableEvent finished;
        std::thread caller ([&] { c.trigger(); finished.signal(); });

        if (! finished.wait (20000))
        {
            // The caller spins for good in the list's lock: nothing can end it.
            std::cerr << "the callback of '" << c.name << "' never returned: the player held the sequence list "
                         "while it called it" << std::endl;
            std::_Exit (EXIT_FAILURE);
        }

        caller.join();
        EXPECT_EQ (player->getNumSequences(), c.expectedSequences);
    }
}

TEST_F (ScriptedMidiPlayerTest, SequenceCallbackAndTheConnectedPanel)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "var calls = 0; var lastArgument;\n"
                   "var paints = 0;\n"
                   "const var P = Content.addPanel('P', 0, 0);\n"
                   "P.setPaintRoutine(function(g) { paints = paints + 1; });\n"
                   "const var Other = Content.addPanel('Other', 0, 60);\n"
                   "Other.setPaintRoutine(function(g) { });\n"
                   "mp.setSequenceCallback(function(p) { calls = calls + 1; lastArgument = p; });\n");

    // Once at once, with the player object.
    waitForScriptThread();
    EXPECT_EQ ((int) eval ("calls"), 1);
    EXPECT_TRUE ((bool) eval ("lastArgument == mp"));

    // A value that is no panel keeps the connected one.
    run ("mp.connectToPanel(P); mp.connectToPanel(5); mp.connectToPanel({});");

    const auto paintsNow = [this]
    {
        waitForScriptThread();
        return (int) eval ("paints");
    };

    const auto paintsBefore = paintsNow();

    // Loading a sequence only calls the callback; clearing also repaints.
    run ("mp.create(4, 4, 1);");
    ASSERT_TRUE (runMessageLoopUntil ("the sequence callback", [&] { deliver(); return (int) eval ("calls") == 2; }));
    EXPECT_EQ (paintsNow(), paintsBefore);

    run ("mp.clearAllSequences();");
    ASSERT_TRUE (runMessageLoopUntil ("the panel's repaint", [&] { return paintsNow() > paintsBefore; }));
    EXPECT_EQ ((int) eval ("calls"), 3);

    // A value that is not a function keeps the callback.
    run ("mp.setSequenceCallback(3); mp.create(4, 4, 1);");
    ASSERT_TRUE (runMessageLoopUntil ("the kept callback", [&] { deliver(); return (int) eval ("calls") == 4; }));
}

TEST_F (ScriptedMidiPlayerTest, ASequenceCallbackMayMakeAndDropPlayerObjectsOfItsPlayer)
{
    // Without running audio the message thread runs the callback at once, while the player
    // tells its listeners: a player object made (and dropped) there joins (and leaves) them.
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "var calls = 0;\n"
                   "var kept = [];\n"
                   "mp.setSequenceCallback(function(p)\n"
                   "{\n"
                   "    var passing = Synth.getMidiPlayer('Player');\n"
                   "    kept.push(Synth.getMidiPlayer('Player'));\n"
                   "    if (kept.length > 2) kept = [];\n"
                   "    calls = calls + 1;\n"
                   "});\n");
    waitForScriptThread();
    ASSERT_EQ ((int) eval ("calls"), 1);

    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the loaded sequence", [&] { deliver(); return (int) eval ("calls") == 2; }));

    player->addSequence (makeBar ({ { 0.0, 62, 480.0 } }), true);
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the second sequence", [&] { deliver(); return (int) eval ("calls") == 3; }));

    // Clearing on the message thread tells them at once.
    player->clearSequences (true);
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the cleared player", [&] { deliver(); return (int) eval ("calls") == 4; }));
    EXPECT_EQ ((int) eval ("kept.length"), 1);

    // The object made while the cleared player told its listeners is one of them afterwards.
    run ("var laterCalls = 0;\nkept[0].setSequenceCallback(function(p) { laterCalls = laterCalls + 1; });");
    player->addSequence (makeBar ({ { 0.0, 64, 480.0 } }), true);
    ASSERT_TRUE (runMessageLoopUntil ("the callback of the object made meanwhile", [&] { deliver(); return (int) eval ("laterCalls") == 2; }));
}

TEST_F (ScriptedMidiPlayerTest, RepaintOnPositionChangeOnlyWhenThePositionMoved)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "var paints = 0;\n"
                   "const var P = Content.addPanel('P', 0, 0);\n"
                   "P.setPaintRoutine(function(g) { paints = paints + 1; });\n"
                   "mp.connectToPanel(P);\n"
                   "mp.setRepaintOnPositionChange(true);\n");
    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);

    auto* mp = object();
    ASSERT_NE (mp, nullptr);
    EXPECT_EQ (mp->getTimerInterval(), ScriptingObjects::ScriptedMidiPlayer::repaintIntervalMilliseconds);

    const auto paints = [this]
    {
        waitForScriptThread();
        return (int) eval ("paints");
    };

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Stopped: the position stays, ticks repaint nothing.
    mp->timerCallback();
    const auto base = paints();

    for (int i = 0; i < 3; ++i)
    {
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
        mp->timerCallback();
    }

    EXPECT_EQ (paints(), base);

    // Playing: every tick after a block repaints, a tick without a block does not.
    ASSERT_TRUE (player->play (0));

    for (int i = 0; i < 3; ++i)
    {
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
        mp->timerCallback();
        ASSERT_TRUE (runMessageLoopUntil ("a repaint", [&] { return paints() == base + i + 1; }));
        mp->timerCallback();
    }

    EXPECT_EQ (paints(), base + 3);

    run ("mp.setRepaintOnPositionChange(false);");
    EXPECT_EQ (mp->getTimerInterval(), -1);
}

TEST_F (ScriptedMidiPlayerTest, NoteRectanglesOfTheSequenceAndOfAList)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "mp.setUseTimestampInTicks(true);\n"
                   "inline function note(type, number, tick) {\n"
                   "  local h = Engine.createMessageHolder();\n"
                   "  h.setType(type); h.setChannel(1); h.setNoteNumber(number); h.setVelocity(90);\n"
                   "  h.setTimestamp(tick);\n"
                   "  return h;\n"
                   "}\n");

    EXPECT_EQ (eval ("mp.getNoteRectangleList([0, 0, 100, 100]).length"), juce::var (0));

    player->addSequence (makeBar ({ { 960.0, 63, 960.0 } }), true);
    player->getCurrentSequence()->timestampFormat = KobuMidiSequence::Ticks;

    struct Case
    {
        const char* expression;
        const char* expected;
    };

    // x = 960 / 3840, y = (127 - 63) / 128, w = 0.25, h = 1 / 128; scaled by a size above 0 in
    // both sides, the position of the area not added.
    const Case cases[] = {
        { "mp.getNoteRectangleList([10, 10, 0, 50])",    "[[0.25, 0.5, 0.25, 0.0078125]]" },
        { "mp.getNoteRectangleList([10, 10, 400, 256])", "[[100.0, 128.0, 100.0, 2.0]]" },
        // The list's own length: its last event, at 1920.
        { "mp.convertEventListToNoteRectangles([note(1, 63, 480), note(2, 63, 1440), note(1, 70, 1440), note(2, 70, 1920), 7], [0, 0, 0, 0])",
          "[[0.25, 0.5, 0.5, 0.0078125], [0.75, 0.4453125, 0.25, 0.0078125]]" },
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::JSON::parse (c.expected);
        EXPECT_EQ (juce::JSON::toString (eval (c.expression), true), juce::JSON::toString (expected, true)) << c.expression;
    }

    EXPECT_TRUE (eval ("mp.convertEventListToNoteRectangles('no list', [0, 0, 10, 10])").isUndefined());
}

TEST_F (ScriptedMidiPlayerTest, TracksSequencesAndTheirEmptiness)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");

    auto two = makeBar ({ { 0.0, 60, 480.0 } });
    two->appendEmptyTrack();        // selects the empty second track
    player->addSequence (makeBar ({ { 0.0, 50, 480.0 } }), true);
    player->addSequence (two, false);

    struct Case { const char* expression; juce::var expected; };

    const Case cases[] = {
        { "mp.getNumSequences()",   2 },
        { "mp.getNumTracks()",      1 },
        { "mp.isSequenceEmpty(1)",  false },
        { "mp.isSequenceEmpty(2)",  true },     // its current track holds nothing
        { "mp.isSequenceEmpty(3)",  true },
        { "mp.isSequenceEmpty(0)",  true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.expected) << c.expression;

    run ("mp.setSequence(2);");
    EXPECT_EQ (player->getCurrentSequence(), two);
    EXPECT_EQ ((int) eval ("mp.getNumTracks()"), 2);

    run ("mp.setTrack(1);");
    EXPECT_EQ (two->getCurrentTrackIndex(), 0);
    EXPECT_FALSE ((bool) eval ("mp.isSequenceEmpty(-1)"));

    run ("mp.setGlobalPlaybackRatio(2.5); mp.setAutomationHandlerConsumesControllerEvents(true);");
    EXPECT_EQ (mc.getGlobalPlaybackRatio(), 2.5);
    EXPECT_TRUE (player->automationHandlerConsumesControllerEvents.load());

    EXPECT_EQ (eval ("mp.asMidiProcessor().getId()").toString(), "Player");
}

TEST_F (ScriptedMidiPlayerTest, AMetronomeFollowsThePlayerItIsConnectedTo)
{
    auto* metronome = new MidiMetronome (&mc, "Metro");
    root->getEffectChain()->getHandler()->add (metronome, nullptr);
    metronome->setAttribute (MidiMetronome::Volume, -12.0f, dispatch::dontDispatch);
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');");

    // Anything but the id of a metronome changes nothing.
    run ("mp.connectToMetronome(5); mp.connectToMetronome('Sine'); mp.connectToMetronome('Nothing');");
    EXPECT_EQ (metronome->getConnectedPlayer(), nullptr);

    run ("mp.connectToMetronome('Metro');");
    EXPECT_EQ (metronome->getConnectedPlayer(), &player->getPlaybackSource());
    EXPECT_EQ (metronome->getAttribute (MidiMetronome::Volume), -12.0f);
}

TEST_F (ScriptedMidiPlayerTest, AGoneModuleGivesNeutralAnswers)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "var calls = 0;\n"
                   "mp.setSequenceCallback(function(p) { calls = calls + 1; });\n"
                   "mp.setPlaybackCallback(function(t, s) { calls = calls + 100; }, SyncNotification);\n");
    player->addSequence (makeBar ({ { 0.0, 60, 480.0 } }), true);
    ASSERT_TRUE (runMessageLoopUntil ("the first sequence calls", [&] { deliver(); return (int) eval ("calls") == 2; }));

    sine->getMidiProcessorChain()->getHandler()->remove (player, true);
    player = nullptr;
    deliver();
    const auto callsBefore = (int) eval ("calls");

    struct Case { const char* expression; juce::var expected; };

    const Case cases[] = {
        { "mp.getTicksPerQuarter()",                 960 },
        { "mp.getLastPlayedNotePosition()",          -1.0 },
        { "mp.getPlayState()",                       0 },
        { "mp.play(0)",                              false },
        { "mp.stop(0)",                              false },
        { "mp.record(0)",                            false },
        { "mp.isEmpty()",                            true },
        { "mp.isSequenceEmpty(1)",                   true },
        { "mp.getNumSequences()",                    0 },
        { "mp.getEventList().length",                0 },
        { "mp.getNoteRectangleList([0,0,1,1]).length", 0 },
        { "typeof mp.getTimeSignature()",            "undefined" },
        { "mp.setTimeSignature({Nominator: 3, Denominator: 4, NumBars: 2})", false },
        { "mp.saveAsMidiFile('x.mid', 0)",           false },
        { "mp.setFile('x.mid', true, true)",         false },
        { "typeof mp.asMidiProcessor()",             "undefined" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.expected) << c.expression;

    run ("mp.create(4, 4, 1); mp.clearAllSequences(); mp.undo(); mp.reset(); mp.setTrack(1);");
    deliver();
    EXPECT_EQ ((int) eval ("calls"), callsBefore);
    EXPECT_EQ (object()->getValueText(), "");
}

} // namespace kobu::test
