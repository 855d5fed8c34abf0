// The add of a voice's span into its synth's buffer: every level this processor runs gives the
// plain form's sums bit for bit, for spans of every length around the vector widths, at every
// alignment of targets and sources, with one channel read twice (a mono span), and writes
// nothing outside the span; a span that ends right before memory that may not be touched is
// read and written up to its last sample only.

#include "core/synth/VoiceSpanAdder.h"

#include "support/TestCaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined (__linux__)
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace kobu
{
namespace voiceSpanAdderTest
{
    using Level = VoiceSpanAdder::Level;

    const char* nameOf (Level level)
    {
        return level == Level::avx512 ? "avx512" : level == Level::avx2 ? "avx2" : "plain";
    }

    /** The vector levels of this processor (the plain form is what they are checked against). */
    std::vector<Level> vectorLevelsOfThisProcessor()
    {
        std::vector<Level> levels;

        for (auto level : { Level::avx2, Level::avx512 })
            if ((int) level <= (int) VoiceSpanAdder::getBestLevel())
                levels.push_back (level);

        return levels;
    }

    /** Values whose sums round: mixed magnitudes and signs, with signed zeros, subnormals,
        infinities and a NaN among them.
    */
    std::vector<float> makeValues (int count, std::uint32_t seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        std::uniform_int_distribution<int> exponent (-30, 30);
        const float specials[] = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -1.0e-40f,
                                   std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
        std::vector<float> v ((size_t) count);

        for (int i = 0; i < count; ++i)
            v[(size_t) i] = (i % 37) == 5 ? specials[(size_t) (i / 37) % std::size (specials)]
                                          : std::ldexp (unit (random), exponent (random));

        return v;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    /** A span's place in its buffers: the offset of each target and source from a 64-byte
        boundary, and whether the sources are one channel.
    */
    struct Case
    {
        int numSamples;
        int targetOffset, sourceOffset;
        bool mono;
    };

    std::vector<Case> makeCases()
    {
        std::vector<Case> cases;

        for (int n : { 0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 63, 64, 65, 85, 127, 129, 255, 511, 512 })
            for (int targetOffset : { 0, 1, 5, 15 })
                for (int sourceOffset : { 0, 3, 8 })
                    for (bool mono : { false, true })
                        cases.push_back ({ n, targetOffset, sourceOffset, mono });

        return cases;
    }

    /** Runs one case at a level and at the plain form, over buffers with guard samples around
        the span, and compares the whole buffers.
    */
    void checkCase (Level level, const Case& c)
    {
        constexpr int guard = 24;
        const int size = c.numSamples + 2 * guard + 16;
        const auto seed = (std::uint32_t) (c.numSamples * 131 + c.targetOffset * 17 + c.sourceOffset * 3 + (c.mono ? 1 : 0));

        const auto targetLeft = makeValues (size, seed), targetRight = makeValues (size, seed + 1);
        const auto sourceLeft = makeValues (size, seed + 2), sourceRight = makeValues (size, seed + 3);

        auto expectedLeft = targetLeft, expectedRight = targetRight;
        auto left = targetLeft, right = targetRight;
        const int t = guard + c.targetOffset, s = guard + c.sourceOffset;
        const float* sr = c.mono ? sourceLeft.data() + s : sourceRight.data() + s;

        VoiceSpanAdder::addStereo (Level::plain, expectedLeft.data() + t, expectedRight.data() + t, sourceLeft.data() + s, sr, c.numSamples);
        VoiceSpanAdder::addStereo (level, left.data() + t, right.data() + t, sourceLeft.data() + s, sr, c.numSamples);

        EXPECT_TRUE (sameBits (left, expectedLeft)) << "left channel";
        EXPECT_TRUE (sameBits (right, expectedRight)) << "right channel";

        // The plain form itself: each sample of the span is its one sum, the guards unchanged.
        for (int i = 0; i < size; ++i)
        {
            const bool inside = i >= t && i < t + c.numSamples;
            const float expected = inside ? targetLeft[(size_t) i] + sourceLeft[(size_t) (i - t + s)] : targetLeft[(size_t) i];

            if (std::memcmp (&expected, &expectedLeft[(size_t) i], sizeof (float)) != 0)
            {
                ADD_FAILURE() << "the plain form's sample " << i << (inside ? " inside" : " outside") << " the span";
                break;
            }
        }
    }

    /** Floats that end right before a page that may not be read or written (where the system
        allows it): a touch past the span's end crashes instead of passing.
    */
    class GuardedFloats
    {
    public:
        explicit GuardedFloats (int count)
        {
            const size_t bytes = (size_t) count * sizeof (float);
           #if defined (__linux__)
            const size_t page = (size_t) sysconf (_SC_PAGESIZE);
            mappedSize = (bytes + page - 1) / page * page + page;
            void* m = mmap (nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

            if (m != MAP_FAILED)
            {
                mapped = static_cast<char*> (m);
                mprotect (mapped + mappedSize - page, page, PROT_NONE);
                data = reinterpret_cast<float*> (mapped + mappedSize - page - bytes);
            }
           #endif

            if (data == nullptr)
            {
                fallback.resize ((size_t) count);
                data = fallback.data();
            }
        }

        ~GuardedFloats()
        {
           #if defined (__linux__)
            if (mapped != nullptr)
                munmap (mapped, mappedSize);
           #endif
        }

        float* get() noexcept               { return data; }

    private:
        char* mapped = nullptr;
        size_t mappedSize = 0;
        float* data = nullptr;
        std::vector<float> fallback;
    };
} // namespace voiceSpanAdderTest

class VoiceSpanAdderTest : public ::testing::TestWithParam<voiceSpanAdderTest::Case>
{
};

TEST_P (VoiceSpanAdderTest, EveryVectorLevelGivesThePlainSumsBitForBitAndWritesOnlyTheSpan)
{
    const auto levels = voiceSpanAdderTest::vectorLevelsOfThisProcessor();

    if (levels.empty())
        GTEST_SKIP() << "this processor runs no vector level";

    for (auto level : levels)
    {
        SCOPED_TRACE (voiceSpanAdderTest::nameOf (level));
        voiceSpanAdderTest::checkCase (level, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P (Spans, VoiceSpanAdderTest, ::testing::ValuesIn (voiceSpanAdderTest::makeCases()),
                          [] (const auto& info)
                          {
                              const auto& c = info.param;
                              return test::toTestCaseName (juce::String (c.numSamples) + " samples target at " + juce::String (c.targetOffset)
                                                           + " source at " + juce::String (c.sourceOffset) + (c.mono ? " mono" : " stereo"));
                          });

TEST (VoiceSpanAdderEdgeTest, SpansEndingBeforeUntouchableMemoryAreReadAndWrittenUpToTheirLastSample)
{
    using namespace voiceSpanAdderTest;

    for (auto level : { Level::plain, Level::avx2, Level::avx512 })
    {
        if ((int) level > (int) VoiceSpanAdder::getBestLevel())
            continue;

        SCOPED_TRACE (nameOf (level));

        for (int n = 1; n <= 40; ++n)
        {
            SCOPED_TRACE (n);
            GuardedFloats left (n), right (n), sourceLeft (n), sourceRight (n);

            for (int i = 0; i < n; ++i)
            {
                left.get()[i] = (float) i;
                right.get()[i] = -(float) i;
                sourceLeft.get()[i] = 0.5f;
                sourceRight.get()[i] = 0.25f;
            }

            VoiceSpanAdder::addStereo (level, left.get(), right.get(), sourceLeft.get(), sourceRight.get(), n);

            EXPECT_EQ (left.get()[n - 1], (float) (n - 1) + 0.5f);
            EXPECT_EQ (right.get()[n - 1], 0.25f - (float) (n - 1));
            EXPECT_EQ (left.get()[0], 0.5f);
        }
    }
}

} // namespace kobu
