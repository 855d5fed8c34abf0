#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Follows the host's tempo and transport. Registered with the main controller by weak
    reference; the calls arrive on the audio thread.
*/
class TempoListener
{
public:
    virtual ~TempoListener()                                        { masterReference.clear(); }

    /** The tempo changed (beats per minute). */
    virtual void tempoChanged (double newTempo) = 0;

    /** The host transport started or stopped at the position (in quarters). */
    virtual void onTransportChange (bool isPlaying, double ppqPosition)  { juce::ignoreUnused (isPlaying, ppqPosition); }

    /** The clock resynchronised at the position (in quarters). */
    virtual void onResync (double ppqPosition)                      { juce::ignoreUnused (ppqPosition); }

    /** The time signature changed. */
    virtual void onSignatureChange (int nominator, int denominator) { juce::ignoreUnused (nominator, denominator); }

    /** A new beat started (beat listeners only); newBar is set on the first beat of a bar. */
    virtual void onBeatChange (int beatIndex, bool newBar)          { juce::ignoreUnused (beatIndex, newBar); }

    /** A grid line of the master clock falls into the block at the timestamp (beat listeners
        only); firstGridEventInPlayback is set for the first one since the transport started.
    */
    virtual void onGridChange (int gridIndex, int timestamp, bool firstGridEventInPlayback)
    {
        juce::ignoreUnused (gridIndex, timestamp, firstGridEventInPlayback);
    }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TempoListener)
};

} // namespace kobu
