#pragma once

// The compiled twin of a node built from a tree: the same node classes composed at compile
// time, given the parameter values that the interpreted node gives its object.

#include "nodegraph/parameter/Definition.h"

#include <juce_core/juce_core.h>

#include <map>

namespace vantra::modeltest
{

/** Sets a compiled node's parameters as the interpreted node sets them: every one, by its
    definition's setter, the stored values where the tree has them and the defaults else.
*/
template <typename Node>
void applyParameters (Node& node, const std::map<juce::String, double>& stored)
{
    juce::Array<parameter::Definition> list;
    node.createParameters (list);

    for (const auto& d : list)
    {
        auto it = stored.find (d.descriptor.getId());
        d.callSetter (it != stored.end() ? it->second : (double) d.descriptor.defaultValue);
    }
}

} // namespace vantra::modeltest
