#include "nodegraph/parameter/dynamic_base_holder.h"

namespace vantra::parameter
{

dynamic_base_holder::dynamic_base_holder (bool lockEnabled, bool isForwarderHolder)
    : forwarder (isForwarderHolder)
{
    lock.setEnabled (lockEnabled);
}

dynamic_base_holder::~dynamic_base_holder()
{
    base = nullptr;
}

void dynamic_base_holder::call (double v) noexcept
{
    lastValue.store (v, std::memory_order_relaxed);
    hasSent.store (true, std::memory_order_relaxed);

    // Marked before the attempt: a swap that holds the write side and so keeps this value
    // from its target sees the mark once it has released the lock, and sends the value then.
    missedDuringSwap.store (true);

    // The audio thread sends: it never waits for a swap. Senders on other threads share the
    // read side.
    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (! sl.isLocked())
        return;

    if (auto* b = base.get())
        b->call (v);

    missedDuringSwap.store (false, std::memory_order_relaxed);
}

double dynamic_base_holder::getDisplayValue() const noexcept
{
    if (auto* b = base.get())
        return b->getDisplayValue();

    return lastValue.load (std::memory_order_relaxed);
}

ParameterRange dynamic_base_holder::getRange() const
{
    if (auto* b = base.get())
        return b->getRange();

    return ParameterRange (juce::NormalisableRange<double> (0.0, 1.0));
}

dynamic_base::ScalingRange dynamic_base_holder::getScalingRange() const noexcept
{
    kobu::ReadWriteSpinLock::ScopedReadLock sl (lock);

    if (auto* b = base.get())
        return b->getScalingRange();

    return {};
}

void dynamic_base_holder::updateRange (const juce::ValueTree& parameterTree)
{
    if (isForwarder())
        return;

    if (auto* b = base.get())
        b->updateRange (parameterTree);
}

void dynamic_base_holder::setParameter (dynamic_base* newTarget)
{
    dynamic_base::Ptr old;
    auto value = replaceTarget (newTarget, old);
    old = nullptr;

    // A value sent during the swap reached no target: the new one gets it instead.
    if (missedDuringSwap.exchange (false))
        value = lastValue.load (std::memory_order_relaxed);

    if (hasSent.load (std::memory_order_relaxed))
        call (value);
}

void dynamic_base_holder::setParameter (ObjectWithValueTree*, dynamic_base* newTarget)
{
    setParameter (newTarget);
}

double dynamic_base_holder::replaceTarget (dynamic_base* newTarget, dynamic_base::Ptr& oldTarget)
{
    // A forwarder is never referenced itself (it may live inside its node): its target is.
    if (auto* other = dynamic_cast<dynamic_base_holder*> (newTarget); other != nullptr && other->isForwarder())
        newTarget = other->base.get();

    dynamic_base::Ptr target (newTarget);

    // The value is read once no send is in progress: read before, it would miss a value
    // the audio thread is sending right now, and the new target would start stale.
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
    const auto value = getDisplayValue();
    oldTarget = base;
    base = target;
    return value;
}

} // namespace vantra::parameter
