#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vantra::routing
{

/** Values per note event id (folded to 1,024 rows) and slot (folded to 16). */
struct EventDataStorage
{
    static constexpr int numRows = 1024;
    static constexpr int numSlots = 16;

    struct Entry
    {
        juce::uint16 eventId = 0;
        double value = 0.0;
    };

    /** The last entry written: event id, slot index (as the writer holds it), value. */
    struct LastWrite
    {
        juce::uint16 eventId = 0;
        juce::uint8 slot = 0;
        double value = 0.0;
    };

    std::array<std::array<Entry, numSlots>, numRows> table {};
    LastWrite lastWrite;

    /** Writes an entry and then the last-write record. */
    void write (juce::uint16 eventId, juce::uint8 slot, double value) noexcept
    {
        auto& e = table[(size_t) (eventId & (numRows - 1))][(size_t) (slot & (numSlots - 1))];
        e.eventId = eventId;
        e.value = value;
        lastWrite = { eventId, slot, value };
    }
};

} // namespace vantra::routing
