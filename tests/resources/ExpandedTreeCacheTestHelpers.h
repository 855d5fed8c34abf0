#pragma once

// Trees and expansions shared by the tests of the expanded-tree cache.

#include "resources/zstd/ExpandedTreeCache.h"
#include "resources/zstd/ZCompressor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kobu::test
{

namespace expandedTreeCacheTest
{
using NoDictionary = zstd::NoDictionaryProvider<void>;

/** A module-like tree with texts, numbers, a nested array, binary data and grandchildren. */
inline juce::ValueTree makeTree (const juce::String& id)
{
    juce::ValueTree root ("Processor");
    root.setProperty ("ID", id, nullptr);
    root.setProperty ("Gain", 0.5, nullptr);

    juce::Array<juce::var> inner { 3, 4 };
    juce::Array<juce::var> list { 1, "two", juce::var (inner) };
    root.setProperty ("List", list, nullptr);

    juce::MemoryBlock blob ("abcdef", 6);
    root.setProperty ("Blob", blob, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree child ("ChildProcessors");
        child.setProperty ("Index", i, nullptr);
        juce::ValueTree grandChild ("Processor");
        grandChild.setProperty ("ID", id + juce::String (i), nullptr);
        grandChild.setProperty ("Values", juce::Array<juce::var> { i, i + 1 }, nullptr);
        child.appendChild (grandChild, nullptr);
        root.appendChild (child, nullptr);
    }

    return root;
}

inline juce::MemoryBlock compress (const juce::ValueTree& tree)
{
    juce::MemoryBlock bytes;
    zstd::ZCompressor<NoDictionary> compressor;
    EXPECT_TRUE (compressor.compress (tree, bytes).wasOk());
    return bytes;
}

/** Expands as the plug-in's creation does, counting the expansions. */
struct CountingExpander
{
    juce::ValueTree operator() (const juce::MemoryBlock& bytes) const
    {
        ++*count;
        juce::ValueTree tree;
        zstd::ZCompressor<NoDictionary> compressor;
        compressor.expand (bytes, tree);
        return tree;
    }

    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>> (0);
};

/** Equal trees with their properties in the same order (isEquivalentTo ignores the order). */
inline void expectSameTree (const juce::ValueTree& actual, const juce::ValueTree& expected)
{
    ASSERT_TRUE (actual.isValid());
    EXPECT_TRUE (actual.isEquivalentTo (expected));
    EXPECT_EQ (actual.toXmlString(), expected.toXmlString());
}
} // namespace expandedTreeCacheTest

} // namespace kobu::test
