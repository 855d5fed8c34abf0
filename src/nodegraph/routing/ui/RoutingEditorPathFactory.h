#pragma once

#include "ui/laf/PathFactory.h"

namespace vantra
{

/** The icons of the routing editors' buttons: "new" (a plus in a ring: create a slot),
    "debug" (an eye: show what is connected) and "goto" (an arrow into a box: go to the
    node).
*/
class RoutingEditorPathFactory : public kobu::PathFactory
{
public:
    juce::String getId() const override                     { return "Routing"; }
    juce::Path createPath (const juce::String& id) const override;
};

} // namespace vantra
