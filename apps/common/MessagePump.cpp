#include "MessagePump.h"

#include <juce_events/juce_events.h>

// JUCE's own message pump. It is public inside JUCE's library but not declared in a header;
// the modal dispatch loop that would wrap it is switched off in this build.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::tool
{

int MessagePump::dispatchPendingMessages()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    int numDelivered = 0;

    while (juce::dispatchNextMessageOnSystemQueue (true))
        ++numDelivered;

    return numDelivered;
}

} // namespace kobu::tool
