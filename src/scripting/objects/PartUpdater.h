#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace kobu
{

/** Calls a function on the message thread at a fixed interval while it exists, for progress
    reports of work that runs elsewhere (one large archive entry being extracted).

    The function runs under a lock that the destructor also takes, so once the destructor has
    returned, on whatever thread, the function is neither running nor called again.
*/
class PartUpdater : private juce::Timer
{
public:
    PartUpdater (std::function<void()> functionToCall, int intervalMilliseconds);
    ~PartUpdater() override;

private:
    void timerCallback() override;

    juce::CriticalSection lock;
    std::function<void()> function;

    JUCE_DECLARE_NON_COPYABLE (PartUpdater)
};

} // namespace kobu
