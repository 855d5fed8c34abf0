#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace kobu
{

/** Calls a function on the message thread at a fixed interval while it exists, for progress
    reports of work that runs elsewhere (one large archive entry being extracted).

    The function runs under a lock that the destructor also takes, so once the destructor has
    returned, on whatever thread, the function is neither running nor called again. The timer
    itself outlives a destructor on another thread until the message thread lets it go: the
    message thread may be about to call it just then.
*/
class PartUpdater
{
public:
    PartUpdater (std::function<void()> functionToCall, int intervalMilliseconds);
    ~PartUpdater();

private:
    struct Ticker : public juce::Timer
    {
        void timerCallback() override;

        juce::CriticalSection lock;
        std::function<void()> function;
    };

    std::shared_ptr<Ticker> ticker;

    JUCE_DECLARE_NON_COPYABLE (PartUpdater)
};

} // namespace kobu
