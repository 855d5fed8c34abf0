/*
 * Keeps one process-wide atomic pointer to a main controller without owning it: the last store
 * wins, and null means that none is named.
 */
#include "frontend/controller/CurrentControllerRegistry.h"

#include <atomic>

namespace kobu
{

namespace currentControllerRegistryHelpers
{
    static std::atomic<MainController*> currentMainController { nullptr };
}

MainController* CurrentControllerRegistry::getCurrentMainController() noexcept
{
    return currentControllerRegistryHelpers::currentMainController.load();
}

void CurrentControllerRegistry::setCurrentMainController (MainController* mc) noexcept
{
    currentControllerRegistryHelpers::currentMainController.store (mc);
}

} // namespace kobu
