#pragma once

#include "frontend/controller/ControlledObject.h"
#include "update/LambdaBroadcaster.h"
#include "update/PooledUIUpdater.h"

#include <atomic>

namespace kobu
{

/**
    Notices that the host stopped calling the audio callback (it bypasses the plug-in or stops
    processing) and that it started again, and broadcasts it as a bool: true when the plug-in
    is regarded as bypassed, false when processing has resumed.

    The audio callback signals every block (bumpWatchDog()); a tick of the pooled UI updater
    compares the time since the last block with ten block lengths of the host. Nothing is
    measured or sent while the broadcaster has no listeners.
*/
class PluginBypassHandler : public PooledUIUpdater::SimpleTimer,
                            public ControlledObject
{
public:
    /** Starts the pooled timer on the controller's UI updater. */
    explicit PluginBypassHandler (MainController* mc);
    ~PluginBypassHandler() override;

    /** The audio callback's per-block signal. Audio thread; never waits. */
    void bumpWatchDog() noexcept;

    /** Compares the time of the last block with now (the updater's tick). */
    void timerCallback() override;

    /** The tick's work with a given time (the approximate millisecond counter). */
    void update (juce::uint32 nowMilliseconds);

    /** Ten host blocks in milliseconds, rounded; -1 while the host's rate is unknown. */
    int getBypassThresholdMilliseconds() const noexcept;

    bool isBypassed() const noexcept                        { return bypassed.load(); }

    /** The approximate millisecond counter at the last block. */
    juce::uint32 getLastBlockTime() const noexcept          { return lastBlockTime.load(); }

    /** Receives true when the host stopped calling, false when it resumed; on the message
        thread, every change in order.
    */
    LambdaBroadcaster<bool>& getStateBroadcaster() noexcept { return stateBroadcaster; }

private:
    void sendState (bool isBypassed);

    std::atomic<juce::uint32> lastBlockTime { 0 };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> resumed { false };
    LambdaBroadcaster<bool> stateBroadcaster;

    JUCE_DECLARE_NON_COPYABLE (PluginBypassHandler)
};

/**
    Switches the main controller's soft-bypass switch off for its lifetime (the start-up
    restore). The switch is on again afterwards, whatever it was before.
*/
class ScopedSoftBypassDisabler : public ControlledObject
{
public:
    explicit ScopedSoftBypassDisabler (MainController* mc);
    ~ScopedSoftBypassDisabler() override;

private:
    const bool valueToRestore = true;

    JUCE_DECLARE_NON_COPYABLE (ScopedSoftBypassDisabler)
};

} // namespace kobu
