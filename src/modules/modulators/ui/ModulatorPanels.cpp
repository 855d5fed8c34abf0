/*
 * Registers a creator for each modulator panel under the panel's id; the tile's factory can then
 * make the panel from the id alone.
 */
#include "modules/modulators/ui/ModulatorPanels.h"

#include "modules/modulators/ui/AhdsrEnvelopePanel.h"
#include "modules/modulators/ui/FlexAhdsrEnvelopePanel.h"

#include <mutex>

namespace kobu
{

void ModulatorPanels::installInterfaceCreators()
{
    static std::once_flag installed;

    // The flag is shared by all calls, so repeated or concurrent calls register each panel once.
    std::call_once (installed, []
    {
        FloatingTile::ContentFactory::registerContentType (AhdsrEnvelope::Panel::getPanelId(), [] (FloatingTile* tile)
        {
            // A null tile gives a null controller instead of a crash at this call.
            auto* mc = tile != nullptr ? tile->getMainController() : nullptr;
            return std::unique_ptr<juce::Component> (std::make_unique<AhdsrEnvelope::Panel> (mc, tile));
        });

        FloatingTile::ContentFactory::registerContentType (FlexAhdsrEnvelope::Panel::getPanelId(), [] (FloatingTile* tile)
        {
            auto* mc = tile != nullptr ? tile->getMainController() : nullptr;
            return std::unique_ptr<juce::Component> (std::make_unique<FlexAhdsrEnvelope::Panel> (mc, tile));
        });
    });
}

} // namespace kobu
