// The soft clipper of the saturating networks: a channel shaped whole (processChannel) against
// the same samples shaped one op() call after another, bit for bit, while its drive rests and
// while it glides, across block boundaries; and the brel_shaper over it, block against frames.

#include "networks/compiled/SmoothedSoftClipper.h"
#include "nodegraph/core/brel_shaper.h"
#include "support/TestCaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace project::soft_clipper_test
{

// Compares the bytes, since == would call a NaN different from itself and 0.0f equal to -0.0f, and
// makeInput produces both.
inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Input that covers the curve's corners: zeros of both signs, ±1, tiny, huge, infinite and
    not-a-number samples among noise of a few levels.
*/
inline std::vector<float> makeInput (int numSamples, int seed)
{
    const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, 1.0e-40f, -1.0e-40f, 3.0e38f, -3.0e38f,
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), 0.999f, 12.5f };
    juce::Random r (seed);
    std::vector<float> x ((size_t) numSamples);

    // Every 17th sample from index 3 on takes the next special value: 3 gets 0.0f, 20 gets -0.0f,
    // and after all 13 the list starts over at 224. The others are noise whose peak steps from 1
    // to 5 with i % 5.
    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = i % 17 == 3 ? specials[(size_t) (i / 17) % std::size (specials)]
                                    : (1.0f + (float) (i % 5)) * (2.0f * r.nextFloat() - 1.0f);

    return x;
}

struct ClipperCase
{
    juce::String name;
    float startDrive = 0.0f;
    float newDrive = 0.0f;
    double sampleRate = 48000.0;
    std::vector<int> blockLengths { 512 };
    int numSamples = 4096;
};

// Lets GoogleTest print a failing case by its name.
inline std::ostream& operator<< (std::ostream& os, const ClipperCase& c)   { return os << c.name; }

// A glide lasts one second, so the sample rate is also its length in samples. At 4000 it ends
// inside the block from 3584 to 4096; at 4096 it ends exactly where the eighth block of 512 does.
inline const ClipperCase clipperCases[] =
{
    { "no drive", 0.0f, 0.0f },
    { "a resting drive of two", 2.0f, 2.0f },
    { "the highest drive", 1998.0f, 1998.0f },
    { "a glide that ends inside a block", 0.0f, 2.0f, 4000.0, { 512 }, 6000 },
    { "a glide that ends at a block's end", 0.0f, 2.0f, 4096.0, { 512 }, 6000 },
    { "a glide down in odd blocks", 1998.0f, 0.5f, 3000.0, { 1, 7, 333, 64 }, 8000 },
    { "a glide still running at the end", 0.0f, 5.0f, 48000.0, { 100 } },
    { "a drive that jumps without a rate", 0.0f, 3.0f, 0.0, { 13, 512 } },
};

class SoftClipperChannels : public ::testing::TestWithParam<ClipperCase>
{
protected:
    static SmoothedSoftClipper makeClipper (const ClipperCase& c)
    {
        SmoothedSoftClipper s;
        // The order matters: the reset ends the glide to startDrive, so the clipper rests there,
        // and newDrive, set after it, starts the glide under test. Set before the reset, it would
        // be reached at once.
        s.setDrive (c.startDrive);
        s.prepare ({ c.sampleRate, 512, 2 });
        s.reset();
        s.setDrive (c.newDrive);
        return s;
    }
};

TEST_P (SoftClipperChannels, ShapeAsSampleBySample)
{
    const auto& c = GetParam();
    auto whole = makeClipper (c);
    auto bySample = makeClipper (c);

    // Each channel has a drive of its own, so the second one runs through the whole glide again
    // from its start.
    for (int channel = 0; channel < 2; ++channel)
    {
        auto a = makeInput (c.numSamples, 7 + channel);
        auto b = a;

        for (int pos = 0, n = 0; pos < c.numSamples; ++n)
        {
            // The lengths repeat in turn and the last block is cut to fit: 1, 7, 333, 64 start
            // blocks at 0, 1, 8, 341 and 405, and the final 333 of the 8000 samples shrinks to
            // 297.
            const auto length = juce::jmin (c.blockLengths[(size_t) n % c.blockLengths.size()], c.numSamples - pos);
            whole.processChannel (channel, a.data() + pos, length);

            for (int i = pos; i < pos + length; ++i)
                b[(size_t) i] = bySample.op (channel, b[(size_t) i]);

            pos += length;
        }

        for (int i = 0; i < c.numSamples; ++i)
            ASSERT_TRUE (sameBits (a[(size_t) i], b[(size_t) i])) << "channel " << channel << " at " << i << ": "
                                                                  << a[(size_t) i] << " and " << b[(size_t) i];

        // Equal samples don't prove equal state: a glide left one step off at the end would show
        // only in the next block.
        EXPECT_EQ (whole.getDrive (channel).current, bySample.getDrive (channel).current);
        EXPECT_EQ (whole.getDrive (channel).isSmoothing(), bySample.getDrive (channel).isSmoothing());
    }
}

// GoogleTest doesn't accept the spaces and apostrophes of the case names in a test name, so they
// are converted.
INSTANTIATE_TEST_SUITE_P (Cases, SoftClipperChannels, ::testing::ValuesIn (clipperCases),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

// The shaper hands each channel of a block over whole; frames still go sample by sample, and
// both leave the same samples and the same glides.
TEST (SoftClipperShaper, ABlockShapesAsFrames)
{
    vantra::core::brel_shaper<SmoothedSoftClipper> blocks, frames;

    for (auto* s : { &blocks, &frames })
    {
        s->prepare ({ 2000.0, 512, 2 });
        s->reset();
        // Set after the reset so that it glides: 2000 samples at this rate, ending inside the
        // seventh block of 300, with the last 1000 samples at rest.
        s->getExpression().setDrive (4.0f);
    }

    auto left = makeInput (3000, 1), right = makeInput (3000, 2);
    // Copied before the blocks are processed, which overwrites left and right in place.
    auto frameLeft = left, frameRight = right;

    for (int pos = 0; pos < 3000; pos += 300)
    {
        float* channels[2] = { left.data() + pos, right.data() + pos };
        vantra::ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 300;
        blocks.process (d);
    }

    for (size_t i = 0; i < frameLeft.size(); ++i)
    {
        vantra::span<2> frame { frameLeft[i], frameRight[i] };
        frames.processFrame (frame);
        frameLeft[i] = frame[0];
        frameRight[i] = frame[1];
    }

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_TRUE (sameBits (left[i], frameLeft[i])) << i;
        ASSERT_TRUE (sameBits (right[i], frameRight[i])) << i;
    }
}

} // namespace project::soft_clipper_test
