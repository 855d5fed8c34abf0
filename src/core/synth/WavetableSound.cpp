/*
 * Builds playable wavetable sounds from the children of a value tree. create() fetches each
 * channel through decodeTableData(), refuses sizes that a voice could not read, copies the samples
 * into one buffer and then derives the note range, the peak of every table and the frequency
 * limits. It ends with setPlaybackSampleRate(), which needs the table size and the root note to
 * work out the read increment, so both must be set by then.
 */
#include "core/synth/WavetableSound.h"

#include "identifiers/SharedIdentifiers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace kobu
{

namespace wavetableSoundHelpers
{
    // The names reversed, sampleRate and dynamicPhase are also members of WavetableSound and are
    // hidden by them inside its methods, so create() qualifies these three.
    const juce::Identifier amount ("amount");
    const juce::Identifier sampleRate ("sampleRate");
    const juce::Identifier reversed ("reversed");
    const juce::Identifier dynamicPhase ("dynamic_phase");
    const juce::Identifier useCompression ("useCompression");
    const juce::Identifier noteNumber ("noteNumber");
    const juce::Identifier data ("data");
    const juce::Identifier data1 ("data1");

    // Counts the bytes as stored, so a FLAC channel counts with its compressed size; a property
    // that is missing or not binary counts as 0.
    juce::int64 getBinarySize (const juce::ValueTree& child, const juce::Identifier& id)
    {
        if (auto* block = child.getProperty (id).getBinaryData())
            return (juce::int64) block->getSize();

        return 0;
    }
} // namespace wavetableSoundHelpers

double WavetableSound::getFrequencyForNote (double note) noexcept
{
    // Twelve notes double the frequency: note 69 gives 440 Hz, 81 gives 880 Hz.
    return 440.0 * std::exp2 ((note - 69.0) / 12.0);
}

juce::MemoryBlock WavetableSound::decodeTableData (const juce::ValueTree& child, int channel)
{
    using namespace wavetableSoundHelpers;

    auto* stored = child.getProperty (channel == 0 ? data : data1).getBinaryData();

    if (stored == nullptr)
        return {};

    juce::MemoryBlock copy (*stored);

    if (! (bool) child.getProperty (useCompression, false))
        return copy;

    juce::FlacAudioFormat flac;
    // The stream reads the block in place (false), so copy must outlive the reader; true deletes
    // the stream if it cannot be opened.
    std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::MemoryInputStream (copy, false), true));

    // The length is checked before it is cast to int and sizes a buffer.
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples <= 0
        || reader->lengthInSamples > maxNumSamples)
        return {};

    const auto numSamples = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> decoded ((int) reader->numChannels, numSamples);

    if (! reader->read (&decoded, 0, numSamples, 0, true, true))
        return {};

    // Only the stream's first channel is kept: a stereo sound stores its second channel as a
    // stream of its own.
    juce::MemoryBlock result ((size_t) numSamples * sizeof (float));
    juce::FloatVectorOperations::copy (static_cast<float*> (result.getData()), decoded.getReadPointer (0), numSamples);
    return result;
}

WavetableSound* WavetableSound::create (const juce::ValueTree& child, double playbackRate, juce::String& errorMessage)
{
    using namespace wavetableSoundHelpers;

    std::unique_ptr<WavetableSound> s (new WavetableSound());

    s->stereo = child.hasProperty (data1);
    s->reversed = (float) (int) child.getProperty (wavetableSoundHelpers::reversed, false);

    const auto channel0 = decodeTableData (child, 0);
    const auto numSamples = (juce::int64) (channel0.getSize() / sizeof (float));

    if (numSamples <= 0 || numSamples > maxNumSamples)
    {
        errorMessage = "The wavetable holds no samples";
        return nullptr;
    }

    const int n = (int) numSamples;
    const int numChannels = s->stereo ? 2 : 1;
    juce::MemoryBlock channel1;

    if (s->stereo)
    {
        channel1 = decodeTableData (child, 1);

        // A second channel shorter than the first would be read past its end.
        if ((juce::int64) (channel1.getSize() / sizeof (float)) < numSamples)
        {
            errorMessage = "The second channel of the wavetable is shorter than the first";
            return nullptr;
        }
    }

    // The division drops a remainder: 131072 samples in 64 tables give 2048 each, while 130
    // samples give 2 each and the last 2 belong to no table. A count below 1 gives size 0, which
    // is refused below.
    const int numTables = (int) child.getProperty (amount, 64);
    const int tableSize = numTables >= 1 ? n / numTables : 0;

    // The voices wrap read positions with tableSize - 1 as a mask.
    if (tableSize < 1 || ! juce::isPowerOfTwo (tableSize))
    {
        errorMessage = "The wavetable's table size " + juce::String (tableSize) + " (" + juce::String (n)
                       + " samples in " + juce::String (numTables) + " tables) is not a power of two";
        return nullptr;
    }

    s->wavetables.setSize (numChannels, n);
    s->memoryUsage = (juce::int64) numChannels * numSamples * (juce::int64) sizeof (float);
    s->storageSize = getBinarySize (child, data) + (s->stereo ? getBinarySize (child, data1) : 0);

    s->wavetables.copyFrom (0, 0, static_cast<const float*> (channel0.getData()), n);

    if (s->stereo)
        s->wavetables.copyFrom (1, 0, static_cast<const float*> (channel1.getData()), n);

    s->numTables = numTables;
    s->sampleRate = (double) child.getProperty (wavetableSoundHelpers::sampleRate, 48000.0);

    const auto& rootId = SamplePropertyIds::Root;
    s->rootNote = child.hasProperty (rootId) ? (int) child.getProperty (rootId) : (int) child.getProperty (noteNumber, 0);
    s->rootNote = juce::jlimit (0, 127, s->rootNote);
    // The root is set first and the key range only adds bits, so noteRange is never empty when the
    // lowest and highest notes are looked up below.
    s->noteRange.setBit (s->rootNote);

    s->dynamicPhase = (bool) child.getProperty (wavetableSoundHelpers::dynamicPhase, false);

    if (child.hasProperty (SamplePropertyIds::LoKey))
    {
        const int lo = juce::jlimit (0, 127, (int) child.getProperty (SamplePropertyIds::LoKey));
        const int hi = juce::jlimit (0, 127, (int) child.getProperty (SamplePropertyIds::HiKey, 0));

        // LoKey 60 and HiKey 71 add 12 notes. A reversed range, or a missing HiKey with LoKey
        // above 0, adds none.
        if (hi >= lo)
            s->noteRange.setRange (lo, hi - lo + 1, true);
    }

    s->tableSize = tableSize;
    s->silentTable.setSize (1, tableSize);
    s->silentTable.clear();

    s->tableMaximum = 0.0f;
    s->tablePeaks.insertMultiple (0, 0.0f, numTables);

    for (int k = 0; k < numTables; ++k)
    {
        float peak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            peak = juce::jmax (peak, s->wavetables.getMagnitude (c, k * tableSize, tableSize));

        s->tablePeaks.set (k, peak);

        if (peak != 0.0f && peak > s->tableMaximum)
            s->tableMaximum = peak;
    }

    s->maximumLevel = 1.0f;
    s->lowestFrequency = getFrequencyForNote (s->noteRange.findNextSetBit (0));
    s->highestFrequency = juce::jmax (getFrequencyForNote (s->noteRange.getHighestBit()), s->lowestFrequency);

    s->setPlaybackSampleRate (playbackRate);
    return s.release();
}

bool WavetableSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber >= 0 && midiNoteNumber <= noteRange.getHighestBit() && noteRange[midiNoteNumber];
}

const float* WavetableSound::getWaveTableData (int channel) const noexcept
{
    // Clamping lets a caller ask a mono sound for channel 1 and get channel 0.
    return wavetables.getReadPointer (juce::jlimit (0, wavetables.getNumChannels() - 1, channel));
}

void WavetableSound::setPlaybackSampleRate (double newRate) noexcept
{
    if (newRate <= 0.0)
        return;

    playbackSampleRate = newRate;
    // The inner division gives the output samples per cycle of the root. With tables of 2048, a
    // rate of 48000 and root 69 that is about 109.1, so a voice steps about 18.77 table samples
    // per output sample.
    pitchRatio = (double) tableSize / (newRate / getFrequencyForNote (rootNote));
}

} // namespace kobu
