// A container knob in external-modulation mode drives the hosting module's chain in its slot:
// the knob's normalised position becomes the chain's constant (a pitch chain takes it as
// semitones), the chain's neutral position switches the constant off, and the parameter's
// "Value" stays as it was.

#include "../../core/modulation/ModulationTestHelpers.h"
#include "../network/NetworkModelHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "modules/generators/JavascriptSynthesiser.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "scripting/processors/ScriptEffects.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra
{

namespace
{
    /** A network holder with one chain of every mode, in mode order, and one of a mode the
        system does not know (as a damaged preset could leave it).
    */
    struct ChainHolder : public DspNetwork::Holder
    {
        explicit ChainHolder (kobu::MainController& mc) : owner (&mc, "Host", 8)
        {
            using Kind = kobu::ModulatorChainList::Kind;
            using M = kobu::Modulation;

            owner.createChains ({ { "Gain", Kind::Normal, M::Gain }, { "Pitch", Kind::Normal, M::Pitch },
                                  { "Pan", Kind::Normal, M::Pan }, { "Raw", Kind::Normal, M::Raw },
                                  { "Offset", Kind::Normal, M::Offset }, { "Combined", Kind::Normal, M::Combined },
                                  { "Unknown", Kind::Normal, M::Gain } });

            owner.chain (unknownSlot).Modulation::setMode ((M::Mode) 9, juce::dontSendNotification);
        }

        kobu::ModulatorChainList* getModulationChainList() override    { return &owner.chains; }

        static constexpr int unknownSlot = 6;
        kobu::test::TestChainOwner owner;
    };

    /** A holder of the base kind: it has no chains. */
    struct HolderWithoutChains : public DspNetwork::Holder {};

    juce::ValueTree makeKnobNetwork (double minValue, double maxValue, double skew)
    {
        auto tree = modeltest::parseNetwork (R"(
<Network ID="knob">
  <Node ID="knob" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Depth" MinValue="0.0" MaxValue="1.0" Value="0.0"/>
    </Parameters>
    <Nodes>
      <Node ID="target" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)");

        auto p = tree.getChild (0).getChildWithName ("Parameters").getChild (0);
        p.setProperty ("MinValue", minValue, nullptr);
        p.setProperty ("MaxValue", maxValue, nullptr);
        // Away from every position the cases move the knob to, so that each move notifies.
        p.setProperty ("Value", minValue + (maxValue - minValue) * 0.37, nullptr);
        p.setProperty ("SkewFactor", skew, nullptr);
        return tree;
    }

    // What every chain holds before the knob moves, so that a change shows.
    constexpr float earlierConstant = 9.0f;
} // namespace

class ExternalModulationConstant : public kobu::test::ModulationTest
{
protected:
    void TearDown() override
    {
        kobu::test::dispatchPendingMessages();
        mc.getJavascriptThreadPool().cancelAndStop();
        kobu::test::ModulationTest::TearDown();
    }
};

TEST_F (ExternalModulationConstant, TheKnobWritesTheConstantOfTheChainInItsSlot)
{
    struct Case
    {
        const char* name;
        int slot;
        double minValue, maxValue, skew;
        double knobValue;
        bool expectedActive;
        float expectedConstant;     // ignored when the chain must keep its earlier state
        bool chainUnchanged;
    };

    const Case cases[] = {
        { "gain, midway", 0, 0.0, 1.0, 1.0, 0.5, true, 0.5f, false },
        { "gain at its neutral top", 0, 0.0, 1.0, 1.0, 1.0, false, 1.0f, false },
        { "gain, bottom", 0, 0.0, 1.0, 1.0, 0.0, true, 0.0f, false },
        { "gain on a skewed range", 0, 0.0, 100.0, 0.5, 25.0, true, 0.5f, false },
        { "gain on an offset range", 0, 20.0, 220.0, 1.0, 70.0, true, 0.25f, false },
        { "pitch takes semitones", 1, 0.0, 1.0, 1.0, 0.5, true, std::exp2 (0.5f / 12.0f), false },
        { "pitch at its neutral top", 1, 0.0, 1.0, 1.0, 1.0, false, 1.0f, false },
        { "pan at its neutral bottom", 2, 0.0, 1.0, 1.0, 0.0, false, 0.0f, false },
        { "pan, a quarter", 2, 0.0, 1.0, 1.0, 0.25, true, 0.25f, false },
        { "raw, a quarter", 3, 0.0, 1.0, 1.0, 0.25, true, 0.25f, false },
        { "raw at its neutral top", 3, 0.0, 1.0, 1.0, 1.0, false, 1.0f, false },
        { "offset at its neutral bottom", 4, -1.0, 1.0, 1.0, -1.0, false, 0.0f, false },
        { "offset, three quarters", 4, -1.0, 1.0, 1.0, 0.5, true, 0.75f, false },
        { "combined, a tenth", 5, 0.0, 10.0, 1.0, 1.0, true, 0.1f, false },
        { "an unknown mode away from neutral", 6, 0.0, 1.0, 1.0, 0.3, true, earlierConstant, true },
        { "an unknown mode at the neutral top", 6, 0.0, 1.0, 1.0, 1.0, false, 1.0f, false },
        { "a slot beyond the list", 7, 0.0, 1.0, 1.0, 0.3, true, earlierConstant, true },
    };

    NodePropertyRegistry::ScopedReference registry;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ChainHolder holder (mc);
        auto& chains = holder.owner.chains;

        for (int i = 0; i < chains.size(); ++i)
            chains.getChain (i)->setConstantValue (true, earlierConstant);

        DspNetwork network (makeKnobNetwork (c.minValue, c.maxValue, c.skew), &holder);
        auto* root = network.getRootNode();
        ASSERT_NE (root, nullptr);
        auto parameterTree = root->getValueTree().getChildWithName ("Parameters").getChild (0);
        const auto storedValue = parameterTree["Value"];

        ParameterSlider knob (root, 0);
        knob.setExternalModulation (c.slot, nullptr, nullptr);
        knob.setValue (c.knobValue, juce::sendNotificationSync);

        for (int i = 0; i < chains.size(); ++i)
        {
            auto* chain = chains.getChain (i);

            if (i == c.slot && ! c.chainUnchanged)
            {
                EXPECT_EQ (chain->isConstantValueActive(), c.expectedActive);
                EXPECT_NEAR (chain->getConstantValue(), c.expectedConstant, 1.0e-6f);
            }
            else
            {
                EXPECT_TRUE (chain->isConstantValueActive()) << "chain " << i;
                EXPECT_EQ (chain->getConstantValue(), earlierConstant) << "chain " << i;
            }
        }

        EXPECT_EQ (parameterTree["Value"], storedValue) << "the knob wrote the parameter";
    }
}

TEST_F (ExternalModulationConstant, WithoutChainsOrOutsideTheModeTheKnobWritesNoChain)
{
    NodePropertyRegistry::ScopedReference registry;

    // A holder without chains, and a network without a holder: moving the knob does nothing.
    for (const bool withHolder : { true, false })
    {
        HolderWithoutChains holder;
        DspNetwork network (makeKnobNetwork (0.0, 1.0, 1.0), withHolder ? &holder : nullptr);
        auto parameterTree = network.getRootNode()->getValueTree().getChildWithName ("Parameters").getChild (0);
        const auto storedValue = parameterTree["Value"];

        ParameterSlider knob (network.getRootNode(), 0);
        knob.setExternalModulation (0, nullptr, nullptr);
        knob.setValue (0.4, juce::sendNotificationSync);

        EXPECT_EQ (parameterTree["Value"], storedValue) << withHolder;
    }

    // Back in normal mode the knob writes "Value" again and leaves the chain alone.
    ChainHolder holder (mc);
    auto* gain = holder.owner.chains.getChain (0);
    DspNetwork network (makeKnobNetwork (0.0, 1.0, 1.0), &holder);
    auto parameterTree = network.getRootNode()->getValueTree().getChildWithName ("Parameters").getChild (0);

    ParameterSlider knob (network.getRootNode(), 0);
    knob.setExternalModulation (0, nullptr, nullptr);
    knob.setValue (0.4, juce::sendNotificationSync);
    ASSERT_TRUE (gain->isConstantValueActive());

    knob.setExternalModulation (-1, nullptr, nullptr);
    knob.setValue (0.6, juce::sendNotificationSync);

    EXPECT_NEAR ((double) parameterTree["Value"], 0.6, 1.0e-9);
    EXPECT_FLOAT_EQ (gain->getConstantValue(), 0.4f);
}

TEST_F (ExternalModulationConstant, TheScriptModulesHandTheKnobTheirOwnChains)
{
    NodePropertyRegistry::ScopedReference registry;

    // The synthesiser's slot 2 is its first extra chain; the effects declare no chains, so a
    // knob on their networks finds none.
    {
        kobu::JavascriptSynthesiser synth (&mc, "Synth", 8);
        auto& chains = synth.getModulationChains();
        ASSERT_EQ (synth.getModulationChainList(), &chains);
        ASSERT_GT (chains.size(), 2);

        auto* network = synth.addNetwork (makeKnobNetwork (0.0, 1.0, 1.0));
        ASSERT_NE (network, nullptr);
        auto parameterTree = network->getRootNode()->getValueTree().getChildWithName ("Parameters").getChild (0);
        const auto storedValue = parameterTree["Value"];

        ParameterSlider knob (network->getRootNode(), 0);
        knob.setExternalModulation (2, nullptr, nullptr);
        knob.setValue (0.25, juce::sendNotificationSync);

        EXPECT_TRUE (chains.getChain (2)->isConstantValueActive());
        EXPECT_FLOAT_EQ (chains.getChain (2)->getConstantValue(), 0.25f);

        for (const int other : { 0, 1, 3 })
            EXPECT_FALSE (chains.getChain (other)->isConstantValueActive()) << other;

        EXPECT_EQ (parameterTree["Value"], storedValue);
    }

    kobu::JavascriptMasterEffect fx (&mc, "FX");
    EXPECT_EQ (fx.getModulationChainList(), &fx.getModulationChains());

    kobu::JavascriptPolyphonicEffect polyFx (&mc, "Poly", 8);
    EXPECT_EQ (polyFx.getModulationChainList(), &polyFx.getModulationChains());
}

} // namespace vantra
