// A host that chooses a slot's network and then sets one of the slot's knobs, again and again,
// against the built plug-in in both formats: the value that the host set is the one that the
// plug-in keeps, every time (docs/hosts-and-formats.md, "A value the host sets is the value the
// plug-in keeps"). Choosing the network gives the knob the network's default, which the plug-in
// reports to the host at a time of its own, from its own threads; the host sets the knob at
// once, once the default's report may have reached it, or while it plays (and so hands what the
// plug-in reports back to its processor), now and then to the value the knob had before the
// network changed. Each round makes a fresh instance, as a DAW that opens a project, and saves
// its state; a second instance restores the state and reads the knob.

#include "HostedPluginTestHelpers.h"

#include "support/TestCaseName.h"

#include <cmath>
#include <memory>
#include <random>

namespace quillmere::test
{

namespace hostedParameterReportStress
{
    constexpr int numRounds = 40;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** How far a value read back may be from the set one: the host keeps them in floats. */
    constexpr float tolerance = 1.0e-4f;

    const juce::StringArray networks { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    /** When the host sets the knob after it chose the network. */
    enum class KnobSet
    {
        atOnce,
        afterABlock,        // the host renders a block between the two
        whilePlaying        // the host's audio thread renders meanwhile
    };

    /** Renders blocks of silence on the calling thread, as the command-line host renders. */
    void renderBlocks (juce::AudioPluginInstance& plugin, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            midi.clear();
            const juce::ScopedLock sl (plugin.getCallbackLock());
            plugin.processBlock (buffer, midi);
        }
    }

    /** The network's number from 0 in the value of a slot's chooser. */
    int getNetworkIndex (juce::AudioProcessorParameter& effect)
    {
        return juce::roundToInt (effect.getValue() * (float) (networks.size() - 1));
    }
} // namespace hostedParameterReportStress

class HostedParameterReportStress : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        checker = host.create (GetParam());
        ASSERT_NE (checker, nullptr);
        prepareToPlay (*checker, hostedParameterReportStress::sampleRate, hostedParameterReportStress::blockSize);
    }

    void TearDown() override
    {
        if (checker != nullptr)
            checker->releaseResources();

        checker.reset();
    }

    /** The value of the knob in the state, as a host that opens the project reads it: the VST3
        host when the restore returns, the LV2 host once the plug-in has rendered and reported.
    */
    float readSavedValue (const juce::MemoryBlock& state, const juce::String& knobName)
    {
        checker->setStateInformation (state.getData(), (int) state.getSize());

        if (GetParam() == HostedFormat::lv2)
            hostedParameterReportStress::renderBlocks (*checker, 2);

        auto* p = findPluginParameter (*checker, knobName);
        return p != nullptr ? p->getValue() : -1.0f;
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> checker;
};

TEST_P (HostedParameterReportStress, TheStateHoldsTheKnobTheHostSetAfterTheNetworkEveryTime)
{
    using namespace hostedParameterReportStress;

    const auto seed = (unsigned) juce::Time::currentTimeMillis();
    SCOPED_TRACE ("seed " + juce::String (seed));
    std::mt19937 random (seed);

    for (int round = 0; round < numRounds; ++round)
    {
        const auto slot = std::uniform_int_distribution<int> (1, 9) (random);
        const auto knobSet = (KnobSet) std::uniform_int_distribution<int> (0, 2) (random);
        const auto settingBack = std::uniform_int_distribution<int> (0, 2) (random) == 0;

        auto plugin = host.create (GetParam(), sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        prepareToPlay (*plugin, sampleRate, blockSize);

        auto* effect = findPluginParameter (*plugin, "Slot " + juce::String (slot) + " Effect");
        const auto knobName = "Slot " + juce::String (slot) + " Param 1";
        auto* knob = findPluginParameter (*plugin, knobName);
        ASSERT_TRUE (effect != nullptr && knob != nullptr);

        // A value on the grid of every first knob (the networks' note values take 19 steps);
        // now and then the one the knob had before the network changed, when it lies on it:
        // the host sets the knob back to what it knew.
        auto value = (float) std::uniform_int_distribution<int> (0, 18) (random) / 18.0f;
        const auto before = knob->getValue();

        if (settingBack && std::abs (before * 18.0f - std::round (before * 18.0f)) < 1.0e-3f)
            value = std::round (before * 18.0f) / 18.0f;

        SCOPED_TRACE ("round " + juce::String (round) + ", slot " + juce::String (slot) + ", way " + juce::String ((int) knobSet)
                      + ", value " + juce::String (value));

        // Another network than the slot holds.
        const auto current = getNetworkIndex (*effect);
        auto chosen = std::uniform_int_distribution<int> (0, networks.size() - 2) (random);
        chosen += chosen >= current ? 1 : 0;
        SCOPED_TRACE ("network " + networks[chosen]);

        std::unique_ptr<quillmere::host::LiveRenderThread> audio;

        if (knobSet == KnobSet::whilePlaying)
        {
            audio = std::make_unique<quillmere::host::LiveRenderThread> (*plugin, sampleRate, blockSize);
            audio->start();
            ASSERT_TRUE (kobu::test::waitUntil ("the audio to run", [&] { return audio->getNumBlocksRendered() > 0; }));
        }

        effect->setValue ((float) chosen / (float) (networks.size() - 1));

        if (knobSet == KnobSet::afterABlock)
            renderBlocks (*plugin, 1);

        knob->setValue (value);

        // The host renders on (the command-line host renders its phrase before it saves).
        if (audio != nullptr)
        {
            const auto blocks = audio->getNumBlocksRendered();
            ASSERT_TRUE (kobu::test::waitUntil ("four more blocks", [&] { return audio->getNumBlocksRendered() >= blocks + 4; }));
        }
        else
        {
            renderBlocks (*plugin, 4);
        }

        // The script thread gives the knob its value when it can; the state holds it then, and
        // still after the host has rendered on.
        juce::MemoryBlock state;
        float saved = -1.0f;

        EXPECT_TRUE (kobu::test::waitUntil ("the saved state to hold the knob's value", [&]
        {
            if (audio == nullptr)
                renderBlocks (*plugin, 1);

            plugin->getStateInformation (state);
            saved = readSavedValue (state, knobName);
            return std::abs (saved - value) < tolerance;
        })) << "the state holds " << saved;

        if (audio != nullptr)
        {
            const auto blocks = audio->getNumBlocksRendered();
            ASSERT_TRUE (kobu::test::waitUntil ("four more blocks", [&] { return audio->getNumBlocksRendered() >= blocks + 4; }));
            audio->stop();
        }
        else
        {
            renderBlocks (*plugin, 4);
        }

        plugin->getStateInformation (state);
        EXPECT_NEAR (readSavedValue (state, knobName), value, tolerance) << "after the host rendered on";
        EXPECT_NEAR (knob->getValue(), value, tolerance) << "the host's own copy";

        audio.reset();
        plugin->releaseResources();
        plugin.reset();

        if (::testing::Test::HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedParameterReportStress, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                          [] (const auto& info) { return kobu::test::toTestCaseName (getFormatName (info.param)); });

} // namespace quillmere::test
