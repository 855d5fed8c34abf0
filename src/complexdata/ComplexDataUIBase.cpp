/*
 * Passes the change events of a data object to its listeners, either at once or at the next tick
 * of a shared updater. Collected events go into one atomic word that holds the event and its
 * value, where a lighter event does not displace a heavier one; handlePooledMessage() takes it out
 * and deliverNow() calls the listeners under updaterLock. Without an updater or a listener the
 * event waits in that word. SourceWatcher, further down, tracks a current data object and tells
 * its own listeners when another takes its place.
 */
#include "complexdata/ComplexDataUIBase.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kobu
{

ComplexDataUIUpdaterBase::EventListener::~EventListener()
{
    // Turns the updater's weak entry for this listener null, so one that never left is skipped and
    // later purged.
    masterReference.clear();
}

//==============================================================================
ComplexDataUIUpdaterBase::ComplexDataUIUpdaterBase()
{
    addPooledChangeListener (this);
}

ComplexDataUIUpdaterBase::~ComplexDataUIUpdaterBase()
{
    removePooledChangeListener (this);

    const juce::ScopedLock sl (updaterLock);

    for (auto& l : listeners)
        l = nullptr;

    numListeners = 0;
}

void ComplexDataUIUpdaterBase::setPooledUpdater (PooledUIUpdater* updater)
{
    // The first updater stays: exchange() sets the flag and tells whether it was set already. Null
    // is turned away before the flag is touched, so a real updater can still come later.
    if (updater == nullptr || updaterAttached.exchange (true))
        return;

    setHandler (updater);

    // Events and requests collected before the updater came are delivered at its next tick.
    if (getPendingEvent() != EventType::Idle || callRequested.load())
        sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::requestPooledCall() noexcept
{
    // Set before the message goes out, so that the tick it causes finds the request.
    callRequested.store (true);
    sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::removeEntry (int index)
{
    // Fills the gap with the last entry: removing index 0 of A, B, C leaves C, B. The order is not
    // kept, and a loop must look at the same index again. Callers hold updaterLock.
    --numListeners;
    listeners[(size_t) index] = listeners[(size_t) numListeners];
    listeners[(size_t) numListeners] = nullptr;
}

void ComplexDataUIUpdaterBase::addEventListener (EventListener* listener)
{
    {
        const juce::ScopedLock sl (updaterLock);

        for (int i = 0; i < numListeners;)
        {
            if (listeners[(size_t) i].get() == nullptr)
                removeEntry (i);
            else
                ++i;
        }

        if (listener == nullptr)
            return;

        for (int i = 0; i < numListeners; ++i)
            if (listeners[(size_t) i].get() == listener)
                return;

        // Beyond the last counted entry a spare one takes the newest addition, never notified.
        listeners[(size_t) numListeners] = listener;
        // Below the limit this counts one up; at maxListeners it gives (maxListeners - 1) + 1, so
        // the count stays.
        numListeners = juce::jmin (numListeners, maxListeners - 1) + 1;
    }

    // An event that found no listener at its tick is still pending; this asks for another tick so
    // that the new listener gets it.
    if (getPendingEvent() != EventType::Idle)
        sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::removeEventListener (EventListener* listener)
{
    const juce::ScopedLock sl (updaterLock);

    for (int i = 0; i < numListeners;)
    {
        auto* l = listeners[(size_t) i].get();
        // Null stands for the entries whose listeners are gone.
        const bool matches = listener != nullptr ? l == listener : l == nullptr;

        if (matches)
            removeEntry (i);
        else
            ++i;
    }
}

int ComplexDataUIUpdaterBase::getNumEventListeners() const
{
    const juce::ScopedLock sl (updaterLock);
    return numListeners;
}

juce::uint64 ComplexDataUIUpdaterBase::pack (EventType type, const juce::var& value) noexcept
{
    static_assert ((int) EventType::ContentReplaced <= 3, "the event takes two bits of the pending word");

    // Strings, objects and other kinds stay Void: their event gets through without its value.
    auto kind = ValueKind::Void;
    double number = 0.0;

    if (value.isInt() || value.isInt64())
    {
        kind = ValueKind::Int;
        number = (double) (juce::int64) value;
    }
    else if (value.isDouble())
    {
        kind = ValueKind::Double;
        number = (double) value;
    }
    else if (value.isBool())
    {
        kind = ValueKind::Bool;
        number = (bool) value ? 1.0 : 0.0;
    }

    // Bits 0 and 1 take the event, 2 and 3 the kind, the rest the number. 1.0 (3FF0000000000000)
    // keeps its exact value; 0.1 (3FB999999999999A) becomes 3FB9999999999990, slightly smaller.
    juce::uint64 bits = 0;
    std::memcpy (&bits, &number, sizeof (bits));

    // The four lowest bits of the number's mantissa make room for the event and the kind:
    // 48 bits of mantissa are left, which hold every int up to 2^49 exactly.
    return (bits & ~juce::uint64 (0xf)) | ((juce::uint64) kind << 2) | (juce::uint64) type;
}

ComplexDataUIUpdaterBase::EventType ComplexDataUIUpdaterBase::typeOf (juce::uint64 packed) noexcept
{
    return (EventType) (packed & 0x3);
}

juce::var ComplexDataUIUpdaterBase::valueOf (juce::uint64 packed)
{
    const auto bits = packed & ~juce::uint64 (0xf);
    double number = 0.0;
    std::memcpy (&number, &bits, sizeof (number));

    switch ((ValueKind) ((packed >> 2) & 0x3))
    {
        // Int stands for both integer widths: 2147483647 comes back as an int, 2147483648 as an
        // int64.
        case ValueKind::Int:    return std::abs (number) <= (double) std::numeric_limits<int>::max()
                                           ? juce::var ((int) number)
                                           : juce::var ((juce::int64) number);
        case ValueKind::Double: return number;
        case ValueKind::Bool:   return number != 0.0;
        case ValueKind::Void:
        default:                return {};
    }
}

juce::var ComplexDataUIUpdaterBase::getPendingValue() const
{
    return valueOf (pending.load());
}

juce::uint64 ComplexDataUIUpdaterBase::clearPendingEvent() noexcept
{
    // The value stays: a synchronous send without the force flag compares against it.
    return pending.fetch_and (~juce::uint64 (0x3));
}

bool ComplexDataUIUpdaterBase::storeUnlessHeavierWaits (juce::uint64 packed) noexcept
{
    // The event and its value are one word: a sender that loses to a heavier event leaves
    // that event's value alone, and the tick takes an event with its own value.
    auto current = pending.load();

    // A failed exchange reloads current, so the weight is compared afresh. If event 2 waits, a
    // sender of 1 gets false, while 2 or 3 replaces it: among equals the newest wins.
    while (typeOf (current) <= typeOf (packed))
        if (pending.compare_exchange_weak (current, packed))
            return true;

    return false;
}

void ComplexDataUIUpdaterBase::collect (EventType type, const juce::var& value) noexcept
{
    // A sender that loses needs no message, as the waiting event's sender asks for the tick.
    if (storeUnlessHeavierWaits (pack (type, value)))
        sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::setDisplayIndex (double position) noexcept
{
    // Stored even when a heavier event keeps the pending word. A float has 24 bits of mantissa, so
    // pack() loses none of it.
    lastDisplayValue.store ((float) position);

    if (storeUnlessHeavierWaits (pack (EventType::DisplayIndex, (double) lastDisplayValue.load())))
        sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::sendEvent (EventType type, const juce::var& value, juce::NotificationType n, bool forceUpdate)
{
    if (n == juce::dontSendNotification || type == EventType::Idle)
        return;

    if (type == EventType::DisplayIndex)
        lastDisplayValue.store ((float) (double) value);

    if (n != juce::sendNotificationSync)
    {
        collect (type, value);
        return;
    }

    if (! forceUpdate && (getPendingEvent() > type || value == getPendingValue()))
    {
        clearPendingEvent();
        return;
    }

    // This delivery stands for what was pending; it is cleared before the listeners run, so
    // that an event sent while they do is kept for the next one.
    clearPendingEvent();
    deliverNow (type, value);
}

void ComplexDataUIUpdaterBase::deliverNow (EventType type, const juce::var& value)
{
    const juce::ScopedLock sl (updaterLock);
    const int count = numListeners;
    // Other events are followed by the latest position, so one that lost to them in the pending
    // word still arrives: after setDisplayIndex (12.5) a listener gets the event, then 12.5.
    const bool followWithPosition = type != EventType::DisplayIndex;

    for (int i = 0; i < count; ++i)
    {
        auto* l = listeners[(size_t) i].get();

        if (l == nullptr)
            continue;

        l->onComplexDataEvent (type, value);

        if (followWithPosition && listeners[(size_t) i].get() != nullptr)
            l->onComplexDataEvent (EventType::DisplayIndex, (double) lastDisplayValue.load());
    }
}

void ComplexDataUIUpdaterBase::handlePooledMessage (PooledUIUpdater::Broadcaster*)
{
    // Cleared before the call, so a request made during it is kept for the next tick. It is served
    // even without listeners.
    if (callRequested.exchange (false))
        handlePooledRequest();

    // Without a listener the event stays pending for the first one.
    if (getNumEventListeners() == 0)
        return;

    // One atomic step takes the event together with its own value; an event sent from here on goes
    // into the emptied word and waits for the next tick.
    const auto taken = clearPendingEvent();

    if (typeOf (taken) != EventType::Idle)
        deliverNow (typeOf (taken), valueOf (taken));
}

//==============================================================================
ComplexDataUIBase::EditorBase::~EditorBase() = default;


ComplexDataUIBase::SourceListener::~SourceListener()
{
    masterReference.clear();
}

void ComplexDataUIBase::SourceWatcher::addSourceListener (SourceListener* listener)
{
    for (auto& l : listeners)
        if (l.get() == listener)
            return;

    listeners.add (listener);
}

void ComplexDataUIBase::SourceWatcher::removeSourceListener (SourceListener* listener)
{
    // Runs backwards, since a removal shifts the later entries down.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == listener)
            listeners.remove (i);
}

void ComplexDataUIBase::SourceWatcher::setNewSource (ComplexDataUIBase* newSource)
{
    if (currentSource.get() == newSource)
        return;

    // Listeners are called while currentSource is still the old object; it is replaced after the
    // last call.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->sourceHasChanged (currentSource.get(), newSource);

    currentSource = newSource;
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
