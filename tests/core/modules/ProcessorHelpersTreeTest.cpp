// The module services that need a tree of real modules: the sound generator a module belongs
// to (through the cached parents, or by a walk when a link is missing), the parameter ids of a
// modulator, the state of a module's interface alone as base-64 text, and the collections of
// the modules that host compiled networks.

#include "ModuleTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/InterfaceContentHolder.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/effects/SlotFX.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/LfoModulator.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

namespace
{
    /** A module whose one control value is its interface (as a script's interface is). */
    struct InterfaceModule : public TestModule,
                             public InterfaceContentHolder
    {
        using TestModule::TestModule;

        juce::ValueTree exportInterfaceValues() const override
        {
            juce::ValueTree content ("Content");
            content.appendChild (juce::ValueTree ("Control", { { "id", "Knob" }, { "value", knob } }), nullptr);
            return content;
        }

        void restoreInterfaceValues (const juce::ValueTree& contentTree) override
        {
            knob = (double) contentTree.getChildWithProperty ("id", "Knob")["value"];
        }

        double knob = 0.0;
    };
} // namespace

class ProcessorHelpersTreeTest : public ModuleTreeTest
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 8);
        mc.setMainSynthChain (root.get());

        sine = new SineSynth (&mc, "Sine", 4);
        root->getHandler()->add (sine, nullptr);

        lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (lfo, nullptr);
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    LfoModulator* lfo = nullptr;
};

TEST_F (ProcessorHelpersTreeTest, TheOwnerSynthIsFoundThroughTheParentsOrByAWalk)
{
    using PH = ProcessorHelpers;

    EXPECT_EQ (PH::findParentProcessor (lfo, true), sine);
    EXPECT_EQ (PH::findParentProcessor (lfo, false), sine->getGainChain());
    EXPECT_EQ (PH::findParentProcessor (sine, true), root.get());
    EXPECT_EQ (PH::findParentProcessor (root.get(), true), nullptr);
    EXPECT_EQ (PH::findParentProcessor (root->getGainChain(), true), root.get());

    // Without its cached parent, a module belongs to the last sound generator before it in
    // the tree's order, and a sound generator to the chain that holds it.
    lfo->setParentProcessor (nullptr);
    sine->setParentProcessor (nullptr);

    EXPECT_EQ (PH::findParentProcessor (lfo, true), sine);
    EXPECT_EQ (PH::findParentProcessor (sine, true), root.get());

    TestModule stranger (&mc, "Stranger");
    EXPECT_EQ (PH::findParentProcessor (&stranger, true), nullptr);
}

TEST_F (ProcessorHelpersTreeTest, AModulatorOffersItsIntensityAsAParameter)
{
    const auto ids = ProcessorHelpers::getAllParameterIds (lfo);

    ASSERT_GE (ids.size(), 4);
    EXPECT_EQ (ids[0], juce::Identifier ("Bypass"));
    EXPECT_EQ (ids[1], juce::Identifier ("Enabled"));
    EXPECT_EQ (ids[2], juce::Identifier ("Intensity"));
    EXPECT_EQ (ids[3], lfo->getAttributeId (0));
    EXPECT_EQ (ids.size(), lfo->getNumAttributeIds() + 3);

    // A sound generator is no modulator.
    EXPECT_FALSE (ProcessorHelpers::getAllParameterIds (sine).contains ("Intensity"));
}

TEST_F (ProcessorHelpersTreeTest, TheInterfaceAloneTravelsAsText)
{
    InterfaceModule source (&mc, "Source"), target (&mc, "Target");
    source.knob = 0.25;
    source.setInternalAttribute (0, 0.75f);

    const auto text = ProcessorHelpers::exportStateAsBase64 (&source, true);
    EXPECT_EQ (ProcessorHelpers::decodeStateFromBase64 (text).getType(), juce::Identifier ("Content"));

    ASSERT_TRUE (ProcessorHelpers::restoreStateFromBase64 (&target, text, true));
    EXPECT_EQ (target.knob, 0.25);
    EXPECT_EQ (target.getAttribute (0), 0.0f);

    // A module without an interface has no such text and takes none.
    EXPECT_TRUE (ProcessorHelpers::exportStateAsBase64 (sine, true).isEmpty());
    EXPECT_FALSE (ProcessorHelpers::restoreStateFromBase64 (sine, text, true));
}

TEST_F (ProcessorHelpersTreeTest, TheHostsOfCompiledNetworksAreCollectedInTreeOrder)
{
    auto* slot = new SlotFX (&mc, "Slot");
    root->getEffectChain()->getHandler()->add (slot, nullptr);
    auto* network = new HardcodedMasterFX (&mc, "Network");
    sine->getEffectChain()->getHandler()->add (network, nullptr);

    ProcessorHelpers::ProcessorList swappable, holders;
    ProcessorHelpers::collectHardcodedSwappableEffects (swappable, root.get());
    ProcessorHelpers::collectRuntimeTargetHolders (holders, root.get());

    ASSERT_EQ (swappable.size(), 2);
    EXPECT_EQ (swappable[0].get(), slot);
    EXPECT_EQ (swappable[1].get(), network);

    ASSERT_EQ (holders.size(), 1);
    EXPECT_EQ (holders[0].get(), network);

    ProcessorHelpers::ProcessorList none;
    ProcessorHelpers::collectRuntimeTargetHolders (none, nullptr);
    EXPECT_TRUE (none.isEmpty());
}

} // namespace kobu::test
