#include "frontend/controller/BlockRasterAdapter.h"

#include "frontend/controller/MainController.h"

#include "update/events/CappedMidiAppender.h"

#include <cstring>

namespace kobu
{

namespace rasterHelpers
{
    static constexpr int midiScratchBytes = BlockRasterAdapter::midiRoomBytes;

    static int roundUpToRaster (int numSamples) noexcept
    {
        return (numSamples + BlockRasterAdapter::raster - 1) / BlockRasterAdapter::raster * BlockRasterAdapter::raster;
    }

}

BlockRasterAdapter::BlockRasterAdapter (MainController& owner)
    : mc (owner)
{
    chunkMidi.ensureSize (rasterHelpers::midiScratchBytes);
    rebuiltMidi.ensureSize (rasterHelpers::midiScratchBytes);
    splitOutputMidi.ensureSize (rasterHelpers::midiScratchBytes);
    foreignMidi.ensureSize (rasterHelpers::midiScratchBytes);
    hostMidiReserve.ensureSize (rasterHelpers::midiScratchBytes);
}

void BlockRasterAdapter::prepare (int maxSamples)
{
    const auto numSamples = rasterHelpers::roundUpToRaster (juce::jmax (raster, maxSamples));
    workBuffer.setSize (maxNumChannels, numSamples, false, true, true);

    // The scratch lists keep their room; a reserve that went to the host is replaced (the
    // host's old storage it held is freed here, off the audio thread).
    chunkMidi.ensureSize (rasterHelpers::midiScratchBytes);
    rebuiltMidi.ensureSize (rasterHelpers::midiScratchBytes);
    splitOutputMidi.ensureSize (rasterHelpers::midiScratchBytes);
    foreignMidi.ensureSize (rasterHelpers::midiScratchBytes);

    if (hostMidiReserveLent)
    {
        juce::MidiBuffer fresh;
        fresh.ensureSize (rasterHelpers::midiScratchBytes);
        hostMidiReserve.swapWith (fresh);
        hostMidiReserveLent = false;
    }
}

void BlockRasterAdapter::lendStorageToHostMidi (juce::MidiBuffer& midi) noexcept
{
    // The host's list still holds the storage it was given.
    if (lentMidiStorage != nullptr && midi.data.begin() == lentMidiStorage)
        return;

    // A list that holds more than the reserve has more room than the engine writes into it.
    if (hostMidiReserveLent || midi.data.size() > rasterHelpers::midiScratchBytes)
        return;

    // The reserve takes the host's events (it has room for them) and changes places with the
    // host's storage, which the adapter keeps until the next preparation.
    hostMidiReserve.clear();
    hostMidiReserve.data.addArray (midi.data.begin(), midi.data.size());
    midi.swapWith (hostMidiReserve);
    hostMidiReserve.clear();

    lentMidiStorage = midi.data.begin();
    hostMidiReserveLent = true;
}

//==============================================================================
void BlockRasterAdapter::processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto maxSamples = juce::jmin (mc.getMaximumBlockSize(), mc.getOriginalBlockSize());

    if (maxSamples <= 0)
    {
        // Not prepared: there is nothing the engine could render.
        buffer.clear();
        midi.clear();
        return;
    }

    // Everything below may write into the host's list (rebuilt blocks, the split's output, the
    // engine's MIDI output): it gets room for that first.
    lendStorageToHostMidi (midi);

    if (! hasRoomForEngineMidi (midi))
    {
        // A list that could not be given room: the block is worked on in a list of the
        // adapter's, and the host's list gets back what fits into the room it surely has, the
        // bytes it held when it came.
        const auto room = midi.data.size();
        CappedMidiAppender::copy (foreignMidi, midi, rasterHelpers::midiScratchBytes);
        processWithRoom (buffer, foreignMidi);
        CappedMidiAppender::copy (midi, foreignMidi, room);
        return;
    }

    processWithRoom (buffer, midi);
}

bool BlockRasterAdapter::hasRoomForEngineMidi (const juce::MidiBuffer& midi) const noexcept
{
    // The list holds the lent storage, or it holds more than the engine writes into it (so its
    // storage is larger still).
    return (lentMidiStorage != nullptr && midi.data.begin() == lentMidiStorage)
        || midi.data.size() > rasterHelpers::midiScratchBytes;
}

void BlockRasterAdapter::processWithRoom (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();
    const auto maxSamples = juce::jmin (mc.getMaximumBlockSize(), mc.getOriginalBlockSize());

    if (numSamples <= maxSamples)
    {
        processRasteredBlock (buffer, midi);
        return;
    }

    // Split: every chunk goes through the raster on its own, with its own events.
    splitOutputMidi.clear();

    for (int offset = 0; offset < numSamples; offset += maxSamples)
    {
        const auto chunkLength = juce::jmin (maxSamples, numSamples - offset);

        mc.chunkOffset = offset;
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, chunkLength);

        chunkMidi.clear();
        CappedMidiAppender chunkEvents (chunkMidi, rasterHelpers::midiScratchBytes);

        for (const auto m : midi)
            if (m.samplePosition >= offset && m.samplePosition < offset + chunkLength)
                chunkEvents.add (m.data, m.numBytes, m.samplePosition - offset);

        processRasteredBlock (chunk, chunkMidi);

        CappedMidiAppender output (splitOutputMidi, rasterHelpers::midiScratchBytes);

        for (const auto m : chunkMidi)
            output.add (m.data, m.numBytes, m.samplePosition + offset);
    }

    mc.chunkOffset = 0;
    CappedMidiAppender::copy (midi, splitOutputMidi, rasterHelpers::midiScratchBytes);
}

void BlockRasterAdapter::processRasteredBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numCarriedBefore = numCarried;

    if (numCarriedBefore == 0 && numSamples > 0 && numSamples % raster == 0)
    {
        if (! storedEvents.isEmpty())
            rebuildMidi (midi, numSamples);

        mc.processAudioBlock (buffer, midi);
        return;
    }

    if (numSamples == 0 || numSamples <= numCarriedBefore)
    {
        absorbBlock (buffer, midi);
        return;
    }

    // Rendering ahead: the engine renders a whole raster block into the work buffer; the host
    // gets the carried samples, then the new ones, and the rest is carried to the next block.
    const auto numNew = numSamples - numCarriedBefore;
    const auto numToRender = rasterHelpers::roundUpToRaster (numNew);
    const auto pad = numToRender - numNew;

    if (numToRender > workBuffer.getNumSamples())
    {
        // Never happens when prepared; the host gets silence rather than a write past the end.
        buffer.clear();
        midi.clear();
        return;
    }

    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) maxNumChannels);
    juce::AudioBuffer<float> work (workBuffer.getArrayOfWritePointers(), numChannels, numToRender);

    // The host events keep their positions, none beyond the samples that reach the host now.
    if ((! midi.isEmpty() && midi.getLastEventTime() > numNew) || ! storedEvents.isEmpty())
        rebuildMidi (midi, numNew);

    mc.validLength = numNew;
    mc.processAudioBlock (work, midi);
    mc.validLength = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* out = buffer.getWritePointer (c);
        const auto* rendered = work.getReadPointer (c);

        juce::FloatVectorOperations::copy (out, carried[c], numCarriedBefore);
        juce::FloatVectorOperations::copy (out + numCarriedBefore, rendered, numNew);
        juce::FloatVectorOperations::copy (carried[c], rendered + numNew, pad);
    }

    for (int c = numChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    numCarried = pad;
}

void BlockRasterAdapter::absorbBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    // The engine has rendered past this whole block: its events wait for the next rendered
    // one, at their positions, and that block's host events move by this block's length.
    for (const auto m : midi)
    {
        const auto e = KobuEvent::fromRawMidi (m.data, m.numBytes, (double) m.samplePosition);

        if (! e.isEmpty())
            storedEvents.addEvent (e);
    }

    if (! midi.isEmpty())
        shift = numSamples;

    midi.clear();

    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) maxNumChannels);
    const auto remaining = numCarried - numSamples;

    for (int c = 0; c < numChannels; ++c)
    {
        juce::FloatVectorOperations::copy (buffer.getWritePointer (c), carried[c], numSamples);
        std::memmove (carried[c], carried[c] + numSamples, sizeof (float) * (size_t) remaining);
    }

    for (int c = numChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    numCarried = remaining;
}

void BlockRasterAdapter::rebuildMidi (juce::MidiBuffer& midi, int limit)
{
    // Assembled apart and then copied over, so that the block's own events stay in the block
    // also when it is a chunk of a split one.
    rebuiltMidi.clear();
    CappedMidiAppender rebuilt (rebuiltMidi, rasterHelpers::midiScratchBytes);

    for (const auto& e : storedEvents)
        rebuilt.add (e.toMidiMessage(), e.getTimestamp());

    for (const auto m : midi)
        rebuilt.add (m.data, m.numBytes, juce::jmin (m.samplePosition + shift, limit));

    storedEvents.clear();
    shift = 0;

    CappedMidiAppender::copy (midi, rebuiltMidi, rasterHelpers::midiScratchBytes);
}

} // namespace kobu
