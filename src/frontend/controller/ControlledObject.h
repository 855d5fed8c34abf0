#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class MainController;

/** The base of objects that belong to one main controller.

    It keeps the (non-owning) pointer to the controller. An object that asks to be registered
    joins the controller's list of controlled objects, which the controller walks when it shuts
    down; its destructor leaves the list again.
*/
class ControlledObject
{
public:
    /** Remembers the controller; registers with it when asked to (and when there is one). */
    explicit ControlledObject (MainController* controller, bool shouldRegister = false);
    virtual ~ControlledObject();

    /** Called by the main controller while it shuts down, for every registered object that
        still exists. Does nothing by default.
    */
    virtual void controllerClosing() {}

    MainController* getMainController() noexcept                { return mainController; }
    const MainController* getMainController() const noexcept    { return mainController; }

    bool isRegisteredWithMainController() const noexcept        { return registered; }

protected:
    /** Makes every weak reference to this object read null from now on. */
    void clearControlledObjectReferences() noexcept             { masterReference.clear(); }

private:
    friend class MainController;
    friend class ControlledObjectRegistry;

    MainController* const mainController;
    bool registered = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlledObject)
    JUCE_DECLARE_NON_COPYABLE (ControlledObject)
};

} // namespace kobu
