/*
 * Enters the bodies of four voice nodes into a list that the caller owns, two paths sharing each
 * creator. It registers nothing itself, so the entries count only once the caller hands the list
 * on.
 */
#include "nodegraph/envelope/ui/VoiceNodeEditors.h"

#include "nodegraph/envelope/ui/voice_manager_editor.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"

namespace vantra::envelope::ui
{

void addVoiceNodeEditors (ExtraComponentCreatorMap::CreatorList& creators)
{
    creators["envelope.voice_manager"] = voice_manager_editor::createExtraComponent;
    creators["envelope.silent_killer"] = voice_manager_editor::createExtraComponent;
    creators["envelope.global_mod_gate"] = ModulationSourceBaseComponent::createExtraComponent;
    creators["envelope.extra_mod_gate"] = ModulationSourceBaseComponent::createExtraComponent;
}

} // namespace vantra::envelope::ui
