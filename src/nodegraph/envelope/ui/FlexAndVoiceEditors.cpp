/*
 * Fills the caller's list with five node bodies by factory path and registers one graph for the
 * flexible AHDSR buffers. The graph registration acts at once, whereas the list entries take
 * effect only when the caller passes the list to the creator map.
 */
#include "nodegraph/envelope/ui/FlexAndVoiceEditors.h"

#include "nodegraph/envelope/ui/flex_ahdsr_display.h"
#include "nodegraph/envelope/ui/voice_manager_editor.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"

namespace vantra::envelope::ui
{

void addFlexAndVoiceEditors (ExtraComponentCreatorMap::CreatorList& creators)
{
    kobu::RingBufferDisplayFactory::registerCreator (kobu::flex_ahdsr_base::displayPropertyType,
                                                     [] { return std::make_unique<flex_ahdsr_graph>(); });

    // Assigning through the key replaces an entry the list already holds for that path.
    creators["envelope.flex_ahdsr"] = dynamic::flex_ahdsr_display::createFlexAhdsrDisplay;
    creators["envelope.voice_manager"] = voice_manager_editor::createExtraComponent;
    creators["envelope.silent_killer"] = voice_manager_editor::createExtraComponent;
    creators["envelope.global_mod_gate"] = ModulationSourceBaseComponent::createExtraComponent;
    creators["envelope.extra_mod_gate"] = ModulationSourceBaseComponent::createExtraComponent;
}

} // namespace vantra::envelope::ui
