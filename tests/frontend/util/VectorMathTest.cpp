#include "frontend/util/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kobu::test
{

TEST (VectorMath, Exp2TurnsPitchIntoRatiosInBlocksAndInTheTail)
{
    // Nine values: two blocks of four and a tail of one, with the same inputs in each part.
    std::vector<float> v { 0.0f, 1.0f, -1.0f, 0.5f, 0.0f, 1.0f, -1.0f, 0.5f, 0.5f };
    VectorMath::exp2InPlace (v.data(), (int) v.size());

    const float expected[] = { 1.0f, 2.0f, 0.5f, 1.4142135f, 1.0f, 2.0f, 0.5f, 1.4142135f, 1.4142135f };

    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_FLOAT_EQ (v[i], expected[i]) << i;

    float edges[] = { 127.0f, 200.0f, -127.0f, -300.0f, 3.0f };
    VectorMath::exp2InPlace (edges, 5);
    EXPECT_TRUE (std::isinf (edges[0]) && edges[0] > 0.0f);
    EXPECT_TRUE (std::isinf (edges[1]));
    EXPECT_EQ (edges[2], 0.0f);
    EXPECT_EQ (edges[3], 0.0f);
    EXPECT_FLOAT_EQ (edges[4], 8.0f);
}

TEST (VectorMath, Log2MapsRatiosFromHalfToDoubleOntoTheUnitRange)
{
    float v[] = { 0.5f, 1.0f, 2.0f, 4.0f, 0.0f, -1.0f };
    VectorMath::log2ToUnitInPlace (v, 6);

    EXPECT_FLOAT_EQ (v[0], 0.0f);
    EXPECT_FLOAT_EQ (v[1], 0.5f);
    EXPECT_FLOAT_EQ (v[2], 1.0f);
    EXPECT_FLOAT_EQ (v[3], 1.5f);
    EXPECT_TRUE (std::isinf (v[4]) && v[4] < 0.0f);
    EXPECT_TRUE (std::isnan (v[5]));
}

} // namespace kobu::test
