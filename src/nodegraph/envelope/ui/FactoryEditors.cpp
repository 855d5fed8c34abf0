// The interface side of the "envelope" family: the envelope displays with the shared editor
// map, listed once by the product's editor at start-up.

#include "nodegraph/envelope/Factory.h"

#include "nodegraph/envelope/ui/FlexAndVoiceEditors.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

#include <mutex>

namespace vantra::envelope
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;
        ui::addFlexAndVoiceEditors (creators);
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::envelope
