// Parked attribute values: one place per index that keeps the newest value, values that any
// thread reads back before they are taken, and a full table that says so rather than replace
// another index's value.

#include "update/ParkedAttributeValues.h"

#include <gtest/gtest.h>

#include <map>

namespace kobu::test
{

TEST (ParkedAttributeValues, EachIndexKeepsItsNewestValueUntilItIsTaken)
{
    ParkedAttributeValues parked;
    EXPECT_FALSE (parked.hasValues());

    struct Park { int index; float value; bool kept; };
    // Index 7 comes twice with another index between, so its second park must find the waiting
    // entry again instead of taking a second place. Index 0 with the value 0.0f checks that zeros
    // count as real entries, and the negative index is refused.
    const Park parks[] = { { 7, 0.5f, true }, { 70000, -3.0f, true }, { 7, 1.5f, true }, { 0, 0.0f, true }, { -1, 2.0f, false } };

    std::map<int, float> newest;

    for (const auto& p : parks)
    {
        EXPECT_EQ (parked.park (p.index, p.value), p.kept) << p.index;

        if (p.kept)
            newest[p.index] = p.value;
    }

    for (const auto& [index, value] : newest)
    {
        // No parked value is -100, so a find that returned true without writing its result would
        // fail the comparison below.
        float found = -100.0f;
        EXPECT_TRUE (parked.find (index, found)) << index;
        EXPECT_EQ (found, value) << index;
    }

    float unused = 0.0f;
    EXPECT_FALSE (parked.find (8, unused));

    std::map<int, float> taken;
    int numTaken = 0;
    parked.take ([&] (int index, float value) { taken[index] = value; ++numTaken; });

    EXPECT_EQ (taken, newest);
    // The map alone would hide an index given twice, as the second call overwrites the same key.
    // Four kept parks of three different indices must give three calls.
    EXPECT_EQ (numTaken, (int) newest.size()) << "an index was given twice";
    EXPECT_FALSE (parked.hasValues());
    EXPECT_FALSE (parked.find (7, unused));
}

TEST (ParkedAttributeValues, AFullTableKeepsTheValuesItHolds)
{
    ParkedAttributeValues parked;

    for (int i = 0; i < ParkedAttributeValues::capacity; ++i)
        ASSERT_TRUE (parked.park (i, (float) i));

    // Indices 0 to capacity - 1 fill the table, so capacity is the first index without a place.
    EXPECT_FALSE (parked.park (ParkedAttributeValues::capacity, 1.0f)) << "a new index found a place in a full table";
    EXPECT_TRUE (parked.park (3, 30.0f)) << "a waiting index is always replaced";

    int numTaken = 0;
    bool allKept = true;
    parked.take ([&] (int index, float value)
    {
        ++numTaken;
        allKept = allKept && value == (index == 3 ? 30.0f : (float) index);
    });

    EXPECT_EQ (numTaken, ParkedAttributeValues::capacity);
    EXPECT_TRUE (allKept);
}

} // namespace kobu::test
