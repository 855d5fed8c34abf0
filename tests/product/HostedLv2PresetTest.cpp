// The presets that the LV2 bundle offers restore what they name. An LV2 host lists the bundle's
// presets (JUCE's LV2 hosting as the plug-in's programs, jalv in its Presets menu) and applies
// one as it restores a saved state. The bundle offers one, "Default", the patch a new instance
// starts with: the host has changed the first slot's effect, one of its knobs and the gain
// while it plays, applies the preset, and reads every parameter at the new instance's value.
// The preset held only the number of the plug-in's program, whose choice does nothing, and the
// host kept the Reverb it had chosen.

#include "HostedPluginTestHelpers.h"
#include "PluginHostTestHelpers.h"

#include <vector>

namespace quillmere::test
{

namespace hostedLv2Preset
{
    /** How far a value read back may be from the one the preset names: the host keeps floats. */
    constexpr float tolerance = 1.0e-4f;
} // namespace hostedLv2Preset

class HostedLv2Preset : public ::testing::Test
{
protected:
    /** A new instance that plays, as a host that the user works in. */
    std::unique_ptr<juce::AudioPluginInstance> createPlaying (std::unique_ptr<quillmere::host::LiveRenderThread>& audio)
    {
        auto plugin = host.create (HostedFormat::lv2);

        if (plugin != nullptr)
        {
            prepareToPlay (*plugin);
            audio = std::make_unique<quillmere::host::LiveRenderThread> (*plugin, 48000.0, juce::Array<int> { 512 });
            audio->start();
        }

        return plugin;
    }

    /** Plays two more blocks: the host has handed its values over and taken the plug-in's. */
    static ::testing::AssertionResult playTwoBlocks (quillmere::host::LiveRenderThread& audio)
    {
        const auto blocks = audio.getNumBlocksRendered();
        return kobu::test::runMessageLoopUntil ("two blocks to be rendered", [&] { return audio.getNumBlocksRendered() >= blocks + 2; });
    }

    static std::vector<float> readValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;

        for (auto* p : getPluginParameters (plugin))
            values.push_back (p->getValue());

        return values;
    }

    PluginHost host;
};

TEST_F (HostedLv2Preset, EachPresetOfTheBundleRestoresTheValuesItNames)
{
    std::unique_ptr<quillmere::host::LiveRenderThread> newAudio, audio;

    // The values a new instance starts with, which "Default" names.
    auto newInstance = createPlaying (newAudio);
    ASSERT_NE (newInstance, nullptr);
    ASSERT_TRUE (playTwoBlocks (*newAudio));
    const auto defaults = readValues (*newInstance);
    ASSERT_EQ (defaults.size(), 56u);
    newAudio->stop();

    auto plugin = createPlaying (audio);
    ASSERT_NE (plugin, nullptr);

    juce::StringArray presets;

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        presets.add (plugin->getProgramName (i));

    EXPECT_EQ (presets, juce::StringArray ("Default")) << "the bundle offers the plug-in's one program";

    const auto parameters = getPluginParameters (*plugin);

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
    {
        SCOPED_TRACE (plugin->getProgramName (i).toStdString());

        // The host moves away from what the preset names: the first slot's Reverb, its first
        // knob and the gain.
        findPluginParameter (*plugin, "Slot 1 Effect")->setValueNotifyingHost (0.5f);
        ASSERT_TRUE (playTwoBlocks (*audio));
        findPluginParameter (*plugin, "Slot 1 Param 1")->setValueNotifyingHost (0.9f);
        findPluginParameter (*plugin, "Gain")->setValueNotifyingHost (0.3f);
        ASSERT_TRUE (playTwoBlocks (*audio));

        plugin->setCurrentProgram (i);
        ASSERT_TRUE (playTwoBlocks (*audio));

        juce::StringArray wrong;

        for (size_t p = 0; p < defaults.size(); ++p)
            if (std::abs (parameters[(int) p]->getValue() - defaults[p]) > hostedLv2Preset::tolerance)
                wrong.add (parameters[(int) p]->getName (64) + " " + juce::String (parameters[(int) p]->getValue())
                           + " (the preset names " + juce::String (defaults[p]) + ")");

        EXPECT_EQ (wrong.joinIntoString (", "), "") << "the values that the preset did not restore";
    }

    audio->stop();
}

} // namespace quillmere::test
