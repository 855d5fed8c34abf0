/*
 * Finds one of a node's property entries by its id and wraps it as a live value; a missing entry
 * is not created, only the list around it.
 */
#include "nodegraph/ui/NodePropertyValue.h"

#include "nodegraph/NodeBase.h"

namespace vantra
{

juce::Value getNodePropertyAsValue (NodeBase& node, const juce::Identifier& propertyId)
{
    auto* um = node.getUndoManager();
    auto properties = node.getValueTree().getOrCreateChildWithName ("Properties", um);
    auto entry = properties.getChildWithProperty ("ID", propertyId.toString());

    if (! entry.isValid())
        return {};

    return entry.getPropertyAsValue ("Value", um, true);
}

} // namespace vantra
