// The interface side of the "fx" family: the displays of its nodes, listed once with the
// shared editor map by the product's editor at start-up.

#include "nodegraph/fx/Factory.h"

#include "nodegraph/fx/ui/bitcrush_editor.h"
#include "nodegraph/fx/ui/phase_delay_editor.h"
#include "nodegraph/fx/ui/reverb_editor.h"
#include "nodegraph/fx/ui/sampleandhold_editor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

#include <mutex>

namespace vantra::fx
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;
        creators["fx.reverb"] = reverb_editor::createExtraComponent;
        creators["fx.phase_delay"] = phase_delay_editor::createExtraComponent;
        creators["fx.sampleandhold"] = sampleandhold_editor::createExtraComponent;
        creators["fx.bitcrush"] = bitcrush_editor::createExtraComponent;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::fx
