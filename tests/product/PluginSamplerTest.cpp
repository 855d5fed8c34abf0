// The built plug-ins play the demo sample set through their sampler: every note sounds the
// sample of its key, velocity layer and round-robin group from its start to its end (a voice
// whose data came late would fall silent early), the two groups take turns, and an instance
// restored from a saved state plays the same.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

namespace quillmere::test
{

namespace
{

using demo::DemoSet;

constexpr double rate = 48000.0;

/** One note of the test phrase: a root of the set, held longer than its sample lasts. */
struct PhraseNote
{
    int key, velocity;
    double start;
};

const PhraseNote phrase[] = {
    { 36, 110, 0.0 }, { 48, 50, 0.75 }, { 60, 110, 1.5 }, { 72, 50, 2.25 },
    { 60, 50, 3.0 }, { 60, 50, 3.75 }, { 72, 110, 4.5 }, { 72, 110, 5.25 },
};

constexpr double holdSeconds = 0.6;

/** Where the phrase starts: an LV2 host restores a state into an instance that already runs,
    and the restore takes the first blocks of the render.
*/
constexpr double leadInSeconds = 0.25;

juce::File writePhrase (const juce::File& file)
{
    constexpr int ticksPerQuarter = 960;   // at the default 120 bpm: 1920 ticks per second
    juce::MidiMessageSequence track;

    for (const auto& n : phrase)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, n.key, (juce::uint8) n.velocity), std::round ((leadInSeconds + n.start) * 1920.0));
        track.addEvent (juce::MidiMessage::noteOff (1, n.key), std::round ((leadInSeconds + n.start + holdSeconds) * 1920.0));
    }

    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out)) << file.getFullPathName();
    return file;
}

/** How well the output after a note's start matches a sample's tone (1 = the same shape). */
double correlationWith (const juce::AudioBuffer<float>& audio, int start, const DemoSet::Sample& sample)
{
    const auto tone = DemoSet::renderSample (sample);
    const int n = juce::jmin (DemoSet::sampleLength, audio.getNumSamples() - start);
    double ab = 0.0, aa = 0.0, bb = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double x = audio.getSample (0, start + i), y = tone.getSample (0, i);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }

    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

/** The smallest ratio, over 10 ms windows up to 90 % of the sample, of the output's level to
    the tone's level, relative to the median ratio: near 1 when the note plays through, near 0
    when it stops early.
*/
double smallestRelativeLevel (const juce::AudioBuffer<float>& audio, int start, const DemoSet::Sample& sample)
{
    const auto tone = DemoSet::renderSample (sample);
    const int window = (int) (0.01 * rate);
    std::vector<double> ratios;

    for (int w = 0; (w + 1) * window < (int) (0.9 * DemoSet::sampleLength); ++w)
    {
        const auto played = audio.getRMSLevel (0, start + w * window, window);
        const auto expected = tone.getRMSLevel (0, w * window, window);
        ratios.push_back (expected > 0.0f ? (double) played / (double) expected : 1.0);
    }

    auto sorted = ratios;
    std::sort (sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    return median > 0.0 ? sorted.front() / median : 0.0;
}

} // namespace

class PluginSampler : public ::testing::TestWithParam<const char*>
{
protected:
    juce::AudioBuffer<float> render (const juce::String& name, const juce::StringArray& extra = {})
    {
        const auto wav = folder.getChildFile (name + ".wav");
        juce::StringArray arguments { "--plugin", GetParam(), "--midi", midi.getFullPathName(), "--rate", "48000",
                                      "--block", "512", "--tail", "0.5", "--output", wav.getFullPathName() };
        arguments.addArray (extra);

        const auto host = runHost (arguments);
        EXPECT_EQ (host.exitCode, 0) << host.output;
        EXPECT_EQ (host.summaries.size(), 1) << host.output;
        return readWav (wav);
    }

    kobu::test::TemporaryFolder folder;
    juce::File midi = writePhrase (folder.getChildFile ("phrase.mid"));
};

TEST_P (PluginSampler, EveryNotePlaysItsSampleToTheEnd)
{
    // The samples as they are: the effect slots are out of the way.
    const auto state = writeStateWithEffectSlotsBypassed (folder, GetParam());
    const auto audio = render ("notes", { "--state-in", state.getFullPathName() });
    ASSERT_GE (audio.getNumSamples(), (int) ((leadInSeconds + phrase[std::size (phrase) - 1].start + 0.5) * rate));
    ASSERT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.01f) << "the sampler is silent";

    int previousGroup = 0;

    for (const auto& note : phrase)
    {
        const int start = juce::roundToInt ((leadInSeconds + note.start) * rate);
        SCOPED_TRACE ("key " + juce::String (note.key) + ", velocity " + juce::String (note.velocity));

        // The sample of this key and velocity whose tone the output matches best.
        const DemoSet::Sample* best = nullptr;
        double bestCorrelation = -1.0;

        for (const auto& s : DemoSet::getSamples())
        {
            if (note.key < s.loKey || note.key > s.hiKey)
                continue;

            const auto c = correlationWith (audio, start, s);

            if (c > bestCorrelation)
            {
                bestCorrelation = c;
                best = &s;
            }
        }

        ASSERT_NE (best, nullptr);
        EXPECT_GT (bestCorrelation, 0.95) << best->fileName;
        EXPECT_EQ (best->layer, note.velocity > 79 ? 1 : 0) << best->fileName;
        EXPECT_EQ (best->root, note.key);

        // The groups take turns from note to note.
        if (previousGroup != 0)
        {
            EXPECT_NE (best->group, previousGroup) << best->fileName;
        }

        previousGroup = best->group;

        // No late buffer: the note does not fall silent before its sample ends.
        EXPECT_GT (smallestRelativeLevel (audio, start, *best), 0.5) << best->fileName;
    }
}

TEST_P (PluginSampler, ARestoredInstancePlaysTheSame)
{
    const auto state = folder.getChildFile ("saved.state");
    const auto first = render ("first", { "--state-out", state.getFullPathName() });
    ASSERT_TRUE (state.existsAsFile());

    const auto restored = render ("restored", { "--state-in", state.getFullPathName() });

    ASSERT_GT (first.getMagnitude (0, 0, first.getNumSamples()), 0.01f) << "the sampler is silent";
    ASSERT_EQ (first.getNumSamples(), restored.getNumSamples());
    ASSERT_EQ (first.getNumChannels(), restored.getNumChannels());

    for (int c = 0; c < first.getNumChannels(); ++c)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (c, i), restored.getSample (c, i)) << "channel " << c << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginSampler,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

} // namespace quillmere::test
