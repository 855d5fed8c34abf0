// The binary operators read two 64-bit integers or two doubles straight from the values, by
// their type alone. What they read must be what the values' own conversions give, every other
// pair of kinds must take the general path, and the integer results must stay exact where a
// double could not hold them.

#include "ScriptTestHelpers.h"

#include "scripting/engine/NestingProbe.h"

#include <cstring>
#include <limits>

namespace kobu::test
{

TEST_F (ScriptTest, NumberPairsAreReadAsTheirConversionsReadThem)
{
    using Probe = RootObject::NestingProbe;

    const juce::var values[] = {
        (juce::int64) 0, (juce::int64) -1, std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min(),
        (juce::int64) 9007199254740993LL, 0.0, -0.0, 0.5, -1.0e300, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 3, true, juce::var(), juce::var::undefined(), "7",
        juce::Array<juce::var> { 1 }, new juce::DynamicObject(),
    };

    for (const auto& a : values)
    {
        for (const auto& b : values)
        {
            const auto what = describe (a) + " and " + describe (b);


            juce::int64 x = 0, y = 0;
            const auto readInts = Probe::readInt64Pair (a, b, x, y);
            ASSERT_EQ (readInts, a.isInt64() && b.isInt64()) << what;

            if (readInts)
            {
                EXPECT_EQ (x, (juce::int64) a) << what;
                EXPECT_EQ (y, (juce::int64) b) << what;
            }

            double p = 0.0, q = 0.0;
            const auto readDoubles = Probe::readDoublePair (a, b, p, q);
            ASSERT_EQ (readDoubles, a.isDouble() && b.isDouble()) << what;

            if (readDoubles)
            {
                // Bit for bit: a sign of zero or a NaN must come through as it is.
                const double da = (double) a, db = (double) b;
                EXPECT_EQ (std::memcmp (&p, &da, sizeof (p)), 0) << what;
                EXPECT_EQ (std::memcmp (&q, &db, sizeof (q)), 0) << what;
            }
        }
    }
}

} // namespace kobu::test
