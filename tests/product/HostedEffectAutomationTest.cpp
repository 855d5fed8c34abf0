// A host renders offline (an export) while its automation changes a slot's effect under a note
// that plays on: it hands the new "Slot n Effect" to the plug-in with one block, as an
// automation lane does, and renders block after block as fast as it can. The plug-in loads the
// network that the value chooses on its script thread; an offline block waits until that
// thread has applied the host's value and handed the network over, so the new network starts
// in the block that the host gave the value to, whatever the threads' speed. The render is the
// same through the VST3 and the LV2 (within 1e-4), for every effect. Before, the blocks went on
// while the script thread loaded the network, and the new network started some blocks later,
// as many as the script thread took: the renders of the two formats faded from the old network
// to the new one at different blocks.

#include "HostedPluginTestHelpers.h"
#include "PluginHostTestHelpers.h"

#include "support/RenderDifference.h"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace quillmere::test
{

namespace hostedEffectAutomation
{
    const char* const effectNames[] = { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int noteNumber = 69;

    constexpr int noteOnBlock = 8;
    constexpr int changeBlock = 20;     // about 0.13 s into the note
    constexpr int noteOffBlock = 70;
    constexpr int numBlocks = 100;

    /** How far the two renders may differ at any sample. */
    constexpr float tolerance = 1.0e-4f;

    /** The slot whose effect changes: the first, whose own network is the Wobble; the Wobble
        goes into the second.
    */
    int getSlot (size_t effect)
    {
        return effect == 0 ? 2 : 1;
    }

    /** What an offline render gave: its samples and the slot's network at the end. */
    struct Render
    {
        juce::AudioBuffer<float> audio;
        juce::String network;
    };

    /** Renders a fresh instance offline on a thread of its own (the host's export thread) while
        the test's thread runs the message loop; the host sets the slot's effect before the
        change's block, which hands it to the plug-in.
    */
    Render renderOffline (PluginHost& host, HostedFormat format, size_t effect)
    {
        Render result;
        auto plugin = host.create (format, sampleRate, blockSize);

        if (plugin == nullptr)
            return result;

        // Before the preparation: the VST3 hosting sets the process mode up with it.
        plugin->setNonRealtime (true);
        prepareToPlay (*plugin, sampleRate, blockSize);

        const auto slot = getSlot (effect);
        auto* parameter = findPluginParameter (*plugin, "Slot " + juce::String (slot) + " Effect");

        if (parameter == nullptr)
            return result;

        result.audio.setSize (2, numBlocks * blockSize);
        result.audio.clear();
        std::atomic<bool> done { false };

        std::thread exportThread ([&]
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;

            for (int b = 0; b < numBlocks; ++b)
            {
                buffer.clear();
                midi.clear();

                if (b == changeBlock)
                    parameter->setValue ((float) effect / 8.0f);

                if (b == noteOnBlock)
                    midi.addEvent (juce::MidiMessage::noteOn (1, noteNumber, (juce::uint8) 100), 0);

                if (b == noteOffBlock)
                    midi.addEvent (juce::MidiMessage::noteOff (1, noteNumber), 0);

                {
                    const juce::ScopedLock sl (plugin->getCallbackLock());
                    plugin->processBlock (buffer, midi);
                }

                for (int c = 0; c < 2; ++c)
                    result.audio.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
            }

            done.store (true);
        });

        const auto rendered = kobu::test::runMessageLoopUntil ("the offline render to end", [&] { return done.load(); });
        exportThread.join();
        EXPECT_TRUE (rendered);

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        result.network = FormatState::read (state).readProcessorTree().getChildWithName ("Modules")
                             .getChildWithProperty ("ID", "Effect Slot " + juce::String (slot)).getProperty ("Network").toString();

        plugin->releaseResources();
        return result;
    }

    using kobu::test::findLargestDifference;
} // namespace hostedEffectAutomation

class HostedEffectAutomation : public ::testing::TestWithParam<size_t>
{
protected:
    PluginHost host;
};

TEST_P (HostedEffectAutomation, AnOfflineRenderOfTheChangeUnderANoteIsTheSameThroughBothFormats)
{
    using namespace hostedEffectAutomation;
    const auto effect = GetParam();
    SCOPED_TRACE (juce::String (effectNames[effect]) + " into slot " + juce::String (getSlot (effect)));

    const auto vst3 = renderOffline (host, HostedFormat::vst3, effect);
    const auto lv2 = renderOffline (host, HostedFormat::lv2, effect);

    ASSERT_EQ (vst3.network, juce::String (effectNames[effect]));
    ASSERT_EQ (lv2.network, juce::String (effectNames[effect]));

    const auto notePart = noteOnBlock * blockSize;
    ASSERT_GT (vst3.audio.getMagnitude (notePart, vst3.audio.getNumSamples() - notePart), 1.0e-3f) << "the note sounds";

    const auto [difference, sample] = findLargestDifference (vst3.audio, lv2.audio);
    EXPECT_LE (difference, tolerance) << "the renders differ by " << difference << " at sample " << sample
                                      << " (block " << sample / blockSize << "; the change comes with block " << changeBlock << ")";
}

INSTANTIATE_TEST_SUITE_P (Effects, HostedEffectAutomation,
                          ::testing::Range ((size_t) 0, std::size (hostedEffectAutomation::effectNames)),
                          [] (const auto& info) { return std::string (hostedEffectAutomation::effectNames[info.param]); });

} // namespace quillmere::test
