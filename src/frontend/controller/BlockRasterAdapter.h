#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "update/RealtimeContext.h"
#include "update/events/KobuEventBuffer.h"

namespace kobu
{

class MainController;

/** Adapts every host block to what the engine renders.

    The engine renders whole multiples of 8 samples (its modulation runs at one value per 8
    samples) and at most the prepared block size. The adapter

    - splits a host block longer than the prepared size into chunks;
    - renders a block whose length is not a multiple of 8 rounded up, into a work buffer of its
      own, writes what belongs to this block to the host and carries the rest (at most 7
      samples per channel) over to the start of the next block;
    - absorbs a block that the carried samples cover completely: it outputs them and keeps the
      block's events for the next rendered block.

    So the output stays continuous whatever the host's block sizes, and the engine never writes
    past the host's buffer.

    Events stay in the block the host delivered them in, at their positions there, and the
    engine's raster puts them on its 8-sample steps: an event at t plays at t - (t mod 8), or 8
    later when t mod 8 is 5 or more, moved back by 8 when that reaches the end of the block (so
    up to 4 samples early, or 3 late, and never in a later block). A block rendered ahead takes
    its host events at their positions too, capped at the samples that reach the host in it;
    the events of an absorbed block wait, at their positions in it, for the next rendered
    block, which takes its own host events moved by the absorbed block's length. So an event
    lands within a few samples of its place, on the raster of the block that renders it; which
    samples those are depends on how the host cuts the stream. Everything it needs is allocated
    by prepare(); the audio path allocates nothing.

    The host's MIDI list receives MIDI on the audio thread (a rebuilt block's events, the output
    of a split block, the engine's MIDI output). A list that the host never sized would grow
    there, so the first host block swaps a reserved storage into the host's list (its events
    kept) and the adapter keeps the host's storage instead. As long as the host hands over the
    same list, it still holds that storage and nothing happens; a host that changes lists gets
    a reserve again after the next preparation, and until then its block is worked on in a list
    of the adapter's and handed back as far as it fits into the room the host's list had. No
    MIDI list grows on the audio thread: events beyond a list's room are dropped.
*/
class BlockRasterAdapter
{
public:
    /** The engine's render raster in samples. */
    static constexpr int raster = 8;

    /** The room (bytes) of every MIDI list that the engine writes into on the audio thread: 256
        events of up to 8 bytes of message data with their headers. A list handed to the main
        controller's audio callback directly must have this much room (MidiBuffer::ensureSize).
    */
    static constexpr int midiRoomBytes = 256 * 16;

    /** The most channels that rendering ahead carries over; further host channels of a
        delayed block are cleared.
    */
    static constexpr int maxNumChannels = 16;

    explicit BlockRasterAdapter (MainController& owner);

    /** Sizes the work buffer for blocks of up to maxSamples (a multiple of 8). Call it while the
        audio thread is kept out (the controller's preparation holds the audio lock).
    */
    void prepare (int maxSamples);

    /** Adapts and renders one host block in place; the host MIDI is consumed and the block's
        MIDI output is left in the MIDI buffer.
    */
    void processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) KOBU_NONBLOCKING;

    /** The samples rendered ahead that the next block starts with (0 to 7). */
    int getNumCarriedSamples() const noexcept       { return numCarried; }

    /** The events of absorbed blocks that wait for the next rendered block, sorted by their
        positions in the blocks they came in (at most 256; later ones are dropped).
    */
    const KobuEventBuffer& getStoredEvents() const noexcept { return storedEvents; }

    /** The length of the last absorbed block that had events: the next rendered block's host
        events move by it (0 when no events wait).
    */
    int getShift() const noexcept                   { return shift; }

private:
    /** True when the list surely has midiRoomBytes of room. */
    bool hasRoomForEngineMidi (const juce::MidiBuffer& midi) const noexcept;

    /** Splits or rasters a block whose MIDI list has midiRoomBytes of room. */
    void processWithRoom (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Steps 2 to 4 for a block that is not longer than the prepared size. */
    void processRasteredBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Replaces the block's MIDI by the stored events (at their positions) followed by the
        host events moved by the shift and capped at the limit; empties the stored events and
        sets the shift to 0.
    */
    void rebuildMidi (juce::MidiBuffer& midi, int limit);

    /** Outputs carried samples of an absorbed block and stores its events. */
    void absorbBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Gives the host's MIDI list the reserved storage unless it holds it (or more) already. */
    void lendStorageToHostMidi (juce::MidiBuffer& midi) noexcept;

    MainController& mc;

    juce::MidiBuffer chunkMidi, rebuiltMidi, splitOutputMidi, foreignMidi;

    KobuEventBuffer storedEvents;
    int shift = 0;

    // The storage that goes to the host's MIDI list, and the one the host's list holds now.
    juce::MidiBuffer hostMidiReserve;
    const juce::uint8* lentMidiStorage = nullptr;
    bool hostMidiReserveLent = false;

    float carried[maxNumChannels][raster] = {};
    int numCarried = 0;

    juce::AudioBuffer<float> workBuffer;

    JUCE_DECLARE_NON_COPYABLE (BlockRasterAdapter)
};

} // namespace kobu
