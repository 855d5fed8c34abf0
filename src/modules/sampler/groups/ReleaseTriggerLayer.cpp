/*
 * Replaces the note-off of a sounding note by a switch to group 2 and an artificial note-on, which
 * the synth handles while handleEvent() is still running. releasedEventId carries the released
 * note over to onSoundsCollected(), which fades its voices and sets fade-in and gain of the
 * release sounds. updateGainMatching() prepares the samples for the level tracking that this gain
 * needs, after a rebuild and whenever matchGain is reported.
 */
#include "modules/sampler/groups/ReleaseTriggerLayer.h"

#include "frontend/controller/EventIdHandler.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"

#include <cmath>
#include <limits>

namespace kobu
{

ComplexGroupManager::ReleaseTriggerLayer::ReleaseTriggerLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                                                               const juce::StringArray& groupTokens, int layerFlags)
    : Layer (tree, id, Release, groupTokens, layerFlags),
      manager (m)
{
    setPropertiesToWatch (m, { GroupManagerIds::matchGain, GroupManagerIds::accuracy, GroupManagerIds::fadeTime });
}

void ComplexGroupManager::ReleaseTriggerLayer::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == GroupManagerIds::matchGain)
    {
        matchGain = (bool) newValue;
        updateGainMatching();
    }
    else if (id == GroupManagerIds::fadeTime)
    {
        // The property is in milliseconds, the member in seconds: 200 becomes 0.2, and a removed
        // property gives 0.05.
        fadeTime = (newValue.isVoid() ? 50.0 : (double) newValue) / 1000.0;
    }
    else if (id == GroupManagerIds::accuracy)
    {
        accuracy = newValue.isVoid() ? 1.0 : (double) newValue;
    }

    auto sanitise = [] (double v)
    {
        // Values that are not finite and denormals become 0 before the limit is applied, so
        // infinity ends as 0 and not as 1.
        if (! std::isfinite (v) || (v != 0.0 && std::abs (v) < std::numeric_limits<double>::min()))
            v = 0.0;

        return juce::jlimit (0.0, 1.0, v);
    };

    // Both limits apply after a change of either property; a fade time above 1000 ms ends as 1 s.
    accuracy = sanitise (accuracy);
    fadeTime = sanitise (fadeTime);
}

double ComplexGroupManager::ReleaseTriggerLayer::getMatchedGain (double trackedLevel) const noexcept
{
    // Blends between the level and full gain: level 0.5 with accuracy 0.6 gives 0.3 + 0.4 = 0.7,
    // and accuracy 0 always gives 1.
    return trackedLevel * accuracy + (1.0 - accuracy);
}

void ComplexGroupManager::ReleaseTriggerLayer::handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept
{
    if (e.isNoteOn())
    {
        // The artificial note-on started below must not switch the layer back to group 1 before
        // its release sounds are picked.
        if (! insideRelease)
            m.setLayerValue (layerIndex, 1, juce::sendNotificationAsync);

        return;
    }

    if (! e.isNoteOff())
        return;

    bool sounding = false;

    m.forEachActiveVoice ([&] (ModulatorSynthVoice& v)
    {
        sounding = sounding || v.getCurrentEvent().getEventId() == e.getEventId();
    });

    // A note whose voices have already ended gets no release sample, and its note-off is not
    // consumed.
    if (! sounding)
        return;

    // The voices never see this note-off: the sustain voice fades out instead.
    m.consumeNoteOff (e.getEventId());

    // The old state is restored at the end instead of clearing the flag, so a nested call does not
    // end the release of the outer one.
    const bool wasInside = insideRelease;
    insideRelease = true;
    // The id and the layer value have to be set before the release note reaches the synth, as the
    // sounds it collects depend on them.
    releasedEventId = e.getEventId();

    m.setLayerValue (layerIndex, 2, juce::sendNotificationAsync);

    // The note-off's value becomes the velocity of the release note, and its timestamp is kept so
    // that both fall on the same position.
    KobuEvent releaseNote (KobuEvent::Type::NoteOn, (uint8_t) e.getChannel(), (uint8_t) e.getNoteNumber(), (uint8_t) e.getValue());
    releaseNote.setTimestamp (e.getTimestamp());
    releaseNote.setArtificial();

    // The release voice is a note of its own: it gets the next id of the event id handler and
    // is kept there as an artificial note-on, so that the sustain voice, which keeps the
    // released id, and the release voice never share one.
    if (auto* mc = m.getSynth().getMainController())
        mc->getEventIdHandler().registerArtificialNoteOn (releaseNote);

    m.getSynth().handleKobuEvent (releaseNote);

    insideRelease = wasInside;
}

void ComplexGroupManager::ReleaseTriggerLayer::onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept
{
    // Leaves gain as the caller set it unless matchGain is on and a voice of the released note is
    // found. With several such voices the last one decides.
    auto fadeReleasedVoices = [&] (double& gain)
    {
        m.forEachActiveVoice ([&] (ModulatorSynthVoice& v)
        {
            if ((int) v.getCurrentEvent().getEventId() != releasedEventId)
                return;

            fadeOutVoice (v, fadeTime);

            if (matchGain)
            {
                // Without tracking data the level stays 0 and the gain becomes 1 - accuracy.
                double tracked = 0.0;

                if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getVoiceSound (v)))
                    if (auto* mic = s->getReferenceToSound (0))
                        if (auto* data = mic->getReleaseStartData())
                            tracked = (double) data->currentPeak.load();

                gain = getMatchedGain (tracked);
            }
        });
    };

    // The voices have to fade even if no release sample is found, since their note-off was
    // consumed and would not end them.
    if (sounds.isEmpty())
    {
        double unused = 1.0;
        fadeReleasedVoices (unused);
        return;
    }

    for (auto* s : sounds)
    {
        // Sounds of group 1 get here on ordinary note-ons and must not fade the released voices.
        if (getSoundValue (static_cast<SynthSoundWithBitmask*> (s)->getBitmask()) != 2)
            continue;

        double gain = 1.0;
        fadeReleasedVoices (gain);

        // Uses the same time as the fade-out, so the two samples cross over.
        m.setGroupStartValue (fadeTime, FadeInIndex, layerIndex, 2);
        m.setGroupStartValue (toStoredStartGain (gain), GainIndex, layerIndex, 2);
    }
}

void ComplexGroupManager::ReleaseTriggerLayer::resetState (ComplexGroupManager& m) noexcept
{
    m.setLayerValue (layerIndex, 1, juce::sendNotificationAsync);
}

void ComplexGroupManager::ReleaseTriggerLayer::onRebuild (ComplexGroupManager&)
{
    updateGainMatching();
}

void ComplexGroupManager::ReleaseTriggerLayer::updateGainMatching()
{
    manager.forEachSound ([this] (SynthSoundWithBitmask& sound)
    {
        auto* s = dynamic_cast<ModulatorSamplerSound*> (&sound);

        if (s == nullptr)
            return;

        const auto value = getSoundValue (s->getBitmask());

        for (int i = 0; i < s->getNumMultiMicSamples(); ++i)
        {
            auto* mic = s->getReferenceToSound (i);

            if (mic == nullptr)
                continue;

            // The release start data holds the peak that onSoundsCollected() reads, so it is
            // forced on sustain samples that have none.
            if (value == 1 && matchGain)
            {
                if (mic->getReleaseStartData() == nullptr)
                {
                    mic->setReleaseStartForced (true);
                    mic->prepareReleaseStart();
                }
            }
            else if (mic->getReleaseStartData() != nullptr && mic->getReleaseStartPosition() == 0)
            {
                // Only data at start position 0 is dropped; a sample with a release start position
                // of its own keeps its data.
                mic->setReleaseStartForced (false);
                mic->prepareReleaseStart();
            }
        }

        if (value == 2 && matchGain)
            s->setSampleProperty (SamplePropertyIds::Normalized, true, false);
    });
}

} // namespace kobu
