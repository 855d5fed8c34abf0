// The interface side of the "math" family: the editors its nodes show, listed once with the
// shared editor map by the product's editor at start-up.

#include "nodegraph/math/Factory.h"

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/math/ui/NeuralComp.h"
#include "nodegraph/ui/map_editor.h"

#include <mutex>

namespace vantra::math
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;
        creators["math.map"] = map_editor::createExtraComponent;
        creators["math.neural"] = NeuralComp::createExtraComponent;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::math
