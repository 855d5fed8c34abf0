/*
 * Turns the audio callback's block times into bypass and resume messages. bumpWatchDog() only
 * writes atomics, while the updater's tick runs update(), which compares the times and does the
 * sending. Both sides share lastBlockTime, bypassed and resumed, and both return early while
 * nobody listens.
 */
#include "frontend/controller/PluginBypassHandler.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

PluginBypassHandler::PluginBypassHandler (MainController* mc)
    : SimpleTimer (mc->getGlobalUIUpdater(), false),
      ControlledObject (mc, false)
{
    stateBroadcaster.setEnableQueue();
    start();
}

PluginBypassHandler::~PluginBypassHandler()
{
    stop();
    stateBroadcaster.removeAllListeners();
}

void PluginBypassHandler::bumpWatchDog() noexcept
{
    if (stateBroadcaster.getNumListeners() == 0)
        return;

    // Clearing bypassed here hides the change from the comparison in update(), so resumed carries
    // it to the next tick.
    if (bypassed.exchange (false))
        resumed.store (true);

    lastBlockTime.store (juce::Time::getApproximateMillisecondCounter());
}

void PluginBypassHandler::timerCallback()
{
    update (juce::Time::getApproximateMillisecondCounter());
}

int PluginBypassHandler::getBypassThresholdMilliseconds() const noexcept
{
    const auto* mc = getMainController();
    const auto sampleRate = mc->getOriginalSampleRate();

    if (sampleRate <= 0.0)
        return -1;

    // Ten blocks in milliseconds: 512 samples at 44100 Hz give 116.
    return juce::roundToInt ((double) mc->getOriginalBlockSize() / sampleRate * 10000.0);
}

void PluginBypassHandler::update (juce::uint32 now)
{
    if (stateBroadcaster.getNumListeners() == 0)
        return;

    const auto threshold = getBypassThresholdMilliseconds();

    if (threshold < 0)
        return;

    if (resumed.exchange (false))
    {
        bypassed.store (false);
        sendState (false);
        return;
    }

    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps past
    // zero.
    const auto stale = (int) (now - lastBlockTime.load()) > threshold;

    // Only a change is sent, so a long bypass gives one message.
    if (stale == bypassed.load())
        return;

    bypassed.store (stale);
    sendState (stale);
}

void PluginBypassHandler::sendState (bool isBypassed)
{
    stateBroadcaster.sendMessage (juce::sendNotificationAsync, isBypassed);
}

//==============================================================================
ScopedSoftBypassDisabler::ScopedSoftBypassDisabler (MainController* mc)
    : ControlledObject (mc, false)
{
    getMainController()->setSoftBypassEnabled (false);
}

ScopedSoftBypassDisabler::~ScopedSoftBypassDisabler()
{
    getMainController()->setSoftBypassEnabled (valueToRestore);
}

} // namespace kobu
