// The "UnorderedStack" object: numbers and events without order, a full stack, the
// comparisons of the event stack, the buffers over its storage, index reads, copies, its
// debug view, and the audio-thread calls without the heap.

#include "../api/ScriptApiTestHelpers.h"

#include "tools/debug/DebugInformationBase.h"
#include "scripting/objects/ScriptUnorderedStack.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

using ScriptingObjects::ScriptUnorderedStack;
using ScriptingObjects::ScriptingMessageHolder;

// Each row runs its code as statements, then evaluates one expression and compares it as an int,
// so a boolean answer reads as 0 or 1 and two results can share a number. Removing index 0 from 1,
// 2, 3 moves the 3 into the gap, leaving 3, 2, hence 3 * 10 + 2 = 32.
TEST_F (ScriptApiObjectTest, ANumberStackRefusesDuplicatesAndAFullStackAndSwapsTheLastIntoAGap)
{
    // The full-stack rows pin the limit at 127 numbers: of the 128 inserts of i + 1 the last is
    // refused, so slot 127 of the whole buffer still reads 0 and not 128. NaN gets past the
    // duplicate check because it never equals itself. A buffer from asBuffer(false) follows later
    // inserts: taken at size 1, it reads length 2 and u[1] = 5 afterwards, which makes 25.
    struct Case { const char* code; const char* expression; int expected; };

    // Each case starts with a new stack "s" and a buffer "b" of 4 samples.
    const Case cases[] = {
        { "s.insert(1.5);",                          "s.insert(1.5)",                       0 },
        { "s.insert(1.5); s.insert(1.5);",           "s.size()",                            1 },
        { "s.insert(Math.sqrt(-1));",                     "s.insert(Math.sqrt(-1))",                  1 },
        { "for (var i = 0; i < 127; i++) s.insert(i);", "s.insert(500)",                       0 },
        { "for (var i = 0; i < 128; i++) s.insert(i + 1);", "s.size()",                        127 },
        { "for (var i = 0; i < 128; i++) s.insert(i + 1);", "s.asBuffer(true)[127]",           0 },
        { "s.insert(1);",                            "s.removeElement(-1)",                 0 },
        { "s.insert(1);",                            "s.removeElement(s.size())",           0 },
        { "s.insert(1); s.insert(2); s.insert(3); s.removeElement(0);", "s[0] * 10 + s[1]", 32 },
        { "s.insert(1); s.insert(2); s.remove(1);",  "s.contains(1) ? 1 : s[0]",            2 },
        { "s.insert(1);",                            "s.remove(7)",                         0 },
        { "s.insert(1); s.insert(2);",               "s.clear()",                           1 },
        { "",                                        "s.clear()",                           0 },
        { "s.insert(1); s.insert(2); s.insert(3);", "s.copyTo(b)",                         1 },
        { "s.insert(1); s.insert(2); s.insert(3); s.insert(4);", "s.copyTo(b)",            0 },
        { "b[3] = 9; s.insert(1); s.insert(2); s.insert(3); s.copyTo(b);", "b[3]",          0 },
        { "s.insert(1); s.insert(2); var a = [7, 7, 7, 7]; s.copyTo(a);", "a.length * 10 + a[1]", 22 },
        { "for (var i = 0; i < 5; i++) s.insert(i + 10);", "s[3]",                             13 },
        { "for (var i = 0; i < 5; i++) s.insert(i + 10);", "s[200]",                           0 },
        { "for (var i = 0; i < 5; i++) s.insert(i + 10);", "s[-1]",                            10 },
        { "s.insert(4); s[0] = 1.0;",                "s[0]",                                4 },
        { "s.insert(4); var u = s.asBuffer(false); s.insert(5);", "u.length * 10 + u[1]",  25 },
    };

    for (const auto& c : cases)
    {
        // Both variables are declared again for every row, so a filled stack or a written b[3]
        // can't leak into the next one.
        run ("var s = Engine.createUnorderedStack(); var b = Buffer.create(4);\n" + juce::String (c.code));
        EXPECT_EQ ((int) eval (c.expression), c.expected) << c.code << " then " << c.expression;
    }
}

TEST_F (ScriptApiObjectTest, AnEventStackFindsEventsByItsComparison)
{
    // The id argument sets only the timestamp, as id * 10. Two notes that differ in nothing but id
    // are therefore unequal for BitwiseEqual (20 against 30) but still equal for EqualData.
    run ("var s = Engine.createUnorderedStack();\n"
         "var h = Engine.createMessageHolder();\n"
         "function note(channel, number, velocity, id) { var m = Engine.createMessageHolder(); m.setType(m.NoteOn);"
         "  m.setChannel(channel); m.setNoteNumber(number); m.setVelocity(velocity); m.setTimestamp(id * 10);"
         "  return m; }\n");

    // removeIfEqual overwrites p with the stored event, so the number read from p tells which one
    // matched. The channel 1 probe with note 60 gets 64 back: its channel decided, not its note.
    // The script function receives the stored event as a and the probe as b: 90 == 80 + 10 takes
    // out note 64 and leaves one event, so 64 * 10 + 1 = 641.
    struct Case { const char* comparison; const char* probe; const char* expression; int expected; };

    // Each case: a new event stack holding (1, 64, 90) and (2, 60, 100), with the comparison.
    const Case cases[] = {
        { "s.BitwiseEqual",          "note(2, 60, 100, 2)", "s.contains(p)", 1 },
        { "s.BitwiseEqual",          "note(2, 60, 100, 3)", "s.contains(p)", 0 },
        { "s.NoteNumberAndVelocity", "note(5, 60, 100, 9)", "s.contains(p)", 1 },
        { "s.NoteNumberAndVelocity", "note(2, 60, 101, 2)", "s.contains(p)", 0 },
        { "s.NoteNumberAndChannel",  "note(1, 60, 1, 7)",   "s.removeIfEqual(p) ? p.getNoteNumber() : -1", 64 },
        { "s.NoteNumberAndChannel",  "note(3, 60, 1, 7)",   "s.contains(p)", 0 },
        { "s.EqualData",             "note(2, 60, 100, 5)", "s.contains(p)", 1 },
        { "function(a, b) { return a.getVelocity() == b.getVelocity() + 10; }", "note(9, 1, 80, 0)",
                                                            "s.removeIfEqual(p) ? p.getNoteNumber() * 10 + s.size() : -1", 641 },
        { "9",                       "note(2, 60, 100, 2)", "s.contains(p)", 0 },
    };

    for (const auto& c : cases)
    {
        // The comparison is pasted in as source text, which lets a row name a constant, a plain
        // number or a function literal. The probe is made anew for each row because removeIfEqual
        // may write into it.
        run ("s = Engine.createUnorderedStack(); s.setIsEventStack(true, " + juce::String (c.comparison) + ");"
             "s.insert(note(1, 64, 90, 1)); s.insert(note(2, 60, 100, 2)); var p = " + c.probe + ";");
        EXPECT_EQ ((int) eval (c.expression), c.expected) << c.comparison << ", " << c.probe;
    }

    // An unknown comparison keeps the one chosen before.
    run ("s = Engine.createUnorderedStack(); s.setIsEventStack(true, s.NoteNumberAndVelocity); s.setIsEventStack(true, 9);"
         "s.insert(note(1, 64, 90, 1));");
    // This probe shares only note number and velocity with the stored event; its channel and
    // timestamp differ, so a stricter comparison would not find it.
    EXPECT_TRUE ((bool) eval ("s.contains(note(4, 64, 90, 3))"));

    // Events go in through holders only, and a stored one comes out whole.
    EXPECT_FALSE ((bool) eval ("s.insert(5)"));
    EXPECT_FALSE ((bool) eval ("s.insert(note(1, 64, 90, 1))")) << "stored already";
    EXPECT_TRUE ((bool) eval ("s.storeEvent(0, h)"));
    // The timestamp plays no part in the chosen comparison, so reading 1 * 10 here shows that
    // fields outside it are stored too.
    EXPECT_EQ ((int) eval ("h.getTimestamp()"), 10);
    EXPECT_FALSE ((bool) eval ("s.storeEvent(1, h)"));
    // Eight samples would be room enough for the single event, so the refusal comes from the
    // stack's mode and not from the size.
    EXPECT_FALSE ((bool) eval ("s.copyTo(Buffer.create(8))")) << "no buffer for events";

    // The target stack has to be in event mode before the copy; the last check below shows a
    // number stack being turned down.
    run ("var copies = []; s.copyTo(copies); var other = Engine.createUnorderedStack(); other.setIsEventStack(true, 0);");
    EXPECT_EQ ((int) eval ("copies[0].getNoteNumber()"), 64);
    EXPECT_TRUE ((bool) eval ("s.copyTo(other)"));
    EXPECT_EQ ((int) eval ("other.size()"), 1);
    EXPECT_FALSE ((bool) eval ("s.copyTo(Engine.createUnorderedStack())")) << "a number stack";
}

TEST (UnorderedStackEvents, TheEventIdComparisonTakesTheWholeEventOut)
{
    const juce::ReferenceCountedObjectPtr<ScriptUnorderedStack> stack (new ScriptUnorderedStack (nullptr));
    const juce::ReferenceCountedObjectPtr<ScriptingMessageHolder> holder (new ScriptingMessageHolder (nullptr));
    // One holder serves all three inserts and the probe. The stack must copy the event out of it,
    // or refilling the holder would change what was stored before.
    const juce::var holderValue (holder.get());

    stack->setIsEventStack (true, ScriptUnorderedStack::EventId);

    for (uint16_t id : { 5, 7, 9 })
    {
        // Note and timestamp are derived from the id, so a returned event can be recognised: id 7
        // gives note 57 and timestamp 700.
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (50 + id), 100);
        e.setEventId (id);
        e.setTimestamp (id * 100);
        holder->setMessage (e);
        ASSERT_TRUE (stack->insert (holderValue));
    }

    // Only the id is set on the probe, so the note and timestamp found in the holder afterwards
    // can only have come from the stack.
    KobuEvent probe;
    probe.setEventId (7);
    holder->setMessage (probe);

    // On the audio thread: no heap call for a search with a built-in comparison.
    ScopedAllocationCounter heapCalls;
    // The result and the count are taken before any EXPECT runs, because the test macros may
    // allocate themselves and would spoil the count.
    const auto removed = stack->removeIfEqual (holderValue);
    const auto numHeapCalls = heapCalls.getCount();

    EXPECT_TRUE (removed);
    EXPECT_EQ (numHeapCalls, 0);
    EXPECT_EQ (holder->getMessage().getNoteNumber(), 57);
    EXPECT_EQ (holder->getMessage().getTimestamp(), 700);
    EXPECT_EQ (stack->size(), 2);
    EXPECT_EQ (stack->getEvent (1).getEventId(), 9) << "the last one took the gap";
}

TEST (UnorderedStackDebug, TheValueTextCountsTheActiveStoreAndEntriesReadTheNumbers)
{
    juce::ReferenceCountedObjectPtr<ScriptUnorderedStack> stack (new ScriptUnorderedStack (nullptr));
    stack->insert (2.5);
    stack->insert (3.5);
    EXPECT_EQ (stack->getValueText(), "Used: 2");
    EXPECT_EQ (stack->getNumChildElements(), 2);

    // The entry is fetched once and kept through the mode change and the release of the stack, so
    // each later check shows what it reads at that moment.
    auto entry = stack->getChildElement (1);
    EXPECT_EQ (entry->getTextForName(), "%PARENT%[1]");
    EXPECT_EQ (entry->getTextForValue(), "3.5");

    // Switching the mode leaves the numbers in place: the text now counts the empty event store,
    // while the number entry still finds 3.5.
    stack->setIsEventStack (true, 0);
    EXPECT_EQ (stack->getValueText(), "Used: 0");
    EXPECT_EQ (entry->getTextForValue(), "3.5") << "in event mode too, the entries read the numbers";
    EXPECT_EQ (stack->getObjectName().toString(), "UnorderedStack");

    // This drops the test's only reference. An entry that kept the stack alive would still answer
    // 3.5; the text of an empty var shows that it doesn't.
    stack = nullptr;
    EXPECT_EQ (entry->getTextForValue(), juce::var().toString());
}

} // namespace kobu::test
