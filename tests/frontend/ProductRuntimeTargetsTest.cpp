// Compiled networks that follow runtime sources, in the product's module tree as the host
// plays it: a network with a global cable node in one of the nine effect slots plays what a
// test sends through the instance's cable, and a network with a pitch pickup in an effect slot
// of the product's sampler follows the sampler's pitch chain as the host's pitch wheel moves. A
// pitch chain with nothing to compute (the sampler's empty one, the root chain's switched-off
// one) reads as no change, and a pickup never reads past the values its chain publishes. A
// network restored with the tree joins the cable that the interface script makes while the
// instance starts: the script's values reach it from the first one the host's control sends, and
// it starts from the value that the interface sent before it joined (in onInit, or from a
// restored knob's onControl).

#include "core/effects/EffectProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "modules/modulators/PitchwheelModulator.h"
#include "modules/sampler/ModulatorSampler.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "../networks/hosts/RuntimeTargetNetworks.h"
#include "FrontendTestHelpers.h"
#include "ProductCableTreeTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <optional>

namespace kobu::test
{

class ProductRuntimeTargets : public ::testing::Test
{
protected:
    using GlobalRoutingManager = vantra::routing::GlobalRoutingManager;

    void SetUp() override
    {
        fp = makeProductProcessor();
        fp->prepareToPlay (48000.0, blockSize);
        midi.ensureSize (4096);
    }

    void TearDown() override
    {
        fp.reset();
        dispatchPendingMessages();
    }

    template <typename T>
    T* find (const juce::String& id)
    {
        return dynamic_cast<T*> (ProcessorHelpers::getFirstProcessorWithId (fp->getRootChain(), id));
    }

    /** Renders a few blocks (with the message in the first) and returns the last left sample. */
    float play (const juce::MidiMessage& first = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int i = 0; i < 8; ++i)
        {
            midi.clear();

            if (i == 0 && first.getRawDataSize() > 0)
                midi.addEvent (first, 0);

            buffer.clear();
            fp->processBlock (buffer, midi);
        }

        return buffer.getSample (0, blockSize - 1);
    }

    static constexpr int blockSize = 512;
    std::unique_ptr<FrontendProcessor> fp;
    juce::MidiBuffer midi;
};

TEST_F (ProductRuntimeTargets, AnEffectSlotsNetworkPlaysTheValuesSentThroughTheCable)
{
    auto* slot = find<HardcodedMasterFX> ("Effect Slot 3");
    ASSERT_NE (slot, nullptr);
    slot->setNetworkFactory (std::make_unique<runtimenets::Factory>());

    auto manager = GlobalRoutingManager::getOrCreate (*fp);
    auto* cable = dynamic_cast<GlobalRoutingManager::Cable*> (manager->getSlotBase (runtimenets::cableId, GlobalRoutingManager::SlotType::Cable).get());
    ASSERT_NE (cable, nullptr);

    ASSERT_TRUE (slot->setEffect ("Cable", false));

    cable->sendValue (nullptr, 0.25);
    const auto quarter = play();
    cable->sendValue (nullptr, 0.5);
    const auto half = play();
    cable->sendValue (nullptr, 0.0);
    const auto none = play();

    EXPECT_GT (quarter, 0.01f);
    EXPECT_NEAR (half / quarter, 2.0f, 1.0e-3f) << "the product's chain after the slots is linear";
    EXPECT_NEAR (none, 0.0f, 1.0e-6f);
}

TEST_F (ProductRuntimeTargets, ANetworkInTheSamplersEffectsFollowsThePitchChainAsTheWheelMoves)
{
    auto* sampler = find<ModulatorSampler> ("Sampler");
    ASSERT_NE (sampler, nullptr);

    auto* wheel = new PitchwheelModulator (fp.get(), "Wheel", Modulation::Pitch);
    sampler->getPitchChain()->getHandler()->add (wheel, nullptr);
    wheel->setAttribute (PitchwheelModulator::SmoothTime, 0.0f, dispatch::dontDispatch);
    wheel->setIntensity (1.0f);

    auto* pitchSlot = new HardcodedMasterFX (fp.get(), "Pitch Slot");
    sampler->getEffectChain()->getHandler()->add (pitchSlot, nullptr);
    pitchSlot->setNetworkFactory (std::make_unique<runtimenets::Factory>());
    fp->prepareToPlay (48000.0, blockSize);

    ASSERT_TRUE (pitchSlot->setEffect ("Pitch", false));

    const auto centre = play (juce::MidiMessage::pitchWheel (1, 8192));
    const auto up = play (juce::MidiMessage::pitchWheel (1, 16383));
    const auto down = play (juce::MidiMessage::pitchWheel (1, 0));

    EXPECT_GT (centre, 0.01f);
    EXPECT_NEAR (up / centre, 2.0f, 2.0e-3f) << "an octave up";
    EXPECT_NEAR (down / centre, 0.5f, 1.0e-3f) << "an octave down";
}

TEST_F (ProductRuntimeTargets, APitchPickupReadsNoChangeFromAPitchChainWithNothingToCompute)
{
    // The product's sampler has an empty pitch chain; the root chain's is switched off and
    // never computed. A pickup in either place reads a ratio of 1, also in the first block
    // after a modulator of the chain is switched on.
    auto* sampler = find<ModulatorSampler> ("Sampler");
    ASSERT_NE (sampler, nullptr);
    ASSERT_EQ (sampler->getPitchChain()->getHandler()->getNumProcessors(), 0);

    auto* samplerSlot = new HardcodedMasterFX (fp.get(), "Pitch Slot");
    sampler->getEffectChain()->getHandler()->add (samplerSlot, nullptr);
    fp->prepareToPlay (48000.0, blockSize);

    auto manager = GlobalRoutingManager::getOrCreate (*fp);
    auto* cable = dynamic_cast<GlobalRoutingManager::Cable*> (manager->getSlotBase (runtimenets::cableId, GlobalRoutingManager::SlotType::Cable).get());
    ASSERT_NE (cable, nullptr);

    // A level of 1 sent through the cable is what the ratio 1 plays.
    const auto playUnity = [&] (HardcodedMasterFX& slot)
    {
        EXPECT_TRUE (slot.setEffect ("Cable", false));
        cable->sendValue (nullptr, 1.0);
        return play();
    };

    for (auto* slot : { samplerSlot, find<HardcodedMasterFX> ("Effect Slot 1") })
    {
        ASSERT_NE (slot, nullptr);
        SCOPED_TRACE (slot->getId());
        slot->setNetworkFactory (std::make_unique<runtimenets::Factory>());

        const auto unity = playUnity (*slot);
        ASSERT_GT (unity, 0.01f);

        ASSERT_TRUE (slot->setEffect ("Pitch", false));
        EXPECT_NEAR (play() / unity, 1.0f, 1.0e-4f);

        slot->setEffect ({}, false);
    }

    // A pitch wheel at its centre, added while the sampler plays, then switched off and on
    // again: the block right after each change reads the wheel's ratio, 1, as well.
    const auto unity = playUnity (*samplerSlot);
    ASSERT_TRUE (samplerSlot->setEffect ("Pitch", false));
    EXPECT_NEAR (play() / unity, 1.0f, 1.0e-4f);

    const auto playOneBlock = [this]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        midi.clear();
        fp->processBlock (block, midi);
        return juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (0), blockSize);
    };

    auto* wheel = new PitchwheelModulator (fp.get(), "Wheel", Modulation::Pitch);
    wheel->setAttribute (PitchwheelModulator::SmoothTime, 0.0f, dispatch::dontDispatch);
    wheel->setIntensity (1.0f);
    sampler->getPitchChain()->getHandler()->add (wheel, nullptr);

    for (const auto* change : { "added", "switched off", "switched on" })
    {
        SCOPED_TRACE (change);

        if (juce::String (change) != "added")
            wheel->setBypassed (juce::String (change) == "switched off", dispatch::dontDispatch);

        const auto range = playOneBlock();
        EXPECT_NEAR (range.getStart() / unity, 1.0f, 1.0e-4f);
        EXPECT_NEAR (range.getEnd() / unity, 1.0f, 1.0e-4f);
    }
}

TEST_F (ProductRuntimeTargets, APitchPickupNeverReadsPastThePublishedValuesAfterLongerBlocks)
{
    // The published values are sized for the blocks of the moment the pickup connects; after
    // the host prepares for longer blocks, the count the pickup reads stays within them.
    auto* sampler = find<ModulatorSampler> ("Sampler");
    ASSERT_NE (sampler, nullptr);

    auto* slot = new HardcodedMasterFX (fp.get(), "Pitch Slot");
    sampler->getEffectChain()->getHandler()->add (slot, nullptr);
    slot->setNetworkFactory (std::make_unique<runtimenets::Factory>());
    fp->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (slot->setEffect ("Pitch", false));

    auto& source = sampler->getPitchChain()->getRuntimeTargetSource();
    ASSERT_EQ (source.getPublishedLength(), 256 / 8);

    fp->prepareToPlay (48000.0, 2048);
    juce::AudioBuffer<float> buffer (2, 2048);
    buffer.clear();
    midi.clear();
    fp->processBlock (buffer, midi);

    EXPECT_GT (source.getNumPublishedValues(), 0);
    EXPECT_LE (source.getNumPublishedValues(), source.getPublishedLength());
}

TEST (ProductStartUpRuntimeTargets, ANetworkRestoredWithTheTreeHearsTheCableThatTheInterfaceMakesInOnInit)
{
    using namespace productCableTree;
    const ScopedTestNetworks networks;

    auto fp = makeProductProcessor (makeTree ("Cable", makeScript (true)));
    auto* interface = findInterface (*fp);
    ASSERT_NE (interface, nullptr);
    ASSERT_EQ (interface->getNumCompilations(), 1);

    // A host that restores its project sets the controls before it prepares the instance.
    setDepth (*fp, *interface, 0.25f);
    fp->prepareToPlay (48000.0, 512);

    const auto render = [&fp]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int i = 0; i < 8; ++i)
        {
            buffer.clear();
            fp->processBlock (buffer, midi);
        }

        return buffer.getSample (0, 511);
    };

    const auto quarter = render();
    setDepth (*fp, *interface, 0.5f);
    const auto half = render();

    EXPECT_GT (quarter, 0.01f) << "the network joined the cable when the scripts had compiled";
    EXPECT_NEAR (half / quarter, 2.0f, 1.0e-3f);
}

TEST (ProductStartUpRuntimeTargets, ANetworkRestoredWithTheTreeStartsFromTheValueTheInterfaceSentBeforeItJoined)
{
    using namespace productCableTree;
    const ScopedTestNetworks networks;

    // The interface sends its first value while it compiles, before the network joins the
    // cable: in onInit, or from the onControl that the knob's restored value runs.
    const struct
    {
        const char* name;
        const char* onInitSend;
        std::optional<float> storedDepth;
    } cases[] = {
        // The knob is kept out of the restore, whose onControl would send its default.
        { "onInit sends it",          "Depth.set(\"saveInPreset\", false);\ncable.setValue(0.25);", std::nullopt },
        { "a restored knob sends it", "",                                                        0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto fp = makeProductProcessor (makeTree ("Cable", makeScript (true, c.onInitSend), c.storedDepth));
        auto* interface = findInterface (*fp);
        ASSERT_NE (interface, nullptr);
        fp->prepareToPlay (48000.0, 512);

        const auto render = [&fp]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int i = 0; i < 8; ++i)
            {
                buffer.clear();
                fp->processBlock (buffer, midi);
            }

            return buffer.getSample (0, 511);
        };

        const auto quarter = render();
        setDepth (*fp, *interface, 0.5f);
        const auto half = render();

        EXPECT_GT (quarter, 0.01f) << "the network joined the cable with the value the interface had sent";
        EXPECT_NEAR (half / quarter, 2.0f, 1.0e-3f);
    }
}

} // namespace kobu::test
