/*
 * Looks up debug objects by name and keeps the lists through which views hear of provider changes.
 * Components and repaint targets are listed as weak references, which their destructors clear, so
 * either side may go first. Notifications and repaints walk a copy of the list and skip entries
 * that have become null.
 */
#include "tools/debug/ApiProviderBase.h"

namespace kobu
{

DebugableObjectBase* ApiProviderBase::findObjectByName (const juce::String& token) const
{
    // An Identifier must not be made from an empty string.
    if (token.isEmpty())
        return nullptr;

    const juce::Identifier id (token);

    for (int i = 0; i < getDebugEntryCount(); ++i)
    {
        auto entry = getDebugEntry (i);

        if (entry == nullptr)
            continue;

        // Either name matches within one entry, so entry 0's instance name wins over entry 1's
        // object name.
        if (auto* o = entry->getObject())
            if ((o->getObjectName() == id || o->getInstanceName() == id) && ! o->isExcludedFromLookup())
                return o;
    }

    return nullptr;
}

//==============================================================================
ApiProviderBase::Holder::RepaintUpdater::Target::~Target()
{
    masterReference.clear();
}

ApiProviderBase::Holder::RepaintUpdater::~RepaintUpdater()
{
    cancelPendingUpdate();
}

void ApiProviderBase::Holder::RepaintUpdater::addTarget (Target* target)
{
    if (target != nullptr && ! targets.contains (target))
        targets.add (target);
}

void ApiProviderBase::Holder::RepaintUpdater::removeTarget (Target* target)
{
    // Counting down keeps the indices still to be visited valid after a removal.
    for (int i = targets.size(); --i >= 0;)
        if (targets.getReference (i) == target || targets.getReference (i) == nullptr)
            targets.remove (i);
}

void ApiProviderBase::Holder::RepaintUpdater::handleAsyncUpdate()
{
    // A target may go (or another come) while one repaints.
    const auto copy = targets;

    // A target removed during this loop but still alive is repainted once more; one added waits
    // for the next trigger.
    for (auto t : copy)
        if (auto* target = t.get())
            target->repaintWhole();
}

//==============================================================================
ApiProviderBase::Holder::~Holder()
{
    // Components that outlive the holder now read null and skip unregistering.
    masterReference.clear();
    repaintUpdater.cancelPendingUpdate();
}

void ApiProviderBase::Holder::notifyProviderRebuilt()
{
    // A copy: a component may unregister (or register another) while it is told.
    const auto copy = components;

    for (auto c : copy)
        if (auto* component = c.get())
            component->providerWasRebuilt();
}

void ApiProviderBase::Holder::notifyProviderCleared()
{
    const auto copy = components;

    for (auto c : copy)
        if (auto* component = c.get())
            component->providerCleared();
}

ApiProviderBase::ApiComponentBase::ApiComponentBase (Holder* h)
    : holder (h)
{
    if (h != nullptr)
        h->components.add (this);
}

ApiProviderBase::ApiComponentBase::~ApiComponentBase()
{
    if (auto* h = holder.get())
    {
        for (int i = h->components.size(); --i >= 0;)
        {
            auto* c = h->components.getReference (i).get();

            if (c == this || c == nullptr)
                h->components.remove (i);
        }
    }

    // A notification loop still running over its copy then skips this component.
    masterReference.clear();
}

} // namespace kobu
