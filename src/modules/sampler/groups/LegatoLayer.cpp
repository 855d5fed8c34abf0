/*
 * Turns overlapping notes into a transition: an interval sample followed by the delayed sustain
 * sample. handleEvent() tracks the held note and selects its group, then onSoundsCollected() fades
 * the old voices and writes start values for the new ones, using the notes that handleEvent()
 * stored. The timing rests on a table of zero crossings per sound, which is built aside and
 * swapped in under the manager's state lock.
 */
#include "modules/sampler/groups/LegatoLayer.h"

#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/ModulatorSamplerVoice.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

ComplexGroupManager::LegatoLayer::LegatoLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                                               const juce::StringArray& groupTokens, int layerFlags)
    : Layer (tree, id, Legato, groupTokens, layerFlags),
      manager (m),
      crossings (std::make_unique<CrossingMap>())
{
    // The groups are the notes from the first to the last note that the sounds cover.
    juce::BigInteger notes;

    // The tokens passed in only supply the ends of the range. The layer's own list is then
    // refilled with one token per note, so "60" and "64" give five tokens and the groups 1 to 5.
    if (! groupTokens.isEmpty())
        for (int n = juce::jmax (0, groupTokens[0].getIntValue()); n <= juce::jmin (127, groupTokens[groupTokens.size() - 1].getIntValue()); ++n)
            notes.setBit (n);

    noteSetEmpty = notes.isZero();
    uint8_t group = 0;

    tokens.clear();

    for (int n = 0; n < 128; ++n)
    {
        keyToGroup[(size_t) n] = notes[n] ? ++group : (uint8_t) 0;

        if (notes[n])
            tokens.add (juce::String (n));
    }

    // Has to follow the refilled list, not the one given to the base class.
    numGroups = (uint8_t) tokens.size();
}

ComplexGroupManager::LegatoLayer::~LegatoLayer() = default;

//==============================================================================
std::vector<int> ComplexGroupManager::LegatoLayer::findCrossings (const float* samples, int numSamples)
{
    std::vector<int> result;

    if (numSamples < 2)
        return result;

    // A first sample of exactly 0 counts as not positive, so { 0, 0.5 } has a crossing at 1. Later
    // zeros count as positive: { -0.2, 0, 0.3, -0.1, 0.1 } gives 1 and 4.
    bool positive = samples[0] > 0.0f;

    for (int i = 1; i < numSamples; ++i)
    {
        if (! positive && samples[i] >= 0.0f)
            result.push_back (i);

        positive = samples[i] >= 0.0f;
    }

    return result;
}

int ComplexGroupManager::LegatoLayer::roundToBlock (int value) noexcept
{
    constexpr int maxValue = 0x3fffffff;
    value = juce::jlimit (0, maxValue, value);
    const int remainder = value % 8;
    // 12 leaves a remainder of 4 and becomes 8, 13 leaves 5 and becomes 16. Rounding up can pass
    // maxValue, hence the second limit below.
    value = remainder >= 5 ? value + (8 - remainder) : value - remainder;
    return juce::jlimit (0, maxValue, value);
}

int ComplexGroupManager::LegatoLayer::getIntervalEnd (const std::vector<int>& z, double fadeSeconds, double sampleRate) noexcept
{
    if (z.empty())
        return 0;

    // The binary search needs ascending positions, as findCrossings() delivers them. With the last
    // crossing at 48000, a fade of 0.05 s and a rate of 44100 the threshold is 43590, which leaves
    // room for two fades. In a short sample the threshold turns negative and the first crossing is
    // taken.
    const double threshold = (double) z.back() - 2.0 * fadeSeconds * sampleRate;
    const auto it = std::lower_bound (z.begin(), z.end(), (int) std::ceil (threshold));
    return it != z.end() ? *it : 0;
}

void ComplexGroupManager::LegatoLayer::setZeroCrossings (const SynthSoundWithBitmask* sound, std::vector<int> positions, double sampleRate)
{
    // The copy is made before the lock is taken, so the lock covers just the pointer swap. The old
    // table is freed after the lock is released, because newMap is declared first and destroyed
    // last.
    auto newMap = std::make_unique<CrossingMap> (*crossings);
    (*newMap)[sound] = { std::move (positions), sampleRate };

    ReadWriteSpinLock::ScopedWriteLock sl (manager.getStateLock());
    crossings.swap (newMap);
}

void ComplexGroupManager::LegatoLayer::findZeroCrossings()
{
    auto newMap = std::make_unique<CrossingMap>();

    manager.forEachSound ([&newMap] (SynthSoundWithBitmask& sound)
    {
        auto* s = dynamic_cast<ModulatorSamplerSound*> (&sound);
        auto* mic = s != nullptr ? s->getReferenceToSound (0) : nullptr;

        // Sounds that are skipped here or have no usable length get no entry, and findInfo()
        // returns null for them.
        if (mic == nullptr)
            return;

        auto& reader = mic->getFileReader();
        reader.openReaders();

        // The scan reads the whole sample once: the file is closed again afterwards, unless a
        // voice streams from it.
        const juce::ScopeGuard closeFile { [&reader] { reader.closeFileHandles (true); } };

        const int n = mic->getSampleLength();

        if (n <= 0 || n == StreamingSamplerSound::unknownLength)
            return;

        // Monolith data is read in the buffer's non-float format and converted below. Both
        // branches leave channel 0 as floats in data; a second channel is not scanned.
        const bool isFloat = ! reader.isMonolith();
        mavo::MavoSampleBuffer buffer (isFloat, reader.isStereo() ? 2 : 1, n);
        reader.readFromDisk (buffer, 0, n, mic->getSampleStart(), false);

        juce::HeapBlock<float> data ((size_t) n);

        if (isFloat)
        {
            juce::FloatVectorOperations::copy (data.get(), buffer.getFloatBuffer().getReadPointer (0), n);
        }
        else
        {
            float* channels[1] = { data.get() };
            buffer.convertToFloat (channels, 1, 0, n);
        }

        (*newMap)[s] = { findCrossings (data.get(), n), mic->getSampleRate() };
    });

    // The whole table is replaced, so entries of sounds that are gone vanish with it. Until the
    // swap, lookups keep using the old table.
    ReadWriteSpinLock::ScopedWriteLock sl (manager.getStateLock());
    crossings.swap (newMap);
}

void ComplexGroupManager::LegatoLayer::onRebuild (ComplexGroupManager&)
{
    findZeroCrossings();
}

const ComplexGroupManager::LegatoLayer::SoundInfo* ComplexGroupManager::LegatoLayer::findInfo (const SynthSoundWithBitmask* sound) const noexcept
{
    // A sound that was not scanned counts as one without crossings.
    const auto it = crossings->find (sound);
    // Points into the current table, so the result must not be kept across a swap.
    return it != crossings->end() ? &it->second : nullptr;
}

//==============================================================================
void ComplexGroupManager::LegatoLayer::handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept
{
    const int key = e.getNoteNumber() + e.getTransposeAmount();

    // Keys outside the range change neither the layer value nor the held note.
    if (noteSetEmpty || getGroupForKey (key) == 0)
        return;

    if (e.isNoteOn())
    {
        // Without a held note (the first note of a phrase) there is no interval to play, even
        // when the legato notes start at key 0.
        const auto g = currentNoteOn.isEmpty() ? (uint8_t) 0
                                               : getGroupForKey (currentNoteOn.getNoteNumber() + currentNoteOn.getTransposeAmount());

        // The group comes from the note held so far, so it must be read before currentNoteOn is
        // replaced. In a range from 60 to 64, pressing 62 while 60 is held selects group 1, that
        // of key 60.
        m.setLayerValue (layerIndex, g != 0 ? g : ignoreValue, juce::sendNotificationAsync);
        previousNoteOn = currentNoteOn;
        currentNoteOn = e;
    }
    else if (e.isNoteOff() && e.getEventId() == currentNoteOn.getEventId())
    {
        // Only the release of the newest note ends the phrase. Older keys that are still down are
        // forgotten then, and the next note starts without an interval.
        currentNoteOn = {};
        previousNoteOn = {};
        m.setLayerValue (layerIndex, ignoreValue, juce::sendNotificationAsync);
    }
}

void ComplexGroupManager::LegatoLayer::resetState (ComplexGroupManager&) noexcept
{
    currentNoteOn = {};
    previousNoteOn = {};
}

// Works in three passes: find the end of the interval, fade the old voices and read their phase,
// then write start values for interval and sustain sounds. The order matters, since the last pass
// needs both the end and the phase.
void ComplexGroupManager::LegatoLayer::onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept
{
    int intervalEnd = 0;
    bool found = false;

    for (auto* s : sounds)
    {
        auto* sound = static_cast<SynthSoundWithBitmask*> (s);

        if (getSoundValue (sound->getBitmask()) == ignoreValue)
            continue;

        found = true;

        // If several interval sounds have crossings, the last one sets the end.
        if (auto* info = findInfo (sound); info != nullptr && ! info->crossings.empty())
            intervalEnd = getIntervalEnd (info->crossings, fadeTime, info->sampleRate);
    }

    if (sounds.isEmpty() || ! found)
    {
        // Without an interval the sustain sounds must not inherit the delay and offset of an
        // earlier transition.
        m.clearGroupStartValues (layerIndex, ignoreValue);
        return;
    }

    // Every voice of the note the transition leaves fades out; the first one that lies past
    // a crossing sets the phase of the interval.
    int phase = 0;

    m.forEachActiveVoice ([&] (ModulatorSynthVoice& v)
    {
        if (previousNoteOn.isEmpty() || v.getCurrentEvent().getEventId() != previousNoteOn.getEventId())
            return;

        auto* sound = getVoiceSound (v);
        int position = sound != nullptr ? (int) v.getUptime() : 0;

        if (auto* ss = dynamic_cast<ModulatorSamplerSound*> (sound))
        {
            if (auto* mic = ss->getReferenceToSound (0))
            {
                const int loopLength = mic->getLoopEnd() - mic->getLoopStart();

                // The uptime keeps counting while the voice loops, so it is folded back into the
                // loop: with a loop from 1000 to 3000, an uptime of 5500 becomes 1000 + 4500 %
                // 2000 = 1500.
                if (mic->isLoopEnabled() && position >= mic->getLoopEnd() && loopLength != 0)
                    position = mic->getLoopStart() + (position - mic->getLoopStart()) % loopLength;
            }
        }

        fadeOutVoice (v, fadeTime);

        // A phase of 0 counts as not found yet, so the next matching voice may still set it.
        if (phase != 0)
            return;

        if (auto* info = findInfo (sound))
        {
            const auto& z = info->crossings;
            const auto after = std::upper_bound (z.begin(), z.end(), position);

            // The phase is the distance from the last crossing at or before the position:
            // crossings at 300 and 500 and position 340 give 40. Past the last crossing it stays
            // 0.
            if (after != z.end())
                phase = position - (after == z.begin() ? 0 : *(after - 1));
        }
    });

    // Only the part after the phase is rounded: an end of 1005 and a phase of 40 leave 965, which
    // becomes 968, and the fixed length is 1008.
    const int length = roundToBlock (intervalEnd - phase);
    const int fixedLength = length + phase;
    const double hostRate = m.getProcessSpecs().sampleRate;

    for (auto* s : sounds)
    {
        auto* sound = static_cast<SynthSoundWithBitmask*> (s);
        const auto v = getSoundValue (sound->getBitmask());

        if (v != ignoreValue)
        {
            m.setGroupStartValue (0.0, DelayIndex, layerIndex, v);
            m.setGroupStartValue ((double) phase, StartOffsetIndex, layerIndex, v);
            m.setGroupStartValue (fadeTime, FadeInIndex, layerIndex, v);
            m.setGroupStartValue ((double) fixedLength, FixedLengthIndex, layerIndex, v);
            continue;
        }

        const auto* info = findInfo (sound);
        const double rate = info != nullptr && info->sampleRate > 0.0 ? info->sampleRate : hostRate;
        int rootNote = currentNoteOn.getNoteNumber();

        if (auto* ss = dynamic_cast<ModulatorSamplerSound*> (sound))
            rootNote = ss->getRootNote();

        const double pitch = std::pow (2.0, (double) (currentNoteOn.getNoteNumber() + currentNoteOn.getTransposeAmount() - rootNote) / 12.0);
        // Sample positions per output sample: a 96000 Hz sample at a host rate of 48000, played an
        // octave above its root, gives 2 * 2 = 4.
        const double ratio = hostRate > 0.0 ? (rate / hostRate) * pitch : pitch;
        // The wait of the sustain sound, split into a delay in steps of 8 and a start offset that
        // makes up the difference, so that delay minus offset is w. For w = 100 the delay is 104
        // and the offset 4; for w = 102 they are 104 and 2.
        const int w = (int) std::nearbyint ((double) intervalEnd / ratio) - phase;
        const int blockStart = roundToBlock (w);
        const int excess = w - blockStart;

        m.setGroupStartValue ((double) (excess > 0 ? blockStart + 8 : blockStart), DelayIndex, layerIndex, ignoreValue);
        m.setGroupStartValue ((double) (excess > 0 ? 8 - excess : -excess), StartOffsetIndex, layerIndex, ignoreValue);
        m.setGroupStartValue (fadeTime, FadeInIndex, layerIndex, ignoreValue);
    }
}

} // namespace kobu
