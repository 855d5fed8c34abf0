#include "scripting/objects/PartUpdater.h"

namespace kobu
{

PartUpdater::PartUpdater (std::function<void()> functionToCall, int intervalMilliseconds)
    : ticker (std::make_shared<Ticker>())
{
    ticker->function = std::move (functionToCall);
    ticker->startTimer (juce::jmax (1, intervalMilliseconds));
}

PartUpdater::~PartUpdater()
{
    {
        const juce::ScopedLock sl (ticker->lock);
        ticker->function = nullptr;
    }

    ticker->stopTimer();

    // The message thread may have taken the timer from its list and be about to call it:
    // the timer goes there, behind that call. Without a message thread nothing calls it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([t = std::move (ticker)] {});
}

void PartUpdater::Ticker::timerCallback()
{
    const juce::ScopedLock sl (lock);

    if (function)
        function();
}

} // namespace kobu
