/*
 * Ties one sampler to one waveform display in both directions. Towards the display, a timer
 * follows the last started voice while the index is -1, map events reload a fixed index, and
 * property events re-place the areas of the shown sound. Towards the sampler, rangeChanged()
 * writes a dragged range into that sound. The sampler, its map and the display are held weakly,
 * while currentSound is a counted reference used to tell whether the display needs another sound.
 */
#include "modules/sampler/ui/SamplerWaveformConnection.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerVoice.h"

namespace kobu
{

SamplerWaveformConnection::SamplerWaveformConnection (ModulatorSampler& s, SamplerSoundWaveform& d)
    : sampler (&s), sampleMap (s.getSampleMap()), display (&d)
{
    if (auto* map = sampleMap.get())
        map->addListener (this);

    d.getArea (SamplerSoundWaveform::PlayArea).setAreaEnabled (true);

    if (d.getArea (SamplerSoundWaveform::PlayArea).isAreaEnabled())
        d.addAreaListener (this);

    followPlayedSound();
    startTimer (30);
}

SamplerWaveformConnection::~SamplerWaveformConnection()
{
    stopTimer();
    currentSound = nullptr;

    if (auto* d = display.getComponent())
        d->removeAreaListener (this);

    if (auto* map = sampleMap.get())
        map->removeListener (this);
}

ScriptCreatedComponentWrappers::AudioWaveformWrapper::SamplerDisplay SamplerWaveformConnection::create (Processor& p)
{
    ScriptCreatedComponentWrappers::AudioWaveformWrapper::SamplerDisplay made;

    if (auto* s = dynamic_cast<ModulatorSampler*> (&p))
    {
        auto display = std::make_unique<SamplerSoundWaveform> (s);
        // The connection refers to the display object itself, whose address stays the same when
        // the unique_ptr is moved below. A processor that is no sampler leaves both pointers
        // empty.
        made.listener = std::make_unique<SamplerWaveformConnection> (*s, *display);
        made.display = std::move (display);
    }

    return made;
}

ModulatorSamplerSound* SamplerWaveformConnection::getSoundAt (int index) const
{
    auto* s = dynamic_cast<ModulatorSampler*> (sampler.get());

    if (s == nullptr || ! juce::isPositiveAndBelow (index, s->getNumSamplerSounds()))
        return nullptr;

    return s->getSamplerSound (index);
}

void SamplerWaveformConnection::setSoundIndex (int index)
{
    soundIndex = index;

    if (index < 0)
    {
        // Any negative index becomes -1, because followPlayedSound() compares with exactly that
        // value; a stored -5 would stop the following.
        soundIndex = -1;
        followPlayedSound();
        return;
    }

    if (index == lastSoundIndex)
        return;

    lastSoundIndex = index;
    currentSound = getSoundAt (index);

    if (auto* d = display.getComponent())
        d->setSoundToDisplay (currentSound.get());
}

void SamplerWaveformConnection::reloadFixedSound()
{
    // While following, nothing is reloaded here, as the next timer tick looks at the new map. A
    // fixed index is looked up directly, because setSoundIndex() returns early when given the
    // index it set last.
    if (soundIndex < 0)
        return;

    currentSound = getSoundAt (soundIndex);

    if (auto* d = display.getComponent())
        d->setSoundToDisplay (currentSound.get());
}

void SamplerWaveformConnection::followPlayedSound()
{
    auto* s = dynamic_cast<ModulatorSampler*> (sampler.get());

    // A sampler that is gone leaves nothing to show.
    if (s == nullptr)
        currentSound = nullptr;

    if (soundIndex != -1 || s == nullptr)
        return;

    // The voice's sound is only compared here; the counted reference comes from the list.
    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (s->getLastStartedVoice());
    auto* played = voice != nullptr ? voice->getCurrentSamplerSound() : nullptr;

    // A tick that finds the played sound already on display ends here, before the list of sounds
    // is fetched.
    if (played != nullptr && played == currentSound.get())
        return;

    const auto sounds = s->getSamplerSounds();
    ModulatorSamplerSound::Ptr next;
    bool shownIsInTheMap = false;

    // With A shown from a map of A, B and C, a voice playing B makes B next; without a voice next
    // stays null and A remains, being in the map. If the map now holds D and E, A is not found and
    // D is taken below.
    for (auto& sound : sounds)
    {
        if (played != nullptr && sound.get() == played)
            next = dynamic_cast<ModulatorSamplerSound*> (sound.get());

        shownIsInTheMap = shownIsInTheMap || (currentSound != nullptr && sound.get() == currentSound.get());
    }

    // Until a note plays, and when a new map replaced the sound shown, the map's first sound.
    if (next == nullptr && ! shownIsInTheMap && ! sounds.isEmpty())
        next = dynamic_cast<ModulatorSamplerSound*> (sounds.getFirst().get());

    if (next == nullptr || next == currentSound)
        return;

    currentSound = next;

    if (auto* d = display.getComponent())
        d->setSoundToDisplay (currentSound.get());
}

void SamplerWaveformConnection::samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var&)
{
    using namespace SamplePropertyIds;

    auto* d = display.getComponent();

    if (d == nullptr || sound == nullptr || sound != d->getCurrentSound())
        return;

    for (auto* rangeId : { &SampleStart, &SampleEnd, &SampleStartMod, &LoopEnabled, &LoopStart, &LoopEnd, &LoopXFade, &ReleaseStart })
    {
        if (id == *rangeId)
        {
            d->updateRanges (nullptr);
            d->repaint();
            return;
        }
    }
}

void SamplerWaveformConnection::rangeChanged (AudioDisplayComponent* changed, int areaIndex)
{
    using namespace SamplePropertyIds;

    auto* d = display.getComponent();

    if (d == nullptr || changed != d || ! juce::isPositiveAndBelow (areaIndex, d->getNumAreas()))
        return;

    ModulatorSamplerSound::Ptr sound (d->getCurrentSound());

    if (sound == nullptr)
        return;

    const auto range = d->getArea (areaIndex).getSampleRange();

    // The loop moves inside the new range first, so that no write cuts it.
    if ((bool) sound->getSampleProperty (LoopEnabled))
    {
        const int oldStart = sound->getPropertyValueWithDefault (LoopStart);
        const int oldEnd = sound->getPropertyValueWithDefault (LoopEnd);
        // A loop of 1000 to 5000 and a new range of 2000 to 4000 give a loop start of 2000 and an
        // end of jmin (4000, 5000) = 4000. A loop already inside the range keeps both values.
        const int newStart = juce::jmax (range.getStart(), oldStart);
        sound->setSampleProperty (LoopStart, newStart, true);

        // The start is read back so that the end is held at or above the value the sound now has,
        // not the one asked for.
        const int loopStart = sound->getPropertyValueWithDefault (LoopStart);
        sound->setSampleProperty (LoopEnd, juce::jmax (loopStart, juce::jmin (range.getEnd(), juce::jmax (oldEnd, oldStart))), true);
    }

    sound->setSampleProperty (SampleStart, range.getStart(), true);
    sound->setSampleProperty (SampleEnd, range.getEnd(), true);
    d->updateRanges (nullptr);
}

} // namespace kobu
