#pragma once

#include "nodegraph/routing/GlobalRoutingManager.h"
#include "ui/laf/PathFactory.h"

namespace vantra::routing
{

/** The icons of the global routing viewer's rows. The rows' "goto" button has no action in
    the viewer, so it draws no icon either: every name gives an empty path.
*/
class GlobalRoutingManager::RoutingIcons : public kobu::PathFactory
{
public:
    juce::Path createPath (const juce::String&) const override  { return {}; }
};

} // namespace vantra::routing
