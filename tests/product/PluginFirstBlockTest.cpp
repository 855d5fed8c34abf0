// The first block a host renders sounds: a note at its first sample, or anywhere inside it,
// is heard through the VST3 and the LV2 at every block size and sample rate a host may use.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

namespace quillmere::test
{

/** One host run: a fresh instance for every block size at one rate, with one note. */
struct NoteRun
{
    const char* bundle;
    double rate;
    int noteSample;
};

class PluginFirstBlock : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginFirstBlock, NoteInTheFirstBlockSoundsAtEveryBlockSizeAndRate)
{
    std::vector<NoteRun> runs;

    for (auto rate : sampleRates)
        for (int noteSample : { 0, 256 })
            runs.push_back ({ GetParam(), rate, noteSample });

    juce::StringArray blockList;

    for (auto b : blockSizes)
        blockList.add (juce::String (b));

    // The note's own start: the effect slots, whose networks delay and smear it, are bypassed.
    const auto state = writeStateWithEffectSlotsBypassed (folder, GetParam());

    auto makeCommand = [this, &blockList, &runs, &state] (size_t i)
    {
        const auto& run = runs[i];
        const auto name = juce::String (juce::roundToInt (run.rate)) + "-" + juce::String (run.noteSample);
        const auto midi = writeNoteFile (folder.getChildFile (name + ".mid"), run.noteSample / run.rate);
        const auto home = folder.getChildFile ("home-" + name);
        EXPECT_TRUE (home.createDirectory());

        return HostCommand { { "HOME=" + home.getFullPathName() },
                             { "--plugin", run.bundle, "--midi", midi.getFullPathName(), "--tail", "0.02",
                               "--rate", juce::String (juce::roundToInt (run.rate)), "--block", blockList.joinIntoString (","),
                               "--output", folder.getChildFile (name + ".wav").getFullPathName(),
                               "--state-in", state.getFullPathName() } };
    };

    runHostsInBatches (runs.size(), makeCommand, [&runs] (size_t i, const HostOutput& host)
    {
        const auto& run = runs[i];
        SCOPED_TRACE ("rate " + juce::String (run.rate) + ", note at sample " + juce::String (run.noteSample));

        ASSERT_EQ (host.summaries.size(), (int) std::size (blockSizes)) << host.output;

        for (int b = 0; b < host.summaries.size(); ++b)
        {
            const auto& summary = host.summaries.getReference (b);
            const auto audio = readWav (juce::File (summary["output"].toString()));
            const auto firstSound = findFirstSound (audio);

            // The note starts at its sample (the instrument has no attack delay), never
            // before it and never a block later.
            EXPECT_GE (firstSound, run.noteSample) << "block size " << blockSizes[b];
            EXPECT_LT (firstSound, run.noteSample + 8) << "block size " << blockSizes[b];
        }
    });
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginFirstBlock,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

} // namespace quillmere::test
