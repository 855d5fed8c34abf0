#pragma once

#include "modules/sampler/ModulatorSampler.h"

namespace kobu
{

/**
    Turns changes of the sampler's microphone positions into purge states: once a position is
    switched on or off (ModulatorSampler::purgeMicPosition()), the purger marks that
    microphone of every sound purged or loaded and refreshes the preload sizes, in one job with
    the voices killed.

    It runs on the message thread. While the sampler has jobs waiting on the sample-loading
    thread (a sample map that is still loading, say), its sounds are about to change: the
    purger then looks again every 100 ms.
*/
class ModulatorSampler::AsyncPurger : private juce::AsyncUpdater,
                                      private juce::Timer
{
public:
    explicit AsyncPurger (ModulatorSampler& owner);
    ~AsyncPurger() override;

    /** Asks for a purge update on the message thread. Any thread. */
    void triggerAsyncPurge()                        { triggerAsyncUpdate(); }

    /** True while an update waits (asked for, or held back by the timer). */
    bool isPending() const                          { return isUpdatePending() || isTimerRunning(); }

    /** Applies the enabled flags of the sampler's channels to the microphones of every sound
        that is not purged as a whole, then refreshes the preload sizes. The job's work: runs
        with the voices killed.
    */
    static void applyChannelPurges (ModulatorSampler& sampler);

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;

    ModulatorSampler& sampler;

    JUCE_DECLARE_NON_COPYABLE (AsyncPurger)
};

} // namespace kobu
