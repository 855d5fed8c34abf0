// However a host cuts the stream into blocks, the built plug-in renders the same samples: a
// short phrase rendered through the command-line host at every block size a host may use, and
// at sizes that change from block to block, matches its render in blocks of 512.

#include "PluginHostTestHelpers.h"
#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace quillmere::test;

/** Half a second of overlapping notes whose starts and ends fall off the 8-sample raster, some
    of them in the last samples of a block of 512, 8 or 24 at 44.1 kHz.
*/
juce::File writePhrase (const juce::File& file)
{
    // 1 ms per quarter note, 32767 ticks to the quarter: a tick is a thirtieth of a microsecond.
    constexpr int ticksPerQuarter = 32767;
    constexpr double ticksPerSecond = ticksPerQuarter * 1000.0;

    struct Note { double on, off; int number; };

    const Note notes[] = {
        { 509.0 / 44100.0,  9001.0 / 44100.0, 60 },
        { 2069.0 / 44100.0, 6150.0 / 44100.0, 64 },
        { 4101.0 / 44100.0, 12003.0 / 44100.0, 67 },
        { 6143.0 / 44100.0, 14333.0 / 44100.0, 71 },
        { 9215.0 / 44100.0, 16000.0 / 44100.0, 74 },
    };

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000), 0.0);

    for (const auto& n : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, n.number, (juce::uint8) 100), std::round (n.on * ticksPerSecond));
        track.addEvent (juce::MidiMessage::noteOff (1, n.number), std::round (n.off * ticksPerSecond));
    }

    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out)) << file.getFullPathName();
    return file;
}

class PluginBlockSizes : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginBlockSizes, EveryBlockSizeRendersThePhraseAsBlocksOf512Do)
{
    const auto phrase = writePhrase (folder.getChildFile ("phrase.mid"));
    const double rates[] = { 44100.0, 96000.0 };
    const juce::String sizes ("512,1,7,8,24,441,4096");
    const juce::String changing ("1,4096,7,512");

    // Per rate, one host renders the fixed sizes (a fresh instance each, 512 first) and one
    // the changing sequence.
    const auto makeCommand = [&] (size_t i)
    {
        const auto rate = juce::String (juce::roundToInt (rates[i / 2]));
        const auto fixed = i % 2 == 0;
        const auto name = "render-" + rate + (fixed ? "" : "-changing");
        const auto home = folder.getChildFile ("home-" + name);
        EXPECT_TRUE (home.createDirectory());

        return HostCommand { { "HOME=" + home.getFullPathName() },
                             { "--plugin", GetParam(), "--rate", rate, fixed ? "--block" : "--blocks", fixed ? sizes : changing,
                               "--midi", phrase.getFullPathName(), "--tail", "0.2",
                               "--output", folder.getChildFile (name + ".wav").getFullPathName() } };
    };

    juce::AudioBuffer<float> reference;

    runHostsInBatches (2 * std::size (rates), makeCommand, [&] (size_t i, const HostOutput& host)
    {
        SCOPED_TRACE ("rate " + juce::String (rates[i / 2]));
        ASSERT_EQ (host.exitCode, 0) << host.output;

        for (const auto& summary : host.summaries)
        {
            const auto blocks = i % 2 == 0 ? summary["blockSizes"][0].toString() : changing;
            SCOPED_TRACE ("blocks " + blocks);

            const auto audio = readWav (juce::File (summary["output"].toString()));
            ASSERT_EQ (audio.getNumChannels(), 2);

            if (blocks == "512")
            {
                reference = audio;
                ASSERT_GT (reference.getMagnitude (0, 0, reference.getNumSamples()), 0.01f) << "the phrase sounds";
                continue;
            }

            ASSERT_EQ (audio.getNumSamples(), reference.getNumSamples());
            float largest = 0.0f;
            int at = -1;

            for (int c = 0; c < 2; ++c)
            {
                for (int n = 0; n < audio.getNumSamples(); ++n)
                {
                    const auto difference = std::abs (audio.getSample (c, n) - reference.getSample (c, n));

                    if (difference > largest)
                    {
                        largest = difference;
                        at = n;
                    }
                }
            }

            EXPECT_LE (largest, 1.0e-4f) << "at sample " << at;
        }
    });
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginBlockSizes,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

} // namespace
