#include "resources/zstd/ExpandedTreeCache.h"

namespace kobu
{

namespace expandedTreeCacheHelpers
{
    /** Gives every array among the tree's properties (and its children's) a copy of its own. */
    void copySharedArrays (juce::ValueTree& tree)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            // setProperty() leaves a property alone when the new value equals the old one, as
            // an array's copy does: the place is emptied first (it keeps its position).
            if (const auto* value = tree.getPropertyPointer (name); value != nullptr && value->isArray())
            {
                auto copy = value->clone();
                tree.setProperty (name, juce::var(), nullptr);
                tree.setProperty (name, std::move (copy), nullptr);
            }
        }

        for (auto child : tree)
            copySharedArrays (child);
    }
} // namespace expandedTreeCacheHelpers

ExpandedTreeCache& ExpandedTreeCache::getInstance()
{
    // Never destroyed: an instance made while the static objects go still finds it.
    static auto* cache = new ExpandedTreeCache();
    return *cache;
}

juce::ValueTree ExpandedTreeCache::copyOf (const juce::ValueTree& tree)
{
    auto copy = tree.createCopy();
    expandedTreeCacheHelpers::copySharedArrays (copy);
    return copy;
}

juce::ValueTree ExpandedTreeCache::getCopy (const juce::String& name, const juce::MemoryBlock& bytes, const Expander& expand)
{
    const std::lock_guard<std::mutex> sl (lock);

    const auto entry = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.name == name && e.bytes == bytes; });

    if (entry != entries.end())
        return copyOf (entry->tree);

    auto tree = expand != nullptr ? expand (bytes) : juce::ValueTree();

    if (! tree.isValid())
        return tree;

    // The caller gets the tree made now; the cache keeps a copy that nobody else holds.
    if (entries.size() >= (size_t) maxNumTrees)
        entries.erase (entries.begin());

    entries.push_back ({ name, bytes, copyOf (tree) });
    return tree;
}

void ExpandedTreeCache::clear()
{
    std::vector<Entry> gone;

    {
        const std::lock_guard<std::mutex> sl (lock);
        gone.swap (entries);
    }
}

} // namespace kobu
