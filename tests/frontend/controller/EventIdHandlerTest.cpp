// Event ids: note-offs find their note-ons, overlapping notes of one key keep their order, and
// an "AllNotesOff" does not orphan the note-offs that follow it.

#include "frontend/controller/EventIdHandler.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    KobuEvent note (KobuEvent::Type type, int channel, int number, int transpose = 0)
    {
        KobuEvent e (type, (uint8_t) channel, (uint8_t) number, 100);
        e.setTransposeAmount (transpose);
        return e;
    }

    // Lets a test write its events in braces and read them back by index after the handler has
    // changed them in place.
    struct Block
    {
        explicit Block (std::initializer_list<KobuEvent> events)
        {
            for (const auto& e : events)
                buffer.appendEvent (e);
        }

        KobuEvent& operator[] (int i) { return buffer.getEvent (i); }
        KobuEventBuffer buffer;
    };
}

TEST (EventIdHandler, NoteOffsTakeIdAndTransposeOfTheirNoteOn)
{
    EventIdHandler handler;
    // The same key sounds on two channels and the note-offs come in reverse, so matching by key
    // alone or by arrival would give the wrong ids.
    Block block { note (KobuEvent::Type::NoteOn, 1, 60, 5), note (KobuEvent::Type::NoteOn, 2, 60),
                  note (KobuEvent::Type::NoteOff, 2, 60), note (KobuEvent::Type::NoteOff, 1, 60) };

    handler.handleEventIds (block.buffer);

    EXPECT_EQ (block[0].getEventId(), 1);
    EXPECT_EQ (block[1].getEventId(), 2);
    EXPECT_EQ (block[2].getEventId(), 2);
    EXPECT_EQ (block[3].getEventId(), 1);
    // The note-off was built with a transpose of 0; the 5 can only come from its note-on.
    EXPECT_EQ (block[3].getTransposeAmount(), 5);
    EXPECT_FALSE (block[3].isIgnored());
}

TEST (EventIdHandler, OverlappingNotesOfOneKeyEndInOrderAcrossBlocks)
{
    EventIdHandler handler;
    Block first { note (KobuEvent::Type::NoteOn, 1, 64), note (KobuEvent::Type::NoteOn, 1, 64), note (KobuEvent::Type::NoteOn, 1, 64) };
    handler.handleEventIds (first.buffer);
    // Three note-ons of one key are held: the first counts as the normal note, the other two as
    // overlapping.
    EXPECT_EQ (handler.getNumOverlappingNotes(), 2);

    Block second { note (KobuEvent::Type::NoteOff, 1, 64), note (KobuEvent::Type::NoteOff, 1, 64), note (KobuEvent::Type::NoteOff, 1, 64),
                   note (KobuEvent::Type::NoteOff, 1, 64) };
    handler.handleEventIds (second.buffer);

    // The oldest note ends first, so the note-offs receive ids 1, 2 and 3 in that order, although
    // they arrive in a later block.
    EXPECT_EQ (second[0].getEventId(), first[0].getEventId());
    EXPECT_EQ (second[1].getEventId(), first[1].getEventId());
    EXPECT_EQ (second[2].getEventId(), first[2].getEventId());

    // The fourth has nothing left to end.
    EXPECT_TRUE (second[3].isIgnored());
    // An unmatched note-off draws a fresh id, and 1 to 3 are already taken by the note-ons.
    EXPECT_EQ (second[3].getEventId(), 4);
    EXPECT_EQ (handler.getNumOverlappingNotes(), 0);
}

TEST (EventIdHandler, NoteOffsAfterAllNotesOffStillFindTheirIds)
{
    EventIdHandler handler;
    Block block { note (KobuEvent::Type::NoteOn, 1, 60), note (KobuEvent::Type::NoteOn, 3, 72),
                  KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0),
                  note (KobuEvent::Type::NoteOff, 3, 72), note (KobuEvent::Type::NoteOn, 1, 60), note (KobuEvent::Type::NoteOff, 1, 60) };

    handler.handleEventIds (block.buffer);

    EXPECT_EQ (block[3].getEventId(), block[1].getEventId());
    EXPECT_FALSE (block[3].isIgnored());

    // The new note of the key sits in the emptied slot and is ended first.
    EXPECT_EQ (block[5].getEventId(), block[4].getEventId());
    // The first note of key 60 is still waiting for its note-off. The one of key 72 has been ended
    // and no longer counts.
    EXPECT_EQ (handler.getNumOverlappingNotes(), 1);
}

TEST (EventIdHandler, ChannelZeroSharesTheFirstRowAndIdsSkipZero)
{
    EventIdHandler handler;

    // Each round spends one id, as the note-off reuses that of its note-on. The 65534 rounds use
    // up 1 to 65534. The handler stays the same throughout, while the block is new each time.
    for (int i = 1; i < 65535; ++i)
    {
        Block b { note (KobuEvent::Type::NoteOn, 1, 1), note (KobuEvent::Type::NoteOff, 1, 1) };
        handler.handleEventIds (b.buffer);
    }

    EXPECT_EQ (handler.getNextId(), 65535);

    Block block { note (KobuEvent::Type::NoteOn, 0, 10), note (KobuEvent::Type::NoteOn, 5, 11), note (KobuEvent::Type::NoteOff, 1, 10) };
    handler.handleEventIds (block.buffer);

    EXPECT_EQ (block[0].getEventId(), 65535);
    // After 65535, the largest 16-bit value, counting goes on at 1 and leaves out 0.
    EXPECT_EQ (block[1].getEventId(), 1);
    // The note-on came on channel 0 and this note-off on channel 1, yet they match, because both
    // channels use the same row.
    EXPECT_EQ (block[2].getEventId(), 65535);
}

} // namespace kobu
