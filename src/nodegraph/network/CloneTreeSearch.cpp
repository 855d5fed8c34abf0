/*
 * Maps a tree in one clone to the trees at the same index path in all clones of a container. The
 * constructor does the whole search: it checks that the source lies in the container, records the
 * child indices down to it, drops the first one and walks the rest from every clone. Later edits
 * of the tree do not refresh the path or the results.
 */
#include "nodegraph/network/CloneTreeSearch.h"

#include "nodegraph/NodeBase.h"

namespace vantra
{

namespace
{
    juce::ValueTree getNodesTree (NodeBase* container)
    {
        return container->getValueTree().getOrCreateChildWithName ("Nodes", container->getUndoManager());
    }
} // namespace

CloneTreeSearch::CloneTreeSearch (NodeBase* c, const juce::ValueTree& s, bool excludeSource)
    : container (c),
      source (s)
{
    if (container == nullptr || ! isInside (container, source))
        return;

    path = getPath (container, source);

    // The place inside a clone: the path without its first entry (the clone).
    juce::Array<int> rest;

    // For a path of {2, 0, 1}, rest is {0, 1}. A clone itself has the path {2}, so rest is empty
    // and each clone is its own result.
    for (int i = 1; i < path.size(); ++i)
        rest.add (path[i]);

    for (const auto& clone : getNodesTree (container))
    {
        auto r = followPath (clone, rest);

        // Invalid trees are kept, so without excludeSource the result index equals the clone
        // index; leaving the source out shifts the later ones.
        if (excludeSource && r == source)
            continue;

        results.add (r);
    }
}

CloneTreeSearch::~CloneTreeSearch()
{
    results.clear();
    path.clear();
    source = {};
}

bool CloneTreeSearch::isInside (NodeBase* container, const juce::ValueTree& tree)
{
    if (container == nullptr || ! tree.isValid())
        return false;

    // Looks up without creating, so a mere query does not change the tree.
    const auto nodes = container->getValueTree().getChildWithName ("Nodes");
    return nodes.isValid() && (tree == nodes || tree.isAChildOf (nodes));
}

juce::Array<int> CloneTreeSearch::getPath (NodeBase* container, const juce::ValueTree& tree)
{
    juce::Array<int> result;

    if (container == nullptr)
        return result;

    auto nodes = getNodesTree (container);

    if (tree == nodes)
        return result;

    // Collected from the tree upwards, then turned round.
    juce::Array<int> upwards;
    auto current = tree;
    auto parent = current.getParent();
    upwards.add (parent.indexOf (current));
    current = parent;

    while (current.isValid() && current != nodes)
    {
        parent = current.getParent();

        if (! parent.isValid())
            break;

        upwards.add (parent.indexOf (current));
        current = parent;
    }

    for (int i = upwards.size(); --i >= 0;)
        result.add (upwards[i]);

    return result;
}

juce::ValueTree CloneTreeSearch::followPath (const juce::ValueTree& tree, juce::Array<int> path)
{
    auto current = tree;

    // No check is needed: getChild() of an invalid tree or with an index out of range gives an
    // invalid tree.
    for (const int index : path)
        current = current.getChild (index);

    return current;
}

} // namespace vantra
