#pragma once

#include "nodegraph/routing/ui/RoutingIcons.h"

namespace vantra::routing
{

/** The base of the components that show the global routing manager: it keeps the manager
    alive while they live, and it is the icon factory of their buttons (no icon for any name).
*/
class GlobalRoutingManager::EditorBase : public GlobalRoutingManager::RoutingIcons
{
public:
    explicit EditorBase (GlobalRoutingManager::Ptr m) : manager (std::move (m)) {}

    GlobalRoutingManager& getManager() const noexcept   { return *manager; }

protected:
    GlobalRoutingManager::Ptr manager;
};

} // namespace vantra::routing
