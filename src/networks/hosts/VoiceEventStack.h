#pragma once

#include "update/events/KobuEvent.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/PolyHandler.h"

#include <array>
#include <atomic>

namespace brel::Types
{

/** The voices that a polyphonic host drives through one network: a fixed table of the voice
    index and the note-on that started each voice.

    A single network object serves every voice of its host; the host tells it which voice a
    call is about through its voice handler, which the network's nodes read. startVoice()
    resets the network for a new voice and hands it the note-on; forwardEvent() delivers every
    later event to the voices it concerns (a NoteOff to the voices of its event id, a
    controller to the voices of its channel, an all-notes-off as one NoteOff per voice). The network ends a voice by asking the host, which then removes it.

    At most maxNumVoices voices are kept. A start beyond them is refused: nothing is
    overwritten, the network does not hear of that voice, and the refusal is counted so that
    the host can report it (once, from the message thread; see takeRefusalReport()).

    Threads: every operation except the counts runs on the audio thread. The counts may be read
    anywhere.

    @code
    stack.startVoice (node, handler, voiceIndex, noteOn);   // false when the table is full
    stack.forwardEvent (node, handler, noteOff);
    stack.removeVoice (voiceIndex);                         // when the network ended it
    @endcode
*/
class VoiceEventStack
{
public:
    static constexpr int numEntries = 256;
    static constexpr int maxNumVoices = 255;

    /** One stored voice. */
    struct Entry
    {
        int voiceIndex = 0;
        kobu::KobuEvent startEvent;
    };

    VoiceEventStack() = default;

    /** Stores the voice, resets the network for it and sends it the start event. Returns false,
        and counts the refusal, when maxNumVoices voices are stored already.
    */
    bool startVoice (vantra::OpaqueNode& node, PolyHandler& handler, int voiceIndex, const kobu::KobuEvent& startEvent) noexcept;

    /** Delivers an event to the voices it concerns (see the class). NoteOns reach nobody:
        they enter the network through startVoice().
    */
    void forwardEvent (vantra::OpaqueNode& node, PolyHandler& handler, const kobu::KobuEvent& e) noexcept;

    /** Removes the first entry of the voice (the last entry takes its place); nothing for a
        voice that is not stored.
    */
    void removeVoice (int voiceIndex) noexcept;

    /** Removes the voices that an end concerns without the network hearing of it: those
        started by a NoteOff's event id, or every voice for an all-notes-off. Other events
        remove nothing.
    */
    void removeVoicesEndedBy (const kobu::KobuEvent& e) noexcept;

    bool containsVoice (int voiceIndex) const noexcept;

    /** Forgets every voice (the refusal count stays). */
    void clear() noexcept;

    int getNumActiveVoices() const noexcept             { return count.load (std::memory_order_relaxed); }

    /** The stored entry at a position below getNumActiveVoices(). */
    const Entry& getEntry (int index) const noexcept    { return entries[(size_t) index]; }

    /** The number of starts refused because the table was full. */
    int getNumRefusedStarts() const noexcept            { return numRefusedStarts.load (std::memory_order_relaxed); }

    /** The refusal count the first time it is asked for after a refusal, 0 on every other call:
        the host's report of a full table is made once.
    */
    int takeRefusalReport() noexcept;

private:
    void deliver (vantra::OpaqueNode& node, PolyHandler& handler, int voiceIndex, const kobu::KobuEvent& e) noexcept;

    std::array<Entry, numEntries> entries {};
    std::atomic<int> count { 0 };
    std::atomic<int> numRefusedStarts { 0 };
    std::atomic<bool> refusalReported { false };

    JUCE_DECLARE_NON_COPYABLE (VoiceEventStack)
};

} // namespace brel::Types
