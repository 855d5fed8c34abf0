/*
 * Turns an editable curve into a vector of converted values and looks them up by playback
 * position. An edit reaches onComplexDataEvent(), which stores the text in the sound and starts a
 * timer that rebuilds the values; a text from elsewhere enters through restoreIfChanged() and
 * rebuilds at once. A rebuild prepares its vector without the lock and takes the write lock only
 * for the swap, while getValueAt() reads under the same lock. The sample length, the sample range
 * and the loop come from the sound.
 */
#include "modules/sampler/EnvelopeTable.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/SamplerSoundReader.h"

#include <cmath>

namespace kobu
{

ModulatorSamplerSound::EnvelopeTable::EnvelopeTable (ModulatorSamplerSound& owner, Type t, const juce::String& text)
    : sound (owner),
      type (t),
      table (new SampleLookupTable())
{
    table->setUndoManager (sound.undoManager);
    table->addEventListener (this);

    if (auto* mc = sound.getMainController())
        table->setGlobalUIUpdater (mc->getGlobalUIUpdater());

    table->restoreData (text);

    switch (type)
    {
        case Gain:      table->setYTextConverter (gainTableValueToText); break;
        case Pitch:     table->setYTextConverter (pitchTableValueToText); break;
        case LowPass:   table->setYTextConverter (lowPassTableValueToText); break;
        case numTypes:  break;
    }

    // Drawn around the value that changes nothing: unity gain and pitch in the middle, the
    // open filter at the top.
    table->setDisplayBaseLine (type == LowPass ? 1.0f : 0.5f);
    table->fillLookupTable();
    rebuildLookupValues();
}

ModulatorSamplerSound::EnvelopeTable::~EnvelopeTable()
{
    stopTimer();

    // The write lock waits until a reader inside getValueAt() has left before the values are
    // cleared.
    ReadWriteSpinLock::ScopedWriteLock sl (lock);
    table->removeEventListener (this);
    values.clear();
    thumbnail = nullptr;
}

void ModulatorSamplerSound::EnvelopeTable::setThumbnail (ThumbnailSink* newThumbnail)
{
    // The current sample is handed over right away, since the next rebuild may be a long time off.
    thumbnail = newThumbnail;
    updateThumbnail();
}

void ModulatorSamplerSound::EnvelopeTable::updateThumbnail()
{
    if (thumbnail == nullptr)
        return;

    // A reader of its own for the thumbnail, which keeps the sound it reads alive. Held in a
    // shared box, so that a call posted to the message thread can hand it over (or free it
    // when the call never runs).
    auto reader = std::make_shared<std::unique_ptr<SamplerSoundReader>> (SamplerSoundReader::create (sound.getReferenceToSound (0)));
    juce::WeakReference<ThumbnailSink> target (thumbnail.get());

    auto give = [target, reader]
    {
        if (auto* t = target.get())
        {
            // The length is read before release(), which empties the box. Without a reader the
            // thumbnail receives null and -1.
            const auto length = *reader != nullptr ? (*reader)->lengthInSamples : (juce::int64) -1;
            t->setReader (reader->release(), length);
        }
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        give();
    else
        juce::MessageManager::callAsync (std::move (give));
}

juce::Identifier ModulatorSamplerSound::EnvelopeTable::getPropertyId (Type t)
{
    switch (t)
    {
        case Pitch:     return SamplePropertyIds::PitchTable;
        case LowPass:   return SamplePropertyIds::LowPassTable;
        case Gain:
        case numTypes:  break;
    }

    return SamplePropertyIds::GainTable;
}

float ModulatorSamplerSound::EnvelopeTable::convertValue (Type t, float v) noexcept
{
    switch (t)
    {
        // Table value 0 gives 2^(-1/12), about 0.944, 0.5 gives exactly 1 and 1 gives about 1.059.
        case Pitch:     return (float) std::exp2 ((2.0 * (double) v - 1.0) / 12.0);
        // The fifth root spreads the low frequencies over most of the curve: 0.5 gives about 2,589
        // Hz, and only 1 reaches 20,000 Hz.
        case LowPass:   return (float) ((1.0 - std::pow (1.0 - (double) v, 0.2)) * 20000.0);
        case Gain:
        case numTypes:  break;
    }

    return 2.0f * v;
}

juce::String ModulatorSamplerSound::EnvelopeTable::gainTableValueToText (float x)
{
    // The same factor as in convertValue(): 0.25 is a gain of 0.5 and reads "-6.0dB". A gain of 0
    // has no logarithm, so it shows the floor of -100 dB.
    const double g = 2.0 * (double) x;
    const double dB = g > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (g)) : -100.0;
    return juce::String (dB, 1) + "dB";
}

juce::String ModulatorSamplerSound::EnvelopeTable::pitchTableValueToText (float x)
{
    // The exponent of the pitch factor in cents: 0.75 reads "50 ct".
    return juce::String (juce::roundToInt ((2.0 * (double) x - 1.0) * 100.0)) + " ct";
}

juce::String ModulatorSamplerSound::EnvelopeTable::lowPassTableValueToText (float x)
{
    const double f = (double) convertValue (LowPass, x);

    if (f > 1000.0)
        return juce::String (f / 1000.0, 1) + " kHz";

    return juce::String (juce::roundToInt (f)) + " Hz";
}

//==============================================================================
void ModulatorSamplerSound::EnvelopeTable::rebuildLookupValues()
{
    const int length = juce::jmax (0, sound.getFirstMicLength());
    // At least one value exists, even for an empty sample. A length of 100 gives 100 / 32 + 1 = 4
    // values.
    const int n = length / samplesPerValue + 1;

    int start = sound.getPropertyValueWithDefault (SamplePropertyIds::SampleStart);
    const int end = sound.getPropertyValueWithDefault (SamplePropertyIds::SampleEnd);

    if (start > end)
        start = end;

    // Built aside and swapped in: readers are kept out only for the swap.
    std::vector<float> newValues ((size_t) n, 1.0f);

    if (n > 1)
    {
        // The curve is spread over all values but the last, which repeats its neighbour: with 4
        // values the table fills 3 and the fourth copies the third. Positions in the incomplete
        // block at the end thus find a value.
        table->fillExternalLookupTable (newValues.data(), n - 1);
        newValues[(size_t) n - 1] = newValues[(size_t) n - 2];
    }
    else
    {
        table->fillExternalLookupTable (newValues.data(), 1);
    }

    for (auto& v : newValues)
        v = convertValue (type, v);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        // The old values end up in newValues and are freed when the method returns, after the lock
        // has been released.
        values.swap (newValues);
        numElements = n;
        sampleRange = { start, end };
    }

    ++numRebuilds;
    updateThumbnail();
}

std::vector<float> ModulatorSamplerSound::EnvelopeTable::getValues() const
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return values;
}

float ModulatorSamplerSound::EnvelopeTable::getValueAt (double x) const noexcept
{
    // Only a rebuild of the values makes the voice give up (1.0); readers share them.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    // An x that is not finite must be caught here, since it could not be rounded to an index
    // below.
    if (! sl.isLocked() || numElements <= 0 || values.empty() || ! std::isfinite (x))
        return 1.0f;

    // x counts from the sample start while the values cover the whole file, so the start is added.
    const double s = (double) sampleRange.getStart();
    double position = s + x;

    if (auto* first = sound.getReferenceToSound (0))
    {
        const double loopStart = (double) first->getLoopStart();
        const double loopLength = (double) first->getLoopEnd() - loopStart;

        // Past the loop start the voice plays inside the loop. Positions count from the
        // sample start, the loop from the file's start: wrap the position in the file.
        if (first->isLoopEnabled() && loopLength > 0.0 && x > loopStart - s)
        {
            double y = s + x - loopStart;

            if (y < 0.0)
                y = loopLength - std::fmod (-y, loopLength);

            // With a sample start of 100, a loop from 1000 to 1400 and x = 1500, the voice is 600
            // samples past the loop start. 600 modulo 400 leaves 200, so the position in the file
            // is 1200.
            position = std::fmod (y, loopLength) + loopStart;
        }
    }

    // Takes the nearest value without interpolating: position 1200 gives 37.5 and so index 38.
    // Positions outside the sample get the first or the last value.
    const int index = juce::jlimit (0, juce::jmin (numElements, (int) values.size()) - 1,
                                    (int) std::lround (position / (double) samplesPerValue));
    return values[(size_t) index];
}

//==============================================================================
void ModulatorSamplerSound::EnvelopeTable::restoreIfChanged (const juce::String& text)
{
    // onComplexDataEvent() writes the curve's own text into the property. Comparing the texts
    // keeps that write from restoring the curve and rebuilding a second time.
    if (text == table->exportData())
        return;

    if (table->restoreData (text))
        rebuildLookupValues();
}

void ModulatorSamplerSound::EnvelopeTable::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType t, juce::var)
{
    // A moved display position is not an edit, so it must neither write the property nor cause a
    // rebuild.
    if (t == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        return;

    sound.setSampleProperty (getPropertyId (type), table->exportData(), true);
    // Starting a running timer begins the delay again: edits at 0, 100 and 150 ms lead to one
    // rebuild, at about 350 ms.
    startTimer (rebuildDelayMs);
}

void ModulatorSamplerSound::EnvelopeTable::timerCallback()
{
    // JUCE timers repeat until stopped, and one rebuild per series of edits is enough.
    stopTimer();
    rebuildLookupValues();
}

} // namespace kobu
