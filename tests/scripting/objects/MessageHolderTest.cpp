// The "MessageHolder" object: its constants, what each setter keeps of its argument, the
// controller view of pitch bends and aftertouch, the dump text and independent clones.

#include "../api/ScriptApiTestHelpers.h"

#include "scripting/objects/ScriptingMessageHolder.h"

namespace kobu::test
{

// The rows pin how each setter squeezes its argument into the event's fields. Note number,
// velocity, channel and controller value keep the low byte: 300 gives 300 - 256 = 44. The note
// number is then capped at 127, so 200 and -1 (255 as a byte) both end there. Detune and transpose
// read the byte as signed: 200 becomes -56 and 250 becomes -6. Gain is limited to -100..36 instead
// of wrapped.
TEST_F (ScriptApiObjectTest, AMessageHolderKeepsWhatEachSetterAllows)
{
    // The expression is read as an int, so rows that test a flag turn it into 1 or 0, and rows
    // that check two fields pack them into one number: 61 * 1000 + (290 - 256) = 61034. A pitch
    // bend of 8192 is 64 * 128 + 0, so the number holds 0 and the value 64.
    struct Case { const char* code; const char* expression; int expected; };

    // Each case starts with a new holder "h".
    const Case cases[] = {
        { "",                                           "h.getEventId() + h.getChannel() + h.getTimestamp()", 0 },
        { "",                                           "h.ProgramChange",              13 },
        { "",                                           "h.SongPosition",               7 },
        { "h.setNoteNumber(200);",                      "h.getNoteNumber()",            127 },
        { "h.setNoteNumber(300);",                      "h.getNoteNumber()",            44 },
        { "h.setNoteNumber(-1);",                       "h.getNoteNumber()",            127 },
        { "h.setVelocity(300);",                        "h.getVelocity()",              44 },
        { "h.setGain(-150);",                           "h.getGain()",                  -100 },
        { "h.setGain(50);",                             "h.getGain()",                  36 },
        { "h.setGain(1.0e10);",                         "h.getGain()",                  36 },
        { "h.setGain(-1.0e10);",                        "h.getGain()",                  -100 },
        { "h.setTransposeAmount(200);",                 "h.getTransposeAmount()",       -56 },
        { "h.setCoarseDetune(-2);",                     "h.getCoarseDetune()",          -2 },
        { "h.setFineDetune(250);",                      "h.getFineDetune()",            -6 },
        { "h.setChannel(300);",                         "h.getChannel()",               44 },
        { "h.setTimestamp(268435457);",                 "h.getTimestamp()",             1 },
        { "h.setTimestamp(-5);",                        "h.getTimestamp()",             0 },
        { "h.setTimestamp(5000000000);",                "h.getTimestamp()",             268435455 },
        { "h.setType(h.NoteOn); h.setType(14);",        "h.isNoteOn() ? 1 : 0",         1 },
        { "h.setType(h.NoteOff); h.setType(-1);",       "h.isNoteOff() ? 1 : 0",        1 },
        { "h.setType(h.NoteOn); h.setControllerNumber(128);", "h.getControllerNumber()", 128 },
        { "h.setType(h.NoteOn); h.setControllerNumber(128);", "h.isController() ? 1 : 0", 1 },
        { "h.setControllerNumber(129);",                "h.isMonophonicAfterTouch() && h.isPolyAftertouch() ? 1 : 0", 1 },
        { "h.setControllerNumber(7);",                  "h.getControllerNumber()",      7 },
        { "h.setType(h.PitchBend); h.setControllerValue(8192);", "h.getNoteNumber() * 1000 + h.getVelocity()", 64 },
        { "h.setType(h.PitchBend); h.setControllerValue(8192);", "h.getControllerValue()", 8192 },
        { "h.setType(h.Controller); h.setControllerValue(300);", "h.getControllerValue()", 44 },
        { "h.setPolyAfterTouchNoteNumberAndPressureValue(61, 290);", "h.getPolyAfterTouchNoteNumber() * 1000 + h.getPolyAfterTouchPressureValue()", 61034 },
        { "h.setMonophonicAfterTouchPressure(33);",     "h.getMonophonicAftertouchPressure()", 33 },
        { "h.ignoreEvent(true); h.setTimestamp(5);",    "h.getTimestamp()",             5 },
        { "h.setVelocity(5); var c = h.clone(); c.setVelocity(9);", "h.getVelocity() * 10 + c.getVelocity()", 59 },
    };

    for (const auto& c : cases)
    {
        // Declaring "h" anew gives each row an event with nothing set, so no type or flag leaks
        // from the row before.
        run ("var h = Engine.createMessageHolder();\n" + juce::String (c.code));
        EXPECT_EQ ((int) eval (c.expression), c.expected) << c.code << " then " << c.expression;
    }

    // The flags survive a new timestamp, and the word keeps the value whole.
    run ("var h = Engine.createMessageHolder(); h.ignoreEvent(true); h.setTimestamp(268435457);");
    // The pointer refers to the object that the script variable holds, so it stays good only while
    // "h" is not assigned again.
    auto* holder = ScriptingObjects::ScriptingMessageHolder::fromVar (get ("h"));
    ASSERT_NE (holder, nullptr);
    EXPECT_TRUE (holder->getMessage().isIgnored());
    // 268435457 is 2^28 + 1. The getter shows 1 for it, yet the stored word still has bit 28. The
    // mask leaves out the top two bits, which are not part of the compared value.
    EXPECT_EQ (holder->getMessage().getTimestampWord() & 0x3FFFFFFFu, 268435457u);

    // This changes the same holder; a new "var h" here would leave the pointer above on the old
    // object.
    run ("h.setStartOffset(70000);");
    // The offset is kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ (holder->getMessage().getStartOffset(), 4464);
}

// The whole text is compared, including the comma and space at its end, so a new, renamed or
// reordered field shows up here.
TEST_F (ScriptApiObjectTest, AMessageHoldersDumpNamesItsFields)
{
    struct Case { const char* code; const char* dump; };

    // A pitch bend has its own layout: one joined value and neither number nor event id. The
    // note's timestamp of 2^28 + 1 is printed as the getter gives it, which is 1.
    const Case cases[] = {
        { "",
          "Type: Empty, Channel: 0, Number: 0, Value: 0, EventId: 0, Timestamp: 0, " },
        { "h.setType(h.NoteOn); h.setChannel(2); h.setNoteNumber(60); h.setVelocity(90); h.setTimestamp(268435457);",
          "Type: NoteOn, Channel: 2, Number: 60, Value: 90, EventId: 0, Timestamp: 1, " },
        { "h.setType(h.PitchBend); h.setChannel(1); h.setControllerValue(8192);",
          "Type: PitchBend, Channel: 1, Value: 8192, Timestamp: 0, " },
    };

    for (const auto& c : cases)
    {
        run ("var h = Engine.createMessageHolder();\n" + juce::String (c.code));
        EXPECT_EQ (eval ("h.dump()").toString(), c.dump) << c.code;
    }

    // "h" is still the holder of the last row, the pitch bend, so the debugger's value text is
    // compared for that layout.
    auto* holder = ScriptingObjects::ScriptingMessageHolder::fromVar (get ("h"));
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getValueText(), eval ("h.dump()").toString());
    EXPECT_EQ (holder->getObjectName().toString(), "MessageHolder");

    ScriptingObjects::ScriptingMessageHolder undefinedType (nullptr);
    KobuEvent e;
    // The script's setType ignores a number outside the known types, so the undefined type has to
    // be set on the event itself and handed over with setMessage.
    e.setType ((KobuEvent::Type) 20);
    undefinedType.setMessage (e);
    EXPECT_TRUE (undefinedType.dump().startsWith ("Type: Undefined, "));
}

} // namespace kobu::test
