#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*  What the parts of the network share: walking its node trees (DspNetwork.cpp and the
    DspNetwork*.cpp files beside it).
*/

namespace vantra
{

namespace NetworkHelpers
{
    /** The root and every node tree below it, depth first, each before its children. */
    inline void collectNodeTrees (const juce::ValueTree& nodeTree, juce::Array<juce::ValueTree>& result, int depth = 0)
    {
        if (! nodeTree.isValid() || depth > 256)
            return;

        result.add (nodeTree);

        for (const auto& child : nodeTree.getChildWithName ("Nodes"))
            collectNodeTrees (child, result, depth + 1);
    }

    template <typename F>
    void visitTrees (juce::ValueTree tree, F&& f)
    {
        f (tree);

        for (auto child : tree)
            visitTrees (child, f);
    }

    inline juce::var toVar (juce::ReferenceCountedObject* o)
    {
        return o != nullptr ? juce::var (o) : juce::var();
    }
} // namespace NetworkHelpers

} // namespace vantra
