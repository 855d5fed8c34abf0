#include "modules/modulators/ui/ModulatorPanels.h"

#include "modules/modulators/ui/AhdsrEnvelopePanel.h"
#include "modules/modulators/ui/FlexAhdsrEnvelopePanel.h"

#include <mutex>

namespace kobu
{

void ModulatorPanels::installInterfaceCreators()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        FloatingTile::ContentFactory::registerContentType (AhdsrEnvelope::Panel::getPanelId(), [] (MainController* mc, FloatingTile* tile)
        {
            return std::unique_ptr<FloatingTileContent> (std::make_unique<AhdsrEnvelope::Panel> (mc, tile));
        });

        FloatingTile::ContentFactory::registerContentType (FlexAhdsrEnvelope::Panel::getPanelId(), [] (MainController* mc, FloatingTile* tile)
        {
            return std::unique_ptr<FloatingTileContent> (std::make_unique<FlexAhdsrEnvelope::Panel> (mc, tile));
        });
    });
}

} // namespace kobu
