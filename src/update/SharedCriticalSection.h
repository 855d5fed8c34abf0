#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A recursive lock on the heap, shared by reference count.

    An object that holds its lock while it calls out (listener lists, delivery queues) keeps
    its lock in one of these and takes an extra reference for the duration of the call, so
    that a callback that deletes the object does not destroy the lock while it is held.
*/
struct SharedCriticalSection : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<SharedCriticalSection>;

    juce::CriticalSection lock;
};

} // namespace kobu
