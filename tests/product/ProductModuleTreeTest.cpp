// The module tree that every instance of the product starts from, as the plug-in builds it from
// its embedded data: the sampler's gain chain (an AHDSR envelope, a velocity modulator reading
// its table, a simple envelope kept bypassed) and the master effects after the nine slots (the
// dynamics "Dynamics1" with every stage off, then the gain "Master Gain" that the interface's
// gain knob drives). A state that an earlier build saved, when the gain was named otherwise,
// brings its gain back to the master gain. Then what a musician hears of the tree: a soft note
// sounds softer than a loud one by its velocity.

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthChain.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "PluginHostTestHelpers.h"
#include "ProductHomeTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kobu::test
{

namespace
{
    /** One stored value of a module of the tree, by the module's id and the attribute's id. */
    struct ExpectedAttribute
    {
        const char* module;
        const char* attribute;
        float value;
    };

    void expectAttributes (Processor* root, std::initializer_list<ExpectedAttribute> expected)
    {
        for (const auto& e : expected)
        {
            SCOPED_TRACE (juce::String (e.module) + " " + e.attribute);
            auto* p = ProcessorHelpers::getFirstProcessorWithId (root, e.module);
            ASSERT_NE (p, nullptr);

            const auto index = p->getAttributeIndex (e.attribute);
            ASSERT_GE (index, 0);
            EXPECT_NEAR (p->getAttribute (index), e.value, 1.0e-4f);
        }
    }

    std::vector<std::string> childSummary (Processor* parent)
    {
        std::vector<std::string> summary;

        for (int i = 0; i < parent->getNumChildProcessors(); ++i)
        {
            auto* child = parent->getChildProcessor (i);
            summary.push_back ((child->getType().toString() + " \"" + child->getId() + "\"" + (child->isBypassed() ? " bypassed" : "")).toStdString());
        }

        return summary;
    }
} // namespace

class ProductModuleTree : public ProductHomeTest
{
protected:
    void SetUp() override
    {
        ProductHomeTest::SetUp();
        fp = createProduct();
        ASSERT_NE (fp, nullptr);
        root = fp->getRootChain();
        ASSERT_NE (root, nullptr);
        sampler = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::getFirstProcessorWithId (root, "Sampler"));
        ASSERT_NE (sampler, nullptr);
    }

    void TearDown() override
    {
        fp.reset();
        ProductHomeTest::TearDown();
    }

    /** The peak of the product's output over the first second of one note, played by a fresh
        instance (so that every note starts the sampler's first round-robin group) whose effect
        slots are bypassed once their networks are in.
    */
    float peakOfNote (int key, int velocity)
    {
        auto instance = createProduct();

        if (instance == nullptr)
            return 0.0f;

        constexpr double rate = 48000.0;
        constexpr int block = 512;

        instance->setRateAndBufferSizeDetails (rate, block);
        instance->prepareToPlay (rate, block);

        const auto slots = [&instance]
        {
            juce::Array<HardcodedMasterFX*> loaded;

            for (int slot = 1; slot <= 9; ++slot)
                if (auto* fx = dynamic_cast<HardcodedMasterFX*> (ProcessorHelpers::getFirstProcessorWithId (instance->getMainSynthChain(), "Effect Slot " + juce::String (slot))))
                    if (fx->hasLoadedNetwork())
                        loaded.add (fx);

            return loaded;
        };

        EXPECT_TRUE (runMessageLoopUntil ("the nine slots to load their networks", [&slots] { return slots().size() == 9; }));

        for (auto* fx : slots())
            fx->setBypassed (true);

        juce::AudioBuffer<float> buffer (2, block);
        float peak = 0.0f;

        for (int b = 0; b < (int) (rate / block); ++b)
        {
            juce::MidiBuffer midi;

            if (b == 1)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), 0);

            buffer.clear();
            instance->processBlock (buffer, midi);
            peak = juce::jmax (peak, buffer.getMagnitude (0, 0, block));
        }

        instance->releaseResources();
        return peak;
    }

    std::unique_ptr<FrontendProcessor> fp;
    ModulatorSynthChain* root = nullptr;
    ModulatorSynth* sampler = nullptr;
};

TEST_F (ProductModuleTree, TheSamplersGainChainHoldsTheEnvelopesAndTheVelocityModulator)
{
    EXPECT_EQ (childSummary (sampler->getGainChain()),
               (std::vector<std::string> { "AHDSR \"AHDSR Envelope\"", "Velocity \"Velocity Modulator\"",
                                    "SimpleEnvelope \"Simple Envelope\" bypassed" }));

    expectAttributes (sampler, {
        { "AHDSR Envelope", "Attack", 20.0f },        { "AHDSR Envelope", "AttackLevel", 0.0f },
        { "AHDSR Envelope", "Hold", 10.0f },          { "AHDSR Envelope", "Decay", 300.0f },
        { "AHDSR Envelope", "Sustain", 0.0f },        { "AHDSR Envelope", "Release", 20.0f },
        { "AHDSR Envelope", "AttackCurve", 0.0f },    { "AHDSR Envelope", "DecayCurve", 0.0f },
        { "AHDSR Envelope", "EcoMode", 1.0f },        { "AHDSR Envelope", "Monophonic", 0.0f },
        { "AHDSR Envelope", "Retrigger", 1.0f },
        { "Velocity Modulator", "UseTable", 1.0f },   { "Velocity Modulator", "Inverted", 0.0f },
        { "Velocity Modulator", "DecibelMode", 0.0f },
        { "Simple Envelope", "Attack", 5.0f },        { "Simple Envelope", "Release", 10.0f },
        { "Simple Envelope", "LinearMode", 1.0f },
    });
}

TEST_F (ProductModuleTree, TheMasterEffectsAfterTheSlotsAreTheDynamicsAndTheMasterGain)
{
    auto* effects = root->getEffectChain();
    ASSERT_NE (effects, nullptr);

    auto summary = childSummary (effects);
    ASSERT_EQ (summary.size(), 11u);
    summary.erase (summary.begin(), summary.begin() + 9);
    EXPECT_EQ (summary, (std::vector<std::string> { "Dynamics \"Dynamics1\"", "SimpleGain \"Master Gain\"" }));

    expectAttributes (root, {
        { "Dynamics1", "GateEnabled", 0.0f },   { "Dynamics1", "CompressorEnabled", 0.0f },
        { "Dynamics1", "LimiterEnabled", 0.0f },
        { "Master Gain", "Gain", 0.0f },        { "Master Gain", "Balance", 0.0f },
        { "Master Gain", "Width", 100.0f },
    });
}

TEST_F (ProductModuleTree, AStateSavedByAnEarlierBuildSetsTheMasterGain)
{
    // The host state that the first interface saved (its output gain was "Output Gain" then):
    // the gain knob at -6 dB. States name no effect module but the slots: the gain's value
    // travels as the knob's, and the knob drives the gain by its present id.
    const auto saved = juce::File (KOBU_RENDER_REFERENCE_FILE).getSiblingFile ("states").getChildFile ("main-vst3.state");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes)) << saved.getFullPathName();

    const auto tree = quillmere::test::FormatState::read (bytes).readProcessorTree();
    ASSERT_TRUE (tree.hasType ("ControlData"));

    juce::MemoryOutputStream state;
    tree.writeToStream (state);
    fp->setStateInformation (state.getData(), (int) state.getDataSize());

    auto* gain = ProcessorHelpers::getFirstProcessorWithId (root, "Master Gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ("the master gain to take the state's -6 dB",
                                      [gain] { return std::abs (gain->getAttribute (0) + 6.0f) < 0.01f; }))
        << "the master gain is at " << gain->getAttribute (0) << " dB";
    EXPECT_TRUE (fp->getStateRestoreRecord().problem.isEmpty()) << fp->getStateRestoreRecord().problem;
}

TEST_F (ProductModuleTree, ASofterNoteSoundsSofterByItsVelocity)
{
    // Both velocities choose the demo set's soft layer, so both notes play the same sample.
    const auto loud = peakOfNote (60, 79);
    const auto soft = peakOfNote (60, 40);

    ASSERT_GT (loud, 0.01f) << "the sampler is silent";
    EXPECT_NEAR (soft / loud, 40.0f / 79.0f, 0.02f);
}

} // namespace kobu::test
