#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "frontend/controller/MasterClock.h"
#include "update/TempoListener.h"

namespace kobu
{

class MainController;

/** The tempo listeners and the beat listeners of an instance, registered under the audio
    lock and told by the audio callback about tempo, time signature, transport, beats and grid
    steps. A base of the main controller.
*/
class TempoListenerRegistry
{
public:
    /** The controller is only stored here; it is used once listeners register. */
    explicit TempoListenerRegistry (MainController& owner);
    virtual ~TempoListenerRegistry();

    /** Registers a tempo listener (by weak reference, once) under the audio lock. Then, on the
        calling thread and whether or not it was registered already, tells it the tempo (120
        while none is known), the time signature and the host's transport state.
    */
    void addTempoListener (TempoListener* listener);

    /** Removes every reference to the listener (and every dead one) under the audio lock. */
    void removeTempoListener (TempoListener* listener);

    int getNumTempoListeners() const noexcept                       { return tempoListeners.size(); }

    /** Registers a listener for the beat and grid callbacks of the transport step (by weak
        reference, once) under the audio lock. The listener is not called now.
    */
    void addBeatListener (TempoListener* listener);

    /** Removes every reference to the listener (and every dead one) under the audio lock. */
    void removeBeatListener (TempoListener* listener);

    int getNumBeatListeners() const noexcept                        { return beatListeners.size(); }

    /** Tells every live tempo listener that the transport started or stopped at the position,
        under the audio lock (the transport of an offline render).
    */
    void sendTransportChangeToTempoListeners (bool isPlaying, double ppqPosition);

protected:
    /** The audio callback's side (audio thread, under the audio lock): a new tempo, and the
        changes of transport, time signature, beat and grid between the previous block's
        position and this one's.
    */
    void notifyTempoListeners (double newBpm) noexcept;
    void notifyTransportListeners (const juce::AudioPlayHead::PositionInfo& info, const juce::AudioPlayHead::PositionInfo& previous,
                                   const MasterClock::GridInfo& gridInfo) noexcept;
    void notifyBeatListeners (const juce::AudioPlayHead::PositionInfo& info, const juce::AudioPlayHead::PositionInfo& previous,
                              const MasterClock::GridInfo& gridInfo) noexcept;

private:
    MainController& mc;
    juce::Array<juce::WeakReference<TempoListener>> tempoListeners;
    juce::Array<juce::WeakReference<TempoListener>> beatListeners;

    JUCE_DECLARE_NON_COPYABLE (TempoListenerRegistry)
};

} // namespace kobu
