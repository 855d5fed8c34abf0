// The jdsp panner and chorus: gains of the panning rules, channel counts the panner leaves
// alone, the chorus's parameters and their clamps, and the blocks the chorus splits or
// refuses.

#include "nodegraph/jdsp/jchorus.h"
#include "nodegraph/jdsp/jpanner.h"
#include "../core/NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace vantra::jdsp_tests
{

/** The gains of a one-voice panner once its glide has ended. */
std::pair<float, float> gainsOf (jdsp::jpanner<1>& node)
{
    // Resetting ends the glide that a pan or rule change starts. With 1 on both inputs, the
    // outputs are then the gains themselves.
    node.reset();
    span<2> frame { 1.0f, 1.0f };
    node.processFrame (frame);
    return { frame[0], frame[1] };
}

// Each rule spreads the signal differently, but at pan 0 both gains must come out as 1. A rule
// that lost its make-up gain would fail here, as the linear rule's plain shares at the centre are
// 0.5 and 0.5.
TEST (JdspPanner, EveryRuleLeavesACentredSignalAlone)
{
    NodePropertyRegistry::ScopedReference registry;

    for (int rule = 0; rule < 7; ++rule)
    {
        SCOPED_TRACE (jdsp::jpanner<1>::getRuleNames()[rule]);
        jdsp::jpanner<1> node;
        node.prepare ({ 44100.0, 64, 2 });
        node.setRule (rule);
        node.setPan (0.0);

        const auto [l, r] = gainsOf (node);
        EXPECT_NEAR (l, 1.0f, 1.0e-6f);
        EXPECT_NEAR (r, 1.0f, 1.0e-6f);
    }
}

// Both setters take doubles, so each case checks how an awkward value is brought into range.
// Worked example for the linear rule: pan 0.5 lies at 0.75 of the way from left to right, which
// gives shares of 0.25 and 0.75, and doubling them gives 0.5 and 1.5. Rule 40 becomes 6, whose
// hard left gain is 2 to the power 0.75, about 1.68179.
TEST (JdspPanner, PanAndRuleValuesAreClampedAndTruncated)
{
    NodePropertyRegistry::ScopedReference registry;
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    const struct { const char* name; double rule, pan; float left, right; } cases[] = {
        { "balanced, hard left", 1.0, -1.0, 1.0f, 0.0f },
        { "balanced, beyond the left end", 1.0, -7.0, 1.0f, 0.0f },
        { "balanced, hard right", 1.0, 1.0, 0.0f, 1.0f },
        { "linear, half right", 0.0, 0.5, 0.5f, 1.5f },
        { "1.9 is the balanced rule", 1.9, -1.0, 1.0f, 0.0f },
        { "a rule above 6 is 6 (square root 4.5 dB), hard left", 40.0, -1.0, 1.68179f, 0.0f },
        { "a pan that is not a number centres", 1.0, nan, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        jdsp::jpanner<1> node;
        node.prepare ({ 44100.0, 64, 2 });
        node.setRule (c.rule);
        node.setPan (c.pan);

        const auto [l, r] = gainsOf (node);
        EXPECT_NEAR (l, c.left, 1.0e-4f);
        EXPECT_NEAR (r, c.right, 1.0e-4f);
    }
}

// The linear rule hard right has gains of 0 and 2, so a panner that acted on these buffers would
// move samples away from 0.25. The comparisons are exact, so even the first steps of a glide would
// show.
TEST (JdspPanner, OnlyTwoChannelsArePanned)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const int numChannels : { 1, 3, 4 })
    {
        SCOPED_TRACE (numChannels);

        auto mono = std::make_unique<jdsp::jpanner<1>>();
        auto poly = std::make_unique<jdsp::jpanner<256>>();
        brel::Types::PolyHandler voice { true };
        mono->prepare ({ 44100.0, 64, numChannels });
        poly->prepare ({ 44100.0, 64, numChannels, &voice });

        mono->setRule (0);
        mono->setPan (1.0);
        poly->setRule (0);
        poly->setPan (1.0);

        node_tests::NodeTestBuffer a (numChannels, 16, 0.25f), b (numChannels, 16, 0.25f);
        a.processWith (*mono);
        b.processWith (*poly);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            EXPECT_EQ (a[ch][15], 0.25f) << ch;
            EXPECT_EQ (b[ch][15], 0.25f) << ch;
        }

        // A frame's channel count is fixed by its type, so the one-channel frame path is tried
        // only when the nodes were prepared for one channel.
        if (numChannels == 1)
        {
            span<1> frame { 0.25f };
            mono->processFrame (frame);
            poly->processFrame (frame);
            EXPECT_EQ (frame[0], 0.25f);
        }
    }
}

// Checks the reported defaults and then that a panner whose rule was never set really uses the
// balanced one: hard left gives exactly 1 and 0, where the linear rule would give 2 and 0.
TEST (JdspPanner, ANewPannerIsCentredOnTheBalancedRule)
{
    NodePropertyRegistry::ScopedReference registry;
    jdsp::jpanner<1> node;
    juce::Array<parameter::Definition> list;
    node.createParameters (list);

    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0].descriptor.getId(), "Pan");
    EXPECT_EQ (list[0].descriptor.defaultValue, 0.0f);
    EXPECT_EQ (list[1].descriptor.getId(), "Rule");
    EXPECT_EQ (list[1].descriptor.defaultValue, 1.0f);
    EXPECT_EQ (list[1].descriptor.max, 6.0f);
    EXPECT_EQ (list[1].descriptor.step, 1.0f);
    // Value names are indexed by rule number and compared letter by letter, so reordering or
    // respelling them fails here.
    EXPECT_EQ (list[1].valueNames[6], "Sqrt4p5dB");
    EXPECT_EQ (list[1].valueNames[3], "Sine4.5dB");

    node.prepare ({ 44100.0, 64, 2 });
    node.setPan (-1.0);
    const auto [l, r] = gainsOf (node);
    EXPECT_EQ (l, 1.0f);
    EXPECT_EQ (r, 0.0f);
}

//==============================================================================
TEST (JdspChorus, ANewChorusReportsItsDefaults)
{
    jdsp::jchorus node;
    juce::Array<parameter::Definition> list;
    node.createParameters (list);

    // Rows stand in the order in which the node creates its parameters, because row i is compared
    // with parameter i and with its index.
    const struct { const char* id; float min, max, def, skew; const char* mode; } expected[] = {
        { "CentreDelay", 0.0f, 100.0f, 7.0f, 1.0f, "Time" },
        { "Depth", 0.0f, 1.0f, 0.25f, 1.0f, "NormalizedPercentage" },
        { "Feedback", -1.0f, 1.0f, 0.0f, 1.0f, "NormalizedPercentage" },
        { "Rate", 0.0f, 100.0f, 1.0f, 0.30103f, "Frequency" },
        { "Mix", 0.0f, 1.0f, 0.5f, 1.0f, "NormalizedPercentage" },
    };

    ASSERT_EQ (list.size(), (int) std::size (expected));

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& d = list[i].descriptor;
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (d.index, i);
        EXPECT_EQ (d.getId(), expected[i].id);
        EXPECT_EQ (d.min, expected[i].min);
        EXPECT_EQ (d.max, expected[i].max);
        EXPECT_EQ (d.defaultValue, expected[i].def);
        EXPECT_EQ (d.skew, expected[i].skew);
        EXPECT_EQ (d.step, 0.0f);
        EXPECT_EQ (parameter::Descriptor::getTextConverterModeName (d.textConverterMode), expected[i].mode);
    }
}

/** Where the chorus puts an impulse with no modulation, no feedback and only the wet signal:
    its centre delay, in samples.
*/
int centreDelayInSamples (double centreDelayMs, double sampleRate = 10000.0)
{
    // The impulse sits at sample 0, so the position of the output's peak is the delay itself. At
    // the default 10000 Hz one millisecond is 10 samples, and 7 ms gives 70. Mix is 1 because a
    // dry share would leave a second peak at 0.
    auto node = std::make_unique<jdsp::jchorus>();
    node->prepare ({ sampleRate, 4096, 1 });
    node->setDepth (0.0);
    node->setFeedback (0.0);
    node->setMix (1.0);
    node->setCentreDelay (centreDelayMs);
    // Comes after the setters so that the impulse does not meet a depth, feedback or mix still
    // gliding from its default.
    node->reset();

    // 2048 samples leave room for the longest delay expected, 999 samples, and fit in one block of
    // the prepared 4096.
    node_tests::NodeTestBuffer b (1, 2048);
    b[0][0] = 1.0f;
    b.processWith (*node);

    int peak = 0;

    // The strict comparison keeps the first of equal samples, so a silent output returns 0, which
    // no case expects.
    for (int i = 1; i < 2048; ++i)
        if (b[0][(size_t) i] > b[0][(size_t) peak])
            peak = i;

    return peak;
}

TEST (JdspChorus, TheCentreDelayIsHeldWithinOneTo99Point9Milliseconds)
{
    const struct { double ms; int expected; } cases[] = {
        { 7.0, 70 },
        { 150.0, 999 },
        { 100.0, 999 },
        { 0.0, 10 },
        { -3.0, 10 },
        { std::numeric_limits<double>::quiet_NaN(), 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        EXPECT_EQ (centreDelayInSamples (c.ms), c.expected);
    }
}

TEST (JdspChorus, ExtremeValuesKeepTheOutputFinite)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // Each value goes to all the parameters at once. 100 is within range for the centre delay and
    // the rate but far above the limits of depth, feedback and mix.
    for (const double v : { -inf, -1000.0, 100.0, 1000.0, inf, nan })
    {
        SCOPED_TRACE (v);
        auto node = std::make_unique<jdsp::jchorus>();
        node->prepare ({ 22050.0, 256, 2 });

        juce::Array<parameter::Definition> list;
        node->createParameters (list);

        for (const auto& p : list)
            p.callSetter (v);

        // 4096 samples are 16 times the prepared block, so the extreme values are also carried
        // through a split block.
        node_tests::NodeTestBuffer b (2, 4096, 0.5f);
        b.processWith (*node);

        for (int ch = 0; ch < 2; ++ch)
            for (const auto s : b[ch])
                ASSERT_TRUE (std::isfinite (s)) << ch;
    }
}

TEST (JdspChorus, EchoesDieAwayAtTheEndsOfTheFeedbackRange)
{
    // The JUCE chorus takes a feedback of -1 and 1, where its delay loop keeps everything it is
    // fed and the output grows for as long as it runs. Held below 1, the loop lets the echoes
    // of a burst of noise die away once the input has stopped.
    for (const double feedback : { -1.0, 1.0, -1.0e30, 1.0e30 })
    {
        SCOPED_TRACE (feedback);

        auto node = std::make_unique<jdsp::jchorus>();
        node->prepare ({ 22050.0, 512, 1 });
        node->setFeedback (feedback);
        node->setMix (1.0);
        node->reset();

        // The fixed seed gives the same noise for each feedback value and on each run.
        juce::Random random (3);
        float lastPeak = 0.0f;

        // 22050 * 20 / 512 is 861 blocks, about 20 s, and the noise fills the first 43, about 1 s.
        // In the 19 s that remain, the default 7 ms loop goes round roughly 2700 times, so even a
        // loop gain slightly below 1 has time to fade.
        for (int block = 0; block < 22050 * 20 / 512; ++block)
        {
            node_tests::NodeTestBuffer b (1, 512);

            if (block < 22050 / 512)
                for (auto& x : b[0])
                    x = random.nextFloat() * 2.0f - 1.0f;

            b.processWith (*node);

            // Cleared for each block, so the check after the loop sees the peak of the last block
            // alone and not that of the noise.
            lastPeak = 0.0f;

            for (const auto x : b[0])
                lastPeak = std::max (lastPeak, std::abs (x));
        }

        EXPECT_LT (lastPeak, 1.0e-3f) << "after 19 s of silence";
    }
}

// One node gets 1000 samples in a single call, the other gets them cut by the caller at the
// prepared size: 15 blocks of 64 and one of 40. The results must match exactly, so modulation and
// feedback have to carry on across the node's own cuts as they do across separate calls.
TEST (JdspChorus, ABlockLongerThanPreparedIsProcessedInPieces)
{
    auto whole = std::make_unique<jdsp::jchorus>();
    auto pieces = std::make_unique<jdsp::jchorus>();

    for (auto* n : { whole.get(), pieces.get() })
    {
        n->prepare ({ 44100.0, 64, 2 });
        n->setRate (3.0);
        n->setFeedback (0.4);
        n->reset();
    }

    node_tests::NodeTestBuffer a (2, 1000), b (2, 1000);

    for (size_t i = 0; i < 1000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            a[ch][i] = b[ch][i] = std::sin ((float) i * (0.05f + 0.01f * (float) ch));

    a.processWith (*whole);

    for (int start = 0; start < 1000; start += 64)
    {
        // Only the view is moved along: the pointers are offset by start while b keeps the
        // samples, so each piece is written back in its place.
        auto d = b.data();
        float* channels[] = { d.channels[0] + start, d.channels[1] + start };
        d.channels = channels;
        d.numSamples = std::min (64, 1000 - start);
        pieces->process (d);
    }

    EXPECT_EQ (a.samples, b.samples);
    // Two nodes that left their input alone would also agree, so one sample is compared with the
    // sine that went in.
    EXPECT_NE (a[0][500], std::sin (500.0f * 0.05f));
}

// A refused block must leave its input exactly as it was, so the first sample tells the cases
// apart: 0.5 when refused, about 0.25 when processed. Fewer channels than prepared are accepted.
TEST (JdspChorus, BlocksWithMoreChannelsThanPreparedAreRefused)
{
    const struct { const char* name; bool prepare; int numChannels; bool expectChanged; } cases[] = {
        { "never prepared", false, 1, false },
        { "three channels on two", true, 3, false },
        { "two channels on two", true, 2, true },
        { "one channel on two", true, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = std::make_unique<jdsp::jchorus>();

        if (c.prepare)
            node->prepare ({ 44100.0, 64, 2 });

        node_tests::NodeTestBuffer b (c.numChannels, 32, 0.5f);
        b.processWith (*node);

        // With the default mix half the input is dry; the wet half is still in the line.
        EXPECT_EQ (b[0][0] != 0.5f, c.expectChanged);

        // The frame path must accept or refuse just as the block path did. The frame follows 32
        // samples of input, far short of the default 7 ms centre delay, about 309 samples at 44100
        // Hz, so its wet half is still silent.
        if (c.numChannels == 1)
        {
            span<1> frame { 0.5f };
            node->processFrame (frame);
            EXPECT_EQ (frame[0] != 0.5f, c.expectChanged);
        }
    }
}

} // namespace vantra::jdsp_tests
