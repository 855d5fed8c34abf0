// The "Synth" object's events: what each method adds to the MIDI processor chain from inside
// a note callback, its refusals, the artificial note-on table, the note-off fix, the
// interface keyboard and the voices' script values; and its table of 61 methods.

#include "ScriptEventTestHelpers.h"

#include "scripting/api/ScriptingApiSynth.h"

#include <climits>

namespace kobu::test
{

namespace
{
    /** "NoteOn 1/60/100 @100 A id": type, channel/number/value, the timestamp (all 30 bits),
        A for artificial, "id" when the id is the case's result (else the id when it has one),
        and the start offset and fade fields where they are set.
    */
    juce::String describe (const KobuEvent& e, int resultId)
    {
        // The pieces go on in a fixed order, so an expected text can be compared as a whole: a
        // field that is set where the case expects none makes the text longer and the case fails.
        juce::String s;
        // The mask keeps the low 30 bits of the timestamp word, so other bits stored in that word
        // cannot change the number shown.
        s << e.getTypeName() << " " << e.getChannel() << "/" << e.getNumber() << "/" << e.getValue()
          << " @" << (int) (e.getTimestampWord() & (uint32_t) KobuEvent::maxTimestampValue);

        if (e.isArtificial())
            s << " A";

        // Ids differ from run to run, so the id that the script returned is written as a plain
        // "id". Another id is shown with its number, such as "id999", and an id of 0 adds nothing
        // to the text.
        if (e.getEventId() != 0)
            s << (e.getEventId() == resultId ? juce::String (" id") : " id" + juce::String (e.getEventId()));

        if (e.getStartOffset() != 0)
            s << " offset " << e.getStartOffset();

        // Fade time and gain are read back through the event's accessors, while the number and
        // value printed above show how the same fade time is stored in the two data bytes.
        if (e.isVolumeFade())
            s << " fade " << e.getFadeTime() << " gain " << e.getGain();

        if (e.isPitchFade())
            s << " fade " << e.getFadeTime() << " pitch " << e.getCoarseDetune() << "/" << e.getFineDetune();

        return s;
    }

    // Stands in a case's result for "some positive id", as the real id is not known beforehand. It
    // cannot be confused with the exact results that cases expect, which are 0 and -1.
    constexpr int anId = INT_MIN;
} // namespace

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SynthEventsTest : public ScriptEventTest {};

// Runs each body as the callback of a note-on at a chosen timestamp, then compares three things:
// the returned value, the text of the events taken from the chain, and the refusal where one is
// named.
TEST_F (SynthEventsTest, EachMethodAddsItsEventsAtTheRunningEventOrRefusesWithItsReason)
{
    struct Case
    {
        const char* what;
        // Script code that runs inside the note-on callback; its return value becomes the result.
        const char* body;
        // Timestamp of the running note-on, which the methods add their own delay to. The note-on
        // of addNoteOn at 0 shows as @0, the controller with a delay of 3 in an event at 10 as
        // @13.
        int at;
        // Either anId or the exact number. Bodies without a return statement give an undefined
        // value, which reads as 0 when cast to int.
        int result;
        // The descriptions in the order in which the events are taken. An empty list demands that
        // nothing was added.
        std::vector<const char*> events;
        // Left empty, the refusal is not looked at. A refusal and events can go together: the
        // start offset of 70000 is reported and still plays with 65535.
        const char* refusal = "";
    };

    // Adds three events. With the callback at 100, the note-off lands at 22151: 100, plus 500 ms
    // at 44.1 kHz which is 22050 samples, plus one sample so that it follows the end of the fade.
    const char* fadeToSilence = "var id = Synth.playNote(60, 100); Synth.addVolumeFade(id, 500, -100); return id;";
    // The holder's timestamp is taken as it stands: the case runs at 100, yet the note lands at 7
    // and not at 107.
    const char* holderNoteOn = "var h = Engine.createMessageHolder(); h.setType(h.NoteOn); h.setChannel(1); h.setNoteNumber(61);"
                               "h.setVelocity(90); h.setTimestamp(7); return Synth.addMessageFromHolder(h);";
    // No event id is set on the holder. The expected note-off carries the id of the note played
    // just before, so it has to be found from the held message's channel and note number.
    const char* holderNoteOff = "var id = Synth.playNote(61, 90); var h = Engine.createMessageHolder(); h.setType(h.NoteOff);"
                                "h.setChannel(1); h.setNoteNumber(61); h.setTimestamp(9); Synth.addMessageFromHolder(h); return id;";

    // Values above 7 bits are split over number and value, low part first: a fade of 500 ms is 3 *
    // 128 + 116 and shows as 116/3, and a bend of 16383 as 127/127. Limits show up as results too:
    // a delay of 1073741823 at event 100 stays at that maximum instead of wrapping, a fade of
    // 16384 becomes 16383, and a gain of 200 becomes 36. The three ways to end a note can be told
    // apart by the note-off's value: 127 by number, 1 by id, and the holder's own 0.
    const Case cases[] = {
        { "a velocity of 0 plays nothing", "return Synth.playNote(60, 0);", 0, -1, {}, "A velocity of 0 is not valid!" },
        { "a note at the event", "return Synth.playNote(60, 100);", 100, anId, { "NoteOn 1/60/100 @100 A id" } },
        { "addNoteOn takes a velocity of 0", "return Synth.addNoteOn(1, 60, 0, 0);", 0, anId, { "NoteOn 1/60/0 @0 A id" } },
        { "a note-off of 0 lands one sample later", "var id = Synth.playNote(60, 100); Synth.addNoteOff(1, 60, 0); return id;", 100, anId,
          { "NoteOn 1/60/100 @100 A id", "NoteOff 1/60/127 @101 A id" } },
        { "the same at the block's start", "var id = Synth.playNote(60, 100); Synth.addNoteOff(1, 60, 0); return id;", 0, anId,
          { "NoteOn 1/60/100 @0 A id", "NoteOff 1/60/127 @1 A id" } },
        { "a note-off 5 samples on", "var id = Synth.playNote(60, 100); Synth.noteOff(60); Synth.addNoteOff(1, 60, 5); return id;", 100, anId,
          { "NoteOn 1/60/100 @100 A id", "NoteOff 1/60/127 @101 A id", "NoteOff 1/60/127 @105 A id" } },
        { "the latest timestamp", "return Synth.addNoteOn(1, 60, 100, 1073741823);", 100, anId, { "NoteOn 1/60/100 @1073741823 A id" } },
        { "channel 0", "return Synth.playNoteWithStartOffset(0, 60, 100, 0);", 0, -1, {}, "Channel must be between 1 and 16." },
        { "channel 17", "return Synth.addNoteOn(17, 60, 100, 0);", 0, -1, {}, "Channel must be between 1 and 16." },
        { "note 128", "return Synth.playNote(128, 100);", 0, -1, {}, "Note number must be between 0 and 127" },
        { "velocity 128", "return Synth.playNote(60, 128);", 0, -1, {}, "Velocity must be between 0 and 127" },
        { "a negative timestamp", "return Synth.addNoteOn(1, 60, 100, -1);", 0, -1, {}, "Timestamp must be >= 0" },
        { "a start offset past 16 bits starts as late as it can", "return Synth.playNoteWithStartOffset(2, 60, 100, 70000);", 0, anId,
          { "NoteOn 2/60/100 @0 A id offset 65535" }, "Max start offset is 65536 (2^16)" },
        { "a full pitch bend", "Synth.addController(1, 128, 16383, 0);", 10, 0, { "PitchBend 1/127/127 @10 A" } },
        { "an aftertouch", "Synth.addController(3, 129, 50, 3);", 10, 0, { "Aftertouch 3/0/50 @13 A" } },
        { "a controller value of 128", "Synth.addController(1, 64, 128, 0);", 0, 0, {}, "CC value must be between 0 and 127" },
        { "a controller on channel 0", "Synth.addController(0, 64, 1, 0);", 0, 0, {}, "Channel must be between 1 and 16." },
        { "a controller before the event", "Synth.addController(1, 7, 100, -1);", 0, 0, {}, "Timestamp must be > 0" },
        { "a controller as if from the host", "Synth.sendController(128, 16383);", 20, 0, { "PitchBend 1/127/127 @20" } },
        { "the same to the child synths", "Synth.sendControllerToChildSynths(7, 64);", 20, 0, { "Controller 1/7/64 @20" } },
        { "a bend past 14 bits", "Synth.sendController(128, 16384);", 0, 0, {}, "CC value must be between 0 and 16383" },
        { "a controller value past 7 bits", "Synth.sendController(7, 128);", 0, 0, {}, "CC value must be between 0 and 127" },
        { "the longest fade", "var id = Synth.playNote(60, 100); Synth.addVolumeFade(id, 16384, -6); return id;", 0, anId,
          { "NoteOn 1/60/100 @0 A id", "VolumeFade 1/127/127 @0 A id fade 16383 gain -6" } },
        { "a fade target above the ceiling", "var id = Synth.playNote(60, 100); Synth.addVolumeFade(id, 10, 200); return id;", 0, anId,
          { "NoteOn 1/60/100 @0 A id", "VolumeFade 1/10/0 @0 A id fade 10 gain 36" } },
        { "a fade to silence ends the note", fadeToSilence, 100, anId,
          { "NoteOn 1/60/100 @100 A id", "VolumeFade 1/116/3 @100 A id fade 500 gain -100", "NoteOff 1/60/1 @22151 A id" } },
        { "a fade to silence of no note", "Synth.addVolumeFade(999, 10, -100);", 0, 0, { "VolumeFade 1/10/0 @0 A id999 fade 10 gain -100" },
          "NoteOn with ID wasn't found" },
        { "a fade of id 0", "Synth.addVolumeFade(0, 10, 0);", 0, 0, {}, "Event ID must be positive" },
        { "a fade of negative length", "Synth.addPitchFade(5, -1, 0, 0);", 0, 0, {}, "Fade time must be positive" },
        { "a pitch fade", "var id = Synth.playNote(60, 100); Synth.addPitchFade(id, 100, 12, -50); return id;", 0, anId,
          { "NoteOn 1/60/100 @0 A id", "PitchFade 1/100/0 @0 A id fade 100 pitch 12/-50" } },
        { "a note ended by its id", "var id = Synth.playNote(60, 100); Synth.noteOffDelayedByEventId(id, 50); return id;", 100, anId,
          { "NoteOn 1/60/100 @100 A id", "NoteOff 1/60/1 @150 A id" } },
        { "a note ended, then its note-off moved, in the note's own callback",
          "var id = Synth.playNote(64, 100); Synth.noteOffByEventId(id); Synth.noteOffDelayedByEventId(id, 77); return id;", 10, anId,
          { "NoteOn 1/64/100 @10 A id", "NoteOff 1/64/1 @87 A id" } },
        { "a note-off moved no earlier than its note-on",
          "var id = Synth.addNoteOn(1, 64, 100, 50); Synth.noteOffByEventId(id); Synth.noteOffDelayedByEventId(id, 0); return id;", 0, anId,
          { "NoteOn 1/64/100 @50 A id", "NoteOff 1/64/1 @50 A id" } },
        { "a held note-on", holderNoteOn, 100, anId, { "NoteOn 1/61/90 @7 A id" } },
        { "a held note-off finds its note", holderNoteOff, 0, anId, { "NoteOn 1/61/90 @0 A id", "NoteOff 1/61/0 @9 A id" } },
        { "an empty holder", "return Synth.addMessageFromHolder(Engine.createMessageHolder());", 0, 0, {}, "Event is empty" },
        { "no holder", "return Synth.addMessageFromHolder(5);", 0, 0, {}, "Not a message holder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Empties the chain of what an earlier case left there, so that the list compared below
        // belongs to this body alone.
        takeAddedEvents();

        const auto result = runInNoteOn (c.body, noteOnAt (c.at));

        // For a played note a positive id is enough here; whether the events carry that same id is
        // settled by describe(), which gets the result.
        if (c.result == anId)
        {
            EXPECT_GT ((int) result, 0);
        }
        else
        {
            EXPECT_EQ ((int) result, c.result);
        }

        juce::StringArray added;

        for (const auto& e : takeAddedEvents())
            added.add (describe (e, (int) result));

        // Joining both lists into one text checks number, order and content in a single
        // comparison, and a failure prints the two sequences next to each other.
        EXPECT_EQ (added.joinIntoString (", "), juce::StringArray (c.events.data(), (int) c.events.size()).joinIntoString (", "));

        // Tests the first character, so an empty text skips the check.
        if (*c.refusal != 0)
        {
            EXPECT_EQ (synth().getLastRefusal(), c.refusal);
        }

        // A refusal is kept as a text on the Synth object; the script's own result has to stay ok
        // even for the bodies that were refused.
        EXPECT_TRUE (script->getLastResult().wasOk()) << "no refusal stops the script: " << script->getLastResult().getErrorMessage();
    }
}

// Follows one note over several callbacks, so the id is carried in C++ and pasted into the later
// scripts.
TEST_F (SynthEventsTest, ANoteEndsOnceByItsIdAndASecondNoteOffMovesThePendingOne)
{
    const auto id = (int) runInNoteOn ("return Synth.playNote(60, 100);", noteOnAt (0));
    takeAddedEvents();
    // Taking the note-on out of the chain does not end the note: the table of artificial notes is
    // kept apart from the waiting events.
    EXPECT_TRUE (synth().isArtificialEventActive (id));

    // The note-off this adds is deliberately not taken out of the chain, because the next call
    // needs it to be pending.
    runInNoteOn ("Synth.noteOffByEventId(" + juce::String (id) + ");", noteOnAt (100));
    EXPECT_FALSE (synth().isArtificialEventActive (id)) << "the note left the table";

    // The first note-off still waits in the chain: the second call moves it, its delay counted
    // from the event that asked as the first one's was, never to the block's start before it.
    runInNoteOn ("Synth.noteOffDelayedByEventId(" + juce::String (id) + ", 300);", noteOnAt (100));
    const auto added = takeAddedEvents();
    // One event shows that the note-off was moved and not added a second time. The count is
    // asserted because the next line reads the first element.
    ASSERT_EQ (added.size(), 1u);
    // 100 of the asking event plus the delay of 300 gives 400.
    EXPECT_EQ (describe (added[0], id), "NoteOff 1/60/1 @400 A id");

    // Ids that share a slot of the table are told apart: an unknown id ends nothing.
    const auto other = (int) runInNoteOn ("return Synth.playNote(62, 100);", noteOnAt (0));
    takeAddedEvents();
    // Adding the table's size gives a different id that falls into the same slot as the active
    // note; the mask keeps the sum within 16 bits.
    runInNoteOn ("Synth.noteOffByEventId(" + juce::String ((other + EventIdHandler::artificialTableSize) & 0xFFFF) + ");", noteOnAt (0));
    EXPECT_TRUE (takeAddedEvents().empty());
    // The note that really owns the slot must still be active after the call with the foreign id.
    EXPECT_TRUE (synth().isArtificialEventActive (other));
}

// Compares the two ways an event can take into the chain, told apart by whether the calling thread
// holds the audio lock.
TEST_F (SynthEventsTest, EventsOfAThreadThatDoesNotRenderWaitForTheChainsNextBlock)
{
    auto& chain = *root->getMidiProcessorChain();
    ASSERT_TRUE (root->isAttachedToTree());

    // The thread that renders holds the audio lock: its events go straight into the chain.
    run ("action = function()\n{\nreturn Synth.playNote(60, 100);\n};");
    {
        // The lock is held for this block alone. The later callbacks run after its release, which
        // is what makes their events take the queued way.
        const LockHelpers::ScopedTryLock audioLock (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
        // A try-lock may come back empty-handed, and the check of the direct way would then mean
        // nothing.
        ASSERT_TRUE (audioLock.isLocked());
        auto e = noteOnAt (10);
        script->processKobuEvent (e);
    }
    // The note-on is in the buffer as soon as the callback returns, with no block in between.
    EXPECT_EQ (chain.getFutureEventBuffer().getNumUsed(), 1);
    const auto id = (int) get ("result");
    // Removes the note-on, so that the buffer is empty before the queued way is checked.
    takeAddedEvents();

    // Any other thread (a deferred or control callback) queues them, and a new timestamp of a
    // pending note-off as well; the next block takes both in, in their order.
    runInNoteOn ("Synth.noteOffDelayedByEventId(" + juce::String (id) + ", 500);", noteOnAt (0));
    runInNoteOn ("Synth.noteOffDelayedByEventId(" + juce::String (id) + ", 20);", noteOnAt (0));
    EXPECT_TRUE (chain.getFutureEventBuffer().isEmpty()) << "nothing reaches the buffer the audio thread walks";
    // The buffer is empty and still there are future events: this query counts what waits in the
    // queue as well.
    EXPECT_TRUE (chain.hasFutureEvents());

    const auto added = takeAddedEvents();
    ASSERT_EQ (added.size(), 1u);
    // The note-off queued with 500 ends at 20, which needs the move to be applied after the event
    // it moves. Both callbacks ran at 0, so the delay is the whole timestamp.
    EXPECT_EQ (describe (added[0], id), "NoteOff 1/60/1 @20 A id");
    EXPECT_FALSE (chain.hasFutureEvents());
}

// The fix is switched on and off through the script and read back from the root's MIDI chain,
// where the setting is kept.
TEST_F (SynthEventsTest, AttachedNotesNeedTheFixAndTakeFifteenPerNote)
{
    EXPECT_FALSE ((bool) runInNoteOn ("return Synth.attachNote(5, 6);", noteOnAt (0)));
    EXPECT_EQ (synth().getLastRefusal(), "You must call setFixNoteOnAfterNoteOff() before calling this method");

    run ("Synth.setFixNoteOnAfterNoteOff(true);");
    EXPECT_TRUE (root->getMidiProcessorChain()->isFixNoteOnAfterNoteOffEnabled());

    // Attaches the ids 101 to 116 to the same note 5. The first fifteen calls return true and the
    // sixteenth returns false.
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ ((bool) runInNoteOn ("return Synth.attachNote(5, " + juce::String (100 + i) + ");", noteOnAt (0)), i <= 15) << i;

    run ("Synth.setFixNoteOnAfterNoteOff(false);");
    EXPECT_FALSE (root->getMidiProcessorChain()->isFixNoteOnAfterNoteOffEnabled());
}

// Calls the keyboard methods outside a note callback and reads the raw bytes that arrive in the
// MIDI input queue.
TEST_F (SynthEventsTest, TheInterfaceKeyboardsNotesBecomeIncomingMidi)
{
    struct Case { const char* call; int status; int note; int velocity; };

    // Arguments are brought into MIDI range, not refused. Channel 0 becomes 1 (status 0x90) and 20
    // becomes 16 (0x9F). Note 188 wraps to 60, which is 188 - 128. A velocity of 300 wraps at 256
    // to 44, while 200 fits into a byte and is then limited to 127.
    const Case cases[] = {
        { "Synth.playNoteFromUI(0, 60, 300)",  0x90, 60, 44 },
        { "Synth.playNoteFromUI(20, 188, 200)", 0x9F, 60, 127 },
        { "Synth.noteOffFromUI(2, 61)",        0x81, 61, 0 },
    };

    for (const auto& c : cases)
    {
        eval (c.call);

        // The bytes are stored as int so that a failure prints numbers instead of characters.
        std::vector<std::vector<int>> taken;
        mc.getMidiInputQueue().takeMessages (juce::Time::getMillisecondCounter(), [&] (const juce::uint8* bytes, int numBytes)
        {
            // Copies the message while the callback runs, as the checks come after the queue has
            // been read.
            taken.emplace_back (bytes, bytes + numBytes);
        });

        ASSERT_EQ (taken.size(), 1u) << c.call;
        EXPECT_EQ (taken[0], (std::vector<int> { c.status, c.note, c.velocity })) << c.call;
    }
}

// Sets gain and pitch per voice index and reads them back from the voices themselves.
TEST_F (SynthEventsTest, VoiceValuesGoToTheVoiceOfTheIndexAndNegativeIndexesToTheFirst)
{
    // Built with the sine generator as its owner, so that the values go to the sine's voices.
    const juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> s (new ScriptingApi::Synth (script, nullptr, sine));

    struct Case { int index; double value; int voice; };
    // A voice of -1 means that no voice may take the value. The numbers are powers of two, which
    // float holds exactly, so the checks can compare for equality.
    const Case cases[] = { { -5, 0.5, 0 }, { 3, 0.25, 3 }, { 8, 0.125, -1 } };

    for (const auto& c : cases)
    {
        s->setVoiceGainValue (c.index, c.value);
        // The pitch gets twice the gain's number, so a mix-up of the two setters would be noticed.
        s->setVoicePitchValue (c.index, c.value * 2.0);

        if (c.voice >= 0)
        {
            EXPECT_EQ (sine->getVoiceAt (c.voice)->getScriptGainValue(), (float) c.value) << c.index;
            EXPECT_EQ (sine->getVoiceAt (c.voice)->getScriptPitchValue(), c.value * 2.0) << c.index;
        }
    }

    // Searches every voice for the value sent to index 8, so neither wrapping round to voice 0 nor
    // limiting to voice 7 would pass.
    for (int v = 0; v < sine->getNumVoices(); ++v)
        EXPECT_NE (sine->getVoiceAt (v)->getScriptGainValue(), 0.125f) << "index 8 is past the last of 8 voices";
}

// Needs no fixture: the object has neither processor nor owner, so what is left to observe is the
// order of the tests and the text of each refusal.
TEST (SynthOutsideMidiProcessors, EventsAndTimersDoNothingAndSayWhy)
{
    const juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> s (new ScriptingApi::Synth (nullptr, nullptr, nullptr));

    struct Case { const char* what; std::function<void()> call; const char* refusal; };

    // Several calls break two rules at once, and the text tells which was tested first: with
    // channel 0 and no processor the channel is named, and with note 200 and no processor the note
    // number.
    const Case cases[] = {
        { "the channel is tested first", [&] { s->addController (0, 7, 1, 0); }, "Channel must be between 1 and 16." },
        { "then the processor",          [&] { s->addController (1, 7, 1, 0); }, "Only valid in MidiProcessors" },
        { "ranges before the processor", [&] { s->internalAddNoteOn (1, 200, 1, 0, 0); }, "Note number must be between 0 and 127" },
        { "a note",                      [&] { EXPECT_EQ (s->playNote (1, 60, 100, 0), -1); }, "Only valid in MidiProcessors" },
        { "a note-off by id",            [&] { s->noteOffDelayedByEventId (5, 0); }, "Can't call this outside of MIDI script processors" },
        { "a timer",                     [&] { s->startTimer (0.1); }, "Timers only work in MIDI processors!" },
    };

    for (const auto& c : cases)
    {
        c.call();
        EXPECT_EQ (s->getLastRefusal(), c.refusal) << c.what;
    }

    // The refused startTimer() must leave no trace in the timer's state, and the calls below
    // return false or 0 instead of reaching for the processor that is null.
    EXPECT_FALSE (s->isTimerRunning());
    EXPECT_EQ (s->getTimerInterval(), 0.0);
    EXPECT_FALSE (s->attachNote (1, 2));
    EXPECT_EQ (s->addMessageFromHolder (juce::var()), 0);
}

// Counts the registered methods twice, in total and by number of arguments, so that a change that
// keeps the total but alters a signature is noticed too.
TEST_F (SynthEventsTest, TheTableHasSixtyOneMethodsEachWithABody)
{
    juce::Array<juce::Identifier> names;
    synth().addMethodNames (names);
    EXPECT_EQ (names.size(), 61);

    // The index is the number of arguments, from 0 to 4.
    int byArguments[5] {};

    for (const auto& n : names)
        ++byArguments[synth().findMethod (n).numArguments];

    // The object's own constants are the expected side, so a method that is added or removed has
    // to be entered there and in the total above.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (byArguments[i], ScriptingApi::Synth::numMethodsByArguments[i]) << i << " arguments";

    for (auto* call : { "Synth.getMidiPlayer(\"x\")", "Synth.getAudioSampleProcessor(\"x\")", "Synth.getWavetableController(\"x\")" })
    {
        // These calls may well fail, as no module "x" is set up here. What is ruled out is one
        // particular error text, that of a method without a body.
        juce::String error;
        eval (call, &error);
        EXPECT_FALSE (error.contains ("is not available yet")) << call << ": " << error;
    }
}

} // namespace kobu::test
