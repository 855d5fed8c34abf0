#pragma once

#include <atomic>
#include <cstdint>

namespace kobu
{

/** The sample offset within its block of the MIDI player's last play, record or stop.

    A command on any thread sets it; the audio block that used it clears it once it is done,
    so that the next block starts at its own sample 0. The clear only holds when no command
    set an offset since the block read it, not even the same one: a restart at the very offset
    the block used (a play at sample 5 that meets a block that began with a play at 5) keeps
    its offset. The offset and a count of the commands are one word, so the block's clear sees
    every command in between.
*/
class MidiCommandOffset
{
public:
    /** What a block reads: the offset and the command that set it. */
    struct Reading
    {
        int offset = 0;
        std::uint32_t command = 0;
    };

    /** A command sets the offset (any thread). */
    void set (int sampleOffset) noexcept
    {
        auto word = value.load (std::memory_order_acquire);

        while (! value.compare_exchange_weak (word, pack (sampleOffset, commandOf (word) + 1u), std::memory_order_acq_rel))
        {
        }
    }

    /** The offset as the block begins (audio thread). */
    Reading read() const noexcept
    {
        const auto word = value.load (std::memory_order_acquire);
        return { offsetOf (word), commandOf (word) };
    }

    /** The block is done with the offset it read: 0 from now on, unless a command set one
        since the reading. True when it was cleared.
    */
    bool clearIfUnchangedSince (Reading r) noexcept
    {
        auto expected = pack (r.offset, r.command);
        return value.compare_exchange_strong (expected, pack (0, r.command), std::memory_order_acq_rel);
    }

    int getOffset() const noexcept                  { return read().offset; }

private:
    static std::uint64_t pack (int offset, std::uint32_t command) noexcept
    {
        return ((std::uint64_t) command << 32) | (std::uint64_t) (std::uint32_t) offset;
    }

    static int offsetOf (std::uint64_t word) noexcept               { return (int) (std::uint32_t) (word & 0xffffffffu); }
    static std::uint32_t commandOf (std::uint64_t word) noexcept    { return (std::uint32_t) (word >> 32); }

    std::atomic<std::uint64_t> value { 0 };
};

} // namespace kobu
