#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

// JUCE's own message pump. It is public inside JUCE's library but not declared in a header;
// the modal dispatch loop that would wrap it is switched off in this build.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::test
{

void dispatchPendingMessages()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([] { return false; }, milliseconds);
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    for (;;)
    {
        dispatchPendingMessages();

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::Thread::sleep (1);
    }
}

} // namespace kobu::test
