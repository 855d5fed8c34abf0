/*
 * Keeps a list of weakly held listeners and tells them when a slot's object was replaced.
 * Attaching and sending first drop dead entries, so the list does not fill up with them.
 */
#include "nodegraph/data/ExternalDataHolderWithForcedUpdate.h"

namespace brel
{

ExternalDataHolderWithForcedUpdate::ForcedUpdateListener::~ForcedUpdateListener()
{
    masterReference.clear();
}

ExternalDataHolderWithForcedUpdate::~ExternalDataHolderWithForcedUpdate()
{
    masterReference.clear();
    forcedUpdateListeners.clear();
}

void ExternalDataHolderWithForcedUpdate::attachForcedUpdateListener (ForcedUpdateListener* listener)
{
    forcedUpdateListeners.removeIf ([] (const auto& l) { return l.get() == nullptr; });

    if (listener == nullptr)
        return;

    // A second entry would make the listener resolve its slot twice for each update.
    for (const auto& l : forcedUpdateListeners)
        if (l.get() == listener)
            return;

    forcedUpdateListeners.add (listener);
}

void ExternalDataHolderWithForcedUpdate::detachForcedUpdateListener (ForcedUpdateListener* listener)
{
    forcedUpdateListeners.removeIf ([listener] (const auto& l) { return l.get() == listener; });
}

void ExternalDataHolderWithForcedUpdate::sendForcedUpdate (ExternalData::DataType type, int slotIndex, ForcedUpdateListener* sender)
{
    forcedUpdateListeners.removeIf ([] (const auto& l) { return l.get() == nullptr; });

    // A listener may attach or detach others while it is told: work on a copy.
    const auto copy = forcedUpdateListeners;

    // The weak reference is read right before each call, so a listener destroyed by an earlier
    // callback is skipped. One that was merely detached during the round is still told.
    for (const auto& l : copy)
        if (auto* listener = l.get(); listener != nullptr && listener != sender)
            listener->onSlotReplaced (type, slotIndex);
}

} // namespace brel
