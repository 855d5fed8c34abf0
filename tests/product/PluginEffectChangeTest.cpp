// A note that comes with an effect change sounds as the same note does later: each of the nine
// networks, set in a slot just before the first note (through the host's parameter, in the
// block of the note and in the block before it, and through a restored state, as a DAW's
// project holds it), through the VST3 and the LV2 at blocks of 64, 512 and 4096. The peak of
// the note's first 100 ms is within 1 dB of the peak of the same note's first 100 ms played
// 0.5 s after the change. A new network's first blocks once started from the settings of its
// gains' and filters' resets instead of its own: 0.585 where the same phrase later peaks at
// 0.011.
//
// The Gate's rhythm counts its open and closed phases from the network's reset: a note 0.5 s
// later meets another phase. Each of its notes is compared with the same note 4 s later (a
// whole number of periods of every note value from 1/1 to 1/16 at 120 beats per minute, and
// 375 of the rhythm's steps of 512 samples at 48 kHz), where the rhythm is where it was at the
// change; a note that meets a closed gate there must meet a closed gate at the change too.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace quillmere::test
{

namespace
{
    /** The networks in the order of the slots' choices. */
    const char* const effectNames[] = { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    constexpr double sampleRate = 48000.0;
    constexpr int changeBlockSizes[] = { 64, 512, 4096 };
    constexpr double windowSeconds = 0.1;

    /** The slot that changes: the first, whose own network is the Wobble; the Wobble goes into
        the second.
    */
    int getSlot (size_t effect)
    {
        return effect == 0 ? 2 : 1;
    }

    /** The host's setting of the slot's network: the choice's text through the VST3, its
        normalised value through the LV2.
    */
    juce::String getSetting (const char* bundle, size_t effect)
    {
        const auto value = formatName (bundle) == "VST3" ? juce::String (effectNames[effect])
                                                          : juce::String ((double) effect / 8.0);
        return "Slot " + juce::String (getSlot (effect)) + " Effect=" + value;
    }

    bool isGate (size_t effect)
    {
        return juce::String (effectNames[effect]) == "Gate";
    }

    /** How long after a note at the change the note that it is compared with starts. */
    double getReferenceDelay (size_t effect)
    {
        return isGate (effect) ? 4.0 : 0.5;
    }

    /** The largest magnitude of both channels over the window from a time on. */
    float getWindowPeak (const juce::AudioBuffer<float>& audio, double seconds)
    {
        const int start = juce::roundToInt (seconds * sampleRate);
        const int length = juce::roundToInt (windowSeconds * sampleRate);

        if (start + length > audio.getNumSamples())
        {
            ADD_FAILURE() << "the render ends before the window at " << seconds << " s";
            return 0.0f;
        }

        return audio.getMagnitude (start, length);
    }

    /** One host run: the arguments after the plug-in, when its note starts, its block sizes,
        and the run of the note it is compared with (-1 for a run that is itself a reference).
    */
    struct ChangeRun
    {
        juce::String name;
        juce::StringArray arguments;
        double noteSeconds;
        std::vector<int> blocks;
        int reference = -1;
    };
} // namespace

/** One network in one format: a test of its own, so that ctest spreads them. */
class PluginEffectChange : public ::testing::TestWithParam<std::tuple<std::string, size_t>>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginEffectChange, ANoteThatComesWithTheChangeSoundsAsTheSameNoteLater)
{
    const auto& [bundlePath, effect] = GetParam();
    const auto* bundle = bundlePath.c_str();
    const auto setting = getSetting (bundle, effect);
    SCOPED_TRACE (formatName (bundle) + ", " + setting);

    // The state a project saved with the network in the slot.
    const auto state = folder.getChildFile ("changed.state");
    {
        const auto home = folder.getChildFile ("home-state");
        ASSERT_TRUE (home.createDirectory());
        const auto host = runHostWith ({ "HOME=" + home.getFullPathName() },
                                       { "--plugin", bundle, "--tail", "0", "--set", setting, "--state-out", state.getFullPathName() });
        ASSERT_EQ (host.exitCode, 0) << host.output;
        ASSERT_TRUE (state.existsAsFile()) << host.output;
    }

    const std::vector<int> allBlocks (std::begin (changeBlockSizes), std::end (changeBlockSizes));
    const auto referenceDelay = getReferenceDelay (effect);

    std::vector<ChangeRun> runs {
        { "later", { "--set", setting }, referenceDelay, allBlocks },
        { "same block", { "--set", setting }, 0.0, allBlocks, 0 },
        { "restored", { "--state-in", state.getFullPathName() }, 0.0, allBlocks, 0 },
    };

    // The note in the block after the one that the change came with. The Gate's is compared
    // with the same note 4 s after it, in the same phase of the rhythm; every other network's
    // with the one 0.5 s after the change.
    for (int b : changeBlockSizes)
    {
        int reference = 0;

        if (isGate (effect))
        {
            reference = (int) runs.size();
            runs.push_back ({ "later than the block before at " + juce::String (b), { "--set", setting }, b / sampleRate + referenceDelay, { b } });
        }

        runs.push_back ({ "block before at " + juce::String (b), { "--set", setting }, b / sampleRate, { b }, reference });
    }

    auto makeCommand = [&] (size_t i)
    {
        const auto& run = runs[i];
        const auto name = "run-" + juce::String ((int) i);
        const auto midi = writeNoteFile (folder.getChildFile (name + ".mid"), run.noteSeconds);
        const auto home = folder.getChildFile ("home-" + name);
        EXPECT_TRUE (home.createDirectory());

        juce::StringArray blockList;

        for (int b : run.blocks)
            blockList.add (juce::String (b));

        juce::StringArray arguments { "--plugin", bundle, "--midi", midi.getFullPathName(), "--tail", "0.2",
                                      "--rate", juce::String (juce::roundToInt (sampleRate)), "--block", blockList.joinIntoString (","),
                                      "--output", folder.getChildFile (name + ".wav").getFullPathName() };
        arguments.addArray (run.arguments);
        return HostCommand { { "HOME=" + home.getFullPathName() }, arguments };
    };

    // The peak of each run's note, by block size.
    std::vector<std::map<int, float>> peaks (runs.size());

    runHostsInBatches (runs.size(), makeCommand, [&] (size_t i, const HostOutput& host)
    {
        const auto& run = runs[i];
        SCOPED_TRACE (run.name);
        ASSERT_EQ (host.exitCode, 0) << host.output;
        ASSERT_EQ (host.summaries.size(), (int) run.blocks.size()) << host.output;

        for (size_t b = 0; b < run.blocks.size(); ++b)
        {
            const auto& summary = host.summaries.getReference ((int) b);
            EXPECT_EQ ((int) summary["nan"], 0);
            EXPECT_EQ ((int) summary["denormals"], 0);

            const auto audio = readWav (juce::File (summary["output"].toString()));
            ASSERT_EQ (audio.getNumChannels(), 2) << host.output;
            peaks[i][run.blocks[b]] = getWindowPeak (audio, run.noteSeconds);
        }
    });

    for (size_t i = 0; i < runs.size(); ++i)
    {
        if (runs[i].reference < 0)
            continue;

        const auto& referenceRun = runs[(size_t) runs[i].reference];

        for (const auto& [blockSize, peak] : peaks[i])
        {
            SCOPED_TRACE (runs[i].name + ", blocks of " + juce::String (blockSize));
            const auto reference = peaks[(size_t) runs[i].reference][blockSize];

            if (isGate (effect) && reference < 1.0e-4f)
            {
                EXPECT_LT (peak, 1.0e-4f) << "a closed gate " << referenceRun.noteSeconds << " s after the change, but not at the change";
                continue;
            }

            ASSERT_GT (reference, 1.0e-3f) << "the note sounds " << referenceRun.noteSeconds << " s after the change";
            const auto decibels = 20.0 * std::log10 (juce::jmax (1.0e-9, (double) peak) / (double) reference);
            EXPECT_LE (std::abs (decibels), 1.0) << "the first 100 ms peak at " << peak << " where the note "
                                                 << referenceRun.noteSeconds << " s after the change peaks at " << reference;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginEffectChange,
                          ::testing::Combine (::testing::Values (std::string (QUILLMERE_VST3_BUNDLE), std::string (QUILLMERE_LV2_BUNDLE)),
                                              ::testing::Range ((size_t) 0, std::size (effectNames))),
                          [] (const auto& info)
                          {
                              return formatName (std::get<0> (info.param).c_str()).toStdString() + "_"
                                   + effectNames[std::get<1> (info.param)];
                          });

} // namespace quillmere::test
