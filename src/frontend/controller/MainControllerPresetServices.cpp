/*
 * Bundles the user preset services into one object held by presetServices and hands out references
 * to its members. createPresetServices() has to run before the service getters, which dereference
 * that pointer unchecked. The macro manager stands apart: it is the main synth chain itself, seen
 * through another interface.
 */
#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleStateManager.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

/** The main controller's user preset services, made at its construction in this order (and
    destroyed in the reverse one): the custom automation slots unregister from their source
    manager, and the handler holds the other managers by weak reference.
*/
struct MainController::PresetServices
{
    explicit PresetServices (MainController& mc)
        : customAutomationSources (mc.getRootDispatcher()),
          midiAutomation (&mc),
          moduleStates (&mc),
          userPresetHandler (mc)
    {
        userPresetHandler.addStateManager (&midiAutomation);
        userPresetHandler.addStateManager (&midiAutomation.getMPEData());
        userPresetHandler.addStateManager (&moduleStates);
    }

    // Members are initialised in this declaration order, whatever the constructor's initialiser
    // list says, so moving a line here changes construction and destruction alike.
    dispatch::library::CustomAutomationSourceManager customAutomationSources;
    MidiControllerAutomationHandler midiAutomation;
    ModuleStateManager moduleStates;
    UserPresetHandler userPresetHandler;
};

void MainController::PresetServicesDeleter::operator() (PresetServices* services) const
{
    // The delete belongs where the struct is defined: on an incomplete type it would not run the
    // members' destructors.
    delete services;
}

void MainController::createPresetServices()
{
    // The constructor finishes before reset() stores the pointer, so on the first call a service
    // must not use the getters above while it is being built.
    presetServices.reset (new PresetServices (*this));
}

MainController::UserPresetHandler& MainController::getUserPresetHandler() noexcept
{
    return presetServices->userPresetHandler;
}

MidiControllerAutomationHandler& MainController::getMidiControllerAutomationHandler() noexcept
{
    return presetServices->midiAutomation;
}

ModuleStateManager& MainController::getModuleStateManager() noexcept
{
    return presetServices->moduleStates;
}

dispatch::library::CustomAutomationSourceManager& MainController::getCustomAutomationSourceManager() noexcept
{
    return presetServices->customAutomationSources;
}

MacroControlBroadcaster* MainController::getMacroManager() noexcept
{
    // Null when there is no chain or it is not a MacroControlBroadcaster, so callers check the
    // result.
    return dynamic_cast<MacroControlBroadcaster*> (getMainSynthChain());
}

void MainController::setLoadingStatus (const juce::String& text)
{
    getSampleManager().setPreloadMessage (text);
    loadingStatusBroadcaster.sendMessage (juce::sendNotificationSync, text);
}

} // namespace kobu
