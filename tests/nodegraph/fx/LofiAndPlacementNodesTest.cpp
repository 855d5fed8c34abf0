// The bit crusher, sample and hold, Haas and phase delay nodes of the effect family: their
// quantiser and hold arithmetic, the delay the stereo position gives at each rate, the
// all-pass coefficient, and what each does with channel counts it was not made for.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/fx/bitcrush.h"
#include "nodegraph/fx/haas.h"
#include "nodegraph/fx/phase_delay.h"
#include "nodegraph/fx/sampleandhold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::lofi_tests
{

namespace
{
    /** A block of channels of equal length, with a ProcessData that points at them. */
    struct Block
    {
        // Each pointer refers to the storage of one channel's vector, so a test that assigns a
        // channel a list gives it exactly numSamples values; a longer one could move the storage
        // and leave the pointer dangling. A copied Block would still point at the channels of the
        // first.
        Block (int numChannels, int numSamples)
            : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
        {
            for (auto& c : data)
                pointers.push_back (c.data());

            // Taken only after the loop, since push_back() may move the pointer array while it
            // grows.
            d.channels = pointers.data();
            d.numChannels = numChannels;
            d.numSamples = numSamples;
        }

        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
        ProcessData d;
    };

    // Gives the delay of an impulse in samples. A silent channel gives -1, which no expected delay
    // equals, so a lost impulse fails the test too.
    int firstNonZero (const std::vector<float>& v)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] != 0.0f)
                return (int) i;

        return -1;
    }
} // namespace

TEST (BitcrushNode, QuantisesOntoTheGridOfItsDepth)
{
    NodePropertyRegistry::ScopedReference registry;

    // A depth of 4 gives steps of 1/16. Bipolar mode cuts toward zero: 0.3 * 16 = 4.8 becomes 4,
    // thus 0.25, and -0.3 gives -0.25, where rounding down would give -0.3125. DC mode lands half
    // a step lower: at 16 bits a step is 1/65536, so 0 becomes -1/131072. A fractional depth is
    // not rounded: 2^4.5 is about 22.63, and 0.3 becomes 6/22.63.
    const struct { double depth; bool bipolar; float in, out; } cases[] = {
        { 4.0, true, 0.3f, 0.25f },
        { 4.0, true, -0.3f, -0.25f },
        { 4.0, true, 0.0f, 0.0f },
        { 16.0, false, 0.0f, -1.0f / 131072.0f },
        { 16.0, false, 0.25f, 0.25f - 1.0f / 131072.0f },
        { 100.0, false, 0.0f, -1.0f / 131072.0f },     // the setter keeps the depth at 16 at most
        { 4.5, true, 0.3f, std::floor (0.3f * std::pow (2.0f, 4.5f)) / std::pow (2.0f, 4.5f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.depth << (c.bipolar ? " bipolar " : " DC ") << c.in);
        fx::bitcrush<1> node;
        node.setBitDepth (c.depth);
        node.setMode (c.bipolar ? 1.0 : 0.0);

        Block b (2, 3);
        b.data[0] = { c.in, c.in, c.in };
        b.data[1] = { c.in, c.in, c.in };
        node.process (b.d);
        EXPECT_FLOAT_EQ (b.data[0][2], c.out);
        EXPECT_FLOAT_EQ (b.data[1][0], c.out);

        std::array<float, 1> frame { c.in };
        node.processFrame (frame);
        EXPECT_FLOAT_EQ (frame[0], c.out);
    }
}

TEST (BitcrushNode, TheModeIsOneForAllVoicesTheDepthPerVoice)
{
    NodePropertyRegistry::ScopedReference registry;
    fx::bitcrush<256> node;
    brel::Types::PolyHandler voice { true };
    node.prepare ({ 44100.0, 64, 2, &voice });

    // Both setters run while voice 3 is active. The depth must reach that voice alone, so voice 4
    // still reads the default of 16, whereas the mode is read back without a voice index.
    voice.setVoiceIndex (3);
    node.setBitDepth (4.0);
    node.setMode (1.0);
    voice.setVoiceIndex (-1);

    EXPECT_EQ (node.getBitDepth (3), 4.0f);
    EXPECT_EQ (node.getBitDepth (4), 16.0f);
    EXPECT_TRUE (node.isBipolar());
}

TEST (SampleAndHoldNode, TakesAFrameAndHoldsItForTheCounter)
{
    NodePropertyRegistry::ScopedReference registry;

    // The counter is the number of frames held after the one taken, so a new frame is taken every
    // counter + 1 frames: with 3, the input 1 2 3 4 5 gives four times 1, then 5. A counter of 2.5
    // becomes 2, so the second frame taken is the fourth.
    const struct { double counter; std::vector<float> out; } cases[] = {
        { 1.0, { 1, 1, 3, 3, 5 } },
        { 3.0, { 1, 1, 1, 1, 5 } },
        { 0.0, { 1, 1, 3, 3, 5 } },     // below 1 acts as 1
        { 2.5, { 1, 1, 1, 4, 4 } },     // halves go to the even number
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.counter);
        fx::sampleandhold<1> node;
        node.setCounter (c.counter);
        node.reset();

        Block b (1, 5);
        b.data[0] = { 1, 2, 3, 4, 5 };
        node.process (b.d);
        EXPECT_EQ (b.data[0], c.out);

        // Frame by frame the same.
        node.reset();
        // The reset before this is needed because the block leaves a hold running: with a counter
        // of 1 it ends on a freshly taken 5, which would come out again as the first frame here.
        std::vector<float> frames;

        for (float x : { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f })
        {
            std::array<float, 1> f { x };
            node.processFrame (f);
            frames.push_back (f[0]);
        }

        EXPECT_EQ (frames, c.out);
    }

    fx::sampleandhold<1> clamped;
    clamped.setCounter (100000.0);
    EXPECT_EQ (clamped.getState().holdFactor, 44100);
}

TEST (SampleAndHoldNode, ABlockInsideTheHoldIsFilledAndTooManyChannelsPassUnchanged)
{
    NodePropertyRegistry::ScopedReference registry;
    fx::sampleandhold<1> node;
    node.setCounter (40.0);
    node.reset();

    Block first (2, 1);
    first.data[0] = { 0.5f };
    first.data[1] = { -0.5f };
    node.process (first.d);
    // The frame that is taken does not count against the hold, so the countdown still has its full
    // 40 after one sample.
    ASSERT_EQ (node.getState().countdown, 40);

    // The input is silent, so non-zero output can only be the held values. All 32 samples fall
    // inside the hold, which leaves 40 - 32 = 8.
    Block fill (2, 32);
    node.process (fill.d);
    EXPECT_EQ (fill.data[0][31], 0.5f);
    EXPECT_EQ (fill.data[1][0], -0.5f);
    EXPECT_EQ (node.getState().countdown, 8);

    // Ten channels reach the frame path, seventeen are more than it holds values for: both pass
    // unchanged and leave the countdown.
    for (const int numChannels : { 10, 17 })
    {
        SCOPED_TRACE (numChannels);
        Block wide (numChannels, 64);

        for (auto& c : wide.data)
            std::fill (c.begin(), c.end(), 0.25f);

        node.process (wide.d);

        for (auto& c : wide.data)
            EXPECT_EQ (c[63], 0.25f);

        EXPECT_EQ (node.getState().countdown, 8);
    }
}

TEST (HaasNode, DelaysOneChannelByThePositionAtTheRate)
{
    NodePropertyRegistry::ScopedReference registry;

    // Full position is a delay of 20 ms: 44100 * 0.02 = 882 samples. A positive position delays
    // the left channel, a negative one the right, in proportion to its size.
    const struct { double rate, position; int left, right; } cases[] = {
        { 44100.0, 1.0, 882, 0 },
        { 44100.0, -0.5, 0, 441 },
        { 44100.0, 0.3, 264, 0 },       // 264.6 truncated
        { 192000.0, 1.0, 2047, 0 },     // 3840 cut to the line's length
        { 44100.0, 0.0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, position " << c.position);
        fx::haas<1> node;
        // The position is set before the rate is known, so prepare() has to work out the delay in
        // samples. The block of 4096 is longer than the largest delay, 2047, so each impulse comes
        // out within it.
        node.setPosition (c.position);
        node.prepare ({ c.rate, 4096, 2, nullptr });
        node.reset();

        Block b (4, 4096);
        b.data[0][0] = b.data[1][0] = b.data[2][0] = b.data[3][0] = 1.0f;
        node.process (b.d);

        EXPECT_EQ (firstNonZero (b.data[0]), c.left);
        EXPECT_EQ (firstNonZero (b.data[1]), c.right);
        EXPECT_EQ (firstNonZero (b.data[2]), 0);    // further channels pass
        EXPECT_EQ (firstNonZero (b.data[3]), 0);
    }
}

TEST (HaasNode, SwitchesSidesAtOnceAndPassesASingleChannel)
{
    NodePropertyRegistry::ScopedReference registry;
    fx::haas<1> node;
    node.prepare ({ 44100.0, 1024, 2, nullptr });
    node.setPosition (1.0);
    node.reset();
    // No reset follows this change, so the impulse shows that the new side and delay hold from the
    // first sample, with no glide from the old position.
    node.setPosition (-1.0);

    Block b (2, 1024);
    b.data[0][0] = b.data[1][0] = 1.0f;
    node.process (b.d);
    EXPECT_EQ (firstNonZero (b.data[0]), 0);
    EXPECT_EQ (firstNonZero (b.data[1]), 882);

    Block mono (1, 16);
    mono.data[0][0] = 1.0f;
    node.process (mono.d);
    EXPECT_EQ (mono.data[0][0], 1.0f);

    std::array<float, 1> frame { 0.5f };
    node.processFrame (frame);
    EXPECT_EQ (frame[0], 0.5f);
}

TEST (PhaseDelayNode, TheCoefficientFollowsFrequencyAndRate)
{
    NodePropertyRegistry::ScopedReference registry;

    // The expected values follow a = (1 - d) / (1 + d), where d is the frequency divided by half
    // the rate. For 400 Hz at 44100, d = 400 / 22050 = 0.01814 and a = 0.96437; at half the rate d
    // is 1 and a is 0.
    const struct { double rate, frequency; float a; } cases[] = {
        { 44100.0, 400.0, 0.9643652f },
        { 44100.0, 20000.0, 0.0487515f },
        { 48000.0, 400.0, 0.9672132f },
        { 32000.0, 16000.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.rate);
        fx::phase_delay<1> node;
        node.prepare ({ c.rate, 64, 2, nullptr });
        node.setFrequency (c.frequency);
        EXPECT_NEAR (node.getFilters().first.a, c.a, 1.0e-6f);
        EXPECT_EQ (node.getFilters().second.a, node.getFilters().first.a);
    }

    // At half the rate each output is the previous input.
    fx::phase_delay<1> half;
    // With a coefficient of 0 the all-pass is a plain delay of one sample, and the leading 0 is
    // the filter's initial state.
    half.prepare ({ 32000.0, 4, 1, nullptr });
    half.setFrequency (16000.0);
    Block b (1, 4);
    b.data[0] = { 1, 2, 3, 4 };
    half.process (b.d);
    EXPECT_EQ (b.data[0], (std::vector<float> { 0, 1, 2, 3 }));

    // A frequency set before the rate is known is applied by prepare().
    fx::phase_delay<1> early;
    early.setFrequency (400.0);
    EXPECT_EQ (early.getFilters().first.a, 0.0f);
    early.prepare ({ 44100.0, 64, 2, nullptr });
    EXPECT_NEAR (early.getFilters().first.a, 0.9643652f, 1.0e-6f);
}

TEST (PhaseDelayNode, KeepsTheAmplitudeOfASine)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const double sineFrequency : { 100.0, 1000.0, 8000.0 })
    {
        SCOPED_TRACE (sineFrequency);
        fx::phase_delay<1> node;
        node.prepare ({ 44100.0, 8192, 1, nullptr });
        node.setFrequency (400.0);
        node.reset();

        Block b (1, 8192);

        for (int i = 0; i < 8192; ++i)
            b.data[0][(size_t) i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * sineFrequency * i / 44100.0);

        node.process (b.d);

        // Only the second half is measured, after the filter has settled. All three sines repeat
        // within 441 samples at this rate, so 4096 samples include points very close to the true
        // peaks, even at 8000 Hz with under six samples a cycle.
        const auto range = juce::FloatVectorOperations::findMinAndMax (b.data[0].data() + 4096, 4096);
        EXPECT_NEAR (range.getEnd(), 0.5f, 2.0e-3f);
        EXPECT_NEAR (range.getStart(), -0.5f, 2.0e-3f);
    }
}

TEST (PhaseDelayNode, ChannelsFromTheThirdOnContinueTheSecondFilter)
{
    NodePropertyRegistry::ScopedReference registry;
    fx::phase_delay<1> node;
    node.prepare ({ 44100.0, 4, 3, nullptr });
    node.setFrequency (1000.0);

    Block b (3, 4);

    for (auto& c : b.data)
        c = { 1, 0, 0, 0 };

    node.process (b.d);

    // Channel 2 starts from the state that channel 1 left, so it differs from channel 1.
    EXPECT_EQ (b.data[0], b.data[1]);
    // All channels get the same impulse, so a third channel with a cleared state of its own would
    // equal channel 1 from the first sample.
    EXPECT_NE (b.data[2][0], b.data[1][0]);
}

TEST (PhaseDelayNode, AResetInAVoiceClearsOnlyThatVoice)
{
    NodePropertyRegistry::ScopedReference registry;
    fx::phase_delay<256> node;
    brel::Types::PolyHandler voice { true };
    node.prepare ({ 44100.0, 4, 2, &voice });
    node.setFrequency (1000.0);

    // Both voices are given a non-zero state first; otherwise the check on voice 6 could not tell
    // a kept state from a cleared one.
    for (const int v : { 5, 6 })
    {
        voice.setVoiceIndex (v);
        Block b (2, 4);
        b.data[0] = b.data[1] = { 1, 1, 1, 1 };
        node.process (b.d);
    }

    voice.setVoiceIndex (5);
    node.reset();
    voice.setVoiceIndex (-1);
    EXPECT_EQ (node.getFilters (5).first.z, 0.0f);
    EXPECT_NE (node.getFilters (6).first.z, 0.0f);
}

} // namespace vantra::lofi_tests
