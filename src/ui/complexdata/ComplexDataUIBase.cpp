/*
 * Passes the changes of a data object on to weakly held listeners. Asynchronous senders set
 * pending atomics and ask for a pooled message, and handlePooledMessage() turns what is pending
 * into deliver() calls; a synchronous content change goes to deliver() directly. updaterLock
 * guards the listener array and stays held while listeners run.
 */
#include "ui/complexdata/ComplexDataUIBase.h"

namespace kobu
{

ComplexDataUIUpdaterBase::EventListener::~EventListener()
{
    // Makes weak references left in an updater read as null: deliver() skips them, and the next
    // add or remove drops them.
    masterReference.clear();
}

//==============================================================================
ComplexDataUIUpdaterBase::ComplexDataUIUpdaterBase()
{
    // The object listens to its own broadcaster, which is how its pooled messages reach
    // handlePooledMessage().
    addPooledChangeListener (this);
}

ComplexDataUIUpdaterBase::~ComplexDataUIUpdaterBase()
{
    removePooledChangeListener (this);
}

void ComplexDataUIUpdaterBase::setPooledUpdater (PooledUIUpdater* updater)
{
    // Null is tested first, so a null call doesn't use up the single attachment.
    if (updater == nullptr || updaterAttached.exchange (true))
        return;

    setHandler (updater);
}

void ComplexDataUIUpdaterBase::addEventListener (EventListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (updaterLock);

    for (int i = eventListeners.size(); --i >= 0;)
        if (eventListeners.getReference (i).get() == nullptr)
            eventListeners.remove (i);

    for (auto& l : eventListeners)
        if (l.get() == listener)
            return;

    eventListeners.add (listener);
}

void ComplexDataUIUpdaterBase::removeEventListener (EventListener* listener)
{
    const juce::ScopedLock sl (updaterLock);

    for (int i = eventListeners.size(); --i >= 0;)
    {
        auto* l = eventListeners.getReference (i).get();

        if (l == nullptr || l == listener)
            eventListeners.remove (i);
    }
}

int ComplexDataUIUpdaterBase::getNumEventListeners() const
{
    const juce::ScopedLock sl (updaterLock);
    // Dead entries count until the next add or remove drops them.
    return eventListeners.size();
}

void ComplexDataUIUpdaterBase::sendContentChangeMessage (juce::NotificationType n, int changedIndex)
{
    if (n == juce::dontSendNotification)
        return;

    if (n == juce::sendNotificationAsync)
    {
        // A later index replaces a waiting one: 3 and then 7 before the tick delivers 7 alone.
        pendingChange.store (changedIndex);
        sendPooledChangeMessage();
        return;
    }

    deliver (EventType::ContentChange, changedIndex);
}

void ComplexDataUIUpdaterBase::sendContentRedirectMessage()
{
    pendingRedirect.store (true);
    sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::sendDisplayIndexMessage (float newIndex) noexcept
{
    // The value goes in before the flag, so whoever sees the flag reads this position or a newer
    // one.
    lastDisplayIndex.store (newIndex);
    pendingDisplayIndex.store (true);
    sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::handlePooledMessage (PooledUIUpdater::Broadcaster*)
{
    if (pendingRedirect.exchange (false))
        deliver (EventType::ContentRedirected, {});

    // -2 stands for nothing waiting, since -1 is a value that listeners may receive. Exchanging
    // before delivery keeps a change that a listener sends meanwhile pending.
    const int change = pendingChange.exchange (-2);

    if (change != -2)
        deliver (EventType::ContentChange, change);

    if (pendingDisplayIndex.exchange (false))
        deliver (EventType::DisplayIndex, lastDisplayIndex.load());
}

void ComplexDataUIUpdaterBase::deliver (EventType type, const juce::var& data)
{
    const juce::ScopedLock sl (updaterLock);

    // The size is read on each pass, as a listener can re-enter the lock on this thread and change
    // the array.
    for (int i = 0; i < eventListeners.size(); ++i)
        if (auto* l = eventListeners.getReference (i).get())
            l->onComplexDataEvent (type, data);
}

//==============================================================================
ComplexDataUIBase::~ComplexDataUIBase()
{
    masterReference.clear();
}

void ComplexDataUIBase::setGlobalUIUpdater (PooledUIUpdater* updater)
{
    const juce::SpinLock::ScopedLockType sl (updaterSetLock);
    setPooledUpdater (updater);
}

} // namespace kobu
