#pragma once

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

namespace vantra::envelope::ui
{

/** Lists the bodies of the flexible AHDSR node and of the voice nodes by factory path: the
    flexible AHDSR display for "flex_ahdsr", the voice manager editor for "voice_manager" and
    "silent_killer", the modulation drag handle for the two modulator gates; and registers the
    flexible AHDSR graph as the display of its buffers (kind 2003). The family's editor
    installation calls it once at start-up.
*/
void addFlexAndVoiceEditors (ExtraComponentCreatorMap::CreatorList& creators);

} // namespace vantra::envelope::ui
