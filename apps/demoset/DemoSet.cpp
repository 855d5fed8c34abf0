/*
 * Synthesizes a set of tones and produces the two forms that carry it: an encoded monolith and a
 * compressed pool holding the sample map. The table from getSamples() ties them together: a
 * sample's index fixes its offset, which writeMonolith() uses to place the tone and
 * createSampleMap() to describe it, so map and audio agree only while both follow that table.
 * checkMonolith() tests a file against the same constants, and installMonolith() runs it before it
 * touches the sample folder.
 */
#include "DemoSet.h"

#include "identifiers/SharedIdentifiers.h"
#include "resources/pools/PoolBase.h"
#include "resources/pools/PoolReference.h"
#include "resources/zstd/ZCompressor.h"
#include "streaming/codec/EncoderSettings.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"
#include "streaming/codec/MavoStreamHeader.h"
#include "streaming/codec/MavoStreamVerifier.h"
#include "streaming/codec/StreamFormat.h"
#include "update/FileReplacement.h"

#include <cmath>

namespace quillmere::demo
{

namespace
{
    constexpr int roots[DemoSet::numRoots] = { 36, 48, 60, 72 };

    /** The highest key of each root's range; the last one reaches the top of the keyboard. */
    constexpr int topKeys[DemoSet::numRoots] = { 41, 53, 65, 127 };

    /** The highest velocity of the soft layer. */
    constexpr int softTop = 79;

    /** Peak level of the soft and the loud layer. */
    constexpr float layerPeaks[DemoSet::numLayers] = { 0.4f, 0.8f };

    /** Decay time constant of the tones, and the fades at both ends, in seconds. */
    constexpr double decayTime = 0.15;
    constexpr double attackTime = 0.002;
    constexpr double releaseTime = 0.02;

    /** The seed of the codec's check values: the monolith is the same on every build. */
    constexpr juce::int64 checkValueSeed = 0x44656d6f;

    juce::String noteName (int key)
    {
        // Middle C (key 60) counts as octave 3, so the roots are named C1, C2, C3 and C4. A sharp
        // would be written with an "s", as in "Cs3", to keep "#" out of the file names.
        return juce::MidiMessage::getMidiNoteName (key, true, true, 3).replace ("#", "s");
    }

    std::vector<DemoSet::Sample> makeSamples()
    {
        std::vector<DemoSet::Sample> samples;

        for (int r = 0; r < DemoSet::numRoots; ++r)
        {
            for (int layer = 0; layer < DemoSet::numLayers; ++layer)
            {
                for (int group = 1; group <= DemoSet::numGroups; ++group)
                {
                    DemoSet::Sample s;
                    // The loop order sets the index, and with it the place in the monolith: 4 * r
                    // + 2 * layer + group - 1. Root 60 (r = 2), loud, group 2 gets 8 + 2 + 1 = 11
                    // and the name "{PROJECT_FOLDER}C3_loud_rr2.wav". Reordering the loops moves
                    // the audio and the map entries together, but a monolith written earlier no
                    // longer fits.
                    s.index = (int) samples.size();
                    s.root = roots[r];
                    // Each range starts one key above the previous top, so the ranges meet without
                    // a gap or an overlap as long as topKeys ascends: 0 to 41, 42 to 53, 54 to 65
                    // and 66 to 127.
                    s.loKey = r == 0 ? 0 : topKeys[r - 1] + 1;
                    s.hiKey = topKeys[r];
                    // The layers split the velocities the same way: 0 to 79 is soft, 80 to 127
                    // loud.
                    s.loVel = layer == 0 ? 0 : softTop + 1;
                    s.hiVel = layer == 0 ? softTop : 127;
                    s.layer = layer;
                    s.group = group;
                    s.fileName = juce::String ("{PROJECT_FOLDER}") + noteName (s.root)
                                 + (layer == 0 ? "_soft" : "_loud") + "_rr" + juce::String (group) + ".wav";
                    samples.push_back (s);
                }
            }
        }

        return samples;
    }
}

//==============================================================================
const std::vector<DemoSet::Sample>& DemoSet::getSamples()
{
    // Built once, at the first call, and never changed, so references into it, such as those
    // findSample() returns, stay valid.
    static const std::vector<Sample> samples = makeSamples();
    return samples;
}

// The key and velocity ranges don't overlap, so at most one sample matches: key 50 at velocity 80
// in group 1 finds root 48, loud, index 6. Arguments outside the table, such as group 3, assert in
// a debug build and otherwise give the first sample.
const DemoSet::Sample& DemoSet::findSample (int key, int velocity, int group)
{
    const auto& samples = getSamples();

    for (const auto& s : samples)
        if (key >= s.loKey && key <= s.hiKey && velocity >= s.loVel && velocity <= s.hiVel && group == s.group)
            return s;

    jassertfalse;
    return samples.front();
}

double DemoSet::getFrequency (int root) noexcept
{
    // Equal temperament from A at key 69 = 440 Hz: root 36 is 33 semitones below it, about 65.4
    // Hz, and root 72 three above, about 523.3 Hz.
    return 440.0 * std::pow (2.0, (root - 69) / 12.0);
}

std::vector<float> DemoSet::getHarmonics (int layer, int group)
{
    // The soft layer is a plain tone with one overtone; the loud one is bright, its fundamental
    // quieter than its overtones. The first group leans on the even overtones, the second on
    // the odd ones: no two tones of a root look alike.
    if (layer == 0)
        return group == 1 ? std::vector<float> { 1.0f, 0.5f } : std::vector<float> { 1.0f, 0.0f, 0.5f };

    // Entry k is the amplitude of partial k + 1: the first list sounds partials 1, 2, 4 and 6, the
    // second 1, 3, 5 and 7. The highest, the seventh of root 72, lies near 3663 Hz, far below half
    // the sample rate, so no partial aliases.
    return group == 1 ? std::vector<float> { 0.5f, 1.0f, 0.0f, 0.7f, 0.0f, 0.4f }
                      : std::vector<float> { 0.5f, 0.0f, 1.0f, 0.0f, 0.7f, 0.0f, 0.4f };
}

juce::AudioBuffer<float> DemoSet::renderSample (const Sample& sample)
{
    juce::AudioBuffer<float> buffer (numChannels, sampleLength);
    buffer.clear();

    const auto harmonics = getHarmonics (sample.layer, sample.group);
    const double f0 = getFrequency (sample.root);
    auto* left = buffer.getWritePointer (0);

    for (int i = 0; i < sampleLength; ++i)
    {
        const double t = i / sampleRate;
        double v = 0.0;

        for (size_t k = 0; k < harmonics.size(); ++k)
            v += harmonics[k] * std::sin (2.0 * juce::MathConstants<double>::pi * f0 * (double) (k + 1) * t);

        // Both fades are linear ramps. The attack reaches 1 after 0.002 * 48000 = 96 samples, and
        // the release falls over the last 960. The first and the last sample are exactly 0, so
        // tones laid back to back in the monolith join without a click.
        const double attack = juce::jmin (1.0, t / attackTime);
        const double release = juce::jmin (1.0, (sampleLength - 1 - i) / (sampleRate * releaseTime));
        left[i] = (float) (v * std::exp (-t / decayTime) * attack * release);
    }

    // Each layer has its own peak, whatever its harmonics add up to.
    const float peak = buffer.getMagnitude (0, 0, sampleLength);
    // A soft tone that peaks at 1.2 gets the gain 0.4 / 1.2, about 0.33. The gain comes before the
    // copy to the right channel, so that both channels carry the scaled tone.
    buffer.applyGain (0, 0, sampleLength, layerPeaks[sample.layer] / peak);
    buffer.copyFrom (1, 0, buffer, 0, 0, sampleLength);
    return buffer;
}

//==============================================================================
juce::ValueTree DemoSet::createSampleMap()
{
    using namespace kobu::SamplePropertyIds;

    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", mapId, nullptr);
    map.setProperty ("SaveMode", 2, nullptr);
    map.setProperty ("RRGroupAmount", numGroups, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);
    map.setProperty ("CrossfadeGamma", 1.0, nullptr);

    for (const auto& s : getSamples())
    {
        juce::ValueTree sample ("sample");
        sample.setProperty (FileName, s.fileName, nullptr);
        sample.setProperty (Root, s.root, nullptr);
        sample.setProperty (LoKey, s.loKey, nullptr);
        sample.setProperty (HiKey, s.hiKey, nullptr);
        sample.setProperty (LoVel, s.loVel, nullptr);
        sample.setProperty (HiVel, s.hiVel, nullptr);
        sample.setProperty (RRGroup, s.group, nullptr);
        // Offset and length count samples per channel, not bytes: index 5 starts at 5 * 24000 =
        // 120000, where writeMonolith() puts its tone.
        sample.setProperty ("MonolithOffset", s.getMonolithOffset(), nullptr);
        sample.setProperty ("MonolithLength", (juce::int64) sampleLength, nullptr);
        sample.setProperty ("SampleRate", sampleRate, nullptr);
        map.appendChild (sample, nullptr);
    }

    return map;
}

juce::Result DemoSet::writeMonolith (const juce::File& file)
{
    // All samples back to back, written in whole codec blocks but the last.
    const auto& samples = getSamples();
    // Not cleared: the sixteen tones cover all 16 * 24000 = 384000 samples of both channels. A
    // sample missing from the table would leave its stretch undefined.
    juce::AudioBuffer<float> all (numChannels, numSamples * sampleLength);

    for (const auto& s : samples)
    {
        const auto tone = renderSample (s);

        for (int c = 0; c < numChannels; ++c)
            all.copyFrom (c, (int) s.getMonolithOffset(), tone, c, 0, sampleLength);
    }

    kobu::FileReplacement temporary (file);
    mavo::KobuLosslessAudioFormat format;

    if (auto r = temporary.begin(); r.failed())
        return r;

    {
        // This block ends before commit(), so the writer and the stream it owns are gone, and the
        // file closed, when the temporary file takes the target's place.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getTemporary());

        if (stream->failedToOpen())
            return juce::Result::fail ("Can't write " + temporary.getTemporary().getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, numChannels, 16, {}, 0));

        if (writer == nullptr)
            return juce::Result::fail ("No writer for " + file.getFullPathName());

        // The writer owns the stream from here on. Until a writer exists the unique_ptr must keep
        // it, so that the failure above still frees it; keeping it longer would delete it twice.
        stream.release();

        // The cast throws std::bad_cast should the format ever give another type of writer. Preset
        // and seed are set before the first audio goes in, so that the whole stream is encoded
        // with them.
        auto& mavoWriter = dynamic_cast<mavo::KobuLosslessAudioFormatWriter&> (*writer);
        mavoWriter.setEncoderSettings (mavo::EncoderSettings::writerPreset (0));
        mavoWriter.setCheckValueSeed (checkValueSeed);

        constexpr int chunk = 16 * mavo::StreamFormat::samplesPerBlock;

        for (int start = 0; start < all.getNumSamples(); start += chunk)
        {
            // Trims the last chunk to what remains, so the writer never reads past the buffer.
            const int n = juce::jmin (chunk, all.getNumSamples() - start);

            if (! writer->writeFromAudioSampleBuffer (all, start, n))
                return juce::Result::fail ("Can't encode " + file.getFullPathName());
        }

        // A destructor can't report a failed write, so the flush is done here, where its result
        // can still prevent the commit.
        if (! writer->flush())
            return juce::Result::fail ("Can't write " + file.getFullPathName());
    }

    return temporary.commit();
}

juce::Result DemoSet::createSampleMapPool (juce::MemoryBlock& poolData)
{
    // The pool's resource layout: the index length (64 bits, little endian), the index (a
    // "PoolData" tree, compressed) and the entries, each in the pool's own stored form.
    juce::MemoryOutputStream entry;
    // The entry is compressed before the index is built, because the index records its stored
    // size. An empty stream is taken as the sign of failure.
    kobu::PoolBase::DataProvider::Compressor().write (entry, createSampleMap(), {});

    if (entry.getDataSize() == 0)
        return juce::Result::fail ("Can't compress the sample map");

    juce::ValueTree item ("Item");
    item.setProperty ("ID", poolReference, nullptr);
    // Hashed from the same text as the ID, so the two can't disagree.
    item.setProperty ("HashCode", kobu::PoolHelpers::Reference::getHashForText (poolReference), nullptr);
    item.setProperty ("ChunkStart", (juce::int64) 0, nullptr);
    // The end is one past the entry's last byte. Both positions count from the end of the index,
    // so they don't depend on its compressed size: with an index of 300 bytes and an entry of 500,
    // the entry fills bytes 308 to 807 of the pool.
    item.setProperty ("ChunkEnd", (juce::int64) entry.getDataSize(), nullptr);

    juce::ValueTree index ("PoolData");
    index.appendChild (item, nullptr);

    juce::MemoryBlock compressedIndex;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;

    if (auto r = compressor.compress (index, compressedIndex); r.failed())
        return r;

    // Replaces what the block held before. It is opened only after the last step that can fail, so
    // on an error the caller's block is unchanged.
    juce::MemoryOutputStream output (poolData, false);
    output.writeInt64 ((juce::int64) compressedIndex.getSize());
    output.write (compressedIndex.getData(), compressedIndex.getSize());
    output.write (entry.getData(), entry.getDataSize());
    // Trims the block to the bytes written; while the stream grows, it may be larger.
    output.flush();
    return juce::Result::ok();
}

juce::Result DemoSet::checkMonolith (const juce::File& monolith)
{
    const auto name = "'" + monolith.getFullPathName() + "'";
    const auto stream = monolith.existsAsFile() ? monolith.createInputStream() : nullptr;

    if (stream == nullptr)
        return juce::Result::fail ("can't read " + name);

    const auto notTheSet = [&name] (const juce::String& why)
    {
        return juce::Result::fail (name + " is not a monolith of the demo set: " + why);
    };

    // Runs first, so that the header fields compared below come from a stream known to be intact.
    const auto report = mavo::MavoStreamVerifier::verify (*stream);

    if (! report.isIntact())
        return notTheSet ("not an intact mavo stream (" + report.damage + ")");

    // Verifying moved the read position, and the header is at the start.
    if (! stream->setPosition (0))
        return juce::Result::fail ("can't read " + name);

    mavo::MavoStreamHeader header;
    header.read (*stream);

    // Every sample back to back, the last block padded with silence.
    const auto numBlocks = ((juce::int64) numSamples * sampleLength + mavo::StreamFormat::samplesPerBlock - 1)
                         / mavo::StreamFormat::samplesPerBlock;

    const auto describe = [] (int channels, double rate)
    {
        return juce::String (channels) + (channels == 1 ? " channel at " : " channels at ") + juce::String (juce::roundToInt (rate)) + " Hz";
    };

    if (header.legacy || header.getNumChannels() != numChannels || header.getSampleRate() != sampleRate)
        return notTheSet ("it holds " + describe (header.getNumChannels(), header.getSampleRate()) + ", the set "
                          + describe (numChannels, sampleRate));

    // The expected count is rounded up: if a block held 4096 samples, 384000 samples would take
    // 93.75, so 94 blocks.
    if ((juce::int64) header.blockCount != numBlocks)
        return notTheSet ("it holds " + juce::String ((juce::int64) header.blockCount) + " blocks, the set's " + juce::String (numSamples)
                          + " samples take " + juce::String (numBlocks));

    return juce::Result::ok();
}

juce::Result DemoSet::installMonolith (const juce::File& monolith, const juce::File& sampleFolder)
{
    // Comes before the folder is made, so a rejected file leaves no trace in the file system.
    if (auto r = checkMonolith (monolith); r.failed())
        return r;

    if (auto r = sampleFolder.createDirectory(); r.failed())
        return juce::Result::fail ("Can't create " + sampleFolder.getFullPathName() + ": " + r.getErrorMessage());

    const auto target = sampleFolder.getChildFile (monolithFileName);

    // Leaves an up-to-date copy and its time stamp alone, and also covers a source that is the
    // installed file itself.
    if (target.existsAsFile() && target.hasIdenticalContentTo (monolith))
        return juce::Result::ok();

    // Written under a temporary name first: a running instance never maps half a file. A link
    // in the sample folder stays a link, and the file it leads to is replaced.
    kobu::FileReplacement temporary (target);

    if (auto r = temporary.begin(); r.failed())
        return r;

    // The copy goes to the temporary file, so one that breaks off returns here without a commit.
    if (! monolith.copyFileTo (temporary.getTemporary()))
        return juce::Result::fail ("Can't copy " + monolith.getFullPathName() + " to " + target.getFullPathName());

    return temporary.commit();
}

} // namespace quillmere::demo
