// The trees kept by the process after their first expansion: each caller gets a tree of its own,
// equal to the one its bytes expand to, whatever the callers before it did with theirs.

#include "ExpandedTreeCacheTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kobu::test
{

using namespace expandedTreeCacheTest;

// Tests getCopy with an expander that counts its calls, so that the count tells whether a tree was
// expanded or came from the cache. The trees are compared with expectSameTree, which also checks
// the order of properties. Between them the tests cover repeated calls, callers that change their
// tree, names and bytes in different pairings, damaged bytes, clearing and the bound on kept
// trees. No test shares a cache or an expander with another, so every count starts at 0.
TEST (ExpandedTreeCacheTest, TheSameBytesAreExpandedOnceAndEveryCallerGetsTheirTree)
{
    ExpandedTreeCache cache;
    CountingExpander expand;
    const auto original = makeTree ("Sampler");
    const auto bytes = compress (original);

    for (int call = 0; call < 3; ++call)
    {
        SCOPED_TRACE (call);
        expectSameTree (cache.getCopy ("tree", bytes, expand), original);
    }

    EXPECT_EQ (expand.count->load(), 1);
}

TEST (ExpandedTreeCacheTest, WhatACallerDoesToItsTreeReachesNoLaterCaller)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> change;
    };

    // The array cases matter most: a copied juce::var shares its array with the source, so a cache
    // that relied on ValueTree::createCopy alone would pass one caller's array changes on to the
    // next.
    const std::vector<Case> cases {
        { "property set",          [] (juce::ValueTree& t) { t.setProperty ("Gain", 2.0, nullptr); } },
        { "property removed",      [] (juce::ValueTree& t) { t.removeProperty ("ID", nullptr); } },
        { "child removed",         [] (juce::ValueTree& t) { t.removeChild (0, nullptr); } },
        { "grandchild changed",    [] (juce::ValueTree& t) { t.getChild (1).getChild (0).setProperty ("ID", "x", nullptr); } },
        { "array added to",        [] (juce::ValueTree& t) { t.getProperty ("List").getArray()->add (99); } },
        { "nested array changed",  [] (juce::ValueTree& t) { t.getProperty ("List").getArray()->getReference (2).getArray()->set (0, 7); } },
        { "child's array cleared", [] (juce::ValueTree& t) { t.getChild (2).getChild (0).getProperty ("Values").getArray()->clear(); } },
        { "binary data written",   [] (juce::ValueTree& t) { static_cast<char*> (t.getProperty ("Blob").getBinaryData()->getData())[0] = 'z'; } },
    };

    const auto original = makeTree ("Sampler");
    const auto bytes = compress (original);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new cache for each case, so that the first caller has to expand and the count ends at
        // 1.
        ExpandedTreeCache cache;
        CountingExpander expand;

        // The first caller gets the tree expanded now, the second one the first copy of the kept one.
        for (int caller = 0; caller < 2; ++caller)
        {
            auto tree = cache.getCopy ("tree", bytes, expand);
            c.change (tree);
            // Makes sure that the change took effect; a change that did nothing would let the case
            // pass without testing anything.
            ASSERT_FALSE (tree.isEquivalentTo (original));
        }

        expectSameTree (cache.getCopy ("tree", bytes, expand), original);
        EXPECT_EQ (expand.count->load(), 1);
    }
}

TEST (ExpandedTreeCacheTest, EachNameAndBytesAreKeptApartAndDamagedBytesNever)
{
    ExpandedTreeCache cache;
    CountingExpander expand;
    const auto first = makeTree ("First"), second = makeTree ("Second");
    const auto firstBytes = compress (first), secondBytes = compress (second);

    juce::MemoryBlock damaged (firstBytes);
    // Keeps the first half of the compressed bytes, which the expander cannot turn into a valid
    // tree.
    damaged.setSize (damaged.getSize() / 2);

    // A null expected stands for an invalid tree, and expansions is the running total after the
    // step, not the number the step adds.
    struct Step { const char* name; const juce::MemoryBlock* bytes; const char* key; const juce::ValueTree* expected; int expansions; };

    // The total shows what a kept tree is found by. Other bytes under "a" raise it to 2 without
    // replacing the first tree, and the same bytes under "b" raise it to 3. Damaged bytes are
    // expanded on every call, giving 4 and 5, yet leave the good tree under "a" in place.
    const std::vector<Step> steps {
        { "first bytes",                 &firstBytes,  "a", &first,   1 },
        { "first bytes again",           &firstBytes,  "a", &first,   1 },
        { "other bytes under the name",  &secondBytes, "a", &second,  2 },
        { "first bytes after the other", &firstBytes,  "a", &first,   2 },
        { "the same bytes, other name",  &firstBytes,  "b", &first,   3 },
        { "the other name again",        &firstBytes,  "b", &first,   3 },
        { "damaged bytes",               &damaged,     "a", nullptr,  4 },
        { "damaged bytes again",         &damaged,     "a", nullptr,  5 },
        { "first bytes after damage",    &firstBytes,  "a", &first,   5 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        const auto tree = cache.getCopy (s.key, *s.bytes, expand);

        if (s.expected != nullptr)
            expectSameTree (tree, *s.expected);
        else
            EXPECT_FALSE (tree.isValid());

        EXPECT_EQ (expand.count->load(), s.expansions);
    }

    cache.clear();
    expectSameTree (cache.getCopy ("a", firstBytes, expand), first);
    // The total was 5 before clear, so the sixth expansion shows that the tree was really dropped.
    EXPECT_EQ (expand.count->load(), 6);
}

TEST (ExpandedTreeCacheTest, BeyondItsBoundTheTreeKeptFirstGoesFirst)
{
    ExpandedTreeCache cache;
    CountingExpander expand;
    std::vector<juce::ValueTree> trees;
    std::vector<juce::MemoryBlock> bytes;

    // The <= makes one tree more than the bound. They share the name "map" and differ only in
    // their bytes.
    for (int i = 0; i <= ExpandedTreeCache::maxNumTrees; ++i)
    {
        trees.push_back (makeTree ("Map" + juce::String (i)));
        bytes.push_back (compress (trees.back()));
        cache.getCopy ("map", bytes.back(), expand);
    }

    const int made = expand.count->load();
    ASSERT_EQ (made, ExpandedTreeCache::maxNumTrees + 1);

    expectSameTree (cache.getCopy ("map", bytes.back(), expand), trees.back());
    // The second tree is now the oldest one kept; finding it without an expansion shows that only
    // the first was dropped.
    expectSameTree (cache.getCopy ("map", bytes[1], expand), trees[1]);
    EXPECT_EQ (expand.count->load(), made);

    // Asked for last, because keeping this tree again may push out the next oldest.
    expectSameTree (cache.getCopy ("map", bytes.front(), expand), trees.front());
    EXPECT_EQ (expand.count->load(), made + 1);
}

} // namespace kobu::test
