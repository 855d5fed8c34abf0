#pragma once

#include "core/modulation/Modulator.h"
#include "nodegraph/modulation/SignalSource.h"

#include <array>
#include <atomic>

namespace kobu
{

/** The output of one modulator of a global modulator container, kept for the readers
    elsewhere in the module tree during the same block.

    The container holds one data object per active modulator of its chain, in three arrays by
    kind, rebuilt whenever the chain changes. Every value is at control rate: position p of a
    buffer holds the value of samples 8p to 8p + 7 of the current block.

    A data object refers to its modulator weakly: a deleted modulator makes the entry inert
    (no write, no value) until the container rebuilds its data.

    The three families live together in this file: a reader finds an entry by walking the
    array of its kind and comparing getModulator() with the source.
*/
template <typename ModulatorType>
class GlobalModulatorDataBase
{
public:
    explicit GlobalModulatorDataBase (ModulatorType* m) : modulator (m) {}

    ModulatorType* getModulator() const noexcept        { return dynamic_cast<ModulatorType*> (modulator.get()); }

    /** True when the entry belongs to that modulator (which must be live). */
    bool belongsTo (const Processor* m) const noexcept  { return m != nullptr && modulator.get() == m; }

private:
    juce::WeakReference<Processor> modulator;
};

//==============================================================================
/** The start values of a voice-start modulator per note number. */
class VoiceStartData : public GlobalModulatorDataBase<VoiceStartModulator>
{
public:
    static constexpr int numNotes = 128;

    explicit VoiceStartData (VoiceStartModulator* m) : GlobalModulatorDataBase (m) {}

    /** Stores the value of a note (0 ... 127; other numbers are ignored). */
    void setValue (int noteNumber, float value) noexcept
    {
        if (juce::isPositiveAndBelow (noteNumber, numNotes))
            values[(size_t) noteNumber] = value;
    }

    /** The value stored for a note; the note number is clamped to 0 ... 127. */
    float getValue (int noteNumber) const noexcept
    {
        return values[(size_t) juce::jlimit (0, numNotes - 1, noteNumber)];
    }

    /** The node-graph query: a constant of the event's (transposed) note, none without an event. */
    static void getVoiceStartSignal (vantra::modulation::SlotValue& result, void* data, const KobuEvent* e, bool polyphonic);

private:
    std::array<float, numNotes> values {};
};

//==============================================================================
/** The control-rate values of a time-variant modulator for the current block. */
class TimeVariantData : public GlobalModulatorDataBase<TimeVariantModulator>
{
public:
    TimeVariantData (TimeVariantModulator* m, int blockSize);

    /** Grows the buffer to the block size (never shrinks it) and clears it. */
    void prepare (int blockSize);

    float* getValues() noexcept                         { return buffer.getNumSamples() > 0 ? buffer.getWritePointer (0) : nullptr; }
    const float* getValues() const noexcept             { return buffer.getNumSamples() > 0 ? buffer.getReadPointer (0) : nullptr; }
    int getBufferSize() const noexcept                  { return buffer.getNumSamples(); }

    /** The end position of the values written in this block (0 while bypassed). */
    int numValidValues = 0;

    /** The modulator is bypassed and the buffer holds 1 everywhere. */
    bool constant = false;

    static void getTimeVariantSignal (vantra::modulation::SlotValue& result, void* data, const KobuEvent* e, bool polyphonic);

private:
    juce::AudioBuffer<float> buffer { 1, 0 };
};

//==============================================================================
/** The control-rate values of an envelope: per slot (one sounding note, the low byte of its
    event id; slot 0 for a monophonic envelope) and, for block queries, those of the voice
    rendered last.

    A slot's state is 0 while its container voice plays, 1 and 2 for the two release checks
    after the envelope stopped, and 3 when idle: an idle slot is neither written nor read.
*/
class EnvelopeData : public GlobalModulatorDataBase<EnvelopeModulator>
{
public:
    static constexpr int numSlots = 256;

    enum SlotState : uint8_t
    {
        Playing = 0,
        Stopped = 1,
        StoppedTwice = 2,
        Idle = 3
    };

    EnvelopeData (EnvelopeModulator* m, int blockSize);

    /** Grows both buffers to the block size (never shrinks them) and clears them. */
    void prepare (int blockSize);

    /** The slot of an event: 0 for a monophonic envelope, the low byte of the event id, or -1
        for an empty event.
    */
    int getSlot (const KobuEvent& e) const noexcept;

    /** True when the envelope runs monophonically (its flag, or built for one voice). */
    bool isMonophonicSource() const noexcept;

    /** The values of a slot, or null when the slot has no buffer. */
    float* getSlotValues (int slot) noexcept
    {
        return juce::isPositiveAndBelow (slot, numSlots) && slotBuffer.getNumSamples() > 0 ? slotBuffer.getWritePointer (slot) : nullptr;
    }

    const float* getSlotValues (int slot) const noexcept
    {
        return juce::isPositiveAndBelow (slot, numSlots) && slotBuffer.getNumSamples() > 0 ? slotBuffer.getReadPointer (slot) : nullptr;
    }

    float* getBlockValues() noexcept                    { return blockBuffer.getNumSamples() > 0 ? blockBuffer.getWritePointer (0) : nullptr; }
    const float* getBlockValues() const noexcept        { return blockBuffer.getNumSamples() > 0 ? blockBuffer.getReadPointer (0) : nullptr; }
    int getBufferSize() const noexcept                  { return slotBuffer.getNumSamples(); }

    /** Copies a rendered span of a polyphonic voice into its slot and the block values (an idle
        slot is not written).
    */
    void writeVoiceSpan (int slot, const float* values, int startIndex, int numValues) noexcept;

    static void getEnvelopeSignal (vantra::modulation::SlotValue& result, void* data, const KobuEvent* e, bool polyphonic);

    /** Whether the last block's values came from a monophonic run. Written on the audio thread
        and read when a connection is set up on another, hence the atomic accesses.
    */
    bool isRunningMonophonically() const noexcept
    {
        return std::atomic_ref<bool> (const_cast<bool&> (monophonic)).load (std::memory_order_relaxed);
    }

    void setRunningMonophonically (bool shouldBe) noexcept
    {
        std::atomic_ref<bool> (monophonic).store (shouldBe, std::memory_order_relaxed);
    }

    /** A slot's state. The audio thread writes the states; a connection made on another
        thread reads them, hence the atomic accesses (plain byte loads and stores).
    */
    SlotState getSlotState (int slot) const noexcept
    {
        return (SlotState) std::atomic_ref<uint8_t> (const_cast<uint8_t&> (slotStates[(size_t) slot])).load (std::memory_order_relaxed);
    }

    void setSlotState (int slot, SlotState newState) noexcept
    {
        std::atomic_ref<uint8_t> (slotStates[(size_t) slot]).store ((uint8_t) newState, std::memory_order_relaxed);
    }

    int numValidValues = 0;
    std::array<int, numSlots> slotCounts {};
    std::array<uint8_t, numSlots> slotStates;

private:
    bool monophonic = false;
    juce::AudioBuffer<float> blockBuffer { 1, 0 };
    juce::AudioBuffer<float> slotBuffer { numSlots, 0 };
};

} // namespace kobu
