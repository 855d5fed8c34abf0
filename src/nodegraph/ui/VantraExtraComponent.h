#pragma once

#include "nodegraph/ui/VantraExtraComponentBase.h"
#include "update/PooledUIUpdater.h"

namespace vantra
{

/** An extra editor tied to one object of a node (its processing object, its data holder):
    it refers to the object weakly, so it reads null once the object is gone, and it is
    ticked by the pooled UI updater (every 30 ms, from construction on when an updater is
    given).

    T must be weak-referenceable (JUCE_DECLARE_WEAK_REFERENCEABLE).
*/
template <class T>
class VantraExtraComponent : public VantraExtraComponentBase,
                             public kobu::PooledUIUpdater::SimpleTimer
{
public:
    VantraExtraComponent (T* objectToEdit, kobu::PooledUIUpdater* updater)
        : kobu::PooledUIUpdater::SimpleTimer (updater, true),
          object (objectToEdit)
    {
    }

    ~VantraExtraComponent() override
    {
        object = nullptr;
        stop();
    }

    /** The object, or null when the editor was made without one or it is gone. */
    T* getObject() const noexcept                           { return object.get(); }

private:
    juce::WeakReference<T> object;

    JUCE_DECLARE_NON_COPYABLE (VantraExtraComponent)
};

} // namespace vantra
