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

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TempoListener)
};

} // namespace kobu
