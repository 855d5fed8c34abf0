#include "core/modules/Chain.h"
#include "update/WeakListenerArray.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

Chain::Handler::Listener::~Listener()
{
    masterReference.clear();
}

Chain::Handler::~Handler() = default;

void Chain::Handler::moveProcessor (Processor*, int)
{
}

void Chain::Handler::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    weakListeners::addOnce (listeners, listener);
}

void Chain::Handler::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    weakListeners::remove (listeners, listener);
}

int Chain::Handler::getNumListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.size();
}

void Chain::Handler::sendChangeMessage (Listener::EventType type, Processor* p)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
    {
        const auto l = listeners.getReference (i);

        if (auto* listener = l.get())
            listener->processorChanged (type, p);
    }
}

void Chain::Handler::clearAsync (Processor* parentProcessor)
{
    const int numToRemove = getNumProcessors();

    // The children leave the lists through remove(), which takes the IteratorLock and the
    // AudioLock while the chain is attached, so a block never walks a half-changed list. Only
    // then is the parent detached: detaching it first would let the removals go unlocked
    // while the parent is still rendered.
    for (int i = 0; i < numToRemove; ++i)
    {
        auto* p = getProcessor (0);

        if (p == nullptr)
            continue;

        remove (p, false);

        if (auto* mc = p->getMainController())
            mc->getGlobalAsyncModuleHandler().removeAsync (p, {});
    }

    if (parentProcessor != nullptr)
    {
        auto* mc = parentProcessor->getMainController();
        const bool enabled = parentProcessor->isAttachedToTree() && mc != nullptr;

        if (enabled)
        {
            LockHelpers::ScopedLock itLock (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
            LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock);
            parentProcessor->setAttachedToTree (false);
        }
        else
        {
            parentProcessor->setAttachedToTree (false);
        }
    }
}

} // namespace kobu
