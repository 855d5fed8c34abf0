#include "scripting/objects/PartUpdater.h"

namespace kobu
{

PartUpdater::PartUpdater (std::function<void()> functionToCall, int intervalMilliseconds)
    : function (std::move (functionToCall))
{
    startTimer (juce::jmax (1, intervalMilliseconds));
}

PartUpdater::~PartUpdater()
{
    const juce::ScopedLock sl (lock);
    stopTimer();
    function = nullptr;
}

void PartUpdater::timerCallback()
{
    const juce::ScopedLock sl (lock);

    if (function)
        function();
}

} // namespace kobu
