#include "frontend/controller/ControlledObjectRegistry.h"

namespace kobu
{

void ControlledObjectRegistry::registerControlledObject (ControlledObject* object)
{
    if (object == nullptr)
        return;

    const juce::ScopedLock sl (controlledObjectLock);
    registeredObjects.addIfNotAlreadyThere (object);
    object->registered = true;
}

void ControlledObjectRegistry::unregisterControlledObject (ControlledObject* object)
{
    const juce::ScopedLock sl (controlledObjectLock);

    for (int i = registeredObjects.size(); --i >= 0;)
    {
        auto* o = registeredObjects.getReference (i).get();

        // The entries of objects that are gone go too: one that let go of its references
        // before it unregistered left its entry behind.
        if (o == nullptr || o == object)
            registeredObjects.remove (i);
    }
}

int ControlledObjectRegistry::getNumRegisteredControlledObjects() const
{
    const juce::ScopedLock sl (controlledObjectLock);
    return registeredObjects.size();
}

juce::Array<juce::WeakReference<ControlledObject>> ControlledObjectRegistry::takeRegisteredObjects()
{
    juce::Array<juce::WeakReference<ControlledObject>> objects;

    const juce::ScopedLock sl (controlledObjectLock);
    objects.swapWith (registeredObjects);
    return objects;
}

} // namespace kobu
