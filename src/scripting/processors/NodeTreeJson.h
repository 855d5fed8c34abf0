#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

/** A node's stored description as a script object: its properties, "Parameters" (an array
    with an object per parameter, when it has any) and "Nodes" (an array with the object of
    each child node, when it has any). A node writes itself as JSON in this form.
*/
juce::var nodeTreeToJsonObject (const juce::ValueTree& nodeTree);

} // namespace vantra
