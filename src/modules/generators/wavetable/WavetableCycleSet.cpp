/*
 * Holds single-cycle waveforms, stores them as one FLAC stream behind a short header and renders
 * them into tables for ranges of keys. The cycles are read or filled in first, then optionally
 * shaped and normalised by applyPostFX(), and finally turned by renderMipMaps() into child trees
 * of wavetableData. For each key range the renderer picks a table length, removes harmonics that
 * are too high where a cycle shrinks markedly, and resamples every cycle to that length. The
 * shared state is the cycle list with its sample rate and channel count.
 */
#include "modules/generators/wavetable/WavetableCycleSet.h"

#include "identifiers/SharedIdentifiers.h"
#include "core/synth/WavetableSound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace kobu
{

//==============================================================================
WavetableCycleSet::WavetableCycleSet()
    : wavetableData ("wavetableData")
{
}

// The store is a 4-byte magic number, a 4-byte cycle count and a FLAC stream with all cycles end
// to end. The members are assigned only after every check and the decoding have succeeded, so a
// refused store leaves the set as it was.
bool WavetableCycleSet::readCycleStore (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < 8)
        return false;

    juce::MemoryInputStream input (data, numBytes, false);

    if ((juce::uint32) input.readInt() != magicNumber)
        return false;

    const int n = input.readInt();

    juce::FlacAudioFormat flac;
    // The reader takes over the stream, and the last argument has the stream deleted if no reader
    // can be made. The stream refers to the caller's bytes without copying them, which is enough
    // because the reader ends with this method.
    std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::MemoryInputStream (static_cast<const char*> (data) + 8, numBytes - 8, false), true));

    if (reader == nullptr)
        return false;

    const auto length = reader->lengthInSamples;
    const int channels = (int) reader->numChannels;

    if (channels < 1 || channels > 2 || length < 0 || length > maxNumSamples || reader->sampleRate <= 0.0)
        return false;

    // All cycles have the same length and a remainder is dropped: 10000 samples in 3 cycles give
    // 3333 each and leave one unused. A count of zero or less yields an empty set.
    const int cycleLength = n > 0 ? (int) (length / n) : 0;

    // Refuses a count larger than the number of samples, which also bounds the loop below by the
    // decoded length.
    if (n > 0 && cycleLength < 1)
        return false;

    juce::AudioBuffer<float> all (channels, (int) length);

    if (length > 0 && ! reader->read (&all, 0, (int) length, 0, true, channels > 1))
        return false;

    sampleRate = reader->sampleRate;
    numChannels = channels;
    cycles.clear();

    for (int k = 0; k < n; ++k)
    {
        juce::AudioBuffer<float> cycle (channels, cycleLength);

        for (int c = 0; c < channels; ++c)
            cycle.copyFrom (c, 0, all, c, k * cycleLength, cycleLength);

        cycles.push_back (std::move (cycle));
    }

    return true;
}

juce::MemoryBlock WavetableCycleSet::createCycleStore() const
{
    juce::MemoryBlock block;
    // Allocated by hand because a successfully created writer takes ownership of it.
    auto* output = new juce::MemoryOutputStream (block, false);
    output->writeInt ((int) magicNumber);
    output->writeInt ((int) cycles.size());

    if (cycles.empty())
    {
        // Deleting the stream trims the block to the bytes written, so this must happen before the
        // block is returned.
        delete output;
        return block;
    }

    const int channels = juce::jlimit (1, 2, cycles.front().getNumChannels());
    const int length = cycles.front().getNumSamples();
    // The first cycle sets the length and channel count for all. Longer cycles are cut and shorter
    // ones are padded with the zeros from the clear.
    juce::AudioBuffer<float> all (channels, (int) cycles.size() * length);
    all.clear();

    for (size_t k = 0; k < cycles.size(); ++k)
        for (int c = 0; c < juce::jmin (channels, cycles[k].getNumChannels()); ++c)
            all.copyFrom (c, (int) k * length, cycles[k], c, 0, juce::jmin (length, cycles[k].getNumSamples()));

    juce::FlacAudioFormat flac;
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    // The writer lives only as long as this statement. Its destructor completes the FLAC data and
    // deletes the stream, so the block is finished by the return; without a writer the stream is
    // still ours to delete.
    if (std::unique_ptr<juce::AudioFormatWriter> writer { flac.createWriterFor (output, rate, (unsigned int) channels, 24, {}, 8) })
        writer->writeFromAudioSampleBuffer (all, 0, all.getNumSamples());
    else
        delete output;

    return block;
}

void WavetableCycleSet::applyPostFX (const std::vector<WavetablePostFXProcessor>& processors)
{
    const auto n = cycles.size();

    if (! processors.empty() && n > 0)
    {
        for (size_t k = 0; k < n; ++k)
        {
            // Spreads the cycles evenly over 0 ... 1: five cycles get 0, 0.25, 0.5, 0.75 and 1,
            // and a single one gets 0, which avoids a division by zero.
            const double position = n == 1 ? 0.0 : (double) k / (double) (n - 1);
            auto& cycle = cycles[k];

            // The processors run in list order, each on the output of the one before.
            for (const auto& p : processors)
            {
                if (! p.function)
                    continue;

                const double value = p.getValue (position);

                for (int c = 0; c < cycle.getNumChannels(); ++c)
                    p.function (cycle.getWritePointer (c), cycle.getNumSamples(), value);
            }
        }
    }

    // The normalisation also runs without processors. One peak is taken over all cycles, so their
    // loudness relative to each other survives: a peak of 0.5 doubles every cycle.
    float peak = 0.0f;

    for (const auto& cycle : cycles)
        if (! cycle.hasBeenCleared())
            for (int c = 0; c < cycle.getNumChannels(); ++c)
                peak = juce::jmax (peak, cycle.getMagnitude (c, 0, cycle.getNumSamples()));

    // A silent set has no usable gain, and an infinite peak would give a gain of zero.
    if (peak == 0.0f || ! std::isfinite (peak))
        return;

    const float gain = 1.0f / peak;

    if (gain == 1.0f)
        return;

    for (auto& cycle : cycles)
        if (! cycle.hasBeenCleared())
            cycle.applyGain (gain);
}

// Rounds the samples per cycle up to a power of two between 128 and 2048: 300 samples give 512,
// 100 give 128 and 5000 are capped at 2048. Higher roots thus get shorter tables.
int WavetableCycleSet::getTableSizeForRoot (int rootNote, double rate)
{
    const auto samplesPerCycle = std::floor (rate / WavetableSound::getFrequencyForNote (rootNote));
    const auto e = samplesPerCycle >= 1.0 ? (int) std::ceil (std::log2 (samplesPerCycle)) : 0;
    return 1 << juce::jlimit (7, 11, e);
}

void WavetableCycleSet::bandLimitCycle (const float* source, float* destination, int count, int rootNote, double limitFrequency)
{
    // The transform handles only powers of two, so cycles of other lengths are copied without band
    // limiting.
    if (count < 2 || ! juce::isPowerOfTwo (count))
    {
        juce::FloatVectorOperations::copy (destination, source, count);
        return;
    }

    juce::dsp::FFT fft (juce::roundToInt (std::log2 ((double) count)));
    std::vector<juce::dsp::Complex<float>> in ((size_t) count), out ((size_t) count);

    for (int i = 0; i < count; ++i)
        in[(size_t) i] = { source[i], 0.0f };

    fft.perform (in.data(), out.data(), false);

    const double f = WavetableSound::getFrequencyForNote (rootNote);
    const auto h = (juce::int64) (limitFrequency / f);
    // Half the harmonics below the limit remain, so with the sample rate as the limit they end at
    // half of it. For a 100 Hz root at 44100, h is 441 and g is 220; a cycle of 2048 then loses
    // bins 220 to 1828, while one of 256 has no harmonics that high and stays as it is.
    const auto g = h / 2;

    // Harmonic g and everything above it go, with their mirror images: bins g ... count - g.
    // (Keeping bin count - g, the mirror of harmonic g, would leave half of that harmonic as
    // a complex, one-sided remainder.)
    if (g < (juce::int64) count - g)
        for (auto k = juce::jmax ((juce::int64) 0, g); k <= (juce::int64) count - g && k < count; ++k)
            out[(size_t) k] = {};

    fft.perform (out.data(), in.data(), true);

    // Bins were cleared in mirrored pairs, so the imaginary parts hold nothing but rounding
    // errors.
    for (int i = 0; i < count; ++i)
        destination[i] = in[(size_t) i].real();
}

juce::Result WavetableCycleSet::renderMipMaps (int mipMapSize, bool reversed, bool dynamicPhase)
{
    if (mipMapSize < 1)
        return juce::Result::fail ("MipMapSize must be 1 at least (it is " + juce::String (mipMapSize) + ")");

    // From 256 on, the first root would be 128 or more and no level would be rendered, so this
    // ends early and still reports success.
    if (mipMapSize > 255 || cycles.empty())
        return juce::Result::ok();

    const int n = (int) cycles.size();
    const int half = mipMapSize / 2;
    const int channels = juce::jlimit (1, 2, numChannels);

    // The root sits in the middle of its range: a size of 12 gives roots 6, 18, 30 and so on, for
    // keys 0 to 11, 12 to 23 and 24 to 35.
    for (int root = half; root < 128; root += mipMapSize)
    {
        const int T = getTableSizeForRoot (root, sampleRate);
        juce::AudioBuffer<float> level (channels, n * T);
        level.clear();

        for (int k = 0; k < n; ++k)
        {
            const auto& cycle = cycles[(size_t) k];
            const int L = cycle.getNumSamples();

            // An empty cycle keeps its slot, filled with the zeros from the clear, so the later
            // cycles stay at k * T.
            if (L < 1)
                continue;

            const double ratio = (double) L / (double) T;
            const int cycleChannels = cycle.getNumChannels() == 2 && channels == 2 ? 2 : 1;

            for (int c = 0; c < cycleChannels; ++c)
            {
                if (L == T)
                {
                    level.copyFrom (c, k * T, cycle, c, 0, T);
                    continue;
                }

                std::vector<float> limited ((size_t) L);

                // Only a clear reduction is filtered: 2048 samples into 1024 have a ratio of 2 and
                // would fold high harmonics back, whereas a ratio up to 1.5 is resampled directly.
                if (ratio > 1.5)
                    bandLimitCycle (cycle.getReadPointer (c), limited.data(), L, root, sampleRate);
                else
                    juce::FloatVectorOperations::copy (limited.data(), cycle.getReadPointer (c), L);

                // Three copies in a row give the interpolator real neighbours on both sides of the
                // middle one, so the finished table joins up when it loops.
                std::vector<float> tripled ((size_t) L * 3);

                for (int r = 0; r < 3; ++r)
                    std::copy (limited.begin(), limited.end(), tripled.begin() + (ptrdiff_t) r * L);

                std::vector<float> resampled ((size_t) T * 3);
                juce::LagrangeInterpolator interpolator;
                interpolator.process (ratio, tripled.data(), resampled.data(), T * 3, L * 3, 0);

                // The Lagrange interpolator lags by two input samples, which are 2 / ratio output
                // samples: one at a ratio of 2, four at 0.5. Skipping them keeps the phase, and
                // the limit of T keeps the copy inside the third repetition.
                const int offset = juce::jlimit (0, T, juce::roundToInt (2.0 / ratio));
                level.copyFrom (c, k * T, resampled.data() + T + offset, T);
            }
        }

        juce::ValueTree child ("wavetable");
        child.setProperty (SamplePropertyIds::LoKey, root - half, nullptr);
        // With a size of 1, half is 0 and the upper key would fall below the lower one; the
        // maximum makes it a range of one key.
        child.setProperty (SamplePropertyIds::HiKey, juce::jmax (root - half, root + half - 1), nullptr);
        child.setProperty (SamplePropertyIds::Root, root, nullptr);
        child.setProperty ("amount", n, nullptr);
        child.setProperty ("sampleRate", sampleRate, nullptr);
        child.setProperty ("reversed", reversed, nullptr);
        child.setProperty ("dynamic_phase", dynamicPhase, nullptr);
        child.setProperty ("useCompression", false, nullptr);

        for (int c = 0; c < channels; ++c)
        {
            // Raw little-endian 32-bit floats.
            juce::MemoryBlock data ((size_t) n * (size_t) T * sizeof (float));
            auto* dest = static_cast<char*> (data.getData());
            const float* src = level.getReadPointer (c);

            for (int i = 0; i < n * T; ++i)
            {
                juce::uint32 bits;
                // Copying the bits with memcpy avoids reading a float through an integer pointer,
                // which C++ does not allow.
                std::memcpy (&bits, src + i, sizeof (bits));
                bits = juce::ByteOrder::swapIfBigEndian (bits);
                std::memcpy (dest + (size_t) i * sizeof (bits), &bits, sizeof (bits));
            }

            // The second channel has its own property, which exists only for stereo sets.
            child.setProperty (c == 0 ? "data" : "data1", juce::var (std::move (data)), nullptr);
        }

        // Levels are added to whatever wavetableData already holds, so a second call appends
        // another set instead of replacing the first.
        wavetableData.appendChild (child, nullptr);
    }

    return juce::Result::ok();
}

} // namespace kobu
