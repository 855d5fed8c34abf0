// However a host cuts the stream into blocks, the built plug-in renders a phrase as it renders it
// in blocks of 512, but for where each event plays: the engine puts an event on the nearest
// 8-sample step of the block it came in (or, in a block that the samples rendered ahead cover,
// of the next rendered block), so a note may start a few samples apart at another block size.
// A short phrase is rendered through the command-line host at every block size a host may use,
// and at sizes that change from block to block, and compared, sample for sample, with the render
// in blocks of 512 of the same phrase whose events stand where those block sizes put them.

#include "PluginHostTestHelpers.h"
#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace
{

using namespace quillmere::test;

struct PhraseEvent
{
    int position;   // the sample of the stream
    bool on;
    int note;
};

/** Half a second of overlapping notes whose starts and ends fall off the 8-sample raster, some
    of them in the last samples of a block of 512, 8 or 24 at 44.1 kHz; at another rate the
    same times.
*/
std::vector<PhraseEvent> makePhrase (double rate)
{
    struct Note { int on, off, number; };

    const Note notes[] = {
        { 509,  9001,  60 },
        { 2069, 6150,  64 },
        { 4101, 12003, 67 },
        { 6143, 14333, 71 },
        { 9215, 16000, 74 },
    };

    std::vector<PhraseEvent> events;

    for (const auto& n : notes)
    {
        events.push_back ({ juce::roundToInt (n.on * rate / 44100.0), true, n.number });
        events.push_back ({ juce::roundToInt (n.off * rate / 44100.0), false, n.number });
    }

    std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.position < b.position; });
    return events;
}

/** The phrase's end (a marker after its last event, which the host renders up to, and its tail
    after it), the same wherever the events stand.
*/
int getEndOfPhrase (double rate)        { return juce::roundToInt (16400 * rate / 44100.0); }

/** Writes the events, in their order, into a MIDI file that places each at its sample: 1 ms per
    quarter note, 32767 ticks to the quarter (a thirtieth of a microsecond).
*/
juce::File writePhrase (const juce::File& file, const std::vector<PhraseEvent>& events, double rate)
{
    constexpr int ticksPerQuarter = 32767;
    constexpr double ticksPerSecond = ticksPerQuarter * 1000.0;
    const auto ticksOf = [rate] (int position) { return std::round (position / rate * ticksPerSecond); };

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000), 0.0);

    for (const auto& e : events)
        track.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, e.note),
                        ticksOf (e.position));

    track.addEvent (juce::MidiMessage::textMetaEvent (1, "end"), ticksOf (getEndOfPhrase (rate)));
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out)) << file.getFullPathName();
    return file;
}

/** Where the plug-in plays each event when the host renders the stream in blocks of these sizes
    (cycling, the last block cut at the end), in the order the engine gets them.

    The engine renders whole multiples of 8 samples from the start of the stream, at most 512
    (or the host's block size rounded up to a multiple of 8) at a time: a longer host block is
    cut into chunks of that length. A block (or chunk) that is not a multiple of 8 is rendered
    ahead and the rest carried into the next block, and a block that the carried samples cover
    keeps its events for the next rendered block, which takes its own events moved by that
    block's length. Each event's position in the rendered block (capped at the samples that
    reach the host in it) goes to t - (t mod 8), 8 more when t mod 8 is 5 or more, back by 8 at
    the block's end, and never past the last step of those samples.
*/
std::vector<PhraseEvent> placeOnTheRaster (const std::vector<PhraseEvent>& events, const std::vector<int>& sizes, int totalSamples)
{
    const auto largest = *std::max_element (sizes.begin(), sizes.end());
    const auto maxChunk = std::min (512, (largest + 7) / 8 * 8);

    const auto raster = [] (int t, int n)
    {
        auto r = t - t % 8 + (t % 8 >= 5 ? 8 : 0);
        return std::max (0, r >= n ? r - 8 : r);
    };

    std::vector<PhraseEvent> placed;
    std::vector<std::pair<int, PhraseEvent>> stored;
    int carried = 0, shift = 0, rendered = 0;
    size_t next = 0;

    std::vector<int> chunks;

    for (int start = 0, block = 0; start < totalSamples; ++block)
    {
        const auto hostBlock = std::min (sizes[(size_t) block % sizes.size()], totalSamples - start);

        for (int offset = 0; offset < hostBlock; offset += maxChunk)
            chunks.push_back (std::min (maxChunk, hostBlock - offset));

        start += hostBlock;
    }

    for (int start = 0, chunk = 0; chunk < (int) chunks.size(); ++chunk)
    {
        const auto n = chunks[(size_t) chunk];
        std::vector<std::pair<int, PhraseEvent>> inBlock;

        for (; next < events.size() && events[next].position < start + n; ++next)
            inBlock.push_back ({ events[next].position - start, events[next] });

        start += n;

        if (n <= carried)
        {
            for (const auto& e : inBlock)
            {
                const auto after = std::upper_bound (stored.begin(), stored.end(), e, [] (auto& a, auto& b) { return a.first < b.first; });
                stored.insert (after, e);
            }

            if (! inBlock.empty())
                shift = n;

            carried -= n;
            continue;
        }

        const auto numNew = n - carried;
        const auto numRendered = (numNew + 7) / 8 * 8;
        const auto delayed = carried != 0 || n % 8 != 0;
        const auto limit = delayed ? numNew : n;

        if (! stored.empty() || (delayed && ! inBlock.empty() && inBlock.back().first > numNew))
        {
            for (auto& e : inBlock)
                e.first = std::min (e.first + shift, limit);

            inBlock.insert (inBlock.begin(), stored.begin(), stored.end());
            stored.clear();
            shift = 0;
        }

        for (const auto& [t, e] : inBlock)
        {
            auto onRaster = raster (t, numRendered);

            if (delayed)
                onRaster = std::min (onRaster, numNew - numNew % 8);

            placed.push_back ({ rendered + onRaster, e.on, e.note });
        }

        rendered += numRendered;
        carried = numRendered - numNew;
    }

    return placed;
}

bool operator< (const PhraseEvent& a, const PhraseEvent& b)
{
    return std::tie (a.position, a.on, a.note) < std::tie (b.position, b.on, b.note);
}

class PluginBlockSizes : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginBlockSizes, EveryBlockSizeRendersThePhraseAsBlocksOf512DoWhereItsEventsStand)
{
    const double rates[] = { 44100.0, 96000.0 };
    const std::vector<std::vector<int>> fixedSizes { { 512 }, { 1 }, { 7 }, { 8 }, { 24 }, { 441 }, { 4096 } };
    const std::vector<int> changing { 1, 4096, 7, 512 };
    constexpr double tailSeconds = 0.2;

    for (const auto rate : rates)
    {
        SCOPED_TRACE ("rate " + juce::String (rate));
        const auto rateText = juce::String (juce::roundToInt (rate));
        const auto phrase = makePhrase (rate);
        // The samples the host renders, about (the last block is cut there, far after the events).
        const auto totalSamples = getEndOfPhrase (rate) + juce::roundToInt (tailSeconds * rate);

        // Each block size's places of the events, and one render in blocks of 512 for each set
        // of places that some block size gives.
        std::vector<std::vector<int>> sequences (fixedSizes);
        sequences.push_back (changing);

        std::vector<std::vector<PhraseEvent>> places;
        std::map<std::vector<PhraseEvent>, size_t> referenceOf;

        for (const auto& s : sequences)
        {
            places.push_back (placeOnTheRaster (phrase, s, totalSamples));
            referenceOf.insert ({ places.back(), referenceOf.size() });
        }

        std::vector<std::vector<PhraseEvent>> referencePlaces (referenceOf.size());

        for (const auto& [p, index] : referenceOf)
            referencePlaces[index] = p;

        EXPECT_GT (referenceOf.size(), 1u) << "some block sizes play some events elsewhere";

        const auto sizesText = [] (const std::vector<std::vector<int>>& list)
        {
            juce::StringArray texts;

            for (const auto& s : list)
                texts.add (juce::String (s[0]));

            return texts.joinIntoString (",");
        };

        const auto changingText = [&] { juce::StringArray t; for (auto n : changing) t.add (juce::String (n)); return t.joinIntoString (","); }();
        const auto original = writePhrase (folder.getChildFile ("phrase-" + rateText + ".mid"), phrase, rate);

        // Run 0 renders the fixed sizes (a fresh instance each), run 1 the changing sizes, the
        // others the references.
        const auto makeCommand = [&] (size_t i)
        {
            const auto name = "render-" + rateText + "-" + juce::String ((int) i);
            const auto home = folder.getChildFile ("home-" + name);
            EXPECT_TRUE (home.createDirectory());

            const auto midi = i < 2 ? original : writePhrase (folder.getChildFile (name + ".mid"), referencePlaces[i - 2], rate);
            const auto blocks = i == 0 ? sizesText (fixedSizes) : (i == 1 ? changingText : juce::String ("512"));

            return HostCommand { { "HOME=" + home.getFullPathName() },
                                 { "--plugin", GetParam(), "--rate", rateText, i == 1 ? "--blocks" : "--block", blocks,
                                   "--midi", midi.getFullPathName(), "--tail", juce::String (tailSeconds),
                                   "--output", folder.getChildFile (name + ".wav").getFullPathName() } };
        };

        std::map<juce::String, juce::AudioBuffer<float>> renders;   // by block sizes
        std::vector<juce::AudioBuffer<float>> references (referencePlaces.size());

        runHostsInBatches (2 + referencePlaces.size(), makeCommand, [&] (size_t i, const HostOutput& host)
        {
            ASSERT_EQ (host.exitCode, 0) << host.output;
            ASSERT_FALSE (host.summaries.isEmpty()) << host.output;

            for (const auto& summary : host.summaries)
            {
                auto audio = readWav (juce::File (summary["output"].toString()));
                ASSERT_EQ (audio.getNumChannels(), 2);

                if (i >= 2)
                    references[i - 2] = std::move (audio);
                else
                    renders[i == 0 ? summary["blockSizes"][0].toString() : changingText] = std::move (audio);
            }
        });

        for (size_t s = 0; s < sequences.size(); ++s)
        {
            const auto blocks = s < fixedSizes.size() ? juce::String (sequences[s][0]) : changingText;
            SCOPED_TRACE ("blocks " + blocks);
            ASSERT_EQ (renders.count (blocks), 1u);

            const auto& audio = renders[blocks];
            const auto& reference = references[referenceOf[places[s]]];
            ASSERT_EQ (audio.getNumSamples(), reference.getNumSamples());
            ASSERT_GT (reference.getMagnitude (0, 0, reference.getNumSamples()), 0.01f) << "the phrase sounds";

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
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginBlockSizes,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

} // namespace
