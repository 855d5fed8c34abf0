/*
 * Resolves tokens to debuggable objects and tells a holder's registered components when its
 * provider is rebuilt or cleared; the components enter and leave the holder's list by their own
 * construction and destruction.
 */
#include "scripting/api/ApiProviderBase.h"

namespace kobu
{

DebugableObjectBase* ApiProviderBase::findObjectByName (const juce::String& token) const
{
    if (token.isEmpty())
        return nullptr;

    const juce::Identifier id (token);

    for (int i = 0; i < getDebugEntryCount(); ++i)
    {
        auto entry = getDebugEntry (i);

        if (entry == nullptr)
            continue;

        // An excluded object doesn't end the search, so a later entry with the same name can still
        // match.
        if (auto* o = entry->getObject())
            if ((o->getObjectName() == id || o->getInstanceName() == id) && ! o->isExcludedFromLookup())
                return o;
    }

    return nullptr;
}

//==============================================================================
ApiProviderBase::Holder::~Holder()
{
    masterReference.clear();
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
        // Runs backwards so that a removal doesn't shift the elements still to be visited.
        for (int i = h->components.size(); --i >= 0;)
        {
            auto* c = h->components.getReference (i).get();

            // The reference to this component still resolves, because masterReference is cleared
            // only below. References to components already gone are dropped in the same pass.
            if (c == this || c == nullptr)
                h->components.remove (i);
        }
    }

    masterReference.clear();
}

} // namespace kobu
