/*
 * Turns the connected module into a target id and leaves the building of the content to the
 * derived tile. It also registers both matrix tiles with the tile factory.
 */
#include "modules/modulators/ui/mpe/ModulationMatrixBasePanel.h"

#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/modulators/ui/mpe/ModulationMatrixControlPanel.h"
#include "modules/modulators/ui/mpe/ModulationMatrixPanel.h"

#include <mutex>

namespace kobu
{

ModulationMatrixBasePanel::ModulationMatrixBasePanel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
}

ModulationMatrixBasePanel::~ModulationMatrixBasePanel() = default;

juce::Component* ModulationMatrixBasePanel::createContentComponent (int)
{
    auto* p = getConnectedProcessor();

    if (p == nullptr)
        return nullptr;

    // A container yields an empty id for the whole matrix; a module with the id "Filter1" yields
    // "Filter1" and so narrows the content to itself.
    const auto targetId = dynamic_cast<GlobalModulatorContainer*> (p) != nullptr ? juce::String() : p->getId();
    return createMatrixComponent (targetId);
}

void ModulationMatrixBasePanel::fillModuleList (juce::StringArray& moduleList)
{
    fillModuleListWithType<GlobalModulatorContainer> (moduleList);
}

// The once_flag lets the registration run a single time, even when several threads call this
// together.
void ModulationMatrixBasePanel::installCreators()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        FloatingTileContent::Factory::registerContentType (ModulationMatrixPanel::getPanelId(), [] (FloatingTile* tile)
        {
            // A null tile gives a null main controller, which the panel's constructor then
            // receives.
            auto* mc = tile != nullptr ? tile->getMainController() : nullptr;
            return std::unique_ptr<juce::Component> (std::make_unique<ModulationMatrixPanel> (mc, tile));
        });

        FloatingTileContent::Factory::registerContentType (ModulationMatrixControlPanel::getPanelId(), [] (FloatingTile* tile)
        {
            auto* mc = tile != nullptr ? tile->getMainController() : nullptr;
            return std::unique_ptr<juce::Component> (std::make_unique<ModulationMatrixControlPanel> (mc, tile));
        });
    });
}

} // namespace kobu
