#include "frontend/util/VectorMath.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#if defined (__SSE2__) || defined (_M_X64)
 #include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

#if defined (__SSE2__) || defined (_M_X64)
/** The thread's floating-point modes for a scope: the reference functions read denormals only
    while the thread does not treat them as 0.
*/
struct VectorMathFloatModes
{
    explicit VectorMathFloatModes (unsigned int modes) : saved (_mm_getcsr())  { _mm_setcsr (modes); }
    ~VectorMathFloatModes()                                                   { _mm_setcsr (saved); }

    static constexpr unsigned int denormalsKept = 0x1f80;   // every exception masked, nearest

    const unsigned int saved;
};
#endif

TEST (VectorMath, TheVectorCodeAgreesWithTheScalarFunctionsOverTheWholeRange)
{
#if defined (__SSE2__) || defined (_M_X64)
    EXPECT_STREQ (VectorMath::getVariantName(), "sse2");
    const VectorMathFloatModes modes (VectorMathFloatModes::denormalsKept);
#endif

    // Within 4 units in the last place of the scalar result (of at least the magnitude given:
    // a logarithm moved by a half is exact to that half's precision only), or both the same
    // special value.
    const auto agrees = [] (float actual, float expected, float smallestMagnitude)
    {
        if (std::isnan (expected) || std::isnan (actual))
            return std::isnan (expected) && std::isnan (actual);

        if (std::isinf (expected) || (expected == 0.0f && smallestMagnitude == 0.0f))
            return actual == expected;

        const auto m = std::max (std::abs (expected), smallestMagnitude);
        const auto ulp = std::nextafter (m, std::numeric_limits<float>::infinity()) - m;
        return std::abs (actual - expected) <= 4.0f * ulp;
    };

    juce::Random r (166);
    constexpr int n = 4099;   // blocks of four and a tail of three

    std::vector<float> pitch ((size_t) n), ratio ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        pitch[(size_t) i] = (r.nextFloat() * 2.0f - 1.0f) * 140.0f;
        ratio[(size_t) i] = std::exp2 ((r.nextFloat() * 2.0f - 1.0f) * 140.0f);   // denormals to 2^140 (infinity)
    }

    pitch[0] = 126.99f; pitch[1] = -126.5f; pitch[2] = -127.0f; pitch[3] = std::numeric_limits<float>::quiet_NaN();
    ratio[0] = 0.0f; ratio[1] = std::numeric_limits<float>::denorm_min(); ratio[2] = -2.0f; ratio[3] = std::numeric_limits<float>::infinity();

    auto exp2 = pitch;
    auto log2 = ratio;
    VectorMath::exp2InPlace (exp2.data(), n);
    VectorMath::log2ToUnitInPlace (log2.data(), n);

    for (int i = 0; i < n; ++i)
    {
        const auto v = pitch[(size_t) i];
        const auto expectedExp = v >= 127.0f ? std::numeric_limits<float>::infinity() : (v <= -127.0f ? 0.0f : std::exp2 (v));
        EXPECT_TRUE (agrees (exp2[(size_t) i], expectedExp, 0.0f)) << "2^" << v << ": " << exp2[(size_t) i] << " for " << expectedExp;

        const auto x = ratio[(size_t) i];
        const auto expectedLog = std::log2 (x) * 0.5f + 0.5f;
        EXPECT_TRUE (agrees (log2[(size_t) i], expectedLog, 0.5f)) << "log2 " << std::hexfloat << x << std::defaultfloat << ": " << log2[(size_t) i] << " for " << expectedLog;
    }
}

TEST (VectorMath, ADenormalRatioIsReadAsItIsWhereTheThreadFlushesDenormals)
{
    // The audio thread treats denormals as 0; the logarithm of one still comes from its bits.
    const juce::ScopedNoDenormals noDenormals;

    float v[] = { std::numeric_limits<float>::denorm_min(), 0.0f, 0.0f, 0.0f, std::numeric_limits<float>::denorm_min() };
    std::uint32_t bits = 1u << 16;                 // 2^-133
    std::memcpy (&v[1], &bits, sizeof (bits));
    v[2] = 0.5f;
    v[3] = -v[0];

    VectorMath::log2ToUnitInPlace (v, 4);
    EXPECT_FLOAT_EQ (v[0], -149.0f * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ (v[1], -133.0f * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ (v[2], 0.0f);
    EXPECT_TRUE (std::isnan (v[3])) << "a negative denormal";
}

} // namespace kobu::test
