#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

/** Something of a network that keeps its state in a value tree: a node, or a parameter
    source. Editors and the data holders of a node reach the node's tree through it.
*/
class ObjectWithValueTree
{
public:
    virtual ~ObjectWithValueTree() = default;

    /** The object's tree (shared, so changes reach the network's tree). */
    virtual juce::ValueTree getValueTree() const = 0;

    /** The undo manager for edits of the tree; may be null. */
    virtual juce::UndoManager* getUndoManager() const = 0;
};

} // namespace vantra
