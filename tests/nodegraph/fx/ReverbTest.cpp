// The reverb node: its settings after construction, the parameters that write the damping and
// room size, its wet-only output, which channels it reverberates and the frame paths.

#include "nodegraph/fx/reverb.h"
#include "../core/NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace vantra::fx_tests
{

// Float comparisons in this test are exact, so each setting must hold the very float of its
// literal, 0.33f included. A value reached through arithmetic could miss by a rounding step.
TEST (Reverb, ANewNodeRunsWetOnly)
{
    fx::reverb node;
    const auto& p = node.getSettings();

    EXPECT_EQ (p.roomSize, 0.5f);
    EXPECT_EQ (p.damping, 0.5f);
    EXPECT_EQ (p.wetLevel, 0.33f);
    EXPECT_EQ (p.dryLevel, 0.0f);
    EXPECT_EQ (p.width, 1.0f);
    EXPECT_EQ (p.freezeMode, 0.0f);

    juce::Array<parameter::Definition> list;
    node.createParameters (list);
    // The checks below index the list, so a wrong count ends the test here.
    ASSERT_EQ (list.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        // A parameter's index equals its place in the list. The next test relies on this when it
        // uses a step's index to pick from the list.
        EXPECT_EQ (list[i].descriptor.index, i);
        EXPECT_EQ (list[i].descriptor.defaultValue, 0.5f);
        EXPECT_EQ (parameter::Descriptor::getTextConverterModeName (list[i].descriptor.textConverterMode), "NormalizedPercentage");
    }

    EXPECT_EQ (list[0].descriptor.getId(), "Damping");
    EXPECT_EQ (list[1].descriptor.getId(), "Width");
    EXPECT_EQ (list[2].descriptor.getId(), "Size");
}

TEST (Reverb, ParametersWriteTheDampingAndRoomSizeClamped)
{
    // NaN compares false with every number, so a clamp built on comparisons alone can let it
    // through. The last case requires it to end as 0.
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // Each step: parameter index and value; then the damping and room size in force.
    const struct { const char* name; std::vector<std::pair<int, double>> steps; float damping, roomSize; } cases[] = {
        { "Width writes the damping, the later write wins", { { 0, 0.8 }, { 1, 0.2 } }, 0.2f, 0.5f },
        { "Damping after Width wins again", { { 1, 0.8 }, { 0, 0.3 } }, 0.3f, 0.5f },
        { "a Size of 1.7 is 1", { { 2, 1.7 } }, 0.5f, 1.0f },
        { "a Size of -0.3 is 0", { { 2, -0.3 } }, 0.5f, 0.0f },
        { "a Width of -0.3 is 0", { { 1, -0.3 } }, 0.0f, 0.5f },
        { "a value that is not a number is 0", { { 0, nan }, { 2, nan } }, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fx::reverb node;
        juce::Array<parameter::Definition> list;
        node.createParameters (list);

        // Steps run in the order listed, and that order decides the result. In the first case 0.8
        // goes to Damping and then 0.2 to Width, so the damping ends at 0.2.
        for (const auto& [index, value] : c.steps)
            list[index].callSetter (value);

        EXPECT_EQ (node.getSettings().damping, c.damping);
        EXPECT_EQ (node.getSettings().roomSize, c.roomSize);
        // The width setting stays at 1 even in the cases that write the parameter called Width,
        // because that one lands in the damping.
        EXPECT_EQ (node.getSettings().width, 1.0f);
        EXPECT_EQ (node.getSettings().dryLevel, 0.0f);
    }
}

TEST (Reverb, AnImpulseDoesNotComeOutDry)
{
    const struct { const char* name; bool prepare; int numChannels; } cases[] = {
        { "prepared, stereo", true, 2 },
        { "prepared, mono", true, 1 },
        { "never prepared, stereo", false, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = std::make_unique<fx::reverb>();

        // The third case skips this call, so reset and both blocks run on a node that was only
        // constructed.
        if (c.prepare)
            node->prepare ({ 48000.0, 512, c.numChannels });

        node->reset();

        node_tests::NodeTestBuffer b (c.numChannels, 512);

        for (int ch = 0; ch < c.numChannels; ++ch)
            b[ch][0] = 1.0f;

        b.processWith (*node);

        // The buffer is processed in place, so sample 0 now holds output. Any dry share of the
        // impulse would show here as a value other than 0.
        for (int ch = 0; ch < c.numChannels; ++ch)
            EXPECT_EQ (b[ch][0], 0.0f) << ch;

        // The tail comes later: the node is not silent.
        node_tests::NodeTestBuffer tail (c.numChannels, 4096);
        // There is no reset between the two blocks, so the node still carries what the impulse
        // left in it.
        tail.processWith (*node);
        EXPECT_GT (juce::FloatVectorOperations::findMaximum (tail[0].data(), 4096), 0.0f);
    }
}

TEST (Reverb, TheFirstTwoChannelsAreReverberatedAndTheRestPassUnchanged)
{
    auto node = std::make_unique<fx::reverb>();
    // The twin gets the same specs, four channels included, but is later fed only two. Exact
    // equality then shows that the extra channels do not influence the first two.
    auto twin = std::make_unique<fx::reverb>();

    for (auto* n : { node.get(), twin.get() })
    {
        n->prepare ({ 44100.0, 256, 4 });
        n->reset();
    }

    node_tests::NodeTestBuffer four (4, 256), two (2, 256);

    for (size_t i = 0; i < 256; ++i)
        for (int ch = 0; ch < 4; ++ch)
            four[ch][i] = std::sin ((float) i * 0.1f * (float) (ch + 1));

    two[0] = four[0];
    two[1] = four[1];
    // Taken before processWith, which writes its output over the input.
    const auto untouched2 = four[2], untouched3 = four[3];

    four.processWith (*node);
    two.processWith (*twin);

    EXPECT_EQ (four[0], two[0]);
    EXPECT_EQ (four[1], two[1]);
    EXPECT_EQ (four[2], untouched2);
    EXPECT_EQ (four[3], untouched3);
}

TEST (Reverb, FramesAreBlocksOfOneSample)
{
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels);
        auto framed = std::make_unique<fx::reverb>();
        auto blocked = std::make_unique<fx::reverb>();

        for (auto* n : { framed.get(), blocked.get() })
        {
            n->prepare ({ 22050.0, 64, numChannels });
            n->reset();
        }

        // 3000 samples at 22050 Hz are about 136 ms, so the comparison also covers state built up
        // over many calls.
        for (int i = 0; i < 3000; ++i)
        {
            // The sine is 0 at i = 0, so the left channel starts with 1 instead.
            const float l = i == 0 ? 1.0f : std::sin ((float) i * 0.02f), r = std::cos ((float) i * 0.03f);
            node_tests::NodeTestBuffer b (numChannels, 1);
            b[0][0] = l;

            if (numChannels == 2)
            {
                b[1][0] = r;
                span<2> frame { l, r };
                framed->processFrame (frame);
                b.processWith (*blocked);
                ASSERT_EQ (frame[1], b[1][0]) << i;
                ASSERT_EQ (frame[0], b[0][0]) << i;
            }
            else
            {
                span<1> frame { l };
                framed->processFrame (frame);
                b.processWith (*blocked);
                ASSERT_EQ (frame[0], b[0][0]) << i;
            }
        }
    }
}

TEST (Reverb, APrepareWithoutAUsableRateKeepsTheEngineAsItWas)
{
    for (const double rate : { 0.0, -44100.0, 1.0e12 })
    {
        SCOPED_TRACE (rate);
        auto node = std::make_unique<fx::reverb>();
        node->prepare ({ rate, 64, 2 });
        node->reset();

        node_tests::NodeTestBuffer b (2, 4096, 0.25f);
        b.processWith (*node);

        // ASSERT stops at the first bad sample instead of reporting up to 8192 of them.
        for (int ch = 0; ch < 2; ++ch)
            for (const auto s : b[ch])
                ASSERT_TRUE (std::isfinite (s));

        // Silence would pass the finite check too, so some output above 0 is also required.
        EXPECT_GT (juce::FloatVectorOperations::findMaximum (b[0].data(), 4096), 0.0f);
    }
}

} // namespace vantra::fx_tests
