#include "nodegraph/routing/CableRuntimeTarget.h"

#include "nodegraph/routing/CableTargetIcons.h"

namespace vantra::routing
{

GlobalRoutingManager::Cable::RuntimeTarget::RuntimeTarget() = default;

GlobalRoutingManager::Cable::RuntimeTarget::~RuntimeTarget() = default;

juce::String GlobalRoutingManager::Cable::RuntimeTarget::getTargetId() const
{
    return "RuntimeTargets (" + juce::String (getNumTypedTargets()) + ")";
}

juce::Path GlobalRoutingManager::Cable::RuntimeTarget::getTargetIcon() const
{
    return CableTargetIcons::runtimeTarget();
}

void GlobalRoutingManager::Cable::RuntimeTarget::sendValue (double v)
{
    kobu::ReadWriteSpinLock::ScopedReadLock sl (listLock);

    for (auto* t : targets->items)
        t->onValue (v);
}

void GlobalRoutingManager::Cable::RuntimeTarget::sendData (const void* data, size_t numBytes)
{
    kobu::ReadWriteSpinLock::ScopedReadLock sl (listLock);

    for (auto* t : targets->items)
        t->onData (data, numBytes);
}

bool GlobalRoutingManager::Cable::RuntimeTarget::addTypedTarget (TypedTarget* target)
{
    if (target == nullptr)
        return false;

    const juce::ScopedLock sl (editLock);

    if (targets->items.contains (target))
        return false;

    List::Ptr copy (new List());
    copy->items = targets->items;
    copy->items.add (target);
    swapIn (copy);
    return true;
}

bool GlobalRoutingManager::Cable::RuntimeTarget::removeTypedTarget (TypedTarget* target)
{
    const juce::ScopedLock sl (editLock);

    if (! targets->items.contains (target))
        return false;

    List::Ptr copy (new List());
    copy->items = targets->items;
    copy->items.removeAllInstancesOf (target);
    swapIn (copy);
    return true;
}

int GlobalRoutingManager::Cable::RuntimeTarget::getNumTypedTargets() const
{
    const juce::ScopedLock sl (editLock);
    return targets->items.size();
}

bool GlobalRoutingManager::Cable::RuntimeTarget::containsTypedTarget (const TypedTarget* target) const
{
    const juce::ScopedLock sl (editLock);
    return targets->items.contains (const_cast<TypedTarget*> (target));
}

void GlobalRoutingManager::Cable::RuntimeTarget::swapIn (List::Ptr newList)
{
    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (listLock);
        std::swap (targets, newList);
    }

    // The old list is released here, after every walk of it has ended.
}

//==============================================================================
int GlobalRoutingManager::Cable::getRuntimeHash (const juce::String& cableId) noexcept
{
    uint32_t h = 0;

    for (auto p = cableId.getCharPointer(); ! p.isEmpty();)
        h = (uint32_t) p.getAndAdvance() + 31u * h;

    return (int) h;
}

GlobalRoutingManager::Cable::RuntimeTarget* GlobalRoutingManager::Cable::getRuntimeTarget() const
{
    const juce::ScopedLock sl (editLock);
    return dynamic_cast<RuntimeTarget*> (runtimeTarget.get());
}

GlobalRoutingManager::Cable::RuntimeTarget& GlobalRoutingManager::Cable::getOrCreateRuntimeTarget()
{
    const juce::ScopedLock sl (editLock);

    if (auto* existing = dynamic_cast<RuntimeTarget*> (runtimeTarget.get()))
        return *existing;

    auto* t = addOwnedTarget (std::make_unique<RuntimeTarget>());
    runtimeTarget = t;
    return *static_cast<RuntimeTarget*> (t);
}

kobu::runtime_target::connection GlobalRoutingManager::Cable::createConnection()
{
    using namespace kobu::runtime_target;

    connection c;
    c.source = this;

    c.connectFunction = [] (source_base* s, target_base* t)
    {
        auto* cable = static_cast<Cable*> (s);
        auto* typed = dynamic_cast<RuntimeTarget::TypedTarget*> (t);

        if (typed == nullptr)
            return false;

        if (! cable->getOrCreateRuntimeTarget().addTypedTarget (typed))
            return false;

        // A new node starts from the cable's present state: the data it holds and its value,
        // which the interface may have sent long before the node's network joined (in its
        // onInit, or from a restored control). A send that overtakes the hand-over (its
        // value stored after it was read) reaches the node itself, since the node is listed
        // already; the value is handed over again until it is the one that the cable holds,
        // so that the older one never stays.
        const auto block = cable->getData();

        if (block.getSize() > 0)
            typed->onData (block.getData(), block.getSize());

        for (auto v = cable->getValue();;)
        {
            typed->onValue (v);

            const auto now = cable->getValue();

            if (now == v)
                break;

            v = now;
        }

        return true;
    };

    c.disconnectFunction = [] (source_base* s, target_base* t)
    {
        auto* typed = dynamic_cast<RuntimeTarget::TypedTarget*> (t);
        return static_cast<Cable*> (s)->getOrCreateRuntimeTarget().removeTypedTarget (typed);
    };

    // What a node sends goes to every target of the cable, the sending node's included.
    c.valueFunction = [] (source_base* s, double v)
    {
        static_cast<Cable*> (s)->sendValue (nullptr, v);
    };

    c.dataFunction = [] (source_base* s, const void* data, size_t numBytes)
    {
        static_cast<Cable*> (s)->sendData (data, numBytes);
    };

    return c;
}

} // namespace vantra::routing
