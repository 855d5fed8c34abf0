#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class NodeBase;

/** The "Value" of the node's "Properties" entry with the id, as a juce::Value that writes
    through the node's undo manager and tells its listeners synchronously; the node's
    "Properties" child is made (with the undo manager) when missing. A free value bound to
    nothing when the node has no such entry.
*/
juce::Value getNodePropertyAsValue (NodeBase& node, const juce::Identifier& propertyId);

} // namespace vantra
