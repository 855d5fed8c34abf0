// The interface side of the "control" family: the editors its nodes show, listed once with
// the shared editor map by the product's editor at start-up.

#include "nodegraph/control/Factory.h"

#include "nodegraph/control/ui/xy_editor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/extra_drag_wrapper.h"

#include <mutex>

namespace vantra::control
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;

        creators["control.xy"] = xy_editor::createExtraComponent;

        // A node with one output whose editor is wrapped with the output's drag handle takes
        // one line, with the edge of the handle:
        //   creators["control.converter"] = extra_drag_wrapper<converter_editor, juce::Justification::bottom>::createExtraComponent;

        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::control
