#include "ui/tiles/panels/RLottieFloatingTile.h"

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
