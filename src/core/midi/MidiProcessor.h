#pragma once

#include "update/events/KobuEventBuffer.h"
#include "core/modules/DummyProfiledProcessor.h"
#include "core/modules/Processor.h"
#include "update/RealtimeContext.h"

#include <atomic>

namespace kobu
{

/** The base of the modules that see a block's events before any voice starts: script
    processors, the MIDI player, transposers and the like.

    Every sound generator owns one MidiProcessorChain, and every event of a block passes
    through it, processor by processor, in chain order. A processor may change an event, or
    mark it ignored so that no later processor and no voice sees it. Processors that work on a
    whole block at once answer true to isProcessingWholeBuffer() and get the block's buffer
    through processWholeBuffer() before the per-event pass.

    MIDI processors have no children.
*/
class MidiProcessor : public Processor,
                      public dummy::DummyProfiledProcessor
{
public:
    /** A processor of one voice; its owner synth is set by the factory or the chain. */
    MidiProcessor (MainController* mc, const juce::String& id);
    ~MidiProcessor() override;

    //==============================================================================
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }
    juce::Colour getColour() const override                     { return juce::Colour (0xffc65638); }

    /** The MIDI processor symbol ("midi" of the processor icons). */
    juce::Path getIconPath() const override;

    //==============================================================================
    /** True for a processor that works on the whole block's event buffer at once. */
    virtual bool isProcessingWholeBuffer() const                { return false; }

    /** The per-event callback (audio thread). */
    virtual void processKobuEvent (KobuEvent& e) KOBU_NONBLOCKING = 0;

    /** Called once per block, before the per-event pass, for whole-buffer processors. */
    virtual void processWholeBuffer (KobuEventBuffer& buffer, int numSamples) KOBU_NONBLOCKING;

    /** Stores the sound generator whose chain holds the processor. */
    virtual void setOwnerSynth (Processor* ownerSynth);

    /** The sound generator whose chain holds the processor, or null. */
    Processor* getOwnerSynth() const noexcept                   { return ownerSynth; }

    //==============================================================================
    /** The owner's timer slot that this processor's timer uses, -1 when none. While the
        processor is bypassed, timer events of that slot are marked ignored by the chain.

        A slot whose interval is 0 is free, so a slot that this processor freed but kept (its
        timer was deferred, or started below 4 ms) may go to another processor of the owner:
        from then on this one holds none, and neither its ticks, nor its stop, nor its next
        start touch the other one's timer.
    */
    int getTimerSlot() const noexcept;
    void setTimerSlot (int slotIndex) noexcept                  { timerSlot.store (slotIndex, std::memory_order_relaxed); }

    /** Runs this processor's timer on one of the owner synth's four timer slots: the slot it
        has, else the first free one (interval 0). An interval below 4 ms only clears the next
        tick. Returns the reason when there is no owner synth or no free slot, else null.
    */
    const char* startOwnerTimer (double seconds, double startDelaySeconds);

    /** Stops the timer on the owner synth and gives its slot back. */
    void stopOwnerTimer();

private:
    Processor* ownerSynth = nullptr;
    std::atomic<int> timerSlot { -1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiProcessor)
    JUCE_DECLARE_NON_COPYABLE (MidiProcessor)
};

} // namespace kobu
