// The debugger window of a script's routing manager: the list of the instance's cables and
// signal slots with their connections and values.

#include "nodegraph/routing/ui/GlobalRoutingViewer.h"
#include "scripting/api/GlobalRoutingManagerReference.h"

namespace kobu::ScriptingObjects
{

void GlobalRoutingManagerReference::installViewerCreator()
{
    setViewerCreator ([] (GlobalRoutingManagerReference& r) -> juce::Component*
    {
        return new vantra::routing::GlobalRoutingManager::DebugComponent (*r.getMainController());
    });
}

} // namespace kobu::ScriptingObjects
