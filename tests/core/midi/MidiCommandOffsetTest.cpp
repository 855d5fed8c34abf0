// The sample offset of the MIDI player's last transport command: the block that used it
// clears it, unless a command set one since it read it, the same offset included.

#include "core/midi/MidiCommandOffset.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

TEST (MidiCommandOffset, TheBlockClearsOnlyTheOffsetItRead)
{
    const struct
    {
        const char* what;
        std::function<void (MidiCommandOffset&)> commandDuringTheBlock;
        bool cleared;
        int offsetAfter;
    } cases[] = {
        { "no command", [] (MidiCommandOffset&) {}, true, 0 },
        { "a restart at the same offset", [] (MidiCommandOffset& o) { o.set (5); }, false, 5 },
        { "a command at another offset", [] (MidiCommandOffset& o) { o.set (9); }, false, 9 },
        { "a command at sample 0", [] (MidiCommandOffset& o) { o.set (0); }, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiCommandOffset offset;
        offset.set (5);

        const auto reading = offset.read();
        EXPECT_EQ (reading.offset, 5);

        c.commandDuringTheBlock (offset);
        EXPECT_EQ (offset.clearIfUnchangedSince (reading), c.cleared);
        EXPECT_EQ (offset.getOffset(), c.offsetAfter);
    }
}

TEST (MidiCommandOffset, AClearedOffsetIsSetAgainByTheNextCommand)
{
    MidiCommandOffset offset;
    EXPECT_EQ (offset.getOffset(), 0);

    offset.set (17);
    ASSERT_TRUE (offset.clearIfUnchangedSince (offset.read()));
    EXPECT_EQ (offset.getOffset(), 0);

    // A block that reads the cleared offset and clears it again changes nothing.
    EXPECT_TRUE (offset.clearIfUnchangedSince (offset.read()));

    offset.set (17);
    EXPECT_EQ (offset.getOffset(), 17) << "the same offset as the one cleared before";
}

} // namespace kobu::test
