// The gain node: decibel conversion, the length and shape of its ramps, resets that start at the
// reset level, and which voices a change reaches.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/network/DspNetwork.h"
#include "NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantra::node_tests
{

using core::gain;

TEST (GainNode, DecibelsBecomeFactorsWithSilenceAtMinus100)
{
    const struct { double dB, factor; } cases[] = {
        { 0.0, 1.0 },
        { -6.0, std::pow (10.0, -0.3) },
        { -99.9, std::pow (10.0, -4.995) },
        { -100.0, 0.0 },
        { -140.0, 0.0 },
        { 24.0, std::pow (10.0, 1.2) },
        { 100.0, 1.0e5 },       // the top: a widened range may store more, which counts as this
        { 1.0e9, 1.0e5 },
        { 1.0e30, 1.0e5 },
    };

    for (const auto& c : cases)
    {
        // Before prepare there is no ramp: the factor is in force at once.
        gain<1> g;
        g.setGain (c.dB);
        NodeTestBuffer b (2, 4, 1.0f);
        b.processWith (g);

        EXPECT_FLOAT_EQ (b[0][3], (float) c.factor) << c.dB << " dB";
        EXPECT_FLOAT_EQ (b[1][0], (float) c.factor) << c.dB << " dB";
    }
}

TEST (GainNode, SmoothingTimesBecomeRampLengthsRoundedHalfToEven)
{
    const struct { double sampleRate, ms; int steps; } cases[] = {
        { 44100.0, 20.0, 882 },
        { 48000.0, 20.0, 960 },
        { 44100.0, 0.0, 0 },
        { 44100.0, 0.02, 1 },      // 0.882 samples
        { 44100.0, 0.01, 0 },      // shorter than half a sample: no ramp
        { 1000.0, 2.5, 2 },        // halves go to the even neighbour
        { 1000.0, 3.5, 4 },
        { 44100.0, -20.0, 0 },     // a negative time counts as 0
        { 44100.0, 1.0e30, std::numeric_limits<int>::max() },
    };

    for (const auto& c : cases)
    {
        gain<1> g;
        g.setSmoothing (c.ms);
        g.prepare ({ c.sampleRate, 512, 2 });
        EXPECT_EQ (g.getRamp (0).steps, c.steps) << c.ms << " ms at " << c.sampleRate;

        // Changed after prepare, the time applies at once.
        gain<1> h;
        h.prepare ({ c.sampleRate, 512, 2 });
        h.setSmoothing (c.ms);
        EXPECT_EQ (h.getRamp (0).steps, c.steps) << c.ms << " ms at " << c.sampleRate << ", set after prepare";
    }
}

TEST (GainNode, ResetFadesInFromTheResetLevelOverTheSmoothingTime)
{
    gain<1> g;
    g.setGain (0.0);
    g.setSmoothing (20.0);
    g.setResetValue (-100.0);
    g.prepare ({ 44100.0, 1024, 1 });
    g.reset();

    NodeTestBuffer b (1, 1024, 1.0f);
    b.processWith (g);

    EXPECT_EQ (b[0][0], 0.0f);
    EXPECT_NEAR (b[0][441], 0.5f, 1.0e-4f);

    // Sample 883 (index 882) has the accumulated value, which then stays.
    EXPECT_NEAR (b[0][882], 1.0f, 1.0e-4f);
    EXPECT_LT (b[0][881], b[0][882]);
    EXPECT_EQ (b[0][883], b[0][882]);
    EXPECT_EQ (b[0][1023], b[0][882]);

    for (int i = 1; i < 882; ++i)
        ASSERT_GT (b[0][(size_t) i], b[0][(size_t) i - 1]) << "sample " << i;
}

TEST (GainNode, AResetStartsTheLineAtTheResetLevel)
{
    // Above the gain (0 dB, the parameter's default, in front of a gain below it) the line
    // glides down; below it fades in; at the gain it stays.
    const struct { double resetDb, gainDb; float first; } cases[] = {
        { 0.0, -12.0, 1.0f },
        { 0.0, 0.0, 1.0f },
        { 0.0, -100.0, 1.0f },
        { -6.0, 0.0, (float) std::pow (10.0, -0.3) },
        { -100.0, -12.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.resetDb) + " dB reset level, " + juce::String (c.gainDb) + " dB gain");

        gain<1> g;
        g.setSmoothing (20.0);
        g.setResetValue (c.resetDb);
        g.setGain (c.gainDb);
        g.prepare ({ 44100.0, 1024, 1 });
        g.reset();

        NodeTestBuffer b (1, 1024, 1.0f);
        b.processWith (g);

        const auto target = (float) gain<1>::decibelsToGain (c.gainDb);
        EXPECT_FLOAT_EQ (b[0][0], c.first);
        EXPECT_NEAR (b[0][441], (c.first + target) / 2.0f, 1.0e-4f) << "half way after half the smoothing time";
        EXPECT_NEAR (b[0][1023], target, 1.0e-4f);
    }
}

TEST (GainNode, ANetworksGainNodeStartsEveryResetAtItsResetLevel)
{
    // As a network file or a script builds it: "Gain" -12 dB, "ResetValue" at its default of
    // 0 dB; the network resets the node when it is prepared.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree::fromXml (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="g" FactoryPath="core.gain">
        <Parameters>
          <Parameter ID="Gain" MinValue="-100.0" MaxValue="0.0" Value="-12.0"/>
          <Parameter ID="Smoothing" MinValue="0.0" MaxValue="1000.0" Value="20.0"/>
        </Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)"), nullptr);

    network.setNumChannels (1);
    network.prepareToPlay (44100.0, 1024);

    NodeTestBuffer b (1, 1024, 1.0f);
    auto d = b.data();
    network.getRootNode()->process (d);

    const auto target = (float) std::pow (10.0, -0.6);
    EXPECT_FLOAT_EQ (b[0][0], 1.0f);
    EXPECT_GT (b[0][441], target);
    EXPECT_NEAR (b[0][1023], target, 1.0e-4f);
}

TEST (GainNode, ResetBeforePrepareAndWithoutSmoothing)
{
    gain<1> unprepared;
    unprepared.setGain (0.0);
    unprepared.setResetValue (-100.0);
    unprepared.reset();
    EXPECT_EQ (unprepared.getRamp (0).current, 1.0f);

    // No smoothing: a reset jumps to the gain rather than to the reset level.
    gain<1> g;
    g.setSmoothing (0.0);
    g.setResetValue (-100.0);
    g.setGain (-6.0);
    g.prepare ({ 44100.0, 16, 1 });
    g.reset();
    NodeTestBuffer b (1, 2, 1.0f);
    b.processWith (g);
    EXPECT_FLOAT_EQ (b[0][0], (float) std::pow (10.0, -0.3));
}

TEST (GainNode, ChangeDuringARampRestartsFromTheCurrentValue)
{
    gain<1> g;
    g.setGain (0.0);                  // before prepare: in force at once
    g.setSmoothing (10.0);
    g.prepare ({ 1000.0, 64, 1 });    // 10 steps
    g.setGain (-100.0);               // 1 -> 0

    NodeTestBuffer first (1, 5, 1.0f);
    first.processWith (g);
    EXPECT_NEAR (g.getRamp (0).current, 0.5f, 1.0e-6f);

    g.setGain (0.0);                  // 0.5 -> 1 over the full 10 steps
    EXPECT_EQ (g.getRamp (0).stepsToDo, 10);
    EXPECT_NEAR (g.getRamp (0).delta, 0.05f, 1.0e-6f);

    NodeTestBuffer second (1, 12, 1.0f);
    second.processWith (g);
    EXPECT_NEAR (second[0][0], 0.5f, 1.0e-6f);
    EXPECT_NEAR (second[0][10], 1.0f, 1.0e-5f);
    EXPECT_EQ (second[0][11], second[0][10]);
}

TEST (GainNode, BlocksOfAnyChannelCountRampFrameByFrame)
{
    for (int numChannels : { 1, 2, 3, 9 })
    {
        gain<1> byBlock, byFrame;

        for (auto* g : { &byBlock, &byFrame })
        {
            g->setSmoothing (1.0);
            g->setResetValue (-100.0);
            g->prepare ({ 44100.0, 64, numChannels });
            g->reset();
        }

        NodeTestBuffer b (numChannels, 64, 1.0f);
        b.processWith (byBlock);

        for (int i = 0; i < 64; ++i)
        {
            span<1> f { 1.0f };
            byFrame.processFrame (f);

            for (int c = 0; c < numChannels; ++c)
                ASSERT_EQ (b[c][(size_t) i], f[0]) << numChannels << " channels, channel " << c << ", sample " << i;
        }

        EXPECT_GT (b[0][63], b[0][1]);
    }
}

TEST (GainNode, ManyVoicesChangeTheRenderedVoiceOrAllOutsideAVoice)
{
    gain<256> g;
    g.setGain (-6.0);    // before prepare: every voice

    for (int v = 0; v < 256; ++v)
        ASSERT_FLOAT_EQ (g.getRamp (v).target, (float) std::pow (10.0, -0.3)) << "voice " << v;

    brel::Types::PolyHandler voice { true };
    g.setSmoothing (0.0);
    g.prepare ({ 44100.0, 16, 2, &voice });
    g.setGain (-12.0);

    voice.setVoiceIndex (3);
    g.setGain (-100.0);
    EXPECT_EQ (g.getRamp (3).target, 0.0f);
    EXPECT_FLOAT_EQ (g.getRamp (2).target, (float) std::pow (10.0, -0.6));
    EXPECT_FLOAT_EQ (g.getRamp (4).target, (float) std::pow (10.0, -0.6));

    // Voice 3 renders silence; outside a voice the first voice's gain applies.
    NodeTestBuffer rendered (2, 4, 1.0f);
    rendered.processWith (g);
    EXPECT_EQ (rendered[1][3], 0.0f);

    voice.setVoiceIndex (-1);
    NodeTestBuffer outside (2, 4, 1.0f);
    outside.processWith (g);
    EXPECT_FLOAT_EQ (outside[1][3], (float) std::pow (10.0, -0.6));
}

TEST (GainNode, OpaqueNodeGetsTheThreeParametersInOrder)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    node.create<gain<1>>();

    ASSERT_EQ (node.getNumParameters(), 3);

    // The decibel skew puts -12 dB at the middle of the knob: ln 0.5 / ln 0.88, as a float.
    const struct
    {
        const char* name;
        float min, max, defaultValue, skew, step;
        const char* mode;
    } records[] = {
        { "Gain",       -100.0f, 0.0f,    0.0f,  5.42227077f, 0.1f, "Decibel" },
        { "Smoothing",  0.0f,    1000.0f, 20.0f, 0.30103f,    0.1f, "Time" },
        { "ResetValue", -100.0f, 0.0f,    0.0f,  5.42227077f, 0.1f, "Decibel" },
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto& r = records[i];
        const auto& d = node.getParameterList()[i].descriptor;
        SCOPED_TRACE (r.name);
        EXPECT_EQ (d.getId(), r.name);
        EXPECT_EQ (d.min, r.min);
        EXPECT_EQ (d.max, r.max);
        EXPECT_EQ (d.defaultValue, r.defaultValue);
        EXPECT_EQ (d.skew, r.skew);
        EXPECT_EQ (d.step, r.step);
        EXPECT_EQ (d.textConverterMode, parameter::Descriptor::getTextConverterModeIndex (r.mode));
    }

    const auto middle = node.getParameterList()[0].descriptor;
    EXPECT_NEAR (middle.min + (middle.max - middle.min) * std::pow (0.5, 1.0 / (double) middle.skew), -12.0, 1.0e-6);
    EXPECT_EQ (node.description, "A gain module with decibel range and parameter smoothing");
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("gain", "IsPolyphonic"));

    node.setParameter (1, 0.0);
    node.setParameter (0, -100.0);
    node.prepare ({ 44100.0, 4, 1 });
    NodeTestBuffer b (1, 4, 1.0f);
    auto d = b.data();
    node.process (d);
    EXPECT_EQ (b[0][0], 0.0f);
}

} // namespace vantra::node_tests
