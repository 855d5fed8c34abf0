/*
 * Collects sub-component changes and delivers them in batches: add() files an entry under a spin
 * lock and triggers the async update, whose handler takes the whole list and passes it, in order,
 * to each of the owner's listeners that still exists.
 */
#pragma once

#include "scripting/components/ScriptComponentHelpers.h"

namespace kobu::ScriptingApi
{

/** Carries added and removed sub-components to the sub-component listeners on the message
    thread.
*/
class ScriptComponent::SubComponentNotifier : public juce::AsyncUpdater
{
public:
    explicit SubComponentNotifier (ScriptComponent& c) : owner (c) {}
    ~SubComponentNotifier() override                { cancelPendingUpdate(); }

    void add (ScriptComponent* sub, bool wasAdded)
    {
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            pending.add ({ sub, wasAdded });
        }

        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        juce::Array<Entry> entries;

        {
            const juce::SpinLock::ScopedLockType sl (lock);
            // Listeners are called after the lock is left: a juce::SpinLock is not re-entrant, so
            // a listener that calls add() would otherwise hang.
            entries.swapWith (pending);
        }

        for (auto& l : owner.subComponentListeners)
        {
            if (auto* listener = l.get())
            {
                for (auto& e : entries)
                {
                    if (auto* sub = e.component.get())
                    {
                        if (e.wasAdded)
                            listener->subComponentAdded (sub);
                        else
                            listener->subComponentRemoved (sub);
                    }
                }
            }
        }
    }

private:
    struct Entry
    {
        // Weak, so an entry whose component is deleted before delivery is skipped.
        juce::WeakReference<ScriptComponent> component;
        bool wasAdded = false;
    };

    juce::SpinLock lock;
    juce::Array<Entry> pending;
    ScriptComponent& owner;
};

} // namespace kobu::ScriptingApi
