#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class NodeBase;

/** Finds, for a tree inside one clone of a clone container, the tree at the same place in
    every clone, so that a change made in one clone can reach the others.

    The place of a tree is its index path below the container's "Nodes" tree: the child index
    at every level on the way down, the first one being the index of its clone. The results
    are, in clone order, the tree reached from each clone by the rest of the path; an invalid
    tree where a clone has no such place. The container's "Nodes" tree itself has an empty
    path and gives every clone. A tree that does not lie inside the container gives no
    results.

    It is also the search that a parameter editor runs for a parameter tree of a clone (the
    parameter connection search: ParameterConnectionSearch).

    @code
    CloneTreeSearch search (cloneContainer, parameterTree, true);

    for (auto& t : search.getResults())
        if (t.isValid())
            t.setProperty ("NodeColour", colour, um);
    @endcode
*/
class CloneTreeSearch
{
public:
    /** Computes the path of the source tree and the results (without the source itself when
        excludeSource is set).
    */
    CloneTreeSearch (NodeBase* container, const juce::ValueTree& source, bool excludeSource);
    ~CloneTreeSearch();

    /** The index path from the container's "Nodes" down to the tree (empty for "Nodes"
        itself); an entry of -1 where a tree is not found among its parent's children.
    */
    static juce::Array<int> getPath (NodeBase* container, const juce::ValueTree& tree);

    /** The tree reached from the tree by the path, one child index at a time (invalid where a
        step has no child; the tree itself for an empty path).
    */
    static juce::ValueTree followPath (const juce::ValueTree& tree, juce::Array<int> path);

    /** True when the tree is the container's "Nodes" or lies below it. */
    static bool isInside (NodeBase* container, const juce::ValueTree& tree);

    const juce::Array<int>& getPath() const noexcept                { return path; }
    const juce::Array<juce::ValueTree>& getResults() const noexcept { return results; }

private:
    NodeBase* container;
    juce::ValueTree source;
    juce::Array<int> path;
    juce::Array<juce::ValueTree> results;

    JUCE_DECLARE_NON_COPYABLE (CloneTreeSearch)
};

/** The search a parameter editor runs over the clones of a container. */
using ParameterConnectionSearch = CloneTreeSearch;

} // namespace vantra
