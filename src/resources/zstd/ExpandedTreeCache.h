#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace kobu
{

/** The value trees the process has expanded from compressed data, kept to be copied.

    Every instance of the plug-in expands the same compressed module tree and external files
    out of its embedded data: reading a tree back from its binary form looks every type and
    property name up in JUCE's identifier pool and makes every text again, which costs far more
    than copying a tree that exists already. A caller asks for the tree of some bytes under a
    name of its own (which stands for the bytes' kind and the way they are expanded); the first
    call expands them, the later ones with the same bytes get a copy of that tree.

    A copy shares nothing that its receiver could change in the kept tree: the trees are new,
    and the arrays among the properties (which a plain ValueTree copy would share) are copied
    too. A tree that fails to expand (an invalid tree) is handed back without being kept, so
    damaged bytes are expanded, and fail, every time. At most maxNumTrees trees are kept (the
    one kept first goes first); they stay until clear() or the process's end.

    All calls may come from any thread; the expansion runs under the cache's lock.
*/
class ExpandedTreeCache
{
public:
    /** Expands compressed bytes into a tree (an invalid tree when they cannot be read). */
    using Expander = std::function<juce::ValueTree (const juce::MemoryBlock&)>;

    /** The most trees kept at once: the module tree, the external files and the sample maps
        of the pools an instance loads.
    */
    static constexpr int maxNumTrees = 32;

    ExpandedTreeCache() = default;

    /** The cache of the process. */
    static ExpandedTreeCache& getInstance();

    /** A copy of the tree that `expand` makes of `bytes`, kept under `name`: the kept tree when
        the name was asked for the same bytes before, otherwise the tree expanded now.
    */
    juce::ValueTree getCopy (const juce::String& name, const juce::MemoryBlock& bytes, const Expander& expand);

    /** Lets every kept tree go. */
    void clear();

    /** A copy of the tree that shares none of its properties' arrays with it. */
    static juce::ValueTree copyOf (const juce::ValueTree& tree);

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock bytes;
        juce::ValueTree tree;
    };

    std::mutex lock;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (ExpandedTreeCache)
};

} // namespace kobu
