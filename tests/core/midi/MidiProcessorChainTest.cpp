// The MIDI processor chain: the per-event pass, whole-buffer processors, the future-event
// buffer, attached notes, and the block steps as a sound generator drives them.

#include "core/modules/ModuleTestHelpers.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

using Type = KobuEvent::Type;

// Fixture whose generator and chain are built anew for each test, so no stored future event,
// attachment or processor carries over. Tests either feed the chain directly with
// processKobuEvent() and addEventToBuffer(), or run whole block steps through gen.renderBlock().
class MidiChainTest : public ModuleTreeTest
{
protected:
    TestSoundGenerator gen { &mc, "Synth" };
    // A reference into gen, so it must stay declared after it: members are initialised in
    // declaration order.
    MidiProcessorChain& chain = gen.getMidiChain();
};

// Feeds single events to the per-event pass. The note must come through equal to its copy, while
// the timer event is marked ignored although the processor that would take it is never called.
TEST_F (MidiChainTest, BypassedChainOnlyStopsTimerEvents)
{
    auto* a = gen.addMidiProcessor ("TestA", "A");
    chain.setBypassed (true);

    auto note = makeEvent (Type::NoteOn, 1, 60, 0);
    const auto before = note;
    chain.processKobuEvent (note);
    EXPECT_EQ (note, before);

    auto timer = makeEvent (Type::TimerEvent, 0, 0, 0);
    chain.processKobuEvent (timer);
    EXPECT_TRUE (timer.isIgnored());
    EXPECT_EQ (a->numSeen, 0);
}

TEST_F (MidiChainTest, BypassedProcessorSwallowsOnlyTheTimerEventsOfItsOwnSlot)
{
    auto* script = gen.addMidiProcessor ("TestA", "Script");
    auto* later = gen.addMidiProcessor ("TestB", "Later");
    script->setTimerSlot (2);
    script->setBypassed (true);

    // For a timer event the channel argument carries the slot, so these two are for slots 2 and 1.
    // The script owns slot 2.
    auto slot2 = makeEvent (Type::TimerEvent, 2, 0, 0);
    auto slot1 = makeEvent (Type::TimerEvent, 1, 0, 0);
    chain.processKobuEvent (slot2);
    chain.processKobuEvent (slot1);

    EXPECT_TRUE (slot2.isIgnored());
    EXPECT_FALSE (slot1.isIgnored());
    EXPECT_EQ (script->numSeen, 0);
    // A count of one proves both halves: the event of slot 1 passed the bypassed script, and the
    // swallowed event of slot 2 went no further.
    ASSERT_EQ (later->numSeen, 1);
    EXPECT_EQ (later->seen[0].getChannel(), 1);
}

TEST_F (MidiChainTest, IgnoredEventReachesNoLaterProcessor)
{
    auto* first = gen.addMidiProcessor ("TestA", "First");
    auto* second = gen.addMidiProcessor ("TestB", "Second");
    first->ignoreEverything = true;

    auto note = makeEvent (Type::NoteOn, 1, 60, 0);
    chain.processKobuEvent (note);

    EXPECT_EQ (first->numSeen, 1);
    EXPECT_EQ (second->numSeen, 0);
}

// W1 is added last but lands before A and B. W2 then goes behind W1 and still before A, so the
// leading group keeps its own order of insertion.
TEST_F (MidiChainTest, WholeBufferProcessorsJoinTheLeadingGroup)
{
    gen.addMidiProcessor ("TestA", "A");
    gen.addMidiProcessor ("TestB", "B");
    auto* w1 = gen.addMidiProcessor ("TestWhole", "W1");
    EXPECT_EQ (childIds (chain), (std::vector<std::string> { "W1", "A", "B" }));

    gen.addMidiProcessor ("TestWhole", "W2");
    EXPECT_EQ (childIds (chain), (std::vector<std::string> { "W1", "W2", "A", "B" }));
    EXPECT_EQ (chain.getNumWholeBufferProcessors(), 2);

    // The block has no events, yet a whole-buffer processor is still called once for it.
    KobuEventBuffer events;
    gen.renderBlock (events, 64);
    EXPECT_EQ (w1->numWholeBufferCalls, 1);

    chain.getHandler()->remove (w1);
    EXPECT_EQ (chain.getNumWholeBufferProcessors(), 1);
}

// The events share timestamp 100 and carry their insertion index as id, so ids that still count up
// from 0 show that equal times keep the order they were added in.
TEST_F (MidiChainTest, FutureBufferKeepsOrderAndDropsWhenFull)
{
    for (int i = 0; i < KobuEventBuffer::bufferSize; ++i)
        chain.addEventToBuffer (makeEvent (Type::Controller, 1, i % 128, 100, (uint16_t) i));

    // At time 0 this one would sort to the front if it were taken, and the id check would fail at
    // index 0. It has to be a controller, because a note-off may take the slot of another event in
    // a full buffer.
    chain.addEventToBuffer (makeEvent (Type::Controller, 1, 1, 0, 9999));

    const auto& future = chain.getFutureEventBuffer();
    ASSERT_EQ (future.getNumUsed(), KobuEventBuffer::bufferSize);

    for (int i = 0; i < future.getNumUsed(); ++i)
        EXPECT_EQ (future.getEvent (i).getEventId(), i);
}

// One row of the test below. The note-on lies at sample 200, and noteOffTime is set before or
// after that.
struct NoteOffCase
{
    bool fixMode;
    int noteOffTime;
    // Counts ignored events too: the 1 in the first row is the cancelled note-on, which keeps its
    // slot and is only marked ignored.
    int expectedStored;
    bool noteOnIgnored;
};

TEST_F (MidiChainTest, NoteOffBeforeItsDelayedNoteOn)
{
    const NoteOffCase cases[] =
    {
        { true, 100, 1, true },     // the note-off cancels the later note-on and is dropped
        { false, 100, 2, false },   // without the fix both are kept
        { true, 300, 2, false }     // a note-on that is not later stays
    };

    for (const auto& c : cases)
    {
        // A generator for each row, since events stored for one row would count in the next.
        TestSoundGenerator g (&mc, "G");
        auto& ch = g.getMidiChain();
        ch.setFixNoteOnAfterNoteOff (c.fixMode);

        // Both events carry id 7, which marks them as one note. The note-on must be stored first,
        // as the note-off can only cancel what is already in the buffer.
        ch.addEventToBuffer (makeEvent (Type::NoteOn, 1, 60, 200, 7));
        ch.addEventToBuffer (makeEvent (Type::NoteOff, 1, 60, c.noteOffTime, 7));

        EXPECT_EQ (ch.getFutureEventBuffer().getNumUsed(), c.expectedStored);

        for (const auto& e : ch.getFutureEventBuffer())
        {
            if (e.isNoteOn())
            {
                EXPECT_EQ (e.isIgnored(), c.noteOnIgnored);
            }
        }
    }
}

TEST_F (MidiChainTest, BlockStepsMoveEventsBetweenBlockAndFuture)
{
    auto* p = gen.addMidiProcessor ("TestA", "P");

    chain.addEventToBuffer (makeEvent (Type::NoteOn, 1, 61, 40, 1));    // due in this block
    chain.addEventToBuffer (makeEvent (Type::NoteOn, 1, 62, 100, 2));   // due in the next

    KobuEventBuffer events;
    events.addEvent (makeEvent (Type::NoteOn, 1, 60, 8, 3));
    events.addEvent (makeEvent (Type::Controller, 1, 1, 70, 4));        // beyond this block

    // With 64 samples a block, the stored note-on at 40 is due and joins the block with its time
    // unchanged. The controller at 70 leaves the block for the future buffer.
    gen.renderBlock (events, 64);

    ASSERT_EQ (events.getNumUsed(), 2);
    EXPECT_EQ (events.getEvent (0).getEventId(), 3);
    EXPECT_EQ (events.getEvent (1).getEventId(), 1);
    EXPECT_EQ (events.getEvent (1).getTimestamp(), 40);

    // Processed: the block's own events, not the future ones yet.
    ASSERT_EQ (p->numSeen, 2);
    EXPECT_EQ (p->seen[1].getEventId(), 4);

    // Times are now counted from the next block: 70 - 64 = 6 and 100 - 64 = 36. The controller was
    // stored after the note-on but comes first, because the buffer is sorted by time.
    const auto& future = chain.getFutureEventBuffer();
    ASSERT_EQ (future.getNumUsed(), 2);
    EXPECT_EQ (future.getEvent (0).getEventId(), 4);
    EXPECT_EQ (future.getEvent (0).getTimestamp(), 6);
    EXPECT_EQ (future.getEvent (1).getEventId(), 2);
    EXPECT_EQ (future.getEvent (1).getTimestamp(), 36);

    // Both times lie below 64, so this block takes the two events and leaves the future buffer
    // empty.
    KobuEventBuffer next;
    gen.renderBlock (next, 64);
    ASSERT_EQ (next.getNumUsed(), 2);
    EXPECT_EQ (next.getEvent (0).getTimestamp(), 6);
    EXPECT_EQ (next.getEvent (1).getTimestamp(), 36);
    EXPECT_TRUE (chain.getFutureEventBuffer().isEmpty());
}

TEST_F (MidiChainTest, DueFutureEventsThatAFullBlockCannotTakeComeAtTheStartOfTheNext)
{
    // A delayed note-off falls due in a block whose buffer is already full.
    chain.addEventToBuffer (makeEvent (Type::NoteOff, 1, 60, 10, 7));

    KobuEventBuffer events;

    // These events all lie at sample 0 and fill the buffer to its last slot, so the note-off due
    // at 10 finds no room.
    for (int i = 0; i < KobuEventBuffer::bufferSize; ++i)
        events.addEvent (makeEvent (Type::Controller, 1, 1, 0, (uint16_t) (100 + i)));

    gen.renderBlock (events, 64);
    ASSERT_EQ (events.getNumUsed(), KobuEventBuffer::bufferSize);

    for (const auto& e : events)
        EXPECT_FALSE (e.isNoteOff());

    // It is not lost: the next block starts with it.
    KobuEventBuffer next;
    gen.renderBlock (next, 64);
    ASSERT_EQ (next.getNumUsed(), 1);
    EXPECT_TRUE (next.getEvent (0).isNoteOff());
    EXPECT_EQ (next.getEvent (0).getEventId(), 7);
    // The note-off is overdue by now (10 - 64 = -54), so its time is raised to 0, the earliest
    // place in the block.
    EXPECT_EQ (next.getEvent (0).getTimestamp(), 0);
}

TEST_F (MidiChainTest, ANoteOffThatFindsTheFutureBufferFullTakesTheSlotOfAnEventThatCanGo)
{
    // The buffer is filled with one kind of event (one of them ignored where the case says),
    // then a note-off or a controller comes.
    struct Case
    {
        const char* what;
        Type filler;
        bool oneIgnored;
        Type added;
        bool stored;
    };

    // Controllers, pitch bends and ignored events can give up their slot, and only to a note-off.
    // Sounding notes depend on their note-ons and note-offs, so neither is displaced, even where
    // that means the new note-off is not stored.
    const Case cases[] = {
        { "a note-off replaces the latest controller", Type::Controller, false, Type::NoteOff, true },
        { "a note-off replaces a pitch bend", Type::PitchBend, false, Type::NoteOff, true },
        { "a note-off replaces an ignored note-on first", Type::NoteOn, true, Type::NoteOff, true },
        { "no note-on or note-off makes room", Type::NoteOn, false, Type::NoteOff, false },
        { "a controller is dropped", Type::Controller, false, Type::Controller, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A chain of its own for each row, filled directly and never rendered, so the times stay
        // as they were added.
        MidiProcessorChain fresh (&mc, "Chain", &gen);

        for (int i = 0; i < KobuEventBuffer::bufferSize; ++i)
        {
            // Times rise from 100, so the event added later at 50 sorts before all of them. Ids
            // start at 1000 and cannot be mistaken for its id 7.
            auto e = makeEvent (c.filler, 1, 1 + i % 100, 100 + i, (uint16_t) (1000 + i));

            if (c.oneIgnored && i == 10)
                e.ignoreEvent (true);

            fresh.addEventToBuffer (e);
        }

        ASSERT_TRUE (fresh.getFutureEventBuffer().isFull());
        fresh.addEventToBuffer (makeEvent (c.added, 1, 60, 50, 7));

        const auto& future = fresh.getFutureEventBuffer();
        EXPECT_EQ (future.getNumUsed(), KobuEventBuffer::bufferSize);

        // The tallies tell who gave way: withId finds the added event, ofFiller shows how many of
        // the original kind remain, and ignored shows whether the marked event is still there.
        int withId = 0, ignored = 0, ofFiller = 0;
        bool sorted = true;

        for (int i = 0; i < future.getNumUsed(); ++i)
        {
            const auto& e = future.getEvent (i);
            withId += e.getEventId() == 7 ? 1 : 0;
            ignored += e.isIgnored() ? 1 : 0;
            ofFiller += e.getType() == c.filler ? 1 : 0;
            sorted = sorted && (i == 0 || future.getEvent (i - 1).getTimestamp() <= e.getTimestamp());
        }

        EXPECT_EQ (withId, c.stored ? 1 : 0);
        EXPECT_TRUE (sorted);

        if (c.stored)
        {
            EXPECT_EQ (future.getEvent (0).getEventId(), 7) << "it is due first";
            // In the rows that store the event, the filler is of another type than the note-off,
            // so one less than the buffer size means exactly one filler was replaced.
            EXPECT_EQ (ofFiller, KobuEventBuffer::bufferSize - 1);
            EXPECT_EQ (ignored, 0) << "an ignored event goes before any other";
        }
    }
}

// Events join the block at two stages: W adds a controller at 16 in the whole-buffer step, and P
// adds a note-off at 32 while the per-event pass is running. P must see both, so the pass has to
// take in events that arrive after it began.
TEST_F (MidiChainTest, EventsAddedDuringTheBlockAreProcessedToo)
{
    auto* w = gen.addMidiProcessor ("TestWhole", "W");
    auto* p = gen.addMidiProcessor ("TestA", "P");
    w->eventToAddPerBlock = makeEvent (Type::Controller, 1, 7, 16, 5);

    KobuEventBuffer events;
    events.addEvent (makeEvent (Type::NoteOn, 1, 60, 0, 1));

    int added = 0;
    // The callback holds references to events and added, so P must not run once these locals are
    // gone. The counter lets the first note-on alone add a note-off.
    p->onEvent = [&] (KobuEvent& e)
    {
        if (e.isNoteOn() && added++ == 0)
            events.addEvent (makeEvent (Type::NoteOff, 1, 60, 32, 1));
    };

    gen.renderBlock (events, 64);

    ASSERT_EQ (p->numSeen, 3);
    EXPECT_TRUE (p->seen[0].isNoteOn());
    EXPECT_TRUE (p->seen[1].isController());
    EXPECT_TRUE (p->seen[2].isNoteOff());
}

// The note-on at 200 lies beyond the first block: P sees it there at once, then it is stored at
// 200 - 64 = 136. The note-off with the same id comes at 8 in the second block, before that time,
// so the two cancel each other.
TEST_F (MidiChainTest, NoteOffCancelsItsDelayedNoteOnInTheFuture)
{
    auto* p = gen.addMidiProcessor ("TestA", "P");
    chain.setFixNoteOnAfterNoteOff (true);

    KobuEventBuffer first;
    first.addEvent (makeEvent (Type::NoteOn, 1, 60, 200, 9));
    gen.renderBlock (first, 64);   // the note-on is 136 samples ahead now

    KobuEventBuffer second;
    second.addEvent (makeEvent (Type::NoteOff, 1, 60, 8, 9));
    gen.renderBlock (second, 64);

    // Both events are marked ignored and stay in their buffers: the note-off in the block, the
    // note-on in the future buffer, where 136 is not yet due.
    EXPECT_TRUE (second.getEvent (0).isIgnored());
    ASSERT_EQ (chain.getFutureEventBuffer().getNumUsed(), 1);
    EXPECT_TRUE (chain.getFutureEventBuffer().getEvent (0).isIgnored());
    EXPECT_EQ (p->numSeen, 1);   // only the first block's note-on
}

TEST_F (MidiChainTest, AttachedNotesEndWithTheirNote)
{
    // Attaching is refused until the mode is switched on, and the exact wording of the message is
    // checked here, so a change of the text must be made in both places.
    EXPECT_EQ (chain.attachNote (1, 2).getErrorMessage(), "You must call setFixNoteOnAfterNoteOff() before calling this method");

    chain.setFixNoteOnAfterNoteOff (true);
    EXPECT_TRUE (chain.attachNote (1, 2).wasOk());
    EXPECT_TRUE (chain.attachNote (1, 3).wasOk());

    KobuEventBuffer events;
    events.addEvent (makeEvent (Type::NoteOff, 1, 60, 16, 1));
    events.addEvent (makeEvent (Type::NoteOn, 1, 64, 32, 4));
    // The note-off of note 1 brings note-offs for 2 and 3 with it, in the order they were
    // attached. They take its time, 16, and so stand before the note-on at 32: two events go in
    // and four come out.
    gen.renderBlock (events, 64);

    ASSERT_EQ (events.getNumUsed(), 4);
    const uint16_t ids[] = { 1, 2, 3, 4 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (events.getEvent (i).getEventId(), ids[i]);

    EXPECT_TRUE (events.getEvent (1).isNoteOff());
    EXPECT_TRUE (events.getEvent (1).isArtificial());
    EXPECT_EQ (events.getEvent (2).getTimestamp(), 16);

    // The attachment is used once.
    KobuEventBuffer again;
    again.addEvent (makeEvent (Type::NoteOff, 1, 60, 0, 1));
    gen.renderBlock (again, 64);
    EXPECT_EQ (again.getNumUsed(), 1);

    chain.setFixNoteOnAfterNoteOff (false);
    EXPECT_FALSE (chain.attachNote (1, 2).wasOk());
}

// The setup sends events down several paths: one added by W, a note-off with an attached note, a
// timer event beyond the block and a stored note-on that becomes due in the second block (100 - 64
// = 36).
TEST_F (MidiChainTest, RenderingABlockAllocatesNothing)
{
    gen.addMidiProcessor ("TestWhole", "W")->eventToAddPerBlock = makeEvent (Type::Controller, 1, 7, 16);
    gen.addMidiProcessor ("TestA", "A");
    chain.setFixNoteOnAfterNoteOff (true);
    chain.attachNote (1, 2);
    chain.addEventToBuffer (makeEvent (Type::NoteOn, 1, 62, 100, 5));

    KobuEventBuffer events;
    events.addEvent (makeEvent (Type::NoteOn, 1, 60, 0, 1));
    events.addEvent (makeEvent (Type::NoteOff, 1, 60, 40, 1));
    events.addEvent (makeEvent (Type::TimerEvent, 0, 0, 80));

    // Counting starts after the setup, because adding processors may allocate. The second call
    // gets the buffer as the first left it.
    ScopedAllocationCounter allocations;
    gen.renderBlock (events, 64);
    gen.renderBlock (events, 64);
    EXPECT_EQ (allocations.getCount(), 0);
}

} // namespace kobu::test
