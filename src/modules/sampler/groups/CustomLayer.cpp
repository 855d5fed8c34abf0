/*
 * Applies a smoothed gain per group to each voice and reports the groups that a note starts.
 * setGroupGain stores targets in atomics indexed by group, and applyGainModulation picks them up
 * through a ramp indexed by voice, so voices of one group fade independently. Ramp lengths depend
 * on both the fade time and the prepared rate and are recomputed when either changes. The gain and
 * group start roles follow their properties through the manager's setLayerRole.
 */
#include "modules/sampler/groups/CustomLayer.h"

#include "identifiers/SharedIdentifiers.h"

namespace kobu
{

ComplexGroupManager::CustomLayer::CustomLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                                               const juce::StringArray& groupTokens, int layerFlags)
    : Layer (tree, id, Custom, groupTokens, layerFlags),
      manager (m)
{
    for (auto& r : ramps)
        r.value = r.target = 1.0f;

    // Relaxed order is enough because each gain stands alone: no other data is published along
    // with it.
    for (auto& g : groupGains)
        g.store (1.0f, std::memory_order_relaxed);

    setPropertiesToWatch (m, { GroupManagerIds::fadeTime, GroupManagerIds::gainMod, GroupManagerIds::groupStart });
}

void ComplexGroupManager::CustomLayer::setGroupGain (int groupValue, float gain) noexcept
{
    // Groups are 1-based and slots 0-based, so group 1 uses slot 0. The check also keeps 0 from
    // becoming index -1.
    if (groupValue >= 1 && groupValue <= numGroups)
        groupGains[(size_t) (groupValue - 1)].store (gain, std::memory_order_relaxed);
}

float ComplexGroupManager::CustomLayer::getGroupGain (int groupValue) const noexcept
{
    return (groupValue >= 1 && groupValue <= numGroups) ? groupGains[(size_t) (groupValue - 1)].load (std::memory_order_relaxed) : 1.0f;
}

void ComplexGroupManager::CustomLayer::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == GroupManagerIds::groupStart)
    {
        lastRoleResult = manager.setLayerRole (*this, VoiceStartLayer, (bool) newValue);
    }
    else if (id == GroupManagerIds::gainMod)
    {
        lastRoleResult = manager.setLayerRole (*this, GainLayer, (bool) newValue);

        // Before the first successful prepare there are no specs to work with, and prepare will be
        // called later anyway.
        if (specs.isPrepared())
            manager.prepareLayers();
    }
    else if (id == GroupManagerIds::fadeTime)
    {
        // A removed property arrives as void and falls back to the 50 ms default instead of
        // converting to 0.
        fadeTimeMs = newValue.isVoid() ? 50.0 : (double) newValue;
        updateRampLengths();
    }
}

void ComplexGroupManager::CustomLayer::prepare (const ProcessSpecs& newSpecs)
{
    if (! newSpecs.isPrepared())
        return;

    specs = newSpecs;
    updateRampLengths();
}

void ComplexGroupManager::CustomLayer::updateRampLengths() noexcept
{
    // The layers are prepared at control rate: the step count comes from that rate.
    if (specs.sampleRate <= 0.0)
    {
        for (auto& r : ramps)
            r.clear();

        return;
    }

    const int n = GroupFadeRamp::getNumSteps (fadeTimeMs, specs.sampleRate);

    for (auto& r : ramps)
        r.setNumSteps (n);
}

bool ComplexGroupManager::CustomLayer::applyGainModulation (const KobuEvent&, int voiceIndex, float* gainValues, int startIndex,
                                                            int numValues, std::uint64_t bitmask, bool isFirstBlock) noexcept
{
    const auto v = getSoundValue (bitmask);

    // False means the gain values were left untouched. The voice index is limited by the 256
    // ramps.
    if (v == ignoreValue || v == 0 || v > numGroups || ! juce::isPositiveAndBelow (voiceIndex, 256))
        return false;

    auto& ramp = ramps[(size_t) voiceIndex];
    ramp.setTarget (groupGains[(size_t) (v - 1)].load (std::memory_order_relaxed));

    // The ramp may still hold the gain of the last voice that used this index. A new voice
    // therefore jumps to its target instead of fading in from an unrelated value.
    if (isFirstBlock)
    {
        ramp.stepsLeft = 0;
        ramp.value = ramp.target;
        ramp.delta = 0.0f;
    }

    if (ramp.stepsLeft > 0)
    {
        ramp.apply (gainValues + startIndex, numValues, false);
        return true;
    }

    // A settled gain of exactly 1 needs no multiplication, and returning false reports that
    // nothing changed.
    if (ramp.value == 1.0f)
        return false;

    juce::FloatVectorOperations::multiply (gainValues + startIndex, ramp.value, numValues);
    return true;
}

void ComplexGroupManager::CustomLayer::onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept
{
    auto* callback = m.getGroupStartCallback (layerIndex);

    if (callback == nullptr)
        return;

    // A group value is a uint8_t, so 256 slots hold every distinct value and numStarted can't run
    // past the end. Sounds with the values 2, 2 and 5 lead to two calls, for 2 and then 5.
    std::array<uint8_t, 256> started {};
    int numStarted = 0;

    for (auto* s : sounds)
    {
        const auto v = getSoundValue (static_cast<SynthSoundWithBitmask*> (s)->getBitmask());
        bool known = false;

        for (int i = 0; i < numStarted; ++i)
            known = known || started[(size_t) i] == v;

        if (! known)
            started[(size_t) numStarted++] = v;
    }

    m.clearGroupStartTable();

    for (int i = 0; i < numStarted; ++i)
        callback->onGroupStart (layerIndex, started[(size_t) i]);
}

} // namespace kobu
