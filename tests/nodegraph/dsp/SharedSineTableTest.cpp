// The process-wide sine table: its values, one table for all users, freed with the last one.

#include "nodegraph/dsp/SharedSineTable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace kobu
{

TEST (SharedSineTable, OneTableOfASineCycleForAllUsersFreedWithTheLast)
{
    const auto usersBefore = SharedSineTable::getNumUsers();

    {
        std::optional<SharedSineTable::Reference> a, b;
        a.emplace();
        b.emplace();

        EXPECT_EQ (SharedSineTable::getNumUsers(), usersBefore + 2);
        EXPECT_EQ (a->get(), b->get());

        const struct { int index; float value; } cases[] = { { 0, 0.0f }, { 512, 1.0f }, { 1536, -1.0f } };

        for (const auto& c : cases)
            EXPECT_NEAR ((*a)[c.index], c.value, 1.0e-7f) << "entry " << c.index;

        for (int i = 0; i < SharedSineTable::size; ++i)
            ASSERT_EQ ((*a)[i], std::sin ((float) i * juce::MathConstants<float>::pi * (1.0f / 1024.0f))) << "entry " << i;

        a.reset();
        EXPECT_EQ (SharedSineTable::getNumUsers(), usersBefore + 1);
        EXPECT_NEAR ((*b)[512], 1.0f, 1.0e-7f);
    }

    EXPECT_EQ (SharedSineTable::getNumUsers(), usersBefore);

    // A new first user builds the table again with the same values.
    SharedSineTable::Reference again;
    EXPECT_NEAR (again[512], 1.0f, 1.0e-7f);
    EXPECT_EQ (again[0], 0.0f);
}

} // namespace kobu
