// The "Message" object: its table, the setters' field widths, the getters' views of an event,
// artificial events and their note-on table, ignoring, and the MIDI output.

#include "ScriptEventTestHelpers.h"

#include "scripting/api/ScriptingApiMessage.h"

namespace kobu::test
{

namespace
{
    /** The number of methods of an object per number of arguments (0 to 2), and in all. */
    struct MethodCount
    {
        // The index is the number of arguments; a method that takes more than two is counted in
        // total alone.
        int byArguments[3] {};
        int total = 0;
    };

    // Collects the names first and then looks each one up again through findMethod(), so a name
    // that is listed but cannot be found shows up as a difference between total and the three
    // slots.
    MethodCount countMethods (const ApiClass& o)
    {
        juce::Array<juce::Identifier> names;
        o.addMethodNames (names);
        MethodCount c;

        for (const auto& n : names)
        {
            const auto slot = o.findMethod (n);

            // Keeps the index inside the three slots whatever number of arguments a method
            // reports.
            if (juce::isPositiveAndBelow (slot.numArguments, 3))
                ++c.byArguments[slot.numArguments];

            ++c.total;
        }

        return c;
    }
} // namespace

class MessageApiTest : public ScriptEventTest {};

TEST_F (MessageApiTest, TheTableHoldsElevenConstantsAndThirtyNineMethodsWithOrWithoutAProcessor)
{
    // The reference-counted pointer owns the object, which has no script processor behind it. The
    // constants and methods have to be there all the same.
    const juce::ReferenceCountedObjectPtr<ScriptingApi::Message> bare (new ScriptingApi::Message (nullptr));

    for (auto* m : { &message(), bare.get() })
    {
        EXPECT_EQ (m->getNumConstants(), 11);

        const auto count = countMethods (*m);
        // 23 + 15 + 1 makes 39, so together these four checks also say that no method takes more
        // than two arguments.
        EXPECT_EQ (count.total, 39);
        EXPECT_EQ (count.byArguments[0], 23);
        EXPECT_EQ (count.byArguments[1], 15);
        EXPECT_EQ (count.byArguments[2], 1);
    }

    struct Case { const char* name; int value; };

    const Case constants[] = {
        { "PITCH_BEND_CC", 128 }, { "AFTERTOUC_CC", 129 }, { "Empty", 0 }, { "NoteOn", 1 }, { "NoteOff", 2 },
        { "Controller", 3 }, { "PitchBend", 4 }, { "Aftertouch", 5 }, { "AllNotesOff", 6 }, { "VolumeFade", 10 },
        { "PitchFade", 11 },
    };

    // The position in the array is the expected index, so inserting or moving an entry here, or a
    // constant in the object, shifts those after it.
    for (int i = 0; i < (int) std::size (constants); ++i)
    {
        EXPECT_EQ (bare->findConstant (constants[i].name), i) << constants[i].name << " is registered in order";
        EXPECT_EQ ((int) bare->getConstantValue (i), constants[i].value) << constants[i].name;
    }

    // The type values jump from AllNotesOff at 6 to VolumeFade at 10. The inner loop checks that
    // none of the eleven constants has a value from the gap.
    for (int type = 7; type <= 9; ++type)
        for (int i = 0; i < 11; ++i)
            EXPECT_NE ((int) bare->getConstantValue (i), type) << "no constant for the type " << type;
}

TEST_F (MessageApiTest, AScriptNamesTheAftertouchNumberAsSpelled)
{
    setCallback (Callback::onInit, "const var shortened = Message.AFTERTOUC_CC;\n"
                                   "var result;\nvar action = function() {};\n");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    EXPECT_EQ ((int) get ("shortened"), 129);

    // An aftertouch event reports that controller number.
    KobuEvent aftertouch (KobuEvent::Type::Aftertouch, 1, 60, 40);
    // The second argument is the event a script may change and the third the one it may read. A
    // getter needs only the third, so the other can be null.
    EXPECT_TRUE ((bool) evalWithEvent ("Message.getControllerNumber() == Message.AFTERTOUC_CC", nullptr, &aftertouch));

    // The constant has no other name.
    setCallback (Callback::onInit, "const var spelled = Message.AFTERTOUCH_CC;\n");
    // An unknown constant already fails the compilation, and the message names it, so a script
    // with the other spelling does not run with an undefined number.
    const auto other = compile();
    EXPECT_TRUE (other.r.failed());
    EXPECT_TRUE (other.r.getErrorMessage().contains ("AFTERTOUCH_CC")) << other.r.getErrorMessage();
}

TEST_F (MessageApiTest, SettersWriteTheirFieldsWidthsAndTheGettersReadThem)
{
    // One row is an event, an optional call that changes it and the getter that shows the result.
    // An empty setter means that the event is read as it is.
    struct Case
    {
        const char* what;
        KobuEvent event;
        const char* setter;
        const char* getter;
        int expected;
    };

    const KobuEvent note (KobuEvent::Type::NoteOn, 1, 60, 100);
    // The two 7-bit halves give the 14-bit value: 64 * 128 + 0 = 8192, the centre position of a
    // pitch bend.
    KobuEvent pitchBend (KobuEvent::Type::PitchBend, 1, 0, 64);
    KobuEvent late = note;
    // Time 200 and the artificial flag together: a delay of 56 gives 256, one of -1000 stops at 0
    // instead of wrapping, and neither may disturb the flag.
    late.setTimestamp (200);
    late.setArtificial();

    // Values are cut to their field's width before they are read: 300 - 256 = 44 in a byte, 200 -
    // 256 = -56 in a signed byte, 70000 - 65536 = 4464 in 16 bits, 258 - 256 = 2 for the channel.
    // The gain is different: it is limited to -100..36.
    const Case cases[] = {
        { "the low byte of 300",                note, "Message.setNoteNumber(300)",        "Message.getNoteNumber()",       44 },
        { "128..255 in the low byte is 127",     note, "Message.setNoteNumber(200)",        "Message.getNoteNumber()",       127 },
        { "-1 is 255 in the low byte",           note, "Message.setNoteNumber(-1)",         "Message.getNoteNumber()",       127 },
        { "a velocity keeps its low byte",       note, "Message.setVelocity(300)",          "Message.getVelocity()",         44 },
        { "a velocity is not limited to 127",    note, "Message.setVelocity(200)",          "Message.getVelocity()",         200 },
        { "the gain's ceiling",                  note, "Message.setGain(50)",               "Message.getGain()",             36 },
        { "the gain's floor",                    note, "Message.setGain(-120)",             "Message.getGain()",             -100 },
        { "a signed byte",                       note, "Message.setTransposeAmount(200)",   "Message.getTransposeAmount()",  -56 },
        { "the coarse detune",                   note, "Message.setCoarseDetune(-3)",       "Message.getCoarseDetune()",     -3 },
        { "the fine detune",                     note, "Message.setFineDetune(255)",        "Message.getFineDetune()",       -1 },
        { "the start offset's low 16 bits",      note, "Message.setStartOffset(70000)",     "Message.getStartOffset()",      4464 },
        { "the channel's low byte",              note, "Message.setChannel(258)",           "Message.getChannel()",          2 },
        { "a delay before the start",            late, "Message.delayEvent(-1000)",         "Message.getTimestamp()",        0 },
        { "a delay",                             late, "Message.delayEvent(56)",            "Message.getTimestamp()",        256 },
        { "the delay keeps the flag",            late, "Message.delayEvent(-1000)",         "Message.isArtificial()",        1 },
        { "a pitch bend's 14 bits",              pitchBend, "",                             "Message.getControllerValue()",  8192 },
        { "a pitch bend's number",               pitchBend, "",                             "Message.getControllerNumber()", 128 },
        { "no program change",                   note, "",                                  "Message.getProgramChangeNumber()", -1 },
    };

    for (const auto& c : cases)
    {
        // Every row works on its own copy, passed both as the event to change and as the one to
        // read, so the getter sees what the setter wrote.
        auto e = c.event;

        if (*c.setter != 0)
        {
            EXPECT_TRUE (evalWithEvent (c.setter, &e, &e).isUndefined()) << c.what;
        }

        EXPECT_EQ ((int) evalWithEvent (c.getter, &e, &e), c.expected) << c.what;
    }

    // A note-on has no controller value.
    auto e = note;
    EXPECT_TRUE (evalWithEvent ("Message.getControllerValue()", &e, &e).isUndefined());

    // An aftertouch takes a number and a pressure; other events do not.
    KobuEvent aftertouch (KobuEvent::Type::Aftertouch, 1, 0, 0);
    // The number and the pressure go into the number and value fields of the event. The same call
    // on the note-on below must leave it equal to the original.
    evalWithEvent ("Message.setPolyAfterTouchNoteNumberAndPressureValue(61, 90)", &aftertouch, &aftertouch);
    EXPECT_EQ (aftertouch.getNumber(), 61);
    EXPECT_EQ (aftertouch.getValue(), 90);
    evalWithEvent ("Message.setPolyAfterTouchNoteNumberAndPressureValue(61, 90)", &e, &e);
    EXPECT_EQ (e, note);
}

TEST_F (MessageApiTest, WithoutAWritableEventTheSettersChangeNothingAndTheGettersRead)
{
    // A modulator's callback, or a deferred one: the event can be read, not changed.
    const KobuEvent note (KobuEvent::Type::NoteOn, 3, 60, 100);
    // The copy goes through all the setters in turn and is compared with the untouched note once,
    // after the loop.
    auto e = note;

    for (auto* setter : { "Message.setNoteNumber(1)", "Message.setVelocity(1)", "Message.delayEvent(100)", "Message.ignoreEvent(true)",
                          "Message.setGain(-6)", "Message.setStartOffset(100)", "Message.setChannel(2)" })
    {
        juce::String error;
        // With null for the event to change, a setter has nothing to write to. That is no script
        // error, so the same script code can run in callbacks that only read.
        evalWithEvent (setter, nullptr, &e, &error);
        EXPECT_TRUE (error.isEmpty()) << setter << ": " << error;
    }

    EXPECT_EQ (e, note);
    EXPECT_EQ ((int) evalWithEvent ("Message.getChannel()", nullptr, &e), 3);
    // Making an event artificial would change it, so the call gives the id 0 here, the same answer
    // as for a note-off without a note.
    EXPECT_EQ ((int) evalWithEvent ("Message.makeArtificial()", nullptr, &e), 0);

    // Without any event (onInit, a control callback) a getter reads an empty event, with no
    // script error: the script goes on.
    struct Empty { const char* getter; juce::var expected; };

    // The expected values are those of an empty event. The program number is -1 because 0 is a
    // program in its own right.
    const Empty getters[] = {
        { "Message.getVelocity()", 0 }, { "Message.getNoteNumber()", 0 }, { "Message.getEventId()", 0 },
        { "Message.getTimestamp()", 0 }, { "Message.getControllerNumber()", 0 }, { "Message.getProgramChangeNumber()", -1 },
        { "Message.isProgramChange()", false }, { "Message.isArtificial()", false },
    };

    for (const auto& g : getters)
    {
        juce::String error;
        const auto v = evalWithEvent (g.getter, nullptr, nullptr, &error);
        EXPECT_TRUE (error.isEmpty()) << g.getter << ": " << error;
        EXPECT_TRUE (v == g.expected) << g.getter << ": " << v.toString();
    }

    EXPECT_TRUE (evalWithEvent ("Message.getControllerValue()", nullptr, nullptr).isUndefined());

    setCallback (Callback::onInit, "var n = Message.getNoteNumber() + 1;\n");
    const auto r = compile();
    EXPECT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    // 0 from the empty event plus 1: the line after the getter call was carried out, not just
    // compiled.
    EXPECT_EQ ((int) get ("n"), 1);
}

TEST_F (MessageApiTest, ArtificialNoteOnsAreRegisteredAndEndedOnceByTheirNoteOff)
{
    KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
    KobuEvent off (KobuEvent::Type::NoteOff, 1, 60, 0);

    // The call writes the artificial flag and a new id into the event, returns the id and enters
    // it in the table under the note's key.
    const auto id = (int) evalWithEvent ("Message.makeArtificial()", &on, &on);
    EXPECT_GT (id, 0);
    EXPECT_TRUE (on.isArtificial());
    EXPECT_EQ (on.getEventId(), id);
    EXPECT_EQ (message().getArtificialNoteOnId (60), id);
    EXPECT_TRUE (ids().isArtificialNoteOnActive ((uint16_t) id));

    EXPECT_EQ ((int) evalWithEvent ("Message.makeArtificial()", &on, &on), id) << "artificial already: the id stays";

    // The copy already carries the flag and the first id. Unlike makeArtificial(), this call gives
    // it a new id anyway, which becomes the latest one for key 60.
    auto local = on;
    const auto localId = (int) evalWithEvent ("Message.makeArtificialOrLocal()", &local, &local);
    EXPECT_NE (localId, id) << "a local copy gets an id of its own";
    EXPECT_EQ (message().getArtificialNoteOnId (60), localId);

    // The note-off takes the latest note-on of its key out of the table.
    auto firstOff = off;
    // The note-off does not get a number of its own: it takes over the id of the note-on it ends,
    // which is how the two belong together.
    EXPECT_EQ ((int) evalWithEvent ("Message.makeArtificial()", &firstOff, &firstOff), localId);
    EXPECT_FALSE (ids().isArtificialNoteOnActive ((uint16_t) localId));
    EXPECT_FALSE (firstOff.isIgnored());

    // A second one finds nothing: id 0, ignored.
    auto secondOff = off;
    // The first id is not found either. Once the local copy had taken its place under key 60, a
    // note-off of that key could no longer reach it.
    EXPECT_EQ ((int) evalWithEvent ("Message.makeArtificial()", &secondOff, &secondOff), 0);
    EXPECT_TRUE (secondOff.isIgnored());
    EXPECT_TRUE (secondOff.isArtificial());
    EXPECT_EQ (message().getArtificialNoteOnId (60), 0);
}

TEST_F (MessageApiTest, IgnoringTheArtificialNoteOffKeepsItsNotePlayable)
{
    KobuEvent on (KobuEvent::Type::NoteOn, 1, 62, 100);
    const auto id = (int) evalWithEvent ("Message.makeArtificial()", &on, &on);

    KobuEvent off (KobuEvent::Type::NoteOff, 1, 62, 0);
    // Both calls run in one callback. The first takes the note-on out of the table for this
    // note-off; the second drops the note-off, so the entry has to go back or the note could no
    // longer be ended.
    runWithEvent ("Message.makeArtificial(); Message.ignoreEvent(true);", &off, &off);
    auto& m = message();

    EXPECT_TRUE (off.isIgnored());
    EXPECT_TRUE (ids().isArtificialNoteOnActive ((uint16_t) id)) << "the note-on is back in the table";
    EXPECT_EQ (ids().getLastArtificialNoteOnId (1, 62), id);
    EXPECT_EQ (m.getArtificialNoteOnId (62), id);

    // On and off again: the timestamp word is what it was.
    KobuEvent plain (KobuEvent::Type::NoteOn, 1, 64, 100);
    // The timestamp is not zero, so setting and clearing the ignore flag would be noticed if it
    // disturbed the time stored in the same word.
    plain.setTimestamp (300);
    const auto word = plain.getTimestampWord();
    runWithEvent ("Message.ignoreEvent(true); Message.ignoreEvent(false);", &plain, &plain);
    EXPECT_EQ (plain.getTimestampWord(), word);
}

TEST_F (MessageApiTest, SendToMidiOutQueuesAnArtificialCopyWhileTheOutputHasRoom)
{
    // One after the other: the output fills up (no block takes the events out).
    struct Case { int addedBefore; int expected; };
    // The fill level carries over from case to case: 0 + 0 + 1 = 1, then 1 + 254 + 1 = 256, and
    // with 256 queued nothing more is taken.
    const Case cases[] = { { 0, 1 }, { 254, 256 }, { 0, 256 } };

    for (const auto& c : cases)
    {
        for (int i = 0; i < c.addedBefore; ++i)
            mc.addOutgoingMidiEvent (KobuEvent (KobuEvent::Type::Controller, 1, 7, 1));

        KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
        evalWithEvent ("Message.sendToMidiOut()", &on, &on);

        // This holds in the last case too, where the output is full: the event becomes artificial
        // whether or not its copy found room.
        EXPECT_TRUE (on.isArtificial()) << c.expected;
        EXPECT_EQ (mc.getNumOutgoingMidiEvents(), c.expected);
    }
}

} // namespace kobu::test
