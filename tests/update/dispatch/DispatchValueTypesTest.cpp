// The value types of the dispatch system: slot bit maps, hashed ids and paths, and the text
// builder that paths print into.

#include "update/dispatch/HashedId.h"
#include "update/dispatch/SlotSender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kobu::dispatch::valueTypeTests
{

TEST (SlotBitMap, SetTestAndClearFollowTheEmptyFlag)
{
    SlotBitMap m;
    EXPECT_TRUE (m.isEmpty());

    m.setBit (0);
    m.setBit (9);
    m.setBit (31);

    EXPECT_FALSE (m.isEmpty());
    EXPECT_TRUE (m.isBitSet (0));
    EXPECT_TRUE (m.isBitSet (9));
    EXPECT_TRUE (m.isBitSet (31));
    EXPECT_FALSE (m.isBitSet (8));
    EXPECT_EQ (m.toBits(), (1u << 0) | (1u << 9) | (1u << 31));

    // Clearing one bit leaves the map "not empty": only clear() resets the flag.
    m.setBit (0, false);
    m.setBit (9, false);
    m.setBit (31, false);
    EXPECT_FALSE (m.isEmpty());
    EXPECT_FALSE (m.isAnyBitSet());

    m.clear();
    EXPECT_TRUE (m.isEmpty());
}

TEST (SlotBitMap, OutOfRangeIndexesThrowOutOfBounds)
{
    SlotBitMap m;

    for (int index : { 32, 40, -1 })
    {
        try
        {
            m.setBit (index);
            FAIL() << "setBit (" << index << ") did not throw";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "out of bounds");
        }

        EXPECT_THROW ((void) m.isBitSet (index), std::out_of_range);
    }
}

TEST (SlotBitMap, WordConversionKeepsBitPositionsAcrossBytes)
{
    for (uint32_t bits : { 0u, 1u, 0x80u, 0x100u, 0x8000'0000u, 0xdead'beefu })
    {
        auto m = SlotBitMap::fromBits (bits);
        EXPECT_EQ (m.toBits(), bits);
        EXPECT_EQ (m.isEmpty(), bits == 0);

        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (m.isBitSet (i), ((bits >> i) & 1) != 0) << "bit " << i << " of " << bits;
    }
}

TEST (SlotBitMap, SharedBitsAndAscendingIteration)
{
    auto a = SlotBitMap::fromBits ((1u << 2) | (1u << 9));
    auto b = SlotBitMap::fromBits ((1u << 1) | (1u << 2));
    auto c = SlotBitMap::fromBits (1u << 9);
    auto d = SlotBitMap::fromBits (1u << 30);

    EXPECT_TRUE (a.hasSomeBitsInCommon (b));
    EXPECT_TRUE (a.hasSomeBitsInCommon (c));
    EXPECT_FALSE (b.hasSomeBitsInCommon (c));
    EXPECT_FALSE (a.hasSomeBitsInCommon (d));

    std::vector<int> visited;
    SlotBitMap::fromBits ((1u << 31) | (1u << 3) | (1u << 17)).forEachSetBit ([&] (int i) { visited.push_back (i); });
    EXPECT_EQ (visited, (std::vector<int> { 3, 17, 31 }));
}

//==============================================================================
TEST (HashedId, HashesMatchTheWorkedValues)
{
    EXPECT_EQ ((uint32_t) HashedId::fromLiteral ("automation").hash, 0x14841517u);
    EXPECT_EQ ((uint32_t) HashedId::fromLiteral ("listener").hash, 0x503cc4b4u);

    const auto w = HashedId::wildcard();
    EXPECT_STREQ (w.text, "*");
    EXPECT_EQ (w.length, 1u);
    EXPECT_EQ (w.kind, HashedId::Kind::wildcard);
    EXPECT_EQ (w.hash, 42);
}

TEST (HashedId, KindsAndLengthsByConstruction)
{
    static const juce::Identifier modules ("modules");
    const juce::String text ("Gain 1");

    const HashedId fromIdentifier (modules);
    const auto fromLiteral = HashedId::fromLiteral ("modules");
    const auto fromString = HashedId::fromString (text);

    EXPECT_EQ (fromIdentifier.kind, HashedId::Kind::identifier);
    EXPECT_EQ (fromLiteral.kind, HashedId::Kind::literal);
    EXPECT_EQ (fromString.kind, HashedId::Kind::string);

    EXPECT_EQ (fromIdentifier.hash, fromLiteral.hash);
    EXPECT_EQ (fromIdentifier.length, 7u);
    EXPECT_EQ (fromString.length, 6u);
    EXPECT_EQ (fromString.toString(), "Gain 1");

    // Equality compares kind and hash: the same name as identifier and as literal differs.
    EXPECT_NE (fromIdentifier, fromLiteral);
    EXPECT_TRUE (HashedId::matches (fromIdentifier, fromLiteral));
}

TEST (HashedId, NamesWithMultiByteCharactersHashEveryByte)
{
    // Names that differ only after a multi-byte character must not collide.
    const juce::String a (juce::CharPointer_UTF8 ("G\xc3\xa4in A"));
    const juce::String b (juce::CharPointer_UTF8 ("G\xc3\xa4in B"));

    EXPECT_NE (HashedId::fromString (a).hash, HashedId::fromString (b).hash);
    EXPECT_EQ (HashedId::fromString (a).length, 7u);
}

struct MatchCase
{
    const char* description;
    HashedId a, b;
    bool expected;
};

TEST (HashedId, MatchingRules)
{
    const MatchCase cases[] = {
        { "none never matches",                  HashedId(),                          HashedId::fromLiteral ("x"), false },
        { "none never matches, not even *",      HashedId(),                          HashedId::wildcard(),        false },
        { "wildcard matches anything named",     HashedId::wildcard(),                HashedId::fromLiteral ("x"), true },
        { "wildcard on the other side",          HashedId::fromLiteral ("x"),         HashedId::wildcard(),        true },
        { "equal names",                         HashedId::fromLiteral ("gain"),      HashedId::fromLiteral ("gain"), true },
        { "different names",                     HashedId::fromLiteral ("gain"),      HashedId::fromLiteral ("Gain"), false },
        { "equal hashes match (no text check)",  HashedId::fromLiteral ("Aa"),        HashedId::fromLiteral ("BB"), true },
        { "an empty name names nothing",         HashedId::fromString ({}),           HashedId::fromString ({}),   false },
        { "an empty name is not selected by *",  HashedId::fromLiteral (""),          HashedId::wildcard(),        false },
        { "the text * is the wildcard",          HashedId::fromString ("*"),          HashedId::fromLiteral ("gain"), true },
    };

    for (auto& c : cases)
        EXPECT_EQ (HashedId::matches (c.a, c.b), c.expected) << c.description;
}

//==============================================================================
TEST (HashedPath, AllIsFourWildcardsWithoutText)
{
    const auto p = HashedPath::all();

    for (auto* id : { &p.manager, &p.source, &p.slotSender, &p.slot })
        EXPECT_TRUE (id->isWildcard());

    EXPECT_TRUE (p.text.isEmpty());
}

TEST (HashedPath, CopiesCarryTheirOwnText)
{
    const char* longName = "A module whose name is long enough to leave the inline storage of the builder";
    juce::String moduleName (longName);

    auto original = std::make_unique<HashedPath> (HashedId::fromLiteral ("modules"), HashedId::fromString (moduleName),
                                                  HashedId::wildcard(), HashedId::wildcard());
    EXPECT_TRUE (original->text.isUsingHeap());

    const HashedPath copy (*original);
    original.reset();
    moduleName = "something else";

    EXPECT_EQ (copy.toString(), "modules." + juce::String (longName) + ".*.*");
    EXPECT_EQ (copy.source.hash, HashedId::computeHash (longName, std::strlen (longName)));
}

TEST (HashedPath, ReadFromTextSegmentBySegment)
{
    struct Case
    {
        const char* text;
        const char* error;      // "" when the text is a path
        const char* printed;
    };

    const Case cases[] = {
        { "modules.A.*.*",        "",                "modules.A.*.*" },
        { "*.A",                  "",                "*.A.." },
        { "modules",              "",                "modules..." },
        { "a.b.c.d.e.f",          "",                "a.b.c.d" },
        { "a.b.c.d.",             "",                "a.b.c.d" },
        { "a*.b",                 "",                "a*.b.." },
        { ".a",                   "expected token",  nullptr },
        { "",                     "expected token",  nullptr },
        { "a..b",                 "expected token",  nullptr },
        { "a.",                   "expected token",  nullptr },
        { "*a.b",                 "expected '.'",    nullptr },
        { "a.*b",                 "expected '.'",    nullptr },
        { "a.b*c",                "expected '.'",    nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const juce::String text (c.text);
        auto path = HashedPath::all();
        const auto r = HashedPath::fromText (text, path);

        EXPECT_EQ (r.getErrorMessage(), c.error);

        if (c.printed != nullptr)
        {
            EXPECT_EQ (path.toString(), c.printed);
        }
        else
        {
            EXPECT_TRUE (path.manager.isWildcard()) << "a failed read changed the path";
        }
    }

    const juce::String text ("modules.Sine.*");
    auto path = HashedPath::all();
    ASSERT_TRUE (HashedPath::fromText (text, path).wasOk());
    EXPECT_EQ (path.manager.hash, HashedId::fromLiteral ("modules").hash);
    EXPECT_EQ (path.source.hash, HashedId::fromLiteral ("Sine").hash);
    EXPECT_TRUE (path.slotSender.isWildcard());
    EXPECT_TRUE (path.slot.isNone());
}

TEST (StringBuilder, GrowsFromInlineToHeapAndCopiesIndependently)
{
    StringBuilder b;
    const std::string chunk (40, 'a');

    b << chunk.c_str();
    EXPECT_FALSE (b.isUsingHeap());

    b << chunk.c_str();
    EXPECT_TRUE (b.isUsingHeap());
    EXPECT_EQ (b.length(), 80u);
    EXPECT_EQ (std::string (b.get()), chunk + chunk);

    StringBuilder copy;
    copy << "short";
    copy = b;
    b.clear();
    b << "x";

    EXPECT_EQ (std::string (copy.get()), chunk + chunk);
    EXPECT_STREQ (b.get(), "x");
}

} // namespace kobu::dispatch::valueTypeTests
