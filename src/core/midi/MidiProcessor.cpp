/*
 * Ties a MIDI processor to its owner synth's timer slots. The processor stores a slot index, while
 * the synth records each slot's holder, and the index counts only as long as that record names no
 * other processor. Starting writes both sides; stopping zeroes the interval and drops the index.
 */
#include "core/midi/MidiProcessor.h"

#include "core/modules/ProcessorIcons.h"
#include "core/synth/ModulatorSynth.h"

namespace kobu
{

MidiProcessor::MidiProcessor (MainController* mc, const juce::String& id)
    : Processor (mc, id, 1)
{
    // Created now, so that weak references taken on the audio thread never allocate.
    const juce::WeakReference<MidiProcessor> self (this);
}

MidiProcessor::~MidiProcessor()
{
    ownerSynth = nullptr;
    masterReference.clear();
}

juce::Path MidiProcessor::getIconPath() const
{
    return ProcessorIcons::get ("midi");
}

void MidiProcessor::processWholeBuffer (KobuEventBuffer&, int)
{
}

void MidiProcessor::setOwnerSynth (Processor* newOwnerSynth)
{
    ownerSynth = newOwnerSynth;
}

int MidiProcessor::getTimerSlot() const noexcept
{
    const auto slot = timerSlot.load (std::memory_order_relaxed);

    // A null holder leaves the stored index valid. With 2 stored and slot 2 held by another
    // processor, the result is -1, though the field still contains 2.
    if (slot >= 0)
        if (auto* owner = dynamic_cast<const ModulatorSynth*> (ownerSynth))
            if (auto* holder = owner->getTimerSlotHolder (slot); holder != nullptr && holder != this)
                return -1;

    return slot;
}

const char* MidiProcessor::startOwnerTimer (double seconds, double startDelaySeconds)
{
    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());

    if (owner == nullptr)
        return "The processor is in no sound generator";

    auto slot = getTimerSlot();

    // A slot whose interval is 0 is free, whoever held it last.
    for (int i = 0; i < 4 && slot < 0; ++i)
        if (owner->getTimerInterval (i) == 0.0)
            slot = i;

    if (slot < 0)
        return "All 4 timers are used";

    setTimerSlot (slot);
    owner->setTimerSlotHolder (slot, this);

    // The negated test also catches NaN. At 0.003 the slot is already claimed, yet no interval is
    // set.
    if (! (seconds >= 0.004))
    {
        owner->clearNextTimerTick (slot);
        return nullptr;
    }

    owner->setTimerInterval (slot, seconds, startDelaySeconds);
    return nullptr;
}

void MidiProcessor::stopOwnerTimer()
{
    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());

    if (owner != nullptr && getTimerSlot() >= 0)
    {
        // Must precede the reset, after which getTimerSlot() would give -1 here.
        owner->setTimerInterval (getTimerSlot(), 0.0);
        setTimerSlot (-1);
    }
}

} // namespace kobu
