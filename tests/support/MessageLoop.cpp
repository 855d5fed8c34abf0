#include "support/MessageLoop.h"
#include "support/Display.h"
#include "update/PolledAsyncUpdater.h"

#include <juce_events/juce_events.h>

// JUCE's own message pump. It is public inside JUCE's library but not declared in a header;
// the modal dispatch loop that would wrap it is switched off in this build.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::test
{

namespace
{
    enum class Delivery
    {
        none,
        everythingPending,      // dispatchPendingMessages() at every turn
        oneMessageAtATime       // posted messages and display events only, the condition after each
    };

    /** Delivers one posted message or the display events read already; false when there was
        nothing to deliver.
    */
    bool deliverOneMessage()
    {
        return juce::dispatchNextMessageOnSystemQueue (true) || deliverDisplayEventsAlreadyRead();
    }

    ::testing::AssertionResult waitForCondition (const std::string& what, const std::function<bool()>& condition,
                                                 int timeoutMilliseconds, Delivery delivery)
    {
        const auto start = juce::Time::getMillisecondCounter();

        for (;;)
        {
            if (delivery == Delivery::everythingPending)
                dispatchPendingMessages();

            if (condition())
                return ::testing::AssertionSuccess();

            // The counter wraps; the difference does not.
            if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) timeoutMilliseconds)
                break;

            if (delivery != Delivery::oneMessageAtATime || ! deliverOneMessage())
                juce::Thread::sleep (1);
        }

        if (condition())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "timed out after " << timeoutMilliseconds
                                             << " ms waiting for " << what;
    }
}

void dispatchPendingMessages()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // Handling a message may ask the display something, which reads the display's events into
    // the connection's queue, where the system queue does not see them; what other threads
    // triggered through the shared poll is pending too. What either delivers may post or
    // trigger more: a few rounds of it (a delivery that keeps deferring would never let the
    // loop end).
    for (int round = 0; round < 8; ++round)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        const bool deliveredDisplayEvents = deliverDisplayEventsAlreadyRead();
        const bool polled = kobu::PolledAsyncUpdater::pollNow();

        if (! deliveredDisplayEvents && ! polled)
            break;
    }
}

void runMessageLoopFor (int milliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    do
    {
        dispatchPendingMessages();
        juce::Thread::sleep (1);
    }
    while (juce::Time::getMillisecondCounter() - start < (juce::uint32) milliseconds);

    dispatchPendingMessages();
}

::testing::AssertionResult runMessageLoopUntil (const std::string& what, const std::function<bool()>& condition,
                                                int timeoutMilliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    return waitForCondition (what, condition, timeoutMilliseconds, Delivery::everythingPending);
}

::testing::AssertionResult runPostedMessagesUntil (const std::string& what, const std::function<bool()>& condition,
                                                   int timeoutMilliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    return waitForCondition (what, condition, timeoutMilliseconds, Delivery::oneMessageAtATime);
}

::testing::AssertionResult waitUntil (const std::string& what, const std::function<bool()>& condition,
                                      int timeoutMilliseconds)
{
    return waitForCondition (what, condition, timeoutMilliseconds, Delivery::none);
}

} // namespace kobu::test
