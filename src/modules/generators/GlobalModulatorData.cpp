/*
 * Fills in the signal descriptions through which readers reach the stored output of voice-start,
 * time-variant and envelope modulators. The static signal functions take the data object as an
 * untyped pointer, reset the result first and leave it at its default when the object or its
 * modulator is gone. A voice-start value is copied into the result, whereas the other two kinds
 * hand out pointers to live buffers and counts, so readers follow later writes without asking
 * again.
 */
#include "modules/generators/GlobalModulatorData.h"

namespace kobu
{

//==============================================================================
void VoiceStartData::getVoiceStartSignal (vantra::modulation::SlotValue& result, void* data, const KobuEvent* e, bool)
{
    const auto* self = static_cast<const VoiceStartData*> (data);
    result = {};

    if (self == nullptr || e == nullptr || e->isEmpty() || self->getModulator() == nullptr)
        return;

    result.kind = 1;

    // The transposed note may leave the table: it reads the nearest stored note.
    result.constant = self->getValue (e->getNoteNumber() + e->getTransposeAmount());
}

//==============================================================================
TimeVariantData::TimeVariantData (TimeVariantModulator* m, int blockSize)
    : GlobalModulatorDataBase (m)
{
    prepare (blockSize);
}

void TimeVariantData::prepare (int blockSize)
{
    if (blockSize <= 0)
        return;

    // The buffer only grows, so a smaller block keeps its memory. Growing can move it, which
    // leaves data pointers handed out earlier stale.
    if (blockSize > buffer.getNumSamples())
        buffer.setSize (1, blockSize);

    buffer.clear();
}

void TimeVariantData::getTimeVariantSignal (vantra::modulation::SlotValue& result, void* data, const KobuEvent*, bool)
{
    // Read only: a reader on another thread must not mark the buffer as written.
    const auto* self = static_cast<const TimeVariantData*> (data);
    result = {};

    if (self == nullptr || self->getModulator() == nullptr)
        return;

    result.kind = 2;
    result.data = self->getValues();
    result.numValues = &self->numValidValues;
}

//==============================================================================
EnvelopeData::EnvelopeData (EnvelopeModulator* m, int blockSize)
    : GlobalModulatorDataBase (m)
{
    slotStates.fill (Idle);
    prepare (blockSize);
    // prepare() returns early for a size of zero or less, so the count is set here as well; an
    // empty buffer gives 0.
    numValidValues = blockBuffer.getNumSamples() / 8;
}

void EnvelopeData::prepare (int blockSize)
{
    if (blockSize <= 0)
        return;

    if (blockSize > blockBuffer.getNumSamples())
        blockBuffer.setSize (1, blockSize);

    if (blockSize > slotBuffer.getNumSamples())
        slotBuffer.setSize (numSlots, blockSize);

    blockBuffer.clear();
    slotBuffer.clear();
    // One value stands for 8 samples: a 512-sample buffer gives 64. The count follows the buffer's
    // size, which may exceed blockSize after an earlier, larger prepare.
    numValidValues = blockBuffer.getNumSamples() / 8;
}

bool EnvelopeData::isMonophonicSource() const noexcept
{
    auto* m = getModulator();
    return m != nullptr && m->isInMonophonicMode();
}

int EnvelopeData::getSlot (const KobuEvent& e) const noexcept
{
    if (isMonophonicSource())
        return 0;

    if (e.isEmpty())
        return -1;

    // The low 8 bits pick the slot: event id 300 gives 44, as does id 44, so ids 256 apart share
    // one.
    return (int) (e.getEventId() & 0xFF);
}

void EnvelopeData::writeVoiceSpan (int slot, const float* values, int startIndex, int numValues) noexcept
{
    if (! juce::isPositiveAndBelow (slot, numSlots) || getSlotState (slot) == Idle
        || values == nullptr || numValues <= 0 || startIndex < 0 || startIndex + numValues > slotBuffer.getNumSamples())
        return;

    // The count is the end of the span, not its length: start 16 with 8 values gives 24. The
    // source is offset by startIndex too, so values must point to the start of the block.
    slotCounts[(size_t) slot] = startIndex + numValues;
    juce::FloatVectorOperations::copy (slotBuffer.getWritePointer (slot) + startIndex, values + startIndex, numValues);
    // Every voice also writes here, so monophonic readers get the voice written last.
    juce::FloatVectorOperations::copy (blockBuffer.getWritePointer (0) + startIndex, values + startIndex, numValues);
    setRunningMonophonically (false);
}

void EnvelopeData::getEnvelopeSignal (vantra::modulation::SlotValue& result, void* data, const KobuEvent* e, bool polyphonic)
{
    const auto* self = static_cast<const EnvelopeData*> (data);
    result = {};

    if (self == nullptr || self->getModulator() == nullptr)
        return;

    result.kind = 3;

    if (polyphonic)
    {
        result.voiceStates = self->slotStates.data();

        // Without an event only a monophonic source has a slot to read, slot 0.
        const int slot = e != nullptr ? self->getSlot (*e) : (self->isMonophonicSource() ? 0 : -1);

        // An idle slot still reports its kind and the slot states, but no values.
        if (slot < 0 || self->getSlotState (slot) == Idle)
            return;

        result.data = self->getSlotValues (slot);
        result.numValues = &self->slotCounts[(size_t) slot];
        return;
    }

    result.data = self->isRunningMonophonically() ? self->getSlotValues (0) : self->getBlockValues();
    result.numValues = &self->numValidValues;
}

} // namespace kobu
