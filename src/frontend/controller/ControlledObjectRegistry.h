#pragma once

#include <juce_core/juce_core.h>

#include "frontend/controller/ControlledObject.h"

namespace kobu
{

/** The controlled objects that registered with their main controller, which tells them when
    it shuts down. A base of the main controller; any thread may register and unregister.
*/
class ControlledObjectRegistry
{
public:
    ControlledObjectRegistry() = default;
    virtual ~ControlledObjectRegistry() = default;

    /** Adds a controlled object to the registered ones (by weak reference) and marks it. */
    void registerControlledObject (ControlledObject* object);

    /** Removes every registration of the object and prunes registrations whose objects are
        gone; with null, only prunes.
    */
    void unregisterControlledObject (ControlledObject* object);

    int getNumRegisteredControlledObjects() const;

protected:
    /** Takes every registration out of the list and hands it over (the shutdown's side). */
    juce::Array<juce::WeakReference<ControlledObject>> takeRegisteredObjects();

private:
    juce::CriticalSection controlledObjectLock;
    juce::Array<juce::WeakReference<ControlledObject>> registeredObjects;

    JUCE_DECLARE_NON_COPYABLE (ControlledObjectRegistry)
};

} // namespace kobu
