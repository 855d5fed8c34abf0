/*
 * Enters an object in its controller's list on request and takes it out again on destruction.
 */
#include "frontend/controller/ControlledObject.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

ControlledObject::ControlledObject (MainController* controller, bool shouldRegister)
    : mainController (controller)
{
    if (shouldRegister && mainController != nullptr)
        mainController->registerControlledObject (this);
}

ControlledObject::~ControlledObject()
{
    // Must come before the weak references are cleared, because the list finds the object's entry
    // through them.
    if (registered && mainController != nullptr)
        mainController->unregisterControlledObject (this);

    masterReference.clear();
}

} // namespace kobu
