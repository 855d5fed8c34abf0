#pragma once

// One block of a sound generator rendered the way the audio thread renders it, with the heap
// calls it made counted.

#include "update/events/KobuEventBuffer.h"
#include "core/synth/ModulatorSynth.h"
#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

/** Clears the buffer, renders one block of the events in a real-time context and returns the
    number of heap calls the render made.
*/
inline int renderCountingHeapCalls (ModulatorSynth& synth, juce::AudioBuffer<float>& out, KobuEventBuffer& events)
{
    out.clear();
    ScopedAllocationCounter allocations;

    {
        ScopedRealtimeContext realtime;
        synth.renderWithModulators (out, events);
    }

    return allocations.getCount();
}

} // namespace kobu::test
