/*
 * Takes the message manager's lock on request and keeps it until destruction.
 */
#include "plugin/MessageLockedTeardown.h"

namespace kobu
{

MessageLockedTeardown::~MessageLockedTeardown()
{
    lock.reset();
}

void MessageLockedTeardown::lockMessageThreadForTeardown()
{
    // A repeated call keeps the first lock; the lookup never creates a manager.
    if (lock != nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;

    lock = std::make_unique<juce::MessageManagerLock>();
}

} // namespace kobu
