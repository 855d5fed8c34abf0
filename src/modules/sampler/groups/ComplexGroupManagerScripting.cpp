/*
 * Lets scripts read and change layers by index, follow the level of a group, fade its voices and
 * hear about group starts. Sounds and voices are matched to a group by reading the layer's value
 * from the sound's bitmask. Plain getters return an empty result for an index without a layer,
 * whereas getTrackedPeak and fadeOutGroupVoices then treat each sound as having group value 0.
 * getTrackedPeak depends on release start data, which setGainTracking prepares beforehand.
 */
#include "modules/sampler/groups/ComplexGroupManager.h"

#include "modules/sampler/groups/ComplexGroupManagerHelpers.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"
#include "modules/sampler/groups/CustomLayer.h"

#include <algorithm>

/*  What scripts drive: the layers by index, gain tracking, fading a group's voices and the group start callbacks. */

namespace kobu
{

//==============================================================================
juce::Identifier ComplexGroupManager::getLayerIdAt (int layerIndex) const
{
    auto* l = getLayer (layerIndex);
    return l != nullptr ? l->groupId : juce::Identifier();
}

int ComplexGroupManager::getNumGroupsAt (int layerIndex) const
{
    auto* l = getLayer (layerIndex);
    return l != nullptr ? (int) l->numGroups : 0;
}

juce::ValueTree ComplexGroupManager::getLayerTreeAt (int layerIndex) const
{
    auto* l = getLayer (layerIndex);
    return l != nullptr ? l->layerTree : juce::ValueTree();
}

juce::Result ComplexGroupManager::setLayerProperty (int layerIndex, const juce::Identifier& property, const juce::var& value)
{
    const juce::ScopedLock bl (buildLock);
    auto tree = getLayerTreeAt (layerIndex);

    // An index without a layer is not an error: nothing is changed and the result is ok.
    if (! tree.isValid())
        return juce::Result::ok();

    const auto hadValue = tree.hasProperty (property);
    const auto oldValue = tree[property];
    // A copy, because setting the property updates refusals; comparing the two lists shows which
    // failures this change caused.
    const auto refusedBefore = refusals;

    tree.setProperty (property, value, nullptr);

    // The change is refused when it leaves this layer, or one that was made before, without
    // a layer: it is taken back, which makes the layers as they were.
    for (const auto& r : refusals)
    {
        const auto wasRefused = std::any_of (refusedBefore.begin(), refusedBefore.end(),
                                             [&r] (const Refusal& before) { return before.child == r.child; });

        // Another child that was refused before is not this change's doing and is skipped. A
        // refusal of the edited layer itself counts in any case, even if an entry for it existed
        // already.
        if (r.child != tree && wasRefused)
            continue;

        // The message is built before the old value is restored: r refers into refusals, which the
        // restoring changes. For the same reason the function returns afterwards instead of
        // continuing the loop.
        const auto refusal = juce::Result::fail ("layer " + getLayerId (r.child).toString() + ": " + r.message);

        // A property that was absent is removed rather than set to an empty value, since
        // createLayer fills in defaults only where hasProperty is false.
        if (hadValue)
            tree.setProperty (property, oldValue, nullptr);
        else
            tree.removeProperty (property, nullptr);

        return refusal;
    }

    return juce::Result::ok();
}

juce::StringArray ComplexGroupManager::getLayerTokensAt (int layerIndex) const
{
    juce::StringArray tokens;

    // The result is dropped, so a failure shows up only in the tokens. A Legato layer gives an
    // empty list here when there is no sampler.
    if (auto* l = getLayer (layerIndex))
        getLayerTokens (l->layerTree, sampler, tokens);

    return tokens;
}

bool ComplexGroupManager::addNotesOfLayer (int layerIndex, juce::BigInteger& notes) const
{
    auto* l = getLayer (layerIndex);
    bool found = false;

    if (l == nullptr)
        return false;

    forEachSound ([&] (SynthSoundWithBitmask& sound)
    {
        const auto bitmask = sound.getBitmask();
        const auto value = l->getSoundValue (bitmask);

        // Value 0 means no group in this layer. Sounds with 0 or 255 are left out, as are those
        // whose ignore bit is set. The notes of the rest are added to whatever the caller's set
        // already holds.
        if (value < 1 || value > 254 || (l->hasFlag (Ignorable) && (bitmask & l->ignoreMask) != 0))
            return;

        groupManagerHelpers::addNoteRange (notes, sound.getNoteRange());
        found = true;
    });

    return found;
}

void ComplexGroupManager::setGainTracking (int layerIndex, uint8_t groupValue, bool shouldTrack)
{
    auto* l = getLayer (layerIndex);

    if (l == nullptr)
        return;

    forEachSound ([&] (SynthSoundWithBitmask& sound)
    {
        auto* s = dynamic_cast<ModulatorSamplerSound*> (&sound);

        if (s == nullptr || l->getSoundValue (s->getBitmask()) != groupValue)
            return;

        // The level is tracked through the release start data, which a forced release start
        // at the sample's start keeps.
        for (int i = 0; i < s->getNumMultiMicSamples(); ++i)
        {
            auto* mic = s->getReferenceToSound (i);

            // Samples already in the wanted state are skipped, so a repeated call doesn't prepare
            // their release start again.
            if (mic == nullptr || mic->isReleaseStartForced() == shouldTrack)
                continue;

            mic->setReleaseStartForced (shouldTrack);

            // The start moves to 0 only when tracking is switched on; switching it off doesn't
            // bring an earlier start back.
            if (shouldTrack)
                mic->setReleaseStart (0);

            mic->prepareReleaseStart();
        }
    });
}

// The first voice that matches both the event id and the group value decides the answer, and only
// its first mic sample is read. Without such a voice, or without release start data, the peak is
// 0.
double ComplexGroupManager::getTrackedPeak (int layerIndex, uint8_t groupValue, int eventId) const
{
    auto* l = getLayer (layerIndex);

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto* v = synth.getVoiceAt (i);

        if (v == nullptr || (int) v->getCurrentEvent().getEventId() != eventId)
            continue;

        auto* s = dynamic_cast<ModulatorSamplerSound*> (getVoiceSound (*v));

        if (s == nullptr || (l != nullptr ? l->getSoundValue (s->getBitmask()) : (uint8_t) 0) != groupValue)
            continue;

        auto* mic = s->getReferenceToSound (0);
        auto* data = mic != nullptr ? mic->getReleaseStartData() : nullptr;
        return data != nullptr ? (double) data->currentPeak.load() : 0.0;
    }

    return 0.0;
}

// With an index that has no layer, groupValue 0 fades every active voice that has a sound, and
// other values fade none.
void ComplexGroupManager::fadeOutGroupVoices (int layerIndex, uint8_t groupValue, double seconds)
{
    auto* l = getLayer (layerIndex);

    forEachActiveVoice ([&] (ModulatorSynthVoice& v)
    {
        if (auto* s = getVoiceSound (v))
            if ((l != nullptr ? l->getSoundValue (s->getBitmask()) : (uint8_t) 0) == groupValue)
                fadeOutVoice (v, seconds);
    });
}

void ComplexGroupManager::setCustomLayerGroupGain (int layerIndex, int groupValue, float gain)
{
    if (auto* custom = dynamic_cast<CustomLayer*> (getLayer (layerIndex)))
        custom->setGroupGain (groupValue, gain);
}

void ComplexGroupManager::registerGroupStartCallback (int layerIndex, VoiceStartCallback* callback)
{
    // The slots of callbacks that have ended are cleared first.
    for (int i = 0; i < maxNumLayers; ++i)
        if (getGroupStartCallback (i) == nullptr)
            setGroupStartCallback (i, nullptr);

    // Tested after the clean-up, so a call with an index out of range still clears ended
    // callbacks.
    if (! juce::isPositiveAndBelow (layerIndex, maxNumLayers))
        return;

    setGroupStartCallback (layerIndex, callback);

    // A Custom layer hears the collected sounds of a note only as a voice-start layer.
    if (auto* custom = dynamic_cast<CustomLayer*> (getLayer (layerIndex)))
        setLayerRole (*custom, VoiceStartLayer, true);
}

void ComplexGroupManager::samplePropertyChanged (ModulatorSamplerSound*, const juce::Identifier& id, const juce::var&)
{
    // The key range matters as well as the group, because legato tokens are derived from the note
    // ranges. The update is asynchronous, so many property changes in a row can end in a single
    // one.
    if (id == SamplePropertyIds::RRGroup || id == SamplePropertyIds::LoKey || id == SamplePropertyIds::HiKey)
        updater.triggerAsyncUpdate();
}

} // namespace kobu
