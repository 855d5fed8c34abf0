#include "scripting/graphics/ui/RLottieFloatingTile.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

RLottieFloatingTile::RLottieFloatingTile (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    juce::WeakReference<RLottieManager> manager;

    if (auto* mc = getMainController())
        manager = mc->getRLottieManager();

    devComponent = std::make_unique<RLottieDevComponent> (manager);
    addAndMakeVisible (*devComponent);
}

RLottieFloatingTile::~RLottieFloatingTile() = default;

void RLottieFloatingTile::resized()
{
    devComponent->setBounds (0, 0, getWidth(), getHeight());
}

} // namespace kobu

// The tile registry's row "RLottieDevPanel" makes the panel through the creator that this
// installs; src/CMakeLists.txt keeps this file in every program.
extern "C" const bool kobuRLottieDevPanelInstalled;
const bool kobuRLottieDevPanelInstalled = kobu::FloatingTileContent::Factory::registerContentType (
    kobu::RLottieFloatingTile::getPanelTypeId(),
    [] (kobu::FloatingTile* tile) -> std::unique_ptr<juce::Component> { return std::make_unique<kobu::RLottieFloatingTile> (tile); });
