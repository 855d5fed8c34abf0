// The smoothed parameter nodes: what they send per block through their output in a network
// (ramp, low pass, enable switch, resets, modes), the scaled and unscaled kinds, the shared
// output of the 256-voice form and the compiled form with a fixed low-pass smoother.

#include "../container/ContainerNetwork.h"
#include "LogicNodeNetwork.h"
#include "ControlTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/smoothed_parameter.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/wrap/mod.h"

#include <gtest/gtest.h>

namespace vantra::control
{

using namespace controltest;

namespace smoothed_parameter_test
{

// Shared set-up for the tests that run a node inside a network. In these tests parameter 0 is the
// target value, 1 the smoothing time in milliseconds and 2 the enable switch.
struct SmoothedParameterNetwork : public ::testing::Test
{
    /** A prepared node at a control rate of 100 Hz with nothing pending, recorded. */
    InterpretedModNode& makeNode (const juce::String& id = "smoothed_parameter", double ms = 50.0)
    {
        auto* n = static_cast<InterpretedModNode*> (net.create (id));
        // With blocks of 441 samples at 44100 Hz there are 100 steps a second, so the default 50
        // ms make a ramp of 5 steps.
        LogicNodeNetwork::setParameter (*n, 1, ms);
        net.network.prepareToPlay (44100.0, 441);
        recorder.connect (*n->getParameterHolder());
        // The first block after preparing may still send the starting value. It is processed and
        // thrown away here, so that a test sees only what its own changes cause.
        processBlocks (*n, 1);
        recorder.clear();
        return *n;
    }

    /** Processes blocks and gives, per block, the value sent (NaN when none was). */
    std::vector<double> processBlocks (NodeBase& n, int numBlocks)
    {
        std::vector<double> sent;
        // One sample for each of the two channels; the second channel points at the second
        // element.
        float samples[2] {};
        float* channels[] = { samples, samples + 1 };

        for (int i = 0; i < numBlocks; ++i)
        {
            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            // The smoother moves one step per process call, at the rate given by the prepared
            // block size. One sample is therefore enough to stand for a whole block of 441.
            d.numSamples = 1;
            // Cleared for each block, so that the count below tells how often this one block sent.
            recorder.clear();
            n.process (d);
            // Exactly one value is the normal case. Two or more become -1, a number that no test
            // expects, so a double send shows up as a failure.
            sent.push_back (recorder.numValues == 1 ? recorder.values[0] : (recorder.numValues == 0 ? nothing : -1.0));
        }

        return sent;
    }

    // Compares block by block, with NaN in the expected list meaning that the block must stay
    // silent.
    static void expectSent (const std::vector<double>& actual, const std::vector<double>& expected)
    {
        // An ASSERT leaves only this helper and not the calling test, but that is enough to keep
        // the loop from reading past the shorter list.
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
        {
            // NaN is not equal to itself, so silence needs a test of its own. In the other branch
            // a NaN where a number is due fails, as no comparison with NaN holds.
            if (std::isnan (expected[i]))
                EXPECT_TRUE (std::isnan (actual[i])) << "block " << i + 1 << " sent " << actual[i];
            else
                EXPECT_NEAR (actual[i], expected[i], 1.0e-6) << "block " << i + 1;
        }
    }

    static constexpr double nothing = std::numeric_limits<double>::quiet_NaN();

    // Declared first, so it is constructed before the network creates nodes and destroyed after
    // the network is gone.
    NodePropertyRegistry::ScopedReference registry;
    LogicNodeNetwork net;
    ValueRecorder recorder;
};

// Changes the mode through the node's property tree, without undo. The "Mode" property must
// already exist, which creating the node sees to.
void setMode (NodeBase& n, const juce::String& mode)
{
    n.getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Mode").setProperty ("Value", mode, nullptr);
}

} // namespace smoothed_parameter_test

using namespace smoothed_parameter_test;

TEST_F (SmoothedParameterNetwork, LinearRampSendsOneValuePerBlockFromTheSecondBlockOn)
{
    for (const auto* id : { "smoothed_parameter", "smoothed_parameter_unscaled" })
    {
        SCOPED_TRACE (id);
        auto& n = makeNode (id);
        LogicNodeNetwork::setParameter (n, 0, 1.0);
        // The ramp gives its current value and then moves on. The first block therefore yields 0,
        // which is no change and is not sent; then come five steps of 0.2, and the seventh block
        // repeats 1.0 and stays silent.
        expectSent (processBlocks (n, 7), { nothing, 0.2, 0.4, 0.6, 0.8, 1.0, nothing });
    }
}

TEST_F (SmoothedParameterNetwork, LowPassSendsFromTheFirstBlockAndStopsOnTheTarget)
{
    auto& n = makeNode ("smoothed_parameter", 100.0);
    // The mode changes after the node was prepared and given its time, so the low pass has to take
    // over both for the first value below to be right.
    setMode (n, "Low Pass");
    LogicNodeNetwork::setParameter (n, 0, 1.0);

    const auto sent = processBlocks (n, 40);
    // 100 ms at 100 Hz are 10 steps, which gives a pole of exp(-2 pi / 10) = 0.53349. The first
    // step covers the rest of the way, 1 - 0.53349.
    EXPECT_NEAR (sent[0], 0.46651, 1.0e-5);

    // Index of the last block that sent anything.
    int last = 0;

    for (int i = 0; i < (int) sent.size(); ++i)
        if (! std::isnan (sent[(size_t) i]))
            last = i;

    // Compared exactly: the filter alone would only come near 1, so this needs the final jump onto
    // the target. The distance falls below 0.001 at the 11th step and the 12th gives 1.0, which is
    // index 11.
    EXPECT_EQ (sent[(size_t) last], 1.0);
    EXPECT_LT (last, 20);
}

TEST_F (SmoothedParameterNetwork, EnabledOffHoldsAndOnJumpsToTheLatestTarget)
{
    auto& n = makeNode();
    LogicNodeNetwork::setParameter (n, 0, 1.0);
    processBlocks (n, 3);                           // 0.2 and 0.4 sent

    // Switched off before the target moves, so the three silent blocks cover both the unfinished
    // ramp towards 1 and the new target of 0.
    LogicNodeNetwork::setParameter (n, 2, 0.0);
    LogicNodeNetwork::setParameter (n, 0, 0.0);
    expectSent (processBlocks (n, 3), { nothing, nothing, nothing });

    LogicNodeNetwork::setParameter (n, 0, 0.7);
    // Switching on comes after the last target. The output goes from 0.4 straight to 0.7 in one
    // block, with no ramp, and the target of 0 set in between is never heard.
    LogicNodeNetwork::setParameter (n, 2, 1.0);
    expectSent (processBlocks (n, 2), { 0.7, nothing });
}

TEST_F (SmoothedParameterNetwork, SwitchingToLowPassMidRampSendsTheTargetOnce)
{
    auto& n = makeNode();
    LogicNodeNetwork::setParameter (n, 0, 1.0);
    processBlocks (n, 3);

    // The ramp stands at 0.4, but the low pass takes over at the last target. It has nothing left
    // to smooth, so 1.0 is sent once and silence follows.
    setMode (n, "Low Pass");
    expectSent (processBlocks (n, 3), { 1.0, nothing, nothing });
}

TEST (SmoothedParameterNode, EnabledOnWhileOnStillJumps)
{
    NodePropertyRegistry::ScopedReference registry;
    smoothed_parameter_pimpl<1, smoothers::dynamic<1>, true> n;
    n.setParameter<1> (50.0);
    n.prepare ({ 44100.0, 441, 2, nullptr });
    n.setParameter<0> (1.0);

    // The switch was never off, yet setting it to on again drops the ramp. Without the jump the
    // first block would give the ramp's starting value of 0.
    n.setParameter<2> (1.0);
    // An empty block is enough, as the node only steps its smoother and touches no audio.
    ProcessData d;
    n.process (d);

    double v = 0.0;
    // The return value tells whether there is something new to send; only then is the argument of
    // use.
    ASSERT_TRUE (n.handleModulation (v));
    EXPECT_DOUBLE_EQ (v, 1.0);
}

TEST (SmoothedParameterNode, ResetMidRampSendsTheLastValueThenTheRampGoesOn)
{
    NodePropertyRegistry::ScopedReference registry;
    smoothed_parameter_pimpl<1, smoothers::dynamic<1>, true> n;
    n.setParameter<1> (50.0);
    n.prepare ({ 44100.0, 441, 2, nullptr });
    n.setParameter<0> (1.0);

    ProcessData d;
    double v = 0.0;

    for (int i = 0; i < 3; ++i)
        n.process (d);                              // 0, 0.2, 0.4

    // Takes the pending 0.4, so that the value reported after the reset can only come from the
    // reset itself.
    n.handleModulation (v);
    n.reset();
    ASSERT_TRUE (n.handleModulation (v));
    EXPECT_NEAR (v, 0.4, 1.0e-6);                   // the last produced value, not the target
    // The repeat caused by the reset is used up by one query.
    EXPECT_FALSE (n.handleModulation (v));

    n.process (d);
    ASSERT_TRUE (n.handleModulation (v));
    // The reset also put the smoother on its target: the next block gives 1.0 and not 0.6, the
    // next step of the old ramp.
    EXPECT_NEAR (v, 1.0, 1.0e-6);
}

TEST (SmoothedParameterNode, VoicesShareTheOutputThatFollowsTheLastProcessedVoice)
{
    NodePropertyRegistry::ScopedReference registry;
    brel::Types::PolyHandler voice { true };
    smoothed_parameter_pimpl<256, smoothers::dynamic<256>, true> n;
    n.prepare ({ 44100.0, 441, 2, &voice });        // time 0: every target is reached at once

    // Inside a voice a parameter change reaches that voice alone, so voices 1 and 2 end up with
    // targets of their own.
    voice.setVoiceIndex (1);
    n.setParameter<0> (0.25);
    voice.setVoiceIndex (2);
    n.setParameter<0> (0.75);

    ProcessData d;
    double v = 0.0;

    // Both voices have settled after the first two steps. The last two steps still have to report,
    // because the shared output holds the other voice's value each time.
    const std::pair<int, double> steps[] = { { 1, 0.25 }, { 2, 0.75 }, { 1, 0.25 }, { 2, 0.75 } };

    for (const auto& [processedVoice, expected] : steps)
    {
        voice.setVoiceIndex (processedVoice);
        n.process (d);
        // A check against the voice's own previous value would give false from the third step on.
        ASSERT_TRUE (n.handleModulation (v));
        EXPECT_DOUBLE_EQ (v, expected);
    }
}

TEST (SmoothedParameterNode, KindsDifferOnlyInTheirRegistrationsAndOutputFlag)
{
    NodePropertyRegistry::ScopedReference registry;
    // The network itself is polyphonic, yet a node is only created in its 256-voice form when the
    // call asks for it, as the third one does.
    LogicNodeNetwork net (true);
    auto* scaled = static_cast<InterpretedModNode*> (net.create ("smoothed_parameter"));
    auto* unscaled = static_cast<InterpretedModNode*> (net.create ("smoothed_parameter_unscaled"));
    auto* poly = static_cast<InterpretedModNode*> (net.create ("smoothed_parameter", true));

    ASSERT_NE (scaled, nullptr);
    ASSERT_NE (unscaled, nullptr);
    EXPECT_TRUE (scaled->isNormalisedModulation());
    EXPECT_FALSE (unscaled->isNormalisedModulation());
    EXPECT_FALSE (scaled->isPolyphonic());
    EXPECT_TRUE (poly->isPolyphonic());
    EXPECT_EQ (scaled->getNodeDescription(), "Smoothes an incoming modulation signal");
    EXPECT_EQ (scaled->getNumParameters(), 3);

    for (const auto* id : { "smoothed_parameter", "smoothed_parameter_unscaled" })
    {
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "HasModeTemplateArgument"));
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsPolyphonic"));
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "TemplateArgumentIsPolyphonic"));
        EXPECT_EQ (NodePropertyRegistry::getModeNamespace (id), "smoothers");
    }

    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("smoothed_parameter", "UseUnnormalisedModulation"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("smoothed_parameter_unscaled", "UseUnnormalisedModulation"));
    // Only the value parameter takes raw values; the smoothing time of the same node is not marked
    // as unscaled.
    EXPECT_TRUE (NodePropertyRegistry::isUnscaledParameter (unscaled->getParameterTree (0)));
    EXPECT_FALSE (NodePropertyRegistry::isUnscaledParameter (unscaled->getParameterTree (1)));

    // The node's "Mode" property is created with its default.
    auto mode = scaled->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Mode");
    EXPECT_EQ (mode["Value"].toString(), "Linear Ramp");
}

namespace smoothed_parameter_test
{
// Keeps what the compiled form sends. The assertion ties the connection to parameter 0 at compile
// time.
struct FilterTarget
{
    template <int P>
    void setParameter (double v)        { static_assert (P == 0); values.push_back (v); }

    std::vector<double> values;
};
} // namespace smoothed_parameter_test

using namespace smoothed_parameter_test;

TEST (SmoothedParameterNode, CompiledLowPassFormSendsThroughItsFixedOutputUntilSettled)
{
    NodePropertyRegistry::ScopedReference registry;
    FilterTarget target;
    // The wrapper joins the node to its output, so nobody has to ask for new values here: the
    // target receives them while the node resets and processes.
    wrap::mod<parameter::plain<FilterTarget, 0>, smoothed_parameter_pimpl<1, smoothers::low_pass<1>, true>> n;
    // Connected before the reset, since the reset already sends.
    n.getParameter().connect (target);

    n.setParameter<1> (100.0);
    n.prepare ({ 44100.0, 441, 2, nullptr });
    n.reset();
    // Exactly one value also shows that neither setting the time nor preparing has sent anything.
    ASSERT_EQ (target.values.size(), 1u);           // a reset sends at once
    EXPECT_EQ (target.values[0], 0.0);

    n.setParameter<0> (1.0);
    ProcessData d;

    for (int i = 0; i < 40; ++i)
        n.process (d);

    ASSERT_GT (target.values.size(), 5u);
    // Index 0 holds the value from the reset, so the first filtered step is at index 1.
    EXPECT_NEAR (target.values[1], 0.46651, 1.0e-5);
    EXPECT_EQ (target.values.back(), 1.0);
    // The 40 blocks leave 13 values: one from the reset, 11 filter steps and the exact target.
    // Once settled, the node sends nothing more.
    EXPECT_LT (target.values.size(), 20u);
}

TEST (SmoothedParameterNode, ALinearRampPerSampleMovesALargeValueByItsSmallSteps)
{
    // A raw value of 1000 glides to 1001 over a second, sample by sample in a frame container
    // (44100 steps of 1/44100): the node's ramp keeps the steps that single precision loses
    // beside 1000, so the target hears 1000.5 halfway and 1001 at the end.
    containertest::ContainerNetwork net (R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="f" FactoryPath="container.frame1_block">
        <Nodes>
          <Node ID="s" FactoryPath="control.smoothed_parameter_unscaled">
            <ModulationTargets><Connection NodeId="a" ParameterId="Value"/></ModulationTargets>
            <Parameters>
              <Parameter ID="Value" MinValue="0" MaxValue="2000" Value="1000"/>
              <Parameter ID="SmoothingTime" MinValue="0.1" MaxValue="1000" Value="1000"/>
              <Parameter ID="Enabled" MinValue="0" MaxValue="1" Value="1"/>
            </Parameters>
          </Node>
          <Node ID="a" FactoryPath="math.add">
            <Parameters><Parameter ID="Value" MinValue="0" MaxValue="2000" Value="0"/></Parameters>
          </Node>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)");

    // Inside the frame container the node is stepped once per sample, so the step rate is 44100 Hz
    // whatever the block size, and 1000 ms make 44100 steps.
    net.prepare (44100.0, 441, 1);

    const auto render = [&net] (int numSamples)
    {
        // The input is silence, so the samples coming out of the adder are the value it received
        // from the smoother.
        containertest::Block b (1, numSamples, 0.0f);
        auto d = b.data();
        net.network->process (d);
        return b.samples[0];
    };

    // The glide must start from a settled 1000, otherwise the indices below would not match the
    // ramp.
    ASSERT_FLOAT_EQ (render (441).back(), 1000.0f);

    net.setParameter ("s", "Value", 1001.0);
    std::vector<float> glide;

    // 101 blocks of 441 are 44541 samples, one block more than the 44100 steps, so the last sample
    // lies behind the end of the ramp.
    for (int i = 0; i < 101; ++i)
    {
        const auto block = render (441);
        glide.insert (glide.end(), block.begin(), block.end());
    }

    // Sample n has made n steps: 22050 / 44100 is one half. Floats just below 1024 lie about
    // 0.000061 apart, so adding a step of 0.000023 to 1000 in single precision would round back to
    // 1000 and the glide would never start.
    EXPECT_NEAR (glide[22050], 1000.5f, 1.0e-3f);
    EXPECT_FLOAT_EQ (glide.back(), 1001.0f);
}

} // namespace vantra::control
