#include "modules/sampler/ui/SamplerWaveformConnection.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerHelpers.h"
#include "modules/sampler/ModulatorSamplerVoice.h"

namespace kobu
{

SamplerWaveformConnection::SamplerWaveformConnection (ModulatorSampler& s, SamplerSoundWaveform& d)
    : Processor::OtherListener (s, samplerIds::sampleListSlot),
      sampler (&s), sampleMap (s.getSampleMap()), display (&d)
{
    if (auto* map = sampleMap.get())
        map->addListener (this);

    d.getArea (SamplerSoundWaveform::PlayArea).setAreaEnabled (true);

    if (d.getArea (SamplerSoundWaveform::PlayArea).isAreaEnabled())
        d.addAreaListener (this);

    // A voice that plays already is shown at once, not only after the next note.
    onOtherChange (&s);
}

SamplerWaveformConnection::~SamplerWaveformConnection()
{
    removeOtherListener();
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

    // Following again shows the next played sound; the display keeps what it shows until then.
    if (index < 0)
    {
        soundIndex = -1;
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
    if (soundIndex < 0)
        return;

    currentSound = getSoundAt (soundIndex);

    if (auto* d = display.getComponent())
        d->setSoundToDisplay (currentSound.get());
}

void SamplerWaveformConnection::onOtherChange (Processor*)
{
    auto* s = dynamic_cast<ModulatorSampler*> (sampler.get());

    // A sampler that is gone leaves nothing to show.
    if (s == nullptr)
        currentSound = nullptr;

    if (soundIndex != -1 || s == nullptr)
        return;

    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (s->getLastStartedVoice());

    if (voice == nullptr)
        return;

    auto* played = voice->getCurrentSamplerSound();

    if (played == currentSound.get())
        return;

    // The voice's sound is only compared here; the counted reference comes from the list (a
    // sound that has left it is on its way out and is not shown).
    ModulatorSamplerSound::Ptr next;

    if (played != nullptr)
    {
        for (auto& sound : s->getSamplerSounds())
            if (sound.get() == played)
                next = dynamic_cast<ModulatorSamplerSound*> (sound.get());

        if (next == nullptr)
            return;
    }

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
        const int newStart = juce::jmax (range.getStart(), oldStart);
        sound->setSampleProperty (LoopStart, newStart, true);

        const int loopStart = sound->getPropertyValueWithDefault (LoopStart);
        sound->setSampleProperty (LoopEnd, juce::jmax (loopStart, juce::jmin (range.getEnd(), juce::jmax (oldEnd, oldStart))), true);
    }

    sound->setSampleProperty (SampleStart, range.getStart(), true);
    sound->setSampleProperty (SampleEnd, range.getEnd(), true);
    d->updateRanges (nullptr);
}

} // namespace kobu
