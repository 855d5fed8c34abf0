// Streaming sounds: preload sizes, reads in every file format, reversed reads, loops held in
// memory or streamed, cross-fades, release tails and gain ramps.

#include "streaming/loader/StreamingSamplerSound.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

namespace streamingSoundTest
{
    /** Sample i of the test files: distinct for the first 30000 samples, exact in 16 bits. */
    float soundValue (int i)
    {
        // Every value is a whole number of 1/32768 steps from -15000 to 14999, so a 16-bit file
        // gives it back exactly and the tests can compare with ==. Sample 15000 is 0.0, which
        // looks like silence, and sample 30000 has the value of sample 0 again, so a read that is
        // off by a multiple of 30000 would go unseen.
        return (float) ((i % 30000) - 15000) / 32768.0f;
    }

    /** Writes a 16-bit file of the given format with `length` samples of soundValue(). */
    juce::File writeSample (const TemporaryFolder& folder, const juce::String& name, int length, int numChannels = 1)
    {
        auto file = folder.getChildFile (name);
        juce::AudioFormatManager manager;
        manager.registerBasicFormats();
        auto* format = manager.findFormatForFileExtension (file.getFileExtension());
        EXPECT_NE (format, nullptr) << name;

        // The failed expectation above does not end the function, so it has to leave here before
        // the null format is used. The path returned then names a file that was never written.
        if (format == nullptr)
            return file;

        juce::AudioBuffer<float> data (numChannels, length);

        // The second channel is the first one negated, so swapped or doubled channels show up in a
        // comparison.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < length; ++i)
                data.setSample (ch, i, ch == 0 ? soundValue (i) : -soundValue (i));

        file.deleteFile();   // an output stream appends to a file that exists
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 44100.0, (unsigned int) numChannels, 16, {}, 0));
        EXPECT_NE (writer, nullptr) << name;

        if (writer != nullptr)
        {
            // A writer that was created owns the stream and deletes it, so the unique_ptr must let
            // go of it or it would be deleted twice. If no writer was created, the unique_ptr
            // still frees the stream. The writer itself is destroyed when the function returns, so
            // the file is complete once the caller has it.
            stream.release();
            writer->writeFromAudioSampleBuffer (data, 0, length);
        }

        return file;
    }

    /** The first index where channel 0 of b differs from the expected function, or -1. */
    int firstMismatch (const mavo::MavoSampleBuffer& b, int start, int count, const std::function<float (int)>& expected)
    {
        // The index returned counts from `start`, not from the beginning of the buffer. A count of
        // 0 gives -1, so callers can pass an empty rest without checking for it.
        for (int i = 0; i < count; ++i)
            if (b.getFloatBuffer().getSample (0, start + i) != expected (i))
                return i;

        return -1;
    }

    // Members are destroyed in reverse order, so the pool goes before the folder. Sounds are
    // locals of the test bodies and are gone before either of them.
    struct SoundFixture : public ::testing::Test
    {
        TemporaryFolder folder;
        StreamingSamplerSoundPool pool;
    };
}

using namespace streamingSoundTest;
using StreamingSamplerSoundTest = streamingSoundTest::SoundFixture;

TEST_F (StreamingSamplerSoundTest, PreloadHoldsAtLeast2048SamplesAndKnowsWhenTheSampleIsWhole)
{
    struct Case { int length, preload, startMod, expectedInternal; bool expectedEntire; };

    // A preload of -1 asks for the whole sample. The start modulation is added to the size: 3000 +
    // 2000 gives 5000, while 9000 + 2000 stops at the sample's 10000. The first case shows that
    // the flag follows the size asked for, not the buffer: 1000 samples fit into the minimum of
    // 2048, but a request for 100 still does not count as entirely loaded.
    const Case cases[] = {
        { 1000,   100,  0,    2048, false },
        { 1000,   -1,   0,    2048, true },
        { 3000,   4096, 0,    4096, true },
        { 10000,  2047, 0,    2048, false },
        { 10000,  3000, 0,    3000, false },
        { 10000,  3000, 2000, 5000, false },
        { 10000,  9000, 2000, 10000, true },
    };

    const auto file = writeSample (folder, "preload.wav", 10000);
    const auto shortFile = writeSample (folder, "short.wav", 1000);
    const auto midFile = writeSample (folder, "mid.wav", 3000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("length " + std::to_string (c.length) + ", preload " + std::to_string (c.preload)
                      + ", start modulation " + std::to_string (c.startMod));

        StreamingSamplerSound sound (c.length == 1000 ? shortFile : c.length == 3000 ? midFile : file, &pool);
        // Set before the preload is made, because the preload's size includes it.
        sound.setSampleStartModulation (c.startMod);
        sound.setPreloadSize (c.preload);

        EXPECT_EQ (sound.getInternalPreloadSize(), c.expectedInternal);
        EXPECT_EQ (sound.isEntireSampleLoaded(), c.expectedEntire);
        EXPECT_EQ (sound.getSampleLength(), c.length);

        const auto& b = sound.getPreloadBuffer();
        // Has to hold before the comparisons below, which index the buffer up to this length.
        ASSERT_EQ (b.getNumSamples(), c.expectedInternal);

        // For 1000 samples in a buffer of 2048 this checks 1000 values and then 1048 zeros. Where
        // the sample fills the buffer, the second check has a count of 0 and passes.
        const int held = std::min (c.length, c.expectedInternal);
        EXPECT_EQ (firstMismatch (b, 0, held, soundValue), -1);
        EXPECT_EQ (firstMismatch (b, held, c.expectedInternal - held, [] (int) { return 0.0f; }), -1);
    }
}

TEST_F (StreamingSamplerSoundTest, APreloadAtAnotherSizeHoldsTheSamplesAndSilenceBeyondThem)
{
    // Each preload holds the sample's start and nothing but silence after the sample's end,
    // whatever the sound held before.
    const auto file = writeSample (folder, "resized.wav", 3000);
    StreamingSamplerSound sound (file, &pool);

    // The same sound goes through all sizes, up and down, so each preload follows one of another
    // length. At 4096 the 3000 samples leave 1096 that must be silent, also on the second visit,
    // after the short buffer made for 100.
    for (int preload : { 4096, 2047, -1, 8192, 100, 4096 })
    {
        SCOPED_TRACE ("preload " + std::to_string (preload));
        sound.setPreloadSize (preload, true);

        const auto& b = sound.getPreloadBuffer();
        const int held = std::min (3000, b.getNumSamples());
        EXPECT_EQ (firstMismatch (b, 0, held, soundValue), -1);
        EXPECT_EQ (firstMismatch (b, held, b.getNumSamples() - held, [] (int) { return 0.0f; }), -1);
    }
}

TEST_F (StreamingSamplerSoundTest, EveryFormatReadsItsSamplesWhereMappingIsAllowed)
{
    // Only WAV and AIFF files get a mapped reader; the others must not play silent.
    for (const auto* name : { "a.wav", "b.aif", "c.flac" })
    {
        SCOPED_TRACE (name);
        StreamingSamplerSound sound (writeSample (folder, name, 5000), &pool);
        // Position 0 of the sound is now file sample 1000, so the whole sound is 4000 samples
        // long.
        sound.setSampleRange (1000, 5000);
        sound.setPreloadSize (-1);

        EXPECT_EQ (sound.getSampleRate(), 44100.0);
        EXPECT_EQ (firstMismatch (sound.getPreloadBuffer(), 0, 4000, [] (int i) { return soundValue (1000 + i); }), -1);

        // A read outside the mapped section goes to the normal reader as well.
        mavo::MavoSampleBuffer b (true, 1, 100);
        // The reader counts from the start of the file, not of the sample range: position 200 is
        // file sample 200, ahead of the range that begins at 1000.
        sound.getFileReader().readFromDisk (b, 0, 100, 200, true);
        EXPECT_EQ (firstMismatch (b, 0, 100, [] (int i) { return soundValue (200 + i); }), -1);
    }
}

TEST_F (StreamingSamplerSoundTest, ReversedReadsTurnTheRangeRound)
{
    StreamingSamplerSound sound (writeSample (folder, "rev.wav", 3000, 2), &pool);
    // Set before the preload is loaded, so that the buffer is read in reverse from the start.
    sound.setReversed (true);
    sound.setPreloadSize (-1);

    ASSERT_TRUE (sound.isStereo());
    const auto& b = sound.getPreloadBuffer();

    // Position 0 of a reversed sound is the last sample of the file.
    EXPECT_EQ (firstMismatch (b, 0, 3000, [] (int i) { return soundValue (2999 - i); }), -1);
    // Checks that the second channel is turned round too and has not been swapped with the first.
    EXPECT_EQ (b.getFloatBuffer().getSample (1, 0), -soundValue (2999));

    mavo::MavoSampleBuffer part (true, 2, 10);
    // Positions given to the reader count from the reversed start as well: 100 is file sample 2999
    // - 100 = 2899, and the read runs downwards from there.
    sound.getFileReader().readFromDisk (part, 0, 10, 100, true);
    EXPECT_EQ (firstMismatch (part, 0, 10, [] (int i) { return soundValue (2899 - i); }), -1);
}

TEST_F (StreamingSamplerSoundTest, MissingFilesAndStatesGiveSilenceAndTheirNames)
{
    StreamingSamplerSound sound (folder.getChildFile ("gone.wav"), &pool);
    sound.setPreloadSize (1000);
    // The minimum of 2048 samples does not apply to a missing file: its preload is empty.
    EXPECT_EQ (sound.getPreloadBuffer().getNumSamples(), 0);
    EXPECT_EQ (sound.getStateText(), "Missing");

    mavo::MavoSampleBuffer b (true, 1, 16);
    // A leftover value, so that the check below proves the read cleared the buffer and did not
    // merely return.
    b.getFloatBuffer().setSample (0, 3, 1.0f);
    sound.getFileReader().readFromDisk (b, 0, 16, 0, true);
    EXPECT_EQ (b.getFloatBuffer().getMagnitude (0, 0, 16), 0.0f);

    const struct { bool missing, purged; const char* text; } states[] = {
        { false, false, "Normal" }, { false, true, "Purged" }, { true, false, "Missing" }, { true, true, "Purged+Missing" },
    };

    for (const auto& s : states)
        EXPECT_EQ (StreamingSamplerSound::getStateText (s.missing, s.purged), s.text);

    // The sampler's messages name a sound without a path text by its file's full path, one
    // with a path text by the part after its last backslash.
    EXPECT_EQ (sound.getNameForMessages(), folder.getChildFile ("gone.wav").getFullPathName());

    const struct { const char* pathText; const char* name; } names[] = {
        { "{PROJECT_FOLDER}Drums\\Kit 1\\kick.wav", "kick.wav" }, { "snare.wav", "snare.wav" },
    };

    for (const auto& n : names)
    {
        sound.setFileNameText (n.pathText);
        EXPECT_EQ (sound.getNameForMessages(), n.name) << n.pathText;
    }
}

TEST_F (StreamingSamplerSoundTest, LoopsUpTo8191SamplesBeyondThePreloadAreHeldInMemory)
{
    // The file is long enough for loops at 50000, far beyond the 2048 samples that a preload
    // request of 100 leads to.
    const auto file = writeSample (folder, "loop.wav", 100000);

    struct Case { int loopLength; bool expectBuffer; };

    // 8191 and 8192 lie on the two sides of the limit, so a change from "up to" to "below" would
    // be noticed.
    for (const auto c : { Case { 8191, true }, Case { 8192, false }, Case { 500, true } })
    {
        SCOPED_TRACE ("loop of " + std::to_string (c.loopLength));
        StreamingSamplerSound sound (file, &pool);
        sound.setPreloadSize (100);
        sound.setLoop (true, 50000, 50000 + c.loopLength);
        // The loop buffer is looked at after this call, which follows the loop setting in each of
        // these tests.
        sound.applyLoopChanges();

        ASSERT_EQ (sound.getLoopBuffer() != nullptr, c.expectBuffer);

        if (c.expectBuffer)
        {
            // The loop end is exclusive: the buffer holds end minus start samples, the first one
            // being the loop start.
            ASSERT_EQ (sound.getLoopBuffer()->getNumSamples(), c.loopLength);
            EXPECT_EQ (firstMismatch (*sound.getLoopBuffer(), 0, c.loopLength, [] (int i) { return soundValue (50000 + i); }), -1);
        }
    }
}

// A reversed sound whose loop lies within the preload holds the loop unrolled as well: the
// preload plays from the end of the file back to the loop start, then the loop (turned round)
// again and again.
TEST_F (StreamingSamplerSoundTest, AReversedPreloadHoldsItsLoopUnrolled)
{
    StreamingSamplerSound sound (writeSample (folder, "revloop.wav", 3000), &pool);
    sound.setReversed (true);
    sound.setLoop (true, 2000, 2500);
    sound.applyLoopChanges();
    // The preload is longer than the 3000 samples of the file, yet no silence is expected at its
    // end, since the unrolled loop fills all 4000 positions.
    sound.setPreloadSize (4000, true);

    ASSERT_EQ (sound.getInternalPreloadSize(), 4000);
    const auto& b = sound.getPreloadBuffer();

    // Position p of the reversed sound is file sample 2999 - p; the loop spans the reversed
    // positions 500 to 1000.
    const auto expected = [] (int p)
    {
        // With 3000 samples, file positions 2000 to 2500 become 3000 - 2500 = 500 to 3000 - 2000 =
        // 1000. Position 999 is file sample 2000, and position 1000 goes back to 500, which is
        // file sample 2499.
        const int reversedLoopStart = 500, reversedLoopEnd = 1000, length = reversedLoopEnd - reversedLoopStart;
        const int r = p < reversedLoopEnd ? p : reversedLoopStart + (p - reversedLoopStart) % length;
        return soundValue (2999 - r);
    };

    EXPECT_EQ (firstMismatch (b, 0, 4000, expected), -1);
}

TEST_F (StreamingSamplerSoundTest, FillingPlaysTheLoopAgainAndAgain)
{
    const auto file = writeSample (folder, "fill.wav", 100000);

    // From memory (loop buffer), from disk, and unrolled into the preload.
    struct Case { const char* what; int loopStart, loopEnd, preload; };
    // The loop lengths choose the path: 4000 is within the 8191 that are held in memory, 9000 is
    // over it and has to be streamed, and the loop from 1000 to 1500 lies inside the preload of
    // 8000.
    const Case cases[] = {
        { "loop buffer",       40000, 44000, 100 },
        { "streamed loop",     40000, 49000, 100 },
        { "unrolled in preload", 1000, 1500, 8000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StreamingSamplerSound sound (file, &pool);
        sound.setPreloadSize (c.preload);
        sound.setLoop (true, c.loopStart, c.loopEnd);
        sound.applyLoopChanges();
        // Counts one voice as using the reader while the fills may read from disk. It is set back
        // to 0 before the sound is destroyed.
        sound.getFileReader().voiceCount.store (1);

        const int L = c.loopEnd - c.loopStart;
        const auto expected = [&] (int pos)
        {
            // For the loop 40000 to 44000, position 64017 gives 40000 + 24017 % 4000 = 40017.
            return soundValue (pos < c.loopEnd ? pos : c.loopStart + (pos - c.loopStart) % L);
        };

        // Reads that start before, inside and far beyond the loop, shorter and longer than it.
        for (const int uptime : { c.loopEnd - 700, c.loopStart + 10, c.loopEnd + 5 * L + 17 })
        {
            // The longer read covers more than two loop lengths, so one call has to go round the
            // loop by itself and join the pieces without a gap.
            for (const int n : { 256, 2 * L + 100 })
            {
                mavo::MavoSampleBuffer b (true, 1, n);
                // The last argument is 0 for a looped read. The release tail test passes 1 and
                // gets the samples beyond the loop end instead.
                sound.fillSampleBuffer (b, n, uptime, 0);
                EXPECT_EQ (firstMismatch (b, 0, n, [&] (int i) { return expected (uptime + i); }), -1)
                    << "uptime " << uptime << ", " << n << " samples";
            }
        }

        sound.getFileReader().voiceCount.store (0);
    }
}

TEST_F (StreamingSamplerSoundTest, CrossfadeAreaFitsTheMaterialBeforeTheLoop)
{
    const auto file = writeSample (folder, "xfade.wav", 20000);

    struct Case { int loopStart, loopEnd, length; juce::Range<int> expected; };
    // The area ends at the loop end and is as long as the cross-fade, but no longer than what
    // comes before the loop. With a loop start of 100, a fade of 500 shrinks to 100 and covers 900
    // to 1000.
    const Case cases[] = {
        { 100,   1000,  500, { 900, 1000 } },    // only 100 samples before the loop start
        { 5000,  15000, 500, { 14500, 15000 } },
        { 0,     1000,  500, { 1000, 1000 } },   // nothing before the loop: no cross-fade
    };

    for (const auto& c : cases)
    {
        StreamingSamplerSound sound (file, &pool);
        sound.setPreloadSize (100);
        sound.setLoop (true, c.loopStart, c.loopEnd);
        sound.setCrossfade (c.length, 1.0f);
        sound.applyLoopChanges();

        EXPECT_EQ (sound.getCrossfadeArea(), c.expected) << c.loopStart;
        // An empty area must leave the buffer null, so code that uses the buffer has to check for
        // that.
        EXPECT_EQ (sound.getCrossfadeBuffer() != nullptr, ! c.expected.isEmpty()) << c.loopStart;
    }
}

TEST_F (StreamingSamplerSoundTest, ALoopEndCrossfadesIntoTheMaterialBeforeTheLoopStart)
{
    StreamingSamplerSound sound (writeSample (folder, "xf.wav", 100000), &pool);
    sound.setPreloadSize (100);
    sound.setLoop (true, 40000, 50000);
    sound.setCrossfade (1000, 1.0f);
    sound.applyLoopChanges();
    sound.getFileReader().voiceCount.store (1);

    mavo::MavoSampleBuffer b (true, 1, 1000);
    // Starts on the first sample of the fade area, 50000 - 1000, and ends at the loop end, so
    // index i is also the position within the fade.
    sound.fillSampleBuffer (b, 1000, 49000, 0);

    for (const int i : { 0, 250, 999 })
    {
        const float fadeIn = (float) i / 1000.0f;
        // At i = 250 this is a quarter of sample 39250 and three quarters of sample 49250: (0.25 *
        // -5750 + 0.75 * 4250) / 32768, about 0.053. By i = 999 nearly all of it is sample 39999,
        // so the jump to 40000 continues without a step.
        const float expected = soundValue (39000 + i) * fadeIn + soundValue (49000 + i) * (1.0f - fadeIn);
        EXPECT_NEAR (b.getFloatBuffer().getSample (0, i), expected, 1.0e-6f) << i;
    }

    sound.getFileReader().voiceCount.store (0);
}

TEST_F (StreamingSamplerSoundTest, AReleaseTailReadsTheSampleThroughTheLoopEnd)
{
    // A read that reaches the cross-fade area must not leave what the buffer held before.
    struct Case { const char* what; int crossfade; };

    for (const auto c : { Case { "with cross-fade", 1000 }, Case { "without cross-fade", 0 } })
    {
        SCOPED_TRACE (c.what);
        StreamingSamplerSound sound (writeSample (folder, "tail.wav", 60000), &pool);
        sound.setPreloadSize (100);
        sound.setReleaseStart (30000);
        sound.setLoop (true, 40000, 50000);
        sound.setCrossfade (c.crossfade, 1.0f);
        sound.applyLoopChanges();
        sound.getFileReader().voiceCount.store (1);

        mavo::MavoSampleBuffer b (true, 1, 4000);
        // 9.0 is far outside the range of soundValue(), so a sample the fill did not write cannot
        // pass for a right one.
        juce::FloatVectorOperations::fill (b.getFloatBuffer().getWritePointer (0), 9.0f, 4000);
        // Positions 48000 to 52000 cross the start of the fade area at 49000 and the loop end at
        // 50000. The plain file samples are expected throughout, with neither fade nor jump.
        sound.fillSampleBuffer (b, 4000, 48000, 1);

        EXPECT_EQ (firstMismatch (b, 0, 4000, [] (int i) { return soundValue (48000 + i); }), -1);

        // At most up to the sample end.
        mavo::MavoSampleBuffer end (true, 1, 1000);
        juce::FloatVectorOperations::fill (end.getFloatBuffer().getWritePointer (0), 9.0f, 1000);
        sound.fillSampleBuffer (end, 1000, 59500, 1);
        EXPECT_EQ (firstMismatch (end, 0, 500, [] (int i) { return soundValue (59500 + i); }), -1);
        // Only 500 samples are left from 59500. The fill does not touch the buffer after them, so
        // a caller cannot count on silence there.
        EXPECT_EQ (end.getFloatBuffer().getSample (0, 500), 9.0f);

        sound.getFileReader().voiceCount.store (0);
    }
}

TEST_F (StreamingSamplerSoundTest, ReleaseStartBuffersAreLongEnoughForTheirFade)
{
    // The expected lengths fit the larger of the preload and twice the fade time: 2 * 4096 = 8192
    // outweighs the short preloads, while 9000 outweighs 2 * 1000.
    const struct { int length, preload, fadeTime, expected; } cases[] = {
        { 3000,   -1,   4096, 8192 },    // entirely loaded
        { 100000, 100,  4096, 8192 },
        { 100000, 9000, 1000, 9000 },
    };

    for (const auto& c : cases)
    {
        StreamingSamplerSound sound (writeSample (folder, "rs.wav", c.length), &pool);
        StreamingSamplerSound::ReleaseStartOptions::Ptr options (new StreamingSamplerSound::ReleaseStartOptions());
        options->releaseFadeTime = c.fadeTime;
        // The options carry the fade time, so they are in place before the release start and the
        // preload are set.
        sound.setReleaseStartOptions (options);
        sound.setReleaseStart (1000);
        sound.setPreloadSize (c.preload);

        ASSERT_NE (sound.getReleaseStartData(), nullptr);
        const auto& b = sound.getReleaseStartData()->releaseBuffer;
        EXPECT_EQ (b.getNumSamples(), c.expected) << c.length << " " << c.preload;

        // Faded in from 0; full level after the fade, silence after the sample's end.
        const int after = 1000 + c.fadeTime + 10;
        EXPECT_EQ (b.getFloatBuffer().getSample (0, 0), 0.0f);
        EXPECT_EQ (b.getFloatBuffer().getSample (0, c.fadeTime + 10), after < c.length ? soundValue (after) : 0.0f);
    }
}

TEST (StreamingSamplerSoundGainRamp, RampsFloatsAndIntegers)
{
    mavo::MavoSampleBuffer floats (true, 1, 4);
    juce::FloatVectorOperations::fill (floats.getFloatBuffer().getWritePointer (0), 1.0f, 4);
    StreamingSamplerSound::applyGainRamp (floats, 0, 4, 0.0f, 1.0f, 1.0f);

    // The float gain at i is i / 4, so the last sample gets 0.75 and the end gain would fall on
    // the sample after the buffer. Quarters are exact in floats, which allows ==.
    const float expectedFloats[] = { 0.0f, 0.25f, 0.5f, 0.75f };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (floats.getFloatBuffer().getSample (0, i), expectedFloats[i]) << i;

    mavo::MavoSampleBuffer ints (false, 2, 4);

    for (int ch = 0; ch < 2; ++ch)
        std::fill (ints.getChannel (ch).getData(), ints.getChannel (ch).getData() + 4, (std::int16_t) 32767);

    StreamingSamplerSound::applyGainRamp (ints, 0, 4, 0.0f, 1.0f, 1.0f);

    // The integer ramp reaches full gain on its last sample, in steps of a third. 32767 / 3 =
    // 10922.33 and twice that is 21844.67; both are cut off, not rounded.
    const std::int16_t expectedInts[] = { 0, 10922, 21844, 32767 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (ints.getChannel (0).getData()[i], expectedInts[i]) << i;

    // The other channel is left alone.
    EXPECT_EQ (ints.getChannel (1).getData()[0], 32767);

    // A bent fade: (i / n) squared.
    mavo::MavoSampleBuffer bent (true, 1, 4);
    juce::FloatVectorOperations::fill (bent.getFloatBuffer().getWritePointer (0), 1.0f, 4);
    // The last argument bends the curve. At i = 2 an exponent of 2 gives (2 / 4) squared = 0.25,
    // where the straight ramp gives 0.5.
    StreamingSamplerSound::applyGainRamp (bent, 0, 4, 0.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ (bent.getFloatBuffer().getSample (0, 2), 0.25f);
}

} // namespace kobu::test
