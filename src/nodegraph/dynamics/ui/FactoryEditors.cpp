// The interface side of the "dynamics" family: the up/down compressor's editor, listed once
// with the shared editor map by the product's editor at start-up.

#include "nodegraph/dynamics/Factory.h"

#include "nodegraph/dynamics/ui/updown_editor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

#include <mutex>

namespace vantra::dynamics
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;
        creators["dynamics.updown_comp"] = updown_editor::createExtraComponent;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::dynamics
