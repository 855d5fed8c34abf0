/*
 * Finds a watched object again by its expression once the weak reference to it reads null:
 * search() locks the holder and searchEntry() walks the provider's entries.
 */
#include "scripting/api/ComponentForDebugInformation.h"

#include "tools/debug/DebugInformationBase.h"

namespace kobu
{

// The expression is copied now, since the object can't be asked for it once it is gone.
ComponentForDebugInformation::ComponentForDebugInformation (DebugableObjectBase* o, ApiProviderBase::Holder* h)
    : searchExpression (o != nullptr ? o->currentPopupExpression : juce::String()),
      holder (h),
      object (o)
{
    jassert (o != nullptr);
}

ComponentForDebugInformation::~ComponentForDebugInformation() = default;

juce::ReadWriteLock& ComponentForDebugInformation::getDebugLock() noexcept
{
    if (auto* h = holder.get())
        return h->getDebugLock();

    return lock;
}

bool ComponentForDebugInformation::search()
{
    if (object != nullptr)
        return true;

    auto* h = holder.get();

    if (h == nullptr)
        return false;

    const juce::ScopedReadLock sl (h->getDebugLock());

    if (auto* provider = h->getProviderBase())
    {
        // True from searchEntry() means stop, not found: a suspended holder gives it too. The
        // result is therefore read from the object reference below.
        for (int i = 0; i < provider->getDebugEntryCount(); ++i)
            if (auto entry = provider->getDebugEntry (i))
                if (searchEntry (*entry, *h))
                    break;
    }

    return object != nullptr;
}

bool ComponentForDebugInformation::searchEntry (DebugInformationBase& entry, ApiProviderBase::Holder& h)
{
    // The owner is compiling: its entries are being replaced, so the search ends here.
    if (h.suspended.load())
        return true;

    if (entry.getExpression() == searchExpression)
    {
        // The first match ends the walk even if its entry gives no object, and search() then
        // returns false.
        object = entry.getObject();
        // Runs while search() still holds the read lock.
        refresh();
        return true;
    }

    for (int i = 0; i < entry.getNumChildElements(); ++i)
        if (auto child = entry.getChildElement (i))
            if (searchEntry (*child, h))
                return true;

    return false;
}

} // namespace kobu
