#include "complexdata/ComplexDataUIBase.h"

namespace kobu
{

ComplexDataUIUpdaterBase::EventListener::~EventListener()
{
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
    if (updater == nullptr || updaterAttached.exchange (true))
        return;

    setHandler (updater);

    // Events and requests collected before the updater came are delivered at its next tick.
    if (pendingEvent.load() != (int) EventType::Idle || callRequested.load())
        sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::requestPooledCall() noexcept
{
    callRequested.store (true);
    sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::removeEntry (int index)
{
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
        numListeners = juce::jmin (numListeners, maxListeners - 1) + 1;
    }

    if (pendingEvent.load() != (int) EventType::Idle)
        sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::removeEventListener (EventListener* listener)
{
    const juce::ScopedLock sl (updaterLock);

    for (int i = 0; i < numListeners;)
    {
        auto* l = listeners[(size_t) i].get();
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

void ComplexDataUIUpdaterBase::storePendingValue (ValueKind kind, double number) noexcept
{
    pendingNumber.store (number);
    pendingValueKind.store ((int) kind);
}

juce::var ComplexDataUIUpdaterBase::getPendingValue() const
{
    const auto number = pendingNumber.load();

    switch ((ValueKind) pendingValueKind.load())
    {
        case ValueKind::Int:    return (int) number;
        case ValueKind::Double: return number;
        case ValueKind::Bool:   return number != 0.0;
        case ValueKind::Void:
        default:                return {};
    }
}

void ComplexDataUIUpdaterBase::collect (EventType type, const juce::var& value) noexcept
{
    int current = pendingEvent.load();

    if (current > (int) type)
        return;

    if (value.isInt() || value.isInt64())
        storePendingValue (ValueKind::Int, (double) (juce::int64) value);
    else if (value.isDouble())
        storePendingValue (ValueKind::Double, (double) value);
    else if (value.isBool())
        storePendingValue (ValueKind::Bool, (bool) value ? 1.0 : 0.0);
    else
        storePendingValue (ValueKind::Void, 0.0);

    while (current <= (int) type && ! pendingEvent.compare_exchange_weak (current, (int) type))
    {
    }

    sendPooledChangeMessage();
}

void ComplexDataUIUpdaterBase::setDisplayIndex (double position) noexcept
{
    lastDisplayValue.store ((float) position);

    int current = pendingEvent.load();

    if (current > (int) EventType::DisplayIndex)
        return;

    storePendingValue (ValueKind::Double, (double) lastDisplayValue.load());

    while (current <= (int) EventType::DisplayIndex
           && ! pendingEvent.compare_exchange_weak (current, (int) EventType::DisplayIndex))
    {
    }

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

    if (! forceUpdate && (pendingEvent.load() > (int) type || value == getPendingValue()))
    {
        pendingEvent.store ((int) EventType::Idle);
        return;
    }

    // This delivery stands for what was pending; it is cleared before the listeners run, so
    // that an event sent while they do is kept for the next one.
    pendingEvent.store ((int) EventType::Idle);
    deliverNow (type, value);
}

void ComplexDataUIUpdaterBase::deliverNow (EventType type, const juce::var& value)
{
    const juce::ScopedLock sl (updaterLock);
    const int count = numListeners;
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
    if (callRequested.exchange (false))
        handlePooledRequest();

    // Without a listener the event stays pending for the first one.
    if (getNumEventListeners() == 0)
        return;

    // The event first, then its value: a sender writes the value before the event, so the
    // value read is the event's own or a newer one (which the next tick delivers again).
    const auto type = pendingEvent.exchange ((int) EventType::Idle);
    const auto value = getPendingValue();

    if (type != (int) EventType::Idle)
        deliverNow ((EventType) type, value);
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
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == listener)
            listeners.remove (i);
}

void ComplexDataUIBase::SourceWatcher::setNewSource (ComplexDataUIBase* newSource)
{
    if (currentSource.get() == newSource)
        return;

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
