// The shaper node: it runs its expression on every sample of every channel, channel by channel
// in a block and sample by sample in a frame, and passes prepare, reset and the parameter on.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/brel_shaper.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace vantra::core_tests
{

/** A soft clipper whose hardness glides: each channel keeps its own step counter, so the
    order in which samples reach it shows in the output.
*/
struct GlidingClipper
{
    float op (int channel, float x) noexcept
    {
        auto& step = steps[(size_t) channel];
        const auto k = hardness + 0.5f * (float) step++;
        return (1.0f + k) * x / (1.0f + k * std::abs (x));
    }

    void prepare (PrepareSpecs specs)   { preparedRate = specs.sampleRate; }
    void reset() noexcept               { steps = {}; }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            hardness = (float) v;
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<GlidingClipper> b (*this, list);
        b.add<0> ("Hardness", 0.0f, 10.0f, 0.0f, 1.0f, 0.0f);
    }

    static float expected (float hardness, int step, float x)
    {
        const auto k = hardness + 0.5f * (float) step;
        return (1.0f + k) * x / (1.0f + k * std::abs (x));
    }

    std::array<int, 4> steps {};
    float hardness = 0.0f;
    double preparedRate = 0.0;
};

/** The identity curve: the expression without state or control. */
struct Identity
{
    float op (int, float x) noexcept    { return x; }
};

TEST (BrelShaper, BlocksAndFramesShapeEverySampleOfEveryChannel)
{
    NodePropertyRegistry::ScopedReference registry;

    OpaqueNode node;
    node.create<core::brel_shaper<GlidingClipper>>();
    auto& shaper = *static_cast<core::brel_shaper<GlidingClipper>*> (node.getObjectPtr());

    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("brel_shaper", "TemplateArgumentIsPolyphonic"));
    ASSERT_EQ (node.getNumParameters(), 1);
    EXPECT_EQ (node.getParameterList()[0].descriptor.getId(), "Hardness");

    node.getParameterList()[0].callSetter (2.0);
    node.prepare ({ 48000.0, 16, 2, nullptr });
    EXPECT_EQ (shaper.getExpression().preparedRate, 48000.0);

    struct Case { const char* name; int numChannels; };
    const Case cases[] = { { "mono", 1 }, { "stereo", 2 }, { "four channels", 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        node.reset();

        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;

        for (int ch = 0; ch < c.numChannels; ++ch)
            channels.push_back ({ 0.1f * (float) (ch + 1), -0.5f, 0.9f });

        for (auto& ch : channels)
            pointers.push_back (ch.data());

        ProcessData d;
        d.channels = pointers.data();
        d.numChannels = c.numChannels;
        d.numSamples = 3;
        node.process (d);

        // Every channel's counter starts at 0: no sample of another channel advanced it.
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            const float input[] = { 0.1f * (float) (ch + 1), -0.5f, 0.9f };

            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (channels[(size_t) ch][(size_t) i], GlidingClipper::expected (2.0f, i, input[i])) << ch << " " << i;
        }
    }

    // Frames go sample by sample, each channel on with its own counter.
    node.reset();
    span<2> stereo { 0.25f, -0.25f };
    node.processFrame (stereo);
    node.processFrame (stereo);
    EXPECT_EQ (stereo[0], GlidingClipper::expected (2.0f, 1, GlidingClipper::expected (2.0f, 0, 0.25f)));
    EXPECT_EQ (stereo[1], GlidingClipper::expected (2.0f, 1, GlidingClipper::expected (2.0f, 0, -0.25f)));

    span<1> mono { 1.0f };
    node.processFrame (mono);
    EXPECT_EQ (mono[0], 1.0f) << "the curve keeps full scale at full scale";
}

TEST (BrelShaper, AnExpressionWithoutStateOrControlPassesTheAudio)
{
    NodePropertyRegistry::ScopedReference registry;

    OpaqueNode node;
    node.create<core::brel_shaper<Identity>>();
    EXPECT_EQ (node.getNumParameters(), 0);

    node.prepare ({ 44100.0, 8, 1, nullptr });
    node.reset();

    float samples[] = { 0.5f, -2.0f, 0.0f };
    float* channels[] = { samples };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 3;
    node.process (d);

    EXPECT_EQ (samples[0], 0.5f);
    EXPECT_EQ (samples[1], -2.0f);
    EXPECT_EQ (samples[2], 0.0f);
}

} // namespace vantra::core_tests
