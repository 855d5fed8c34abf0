// The interface side of the "routing" family: the editors its nodes show, listed once with
// the shared editor map by the product's editor at start-up.

#include "nodegraph/routing/Factory.h"

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/routing/ui/GlobalCableNodeEditor.h"
#include "nodegraph/routing/ui/GlobalRoutingNodeEditor.h"
#include "nodegraph/routing/ui/cable_editor.h"
#include "nodegraph/routing/ui/local_cable_editor.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"

#include <mutex>

namespace vantra::routing
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;

        creators["routing.send"] = cable::dynamic::editor::createExtraComponent;
        creators["routing.receive"] = cable::dynamic::editor::createExtraComponent;
        creators["routing.global_send"] = GlobalRoutingNodeBase::Editor::createExtraComponent;
        creators["routing.global_receive"] = GlobalRoutingNodeBase::Editor::createExtraComponent;
        creators["routing.global_cable"] = GlobalCableNode::Editor::createExtraComponent;
        creators["routing.local_cable"] = local_cable_base::editor::createExtraComponent;
        creators["routing.local_cable_unscaled"] = local_cable_base::editor::createExtraComponent;

        // The event data reader is a modulation source: its box shows the handle of its output.
        creators["routing.event_data_reader"] = ModulationSourceBaseComponent::createExtraComponent;

        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::routing
