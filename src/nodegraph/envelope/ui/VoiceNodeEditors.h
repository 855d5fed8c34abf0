#pragma once

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

namespace vantra::envelope::ui
{

/** Lists the bodies of the envelope family's voice nodes by factory path: the voice manager
    editor for "voice_manager" and "silent_killer", the modulation drag handle for the two
    modulator gates. The family's editor installation calls it once at start-up.
*/
void addVoiceNodeEditors (ExtraComponentCreatorMap::CreatorList& creators);

} // namespace vantra::envelope::ui
