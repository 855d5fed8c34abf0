// The multi-parameter frame and its min-max, blend and bipolar logics: the computed values,
// when the frame sends (at once with one voice; per voice with 256), the compiled form with a
// fixed output, and the cable nodes the network makes of them.

#include "LogicNodeNetwork.h"
#include "ControlTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/multi_parameter.h"
#include "nodegraph/control/multilogic/bipolar.h"
#include "nodegraph/control/multilogic/blend.h"
#include "nodegraph/control/multilogic/minmax.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/parameter/plain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantra::control
{

using namespace controltest;
using H = parameter::dynamic_base_holder;

namespace multi_parameter_test
{

/** Sets the parameters in order on a one-voice node and gives the last value sent. */
template <typename Logic>
double compute (const std::vector<std::pair<int, double>>& parameters)
{
    // A fresh node for each call, so no case inherits parameters from the one before.
    multi_parameter<1, H, Logic> n;

    // With one voice each set sends straight away, so the earlier entries produce intermediate
    // outputs. The callers put parameter 0 last, and only the output after that set is read back.
    for (const auto& [index, value] : parameters)
    {
        switch (index)
        {
            case 0: n.template setParameter<0> (value); break;
            case 1: n.template setParameter<1> (value); break;
            case 2: n.template setParameter<2> (value); break;
            default:
                // The index is a run-time value, so without the constexpr test setParameter<3> to
                // <5> would be instantiated for the three-parameter logics too. For those logics
                // an index above 2 is silently ignored.
                if constexpr (std::is_same_v<Logic, multilogic::minmax>)
                {
                    if (index == 3) n.template setParameter<3> (value);
                    if (index == 4) n.template setParameter<4> (value);
                    if (index == 5) n.template setParameter<5> (value);
                }
                break;
        }
    }

    return n.getParameter().getDisplayValue();
}

// Shared fixture of all the tests below. GoogleTest builds a new one per test, so the registry
// reference is held from before the test body until after it. The aliases such as MinMaxLogic name
// this same type and only give each group its own suite name.
struct Registry : public ::testing::Test
{
    NodePropertyRegistry::ScopedReference registry;
};

} // namespace multi_parameter_test

using namespace multi_parameter_test;

//==============================================================================
using MinMaxLogic = Registry;

// The value is inverted if polarity is above 0.5, skewed as value^(1/skew), then scaled and
// snapped to the step counted from the minimum. Inverted: 1 - 0.25 = 0.75, and 0.2 + 0.6 * 0.75 =
// 0.65. Skew 0.5: 0.5^2 = 0.25. Step: 0.1 + 0.9 * 0.5 = 0.55 lies 1.8 steps of 0.25 above 0.1,
// which rounds to 2 steps and gives 0.6. The plain 0 to 1 range takes a shortcut: it neither snaps
// nor limits.
TEST_F (MinMaxLogic, MapsIntoTheRange)
{
    // Parameters: 0 Value, 1 Minimum, 2 Maximum, 3 Skew, 4 Step, 5 Polarity.
    const struct { const char* name; std::vector<std::pair<int, double>> parameters; double expected; } cases[] = {
        { "linear", { { 1, 0.2 }, { 2, 0.8 }, { 0, 0.5 } }, 0.5 },
        { "inverted", { { 1, 0.2 }, { 2, 0.8 }, { 5, 1.0 }, { 0, 0.25 } }, 0.65 },
        { "skew 0.5", { { 3, 0.5 }, { 0, 0.5 } }, 0.25 },
        { "cut to the step, then snapped", { { 1, 0.1 }, { 4, 0.25 }, { 0, 0.5 } }, 0.6 },
        { "unit range ignores the step", { { 4, 0.25 }, { 0, 0.3 } }, 0.3 },
        { "unit range passes values outside", { { 0, 1.5 } }, 1.5 },
        { "limited to the maximum", { { 1, 0.2 }, { 2, 0.8 }, { 0, 1.5 } }, 0.8 },
        { "maximum below minimum", { { 1, 0.6 }, { 2, 0.4 }, { 0, 0.9 } }, 0.6 },
        { "skewed zero gives the minimum", { { 1, 0.2 }, { 3, 2.0 }, { 0, 0.0 } }, 0.2 },
        { "inverted one gives the minimum", { { 1, 0.2 }, { 3, 2.0 }, { 5, 1.0 }, { 0, 1.0 } }, 0.2 },
        { "skewed negative value gives the minimum", { { 1, 0.2 }, { 3, 2.0 }, { 0, -0.5 } }, 0.2 },
        { "polarity 0.5 is normal", { { 1, 0.2 }, { 2, 0.8 }, { 5, 0.5 }, { 0, 0.25 } }, 0.35 },
        { "polarity 0.51 is inverted", { { 1, 0.2 }, { 2, 0.8 }, { 5, 0.51 }, { 0, 0.25 } }, 0.65 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The tolerance covers rounding, since sums such as 0.2 + 0.6 * 0.5 need not land exactly
        // on the decimal expected.
        EXPECT_NEAR (compute<multilogic::minmax> (c.parameters), c.expected, 1.0e-12);
    }
}

// The limit of 0.1 to 10 is applied as the parameter is set, so it can be read from the bare logic
// without a frame or a network.
TEST_F (MinMaxLogic, SkewIsLimited)
{
    multilogic::minmax l;
    l.setParameter<3> (0.05);
    EXPECT_DOUBLE_EQ (l.range.range.skew, 0.1);
    l.setParameter<3> (20.0);
    EXPECT_DOUBLE_EQ (l.range.range.skew, 10.0);
}

TEST_F (MinMaxLogic, EveryChangeSendsAndTheOutputIsRaw)
{
    LogicNodeNetwork net;
    auto* n = static_cast<InterpretedCableNode*> (net.create ("minmax"));
    // The cast is unchecked but keeps a null pointer null, so testing after it still catches a
    // node that was not created.
    ASSERT_NE (n, nullptr);
    EXPECT_FALSE (n->isNormalisedModulation());
    EXPECT_EQ (n->getNumParameters(), 6);
    EXPECT_EQ (n->getNodeDescription(), "Scales the input value to a modifyable range");
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("minmax", "UseUnnormalisedModulation"));

    ValueRecorder recorder;
    // Connected before preparing, because the sends made by prepareToPlay are part of what is
    // tested.
    recorder.connect (*n->getParameterHolder());

    // Preparing applies the six parameters again: six sends of the same value.
    net.network.prepareToPlay (44100.0, 512);
    EXPECT_EQ (recorder.get(), (std::vector<double> (6, 0.0)));

    // Drops the six sends from preparing, so that the next comparison sees just the two sets.
    recorder.clear();
    n->getOpaqueNode().setParameter (0, 0.5);
    // The same value again must be sent again: nothing filters out unchanged values.
    n->getOpaqueNode().setParameter (0, 0.5);
    EXPECT_EQ (recorder.get(), (std::vector<double> { 0.5, 0.5 }));
}

//==============================================================================
using BipolarLogic = Registry;

TEST_F (BipolarLogic, CentresOnAHalf)
{
    // Parameters: 0 Value, 1 Scale, 2 Gamma.
    const struct { double value, scale, gamma, expected; } cases[] = {
        { 0.75, 1.0, 2.0, 0.625 },
        { 0.25, 1.0, 2.0, 0.375 },
        { 0.75, 1.0, 0.5, 0.8535533905932737 },
        { 0.0, 1.0, 1.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0 },
        { 0.5, 1.0, 1.0, 0.5 },
        { 1.0, -1.0, 1.0, 0.0 },
        { 0.9, 0.0, 1.0, 0.5 },
        { 0.5, 1.0, 2.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + ", " + juce::String (c.scale) + ", " + juce::String (c.gamma));
        EXPECT_NEAR (compute<multilogic::bipolar> ({ { 1, c.scale }, { 2, c.gamma }, { 0, c.value } }), c.expected, 1.0e-12);
    }
}

// A power handed over is taken by the output whose distance from the centre (doubled) and
// gamma are the ones it was handed for, and by no other. (The marker power is not the true one,
// so that taking it shows in the output.)
TEST_F (BipolarLogic, TakesAHandedPowerOnlyForItsDistanceAndGamma)
{
    // For value 0.75 and gamma 1.5 the true power is about 0.354, giving about 0.677, while the
    // marker gives 0.5 + 0.125 * 0.5 = 0.5625. The two outcomes cannot be confused.
    const double marker = 0.125;
    // NaN compares unequal to everything, itself included, so a handed NaN must never match and
    // the power has to be computed.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const struct { const char* name; double handedDistance, handedGamma, value, gamma; bool taken; } cases[] = {
        { "its distance above the centre",      0.5, 1.5, 0.75, 1.5, true },
        { "its distance below the centre",      0.5, 1.5, 0.25, 1.5, true },
        { "another distance",                   0.5, 1.5, 0.8, 1.5, false },
        { "the next distance up",               std::nextafter (0.5, 1.0), 1.5, 0.75, 1.5, false },
        { "another gamma",                      0.5, 1.5, 0.75, 1.25, false },
        { "a distance that is not a number",    nan, 1.5, 0.75, 1.5, false },
        { "a gamma that is not a number",       0.5, nan, 0.75, 1.5, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new logic per case, as a power kept from an earlier output could otherwise hide
        // whether the handed one was taken.
        multilogic::bipolar logic;
        logic.scale = 1.0;
        logic.gamma = c.gamma;
        logic.value = c.value;
        logic.setKnownPower (c.handedDistance, c.handedGamma, marker);

        const auto d = c.value - 0.5;
        // The distance has to match exactly: 2 * 0.25 is exactly 0.5, and the neighbouring double
        // from nextafter is already refused.
        const auto power = c.taken ? marker : std::pow (std::abs (2.0 * d), c.gamma);
        const auto expected = (d >= 0.0 ? 1.0 : -1.0) * power * 0.5 + 0.5;
        // Compared without tolerance, so the expected value must be computed with operations that
        // round the same way. The scale of 1 can be left out, as multiplying by it changes
        // nothing.
        EXPECT_EQ (logic.getValue(), expected);
    }
}

// The power of the last output is kept: a new scale (sent with the value before) and the same
// value again give what a fresh logic gives, bit for bit, and a new value a new power.
TEST_F (BipolarLogic, KeepsThePowerOfItsLastOutputForANewScale)
{
    // The reference: a logic that has given no output yet, so its power cannot come from an
    // earlier one.
    auto fresh = [] (double value, double scale)
    {
        multilogic::bipolar l;
        l.gamma = 1.39119;
        l.scale = scale;
        l.value = value;
        return l.getValue();
    };

    // One logic lives through all the steps, so a power kept for the wrong value would show up in
    // a later one.
    multilogic::bipolar logic;
    logic.gamma = 1.39119;

    const struct { double value, scale; } steps[] = {
        { 0.61, 0.3 }, { 0.61, 0.7 }, { 0.61, -1.0 }, { 0.39, -1.0 }, { 0.2, -1.0 }, { 0.2, 0.25 }, { 0.61, 0.25 },
    };

    // The steps change the scale alone, cross to the other side of the centre at 0.39, move to a
    // new distance at 0.2, and finally return to 0.61, when the last power belongs to 0.2 and must
    // not be reused.
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.value) + ", " + juce::String (s.scale));
        logic.value = s.value;
        logic.scale = s.scale;
        EXPECT_EQ (logic.getValue(), fresh (s.value, s.scale));
    }
}

TEST_F (BipolarLogic, NetworkNodeIsNormalised)
{
    LogicNodeNetwork net (true);

    for (const bool poly : { false, true })
    {
        auto* n = static_cast<InterpretedCableNode*> (net.create ("bipolar", poly));
        ASSERT_NE (n, nullptr);
        EXPECT_TRUE (n->isNormalisedModulation());
        EXPECT_EQ (n->isPolyphonic(), poly);
        EXPECT_EQ (n->getNodeDescription(), "Creates a bipolar mod signal from a 0...1 range");
    }

    // Properties are looked up by the node type's name, not per node, so they are asked for once
    // outside the loop.
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("bipolar", "IsPolyphonic"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("bipolar", "IsControlNode"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("bipolar", "OutsideSignalPath"));
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("bipolar", "UseUnnormalisedModulation"));
}

namespace multi_parameter_test
{
// Records what a compiled connection delivers, in order. The parameter index is a template
// argument, so a connection to any index other than 0 fails to compile.
struct ModTarget
{
    template <int P>
    void setParameter (double v)        { static_assert (P == 0); values.push_back (v); }

    std::vector<double> values;
};
} // namespace multi_parameter_test

using namespace multi_parameter_test;

TEST_F (BipolarLogic, CompiledFormSendsOnlyOnceConnected)
{
    // Declared before the node and therefore destroyed after it, so the connected target outlives
    // the node.
    ModTarget target;
    multi_parameter<1, parameter::plain<ModTarget, 0>, multilogic::bipolar> n;

    n.setParameter<1> (1.0);
    n.setParameter<2> (2.0);
    n.setParameter<0> (0.75);                       // not connected: the value waits

    n.getParameter().connect (target);
    ProcessData d;
    // The three sets made before connecting go out as a single value computed from the final
    // state: 0.5 + 0.5^2 * 0.5 = 0.625.
    n.process (d);
    EXPECT_EQ (target.values, (std::vector<double> { 0.625 }));

    // Now that a target is connected, a set sends at once and needs no processing.
    n.setParameter<0> (0.25);
    EXPECT_EQ (target.values, (std::vector<double> { 0.625, 0.375 }));
}

//==============================================================================
using BlendLogic = Registry;

// The output is value1 + alpha * (value2 - value1), and alpha is not limited: 1.5 between 0 and 1
// gives 1.5.
TEST_F (BlendLogic, CrossfadesAndExtrapolates)
{
    // Parameters: 0 Alpha, 1 Value1, 2 Value2.
    const struct { double alpha, value1, value2, expected; } cases[] = {
        { 0.0, 0.3, 0.9, 0.3 },
        { 1.0, 0.3, 0.9, 0.9 },
        { 0.25, 0.0, 1.0, 0.25 },
        { 1.5, 0.0, 1.0, 1.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (compute<multilogic::blend> ({ { 1, c.value1 }, { 2, c.value2 }, { 0, c.alpha } }), c.expected, 1.0e-12);

    LogicNodeNetwork net;
    auto* n = static_cast<InterpretedCableNode*> (net.create ("blend"));
    EXPECT_FALSE (n->isNormalisedModulation());
    // Blend is not normalised although it lacks this property, so the property's absence does not
    // tell that a node is normalised.
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("blend", "UseUnnormalisedModulation"));
}

//==============================================================================
using MultiParameterFrame = Registry;

TEST_F (MultiParameterFrame, OneVoiceSendsEveryChangeAtOnceEvenUnchanged)
{
    multi_parameter<1, H, multilogic::blend> n;
    ValueRecorder recorder;
    recorder.connect (n.getParameter());

    // Alpha has not been set and lets Value1 through unchanged, so 0.4 is also the output.
    n.setParameter<1> (0.4);                        // before prepare too
    n.setParameter<1> (0.4);
    EXPECT_EQ (recorder.get(), (std::vector<double> { 0.4, 0.4 }));

    // Processing finds nothing pending.
    ProcessData d;
    n.process (d);
    EXPECT_EQ (recorder.numValues, 2);
}

TEST_F (MultiParameterFrame, BeforePrepareChangesReachAllVoicesAndSendNothing)
{
    multi_parameter<256, H, multilogic::bipolar> n;
    ValueRecorder recorder;
    recorder.connect (n.getParameter());

    n.setParameter<1> (1.0);
    EXPECT_EQ (recorder.numValues, 0);
    // The first and the last slot show that the change was written across the whole voice range.
    EXPECT_DOUBLE_EQ (n.getLogic (0).scale, 1.0);
    EXPECT_DOUBLE_EQ (n.getLogic (255).scale, 1.0);

    ProcessData d;
    n.process (d);                                  // no voice handler: nothing is sent
    EXPECT_EQ (recorder.numValues, 0);
}

TEST_F (MultiParameterFrame, ChangeForAllVoicesGoesOutPerVoiceAtItsNextProcessing)
{
    // The node receives a pointer to this handler when prepared, so the handler is declared first
    // and outlives it.
    brel::Types::PolyHandler voice { true };
    multi_parameter<256, H, multilogic::bipolar> n;
    n.prepare ({ 44100.0, 512, 2, &voice });
    ValueRecorder recorder;
    recorder.connect (n.getParameter());

    // No voice is current, so both changes go to all slots and are left pending there instead of
    // being sent.
    n.setParameter<1> (-1.0);
    n.setParameter<0> (0.75);
    EXPECT_EQ (recorder.numValues, 0);

    ProcessData d;
    n.process (d);                                  // no voice current: nothing
    EXPECT_EQ (recorder.numValues, 0);

    voice.setVoiceIndex (3);
    // Voice 3 sends its pending output once for both changes: 0.75 with scale -1 gives 0.5 - 0.25
    // = 0.25.
    n.process (d);
    n.process (d);                                  // sent once
    EXPECT_EQ (recorder.get(), (std::vector<double> { 0.25 }));

    voice.setVoiceIndex (4);
    // Each voice has its own pending state, so voice 4 still sends after voice 3 has done so, and
    // processing a single frame triggers it just as a block does.
    n.processFrame (d);
    EXPECT_EQ (recorder.numValues, 2);
}

TEST_F (MultiParameterFrame, ChangeWithinAVoiceReachesOnlyItsSlotAndSendsAtOnce)
{
    brel::Types::PolyHandler voice { true };
    multi_parameter<256, H, multilogic::bipolar> n;
    n.prepare ({ 44100.0, 512, 2, &voice });
    // Set outside a voice, so slot 7 has this scale before its value arrives. The recorder is
    // connected afterwards and sees only the send made within the voice.
    n.setParameter<1> (1.0);

    ValueRecorder recorder;
    recorder.connect (n.getParameter());

    voice.setVoiceIndex (7);
    n.setParameter<0> (0.75);
    EXPECT_EQ (recorder.get(), (std::vector<double> { 0.75 }));
    EXPECT_DOUBLE_EQ (n.getLogic (7).value, 0.75);
    // The UI data is read from slot 0, so a value set within voice 7 does not appear there.
    EXPECT_DOUBLE_EQ (n.getUIData().value, 0.5);   // slot 0 untouched
}

TEST_F (MultiParameterFrame, ResetKeepsTheInputs)
{
    multi_parameter<1, H, multilogic::minmax> n;
    n.setParameter<1> (0.2);
    n.reset();
    // The minimum set before the reset is still the start of the range, so a reset does not bring
    // back the default parameters.
    EXPECT_DOUBLE_EQ (n.getUIData().range.range.start, 0.2);
}

} // namespace vantra::control
