// The streaming voice's interpolation kernels: every vector level this processor runs gives the
// straight-line formula bit for bit at constant pitches (slow, near the one- and two-window
// bounds of groups of eight and of sixteen positions, fast), given positions in any order, runs
// that end at the data's last sample, runs whose length is no multiple of a vector group (their
// last few samples written, none after), 16-bit and float data, mono, shared and stereo outputs,
// and stops at the first position outside the data exactly where the formula says.

#include "streaming/loader/SampleInterpolator.h"

#include "streaming/codec/StreamFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#if defined (__linux__)
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace kobu
{
namespace sampleInterpolatorTest
{
    using Level = SampleInterpolator::Level;

    std::vector<Level> levelsOfThisProcessor()
    {
        std::vector<Level> levels { Level::scalar };

        for (auto level : { Level::ssse3, Level::avx2, Level::avx512 })
            if (mavo::capVectorLevel (level, SampleInterpolator::getBestLevel()) == level)
                levels.push_back (level);

        return levels;
    }

    const char* nameOf (Level level)
    {
        return level == Level::avx512 ? "avx512" : level == Level::avx2 ? "avx2" : level == Level::ssse3 ? "sse2" : "scalar";
    }

    float asFloat (float v)         { return v; }
    float asFloat (std::int16_t v)  { return (float) v * mavo::StreamFormat::int16ToFloat; }

    /** The formula, one position at a time: what each level must give. */
    template <typename Sample>
    int expectedRun (const std::vector<Sample>& d0, const std::vector<Sample>& d1, bool stereo,
                     const std::vector<double>& positions, int limit, std::vector<float>& left, std::vector<float>& right)
    {
        for (size_t k = 0; k < positions.size(); ++k)
        {
            const double p = positions[k];

            if (! (p >= 0.0 && p < (double) limit))
                return (int) k;

            const int index = (int) p;
            const float f = (float) (p - (double) index);
            left[k] = asFloat (d0[(size_t) index]) * (1.0f - f) + asFloat (d0[(size_t) index + 1]) * f;

            if (stereo)
                right[k] = asFloat (d1[(size_t) index]) * (1.0f - f) + asFloat (d1[(size_t) index + 1]) * f;
        }

        return (int) positions.size();
    }

    template <typename Sample>
    std::vector<Sample> makeData (int size, unsigned seed)
    {
        std::mt19937 random (seed);
        std::vector<Sample> d ((size_t) size);

        for (auto& v : d)
        {
            if constexpr (std::is_same_v<Sample, float>)
                v = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
            else
                v = (std::int16_t) std::uniform_int_distribution<int> (-32768, 32767) (random);
        }

        return d;
    }

    /** A copy of the first count samples that ends right before a page that may not be read
        (where the system allows it): a read past the data's end crashes instead of passing.
    */
    template <typename Sample>
    class GuardedData
    {
    public:
        GuardedData (const std::vector<Sample>& source, int count)
        {
            const size_t bytes = (size_t) count * sizeof (Sample);
           #if defined (__linux__)
            const size_t page = (size_t) sysconf (_SC_PAGESIZE);
            mappedSize = (bytes + page - 1) / page * page + page;
            void* m = mmap (nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

            if (m != MAP_FAILED)
            {
                mapped = static_cast<char*> (m);
                mprotect (mapped + mappedSize - page, page, PROT_NONE);
                data = reinterpret_cast<Sample*> (mapped + mappedSize - page - bytes);
            }
           #endif

            if (data == nullptr)
            {
                fallback.resize ((size_t) count);
                data = fallback.data();
            }

            std::memcpy (data, source.data(), bytes);
        }

        ~GuardedData()
        {
           #if defined (__linux__)
            if (mapped != nullptr)
                munmap (mapped, mappedSize);
           #endif
        }

        const Sample* get() const noexcept  { return data; }

    private:
        char* mapped = nullptr;
        size_t mappedSize = 0;
        Sample* data = nullptr;
        std::vector<Sample> fallback;
    };

    enum class Channels { mono, shared, stereo };

    /** A constant step, or its positions given one by one (a modulated pitch: jittered), as
        they come or shuffled in groups of eight.
    */
    enum class Positions { step, given, shuffled };

    struct Run
    {
        const char* name;
        double frac, step;
        int numSamples, limit;
        Positions positions;
    };

    const Run runs[] = {
        { "unit pitch",                          0.0,    1.0,       512, 4000, Positions::step },
        { "unit pitch with a fraction",          0.731,  1.0,       509, 4000, Positions::step },
        { "slow",                                0.2,    0.25,      512, 4000, Positions::step },
        { "held (zero step)",                    0.5,    0.0,       100, 4000, Positions::step },
        { "one window at most",                  0.99,   0.857,     512, 4000, Positions::step },
        { "just past one window",                0.01,   0.86,      512, 4000, Positions::step },
        { "two windows at most",                 0.99,   1.857,     512, 4000, Positions::step },
        { "just past one window's bound",        0.0,    1.86,      512, 4000, Positions::step },
        { "two windows, nearly full",            0.999,  1.9999,    512, 4000, Positions::step },
        { "past one window's bound, any fraction", 0.37, 0.9373,    512, 4000, Positions::step },
        { "a window and the next at most",       0.999,  0.9999998, 512, 4000, Positions::step },
        { "just past a window and the next",     0.999,  0.9999999, 512, 4000, Positions::step },
        { "at two windows' bound",               0.0,    2.0,       512, 4000, Positions::step },
        { "past two windows' bound",             0.21,   2.0731,    512, 4000, Positions::step },
        { "two windows ending near the data",    0.6,    1.5,       512, 700, Positions::step },
        { "sixteen in one window at most",       0.99,   0.9333,    512, 4000, Positions::step },
        { "sixteen just past one window",        0.01,   0.934,     512, 4000, Positions::step },
        { "sixteen in two windows at most",      0.999,  1.99999,   512, 4000, Positions::step },
        { "windows stop fitting inside the run", 0.25,   1.0,       512, 290, Positions::step },
        { "one window stops fitting",            0.5,    0.75,      512, 200, Positions::step },
        { "fast, read in pairs",                 0.4,    7.9,       512, 4100, Positions::step },
        // Decimal fractions and steps put positions on whole samples and a rounding below them,
        // where the index and the fraction must be exactly the formula's.
        { "positions onto whole samples, one window", 0.2, 0.6,     512, 4000, Positions::step },
        { "positions onto whole samples, two windows", 0.3, 1.9,    512, 4000, Positions::step },
        { "positions onto whole samples, in pairs", 0.3, 3.3,       512, 4000, Positions::step },
        { "irrational step",                     0.123,  1.0594631, 1000, 4000, Positions::step },
        { "ends inside the run",                 0.3,    1.3,       512, 301, Positions::step },
        { "ends a sample before a window fits",  0.0,    1.0,       512, 263, Positions::step },
        { "ends exactly at the run's end",       0.0,    1.0,       512, 512, Positions::step },
        { "ends at the first position",          0.5,    1.0,       512, 1, Positions::step },
        { "a run shorter than a group",          0.25,   1.3,       5,   4000, Positions::step },
        { "a tail of seven after slow groups",   0.5,    0.5,       23,  4000, Positions::step },
        { "a tail of three at two windows",      0.1,    1.5,       19,  4000, Positions::step },
        { "a tail of one at two windows",        0.1,    1.5,       17,  4000, Positions::step },
        { "a tail read in pairs",                0.3,    3.1,       13,  4000, Positions::step },
        { "a tail of fifteen after slow groups", 0.5,    0.75,      31,  4000, Positions::step },
        { "a tail of fifteen read in pairs",     0.3,    2.5,       47,  4000, Positions::step },
        { "a tail that reads the data's last sample", 0.0, 1.0,     512, 507, Positions::step },
        { "a tail whose last position rounds up", 0.9999999999, 1.0, 12, 4000, Positions::step },
        { "a group that a rounding spans over eight", std::nextafter (1.0, 0.0), 1.0, 512, 4000, Positions::step },
        { "negative step read one by one",       200.5,  -0.75,     512, 4000, Positions::step },
        { "not finite step",                     0.0,    std::numeric_limits<double>::quiet_NaN(), 64, 4000, Positions::step },
        { "given positions shuffled",            0.37,   1.1,       512, 4000, Positions::shuffled },
        { "given positions leaving the data",    0.37,   1.1,       512, 420, Positions::shuffled },
        { "given positions of a slow pitch",     0.37,   0.6,       512, 4000, Positions::given },
        { "given positions in two windows",      0.2,    1.8,       509, 4000, Positions::given },
        { "given positions of a fast pitch",     0.5,    4.5,       512, 4000, Positions::given },
        { "given positions near the data's end", 0.5,    1.0,       300, 290, Positions::given },
    };

    /** One run at the levels given, against the formula: the data of d0 and d1 ends at the
        run's limit (d0 and d1 hold at least limit + 1 samples).
    */
    template <typename Sample>
    void checkRun (const Run& run, Channels channels, const std::vector<Sample>& d0, const std::vector<Sample>& d1,
                   const std::vector<Level>& levels, std::mt19937& random)
    {
        {
            // The data ends at the limit's sample: nothing past it may be read.
            const std::vector<Sample> e0 (d0.begin(), d0.begin() + run.limit + 1);
            const std::vector<Sample> e1 (d1.begin(), d1.begin() + run.limit + 1);
            const GuardedData<Sample> g0 (e0, run.limit + 1), g1 (e1, run.limit + 1);

            std::vector<double> positions ((size_t) run.numSamples);

            for (int i = 0; i < run.numSamples; ++i)
                positions[(size_t) i] = run.frac + (double) i * run.step;

            if (run.positions != Positions::step)
            {
                // A modulated pitch's positions: jittered, and out of order within groups of eight.
                for (auto& p : positions)
                    p += std::uniform_real_distribution<double> (0.0, 0.9) (random);

                if (run.positions == Positions::shuffled)
                    for (size_t g = 0; g + 8 <= positions.size(); g += 8)
                        std::shuffle (positions.begin() + (long) g, positions.begin() + (long) g + 8, random);
            }

            const bool stereo = channels != Channels::mono;
            std::vector<float> expectedLeft ((size_t) run.numSamples, -7.0f), expectedRight = expectedLeft;
            const int expectedCount = expectedRun (e0, channels == Channels::stereo ? e1 : e0, stereo, positions, run.limit,
                                                   expectedLeft, expectedRight);

            for (auto level : levels)
            {
                SCOPED_TRACE (nameOf (level));
                std::vector<float> left ((size_t) run.numSamples, -7.0f), right = left;
                const Sample* p0 = g0.get();
                const Sample* p1 = channels == Channels::stereo ? g1.get() : p0;
                float* r = stereo ? right.data() : nullptr;

                const int count = run.positions != Positions::step
                    ? SampleInterpolator::renderPositions (level, p0, p1, left.data(), r, positions.data(), run.numSamples, run.limit)
                    : SampleInterpolator::renderConstantStep (level, p0, p1, left.data(), r, run.numSamples, run.frac, run.step, run.limit);

                ASSERT_EQ (count, expectedCount);

                for (int k = 0; k < count; ++k)
                {
                    ASSERT_EQ (left[(size_t) k], expectedLeft[(size_t) k]) << "sample " << k;

                    if (stereo)
                    {
                        ASSERT_EQ (right[(size_t) k], expectedRight[(size_t) k]) << "sample " << k;
                    }
                }

                // Nothing is written past the run.
                for (int k = count; k < run.numSamples; ++k)
                {
                    ASSERT_EQ (left[(size_t) k], -7.0f) << "sample " << k;
                    ASSERT_EQ (right[(size_t) k], -7.0f) << "sample " << k;
                }
            }
        }
    }

    template <typename Sample>
    void checkEveryRun (Channels channels)
    {
        constexpr int dataSize = 4200;
        const auto d0 = makeData<Sample> (dataSize, 11);
        const auto d1 = channels == Channels::stereo ? makeData<Sample> (dataSize, 23) : d0;
        std::mt19937 random (5);

        for (const auto& run : runs)
        {
            SCOPED_TRACE (run.name);
            checkRun (run, channels, d0, d1, levelsOfThisProcessor(), random);

            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    /** Constant steps drawn around the bounds of a level's windows (for the AVX-512 level's
        sixteen positions 14/15 for one window and 2 for two; for the AVX2 level's eight 6/7,
        1 and 2), anywhere below and above them and in tenths, from fractions far into the
        data, in runs of any length that may end anywhere; some of them as given positions.
    */
    template <typename Sample>
    void checkRandomRuns (Channels channels, Level level, const std::vector<double>& bounds)
    {
        constexpr int dataSize = 70000;
        const auto d0 = makeData<Sample> (dataSize, 31);
        const auto d1 = channels == Channels::stereo ? makeData<Sample> (dataSize, 37) : d0;
        std::mt19937 random (41);
        std::uniform_real_distribution<double> unit (0.0, 1.0);

        for (int i = 0; i < 400; ++i)
        {
            double step;

            switch (i % 4)
            {
                case 0:  step = bounds[(size_t) (i / 4) % bounds.size()] + (unit (random) - 0.5) * 1.0e-5; break;
                case 1:  step = unit (random) * 2.2; break;
                case 2:  step = 2.0 + unit (random) * 4.0; break;
                default: step = (1.0 + std::floor (unit (random) * 34.0)) / 10.0; break;
            }

            // Decimal steps from a decimal fraction land on whole samples (as in the table).
            const double frac = i % 4 == 3 ? std::floor (unit (random) * 10.0) / 10.0
                              : i % 3 == 0 ? unit (random) : unit (random) * 60000.0;
            const int numSamples = 1 + (int) (unit (random) * 300.0);
            const double end = frac + (double) numSamples * step;

            // Half of the runs end inside the data, at a limit anywhere among their last few
            // dozen positions; the others end before it.
            const int limit = i % 2 == 0 ? (int) std::min (end + 40.0 * unit (random), (double) dataSize - 1.0)
                                         : (int) std::max (frac + 1.0, end - unit (random) * 40.0 * (step + 0.1));

            const std::string name = "step " + std::to_string (step) + " from " + std::to_string (frac)
                                   + ", " + std::to_string (numSamples) + " samples below " + std::to_string (limit);
            SCOPED_TRACE (name);
            const auto given = i % 5 == 4 ? Positions::given : i % 7 == 6 ? Positions::shuffled : Positions::step;
            const Run run { name.c_str(), frac, step, numSamples, std::min (limit, dataSize - 1), given };
            checkRun (run, channels, d0, d1, { level }, random);

            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
} // namespace sampleInterpolatorTest

TEST (SampleInterpolatorTest, EveryLevelGivesTheFormulaBitForBitAndStopsWhereTheDataEnds)
{
    using sampleInterpolatorTest::Channels;

    for (auto channels : { Channels::mono, Channels::shared, Channels::stereo })
    {
        SCOPED_TRACE (channels == Channels::mono ? "mono" : channels == Channels::shared ? "shared" : "stereo");
        {
            SCOPED_TRACE ("float");
            sampleInterpolatorTest::checkEveryRun<float> (channels);
        }
        {
            SCOPED_TRACE ("16-bit");
            sampleInterpolatorTest::checkEveryRun<std::int16_t> (channels);
        }
    }
}

TEST (SampleInterpolatorTest, TheWindowedLevelsGiveTheFormulaAtRandomStepsAroundTheirWindowBounds)
{
    using sampleInterpolatorTest::Channels;
    using Level = SampleInterpolator::Level;

    struct Windows
    {
        const char* name;
        Level level;
        std::vector<double> bounds;
    };

    const Windows levels[] = {
        { "AVX2",    Level::avx2,   { 6.0 / 7.0, 1.0, 2.0 } },
        { "AVX-512", Level::avx512, { 14.0 / 15.0, 2.0 } },
    };

    int checked = 0;

    for (const auto& windows : levels)
    {
        if (mavo::capVectorLevel (windows.level, SampleInterpolator::getBestLevel()) != windows.level)
            continue;

        SCOPED_TRACE (windows.name);
        ++checked;

        for (auto channels : { Channels::mono, Channels::shared, Channels::stereo })
        {
            SCOPED_TRACE (channels == Channels::mono ? "mono" : channels == Channels::shared ? "shared" : "stereo");
            {
                SCOPED_TRACE ("float");
                sampleInterpolatorTest::checkRandomRuns<float> (channels, windows.level, windows.bounds);
            }
            {
                SCOPED_TRACE ("16-bit");
                sampleInterpolatorTest::checkRandomRuns<std::int16_t> (channels, windows.level, windows.bounds);
            }

            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    if (checked == 0)
        GTEST_SKIP() << "this processor has neither AVX2 nor AVX-512";
}

TEST (SampleInterpolatorTest, PositionsBelowTheLimitAreCountedAsTheFormulaComputesThem)
{
    struct Case
    {
        double frac, step;
        int numSamples, limit, expected;
    };

    const Case cases[] = {
        { 0.0,   1.0,  512, 4000, 512 },
        { 0.0,   1.0,  512, 511,  511 },     // position 511 is not below 511
        { 0.5,   1.0,  512, 1,    1 },
        { 0.0,   0.0,  512, 1,    512 },
        { 0.999, 0.0,  512, 1,    512 },
        { 1.0,   0.5,  512, 1,    0 },
        { 0.0,   0.1,  100, 3,    30 },      // 0.1 x 30 rounds to 3 exactly
        { 0.0,   2.0,  0,   10,   0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.frac) + " + i x " + std::to_string (c.step) + " below " + std::to_string (c.limit));
        int byFormula = 0;

        while (byFormula < c.numSamples && c.frac + (double) byFormula * c.step < (double) c.limit)
            ++byFormula;

        EXPECT_EQ (byFormula, c.expected);
        EXPECT_EQ (SampleInterpolator::countPositionsBelow (c.frac, c.step, c.numSamples, c.limit), c.expected);
    }
}

} // namespace kobu
