/*
 * Connects a map item to its script component: it finds the interface updater that ticks the item
 * and keeps the component as a weak reference. Subclasses must check that reference at each use,
 * since the component may be deleted first.
 */
#include "scripting/api/broadcaster/ui/MapItemWithScriptComponentConnection.h"

#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

// Static, because the constructor needs the result for its timer base before the item's own
// members exist. A missing component or main controller ends in null.
PooledUIUpdater* MapItemWithScriptComponentConnection::getUpdaterOf (ScriptingApi::Content::ScriptComponent* c)
{
    auto* processor = c != nullptr ? c->getScriptProcessor() : nullptr;
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
}

MapItemWithScriptComponentConnection::MapItemWithScriptComponentConnection (ScriptingApi::Content::ScriptComponent* c,
                                                                           int width, int height)
    : SimpleTimer (getUpdaterOf (c)), preferredWidth (width), preferredHeight (height), component (c)
{
}

} // namespace kobu
