// A host reads the latency that the plug-in reports and plays its instrument early by as much:
// the delay of the sound must be what the plug-in reports. The default patch's first slot holds
// the Wobble, whose vibrato reads its delay line around 25 ms and has no dry path, so every
// note sounds 25 ms late; the plug-in reported 0 and no host compensated. Through each format
// the host reads the reported latency while it plays, then measures how late a note sounds
// after its note-on: within 1 ms of the report, for the default patch and again once the host
// has chosen another network for the first slot (which adds no delay: the report follows).

#include "HostedPluginTestHelpers.h"
#include "PluginHostTestHelpers.h"

#include <cmath>

namespace quillmere::test
{

namespace hostedLatency
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** 1 ms, the most the measured delay may differ from the report. */
    constexpr int toleranceSamples = 48;

    /** The note comes after the slots have settled from their reset (the Wobble fades in over
        its FadeTime, 36.6 ms).
    */
    constexpr int noteBlock = 40;
    constexpr int numBlocks = noteBlock + 20;

    /** How far after its note-on a note rendered on this thread starts to sound: the first
        sample above a thousandth of the note's peak. -1 when it stays silent.
    */
    int measureDelay (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> block (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);
        juce::AudioBuffer<float> recording (2, numBlocks * blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            block.clear();
            midi.clear();

            if (b == noteBlock)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            {
                const juce::ScopedLock sl (plugin.getCallbackLock());
                plugin.processBlock (block, midi);
            }

            for (int c = 0; c < 2; ++c)
                recording.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        const int noteStart = noteBlock * blockSize;
        const auto peak = recording.getMagnitude (noteStart, recording.getNumSamples() - noteStart);

        if (peak <= 0.0f)
            return -1;

        for (int i = noteStart; i < recording.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                if (std::abs (recording.getSample (c, i)) > peak * 1.0e-3f)
                    return i - noteStart;

        return -1;
    }
} // namespace hostedLatency

class HostedLatency : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        plugin = host.create (GetParam(), hostedLatency::sampleRate, hostedLatency::blockSize);
        ASSERT_NE (plugin, nullptr);
        prepareToPlay (*plugin, hostedLatency::sampleRate, hostedLatency::blockSize);
    }

    void TearDown() override
    {
        stopPlaying();
        plugin.reset();
    }

    /** Plays silence, as a host does while the user works, until the reported latency meets
        the condition (a VST3 host hears of a change on its message thread, an LV2 host reads
        the latency port after each block).
    */
    template <typename Condition>
    ::testing::AssertionResult playUntilTheLatency (const std::string& what, Condition&& condition)
    {
        audio = std::make_unique<quillmere::host::LiveRenderThread> (*plugin, hostedLatency::sampleRate, juce::Array<int> { hostedLatency::blockSize });
        audio->start();
        auto result = kobu::test::runMessageLoopUntil (what, [&] { return audio->getNumBlocksRendered() > 2 && condition (plugin->getLatencySamples()); });
        stopPlaying();
        return result;
    }

    void stopPlaying()
    {
        if (audio != nullptr)
            audio->stop();

        audio.reset();
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<quillmere::host::LiveRenderThread> audio;
};

TEST_P (HostedLatency, TheReportedLatencyIsTheDelayOfTheSoundAndFollowsTheFirstSlotsNetwork)
{
    using namespace hostedLatency;

    // The default patch.
    ASSERT_TRUE (playUntilTheLatency ("the plug-in to report the delay of its slots", [] (int latency) { return latency > 0; }));
    const auto reported = plugin->getLatencySamples();
    const auto delay = measureDelay (*plugin);
    ASSERT_GE (delay, 0) << "the note sounds";
    EXPECT_NEAR (delay, reported, toleranceSamples) << "the default patch's note is as late as the plug-in reports";

    // The host chooses the Filter for the first slot, as an automation lane does.
    auto* effect = findPluginParameter (*plugin, "Slot 1 Effect");
    ASSERT_NE (effect, nullptr);
    effect->setValueNotifyingHost (0.75f);

    ASSERT_TRUE (playUntilTheLatency ("the report to follow the first slot's network", [reported] (int latency) { return latency != reported; }));
    const auto reportedAfter = plugin->getLatencySamples();
    const auto delayAfter = measureDelay (*plugin);
    ASSERT_GE (delayAfter, 0) << "the note sounds";
    EXPECT_NEAR (delayAfter, reportedAfter, toleranceSamples) << "the note through the Filter is as late as the plug-in reports";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedLatency, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                          [] (const auto& info) { return std::string (getFormatName (info.param)); });

} // namespace quillmere::test
