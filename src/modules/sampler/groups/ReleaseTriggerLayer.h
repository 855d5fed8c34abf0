#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu
{

/** Plays release samples: group 1 holds the sustain samples, group 2 the release samples.
    While keys are held the layer plays group 1; the note-off of a sounding note is kept from
    the voices, the layer switches to group 2 and starts the release samples with a note-on of
    the same key, and the sustain voice fades out over "fadeTime" while the release sample fades
    in. With "matchGain" the release gain follows the level the sustain sample has reached,
    weighted by "accuracy".
*/
class ComplexGroupManager::ReleaseTriggerLayer : public ComplexGroupManager::Layer
{
public:
    ReleaseTriggerLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                         const juce::StringArray& tokens, int flags);

    void handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept override;
    void onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept override;
    void resetState (ComplexGroupManager& m) noexcept override;
    void onRebuild (ComplexGroupManager& m) override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    double getFadeTime() const noexcept                 { return fadeTime; }
    double getAccuracy() const noexcept                 { return accuracy; }
    bool isMatchingGain() const noexcept                { return matchGain; }

    /** The gain of a release sample when the sustain voice reached a level. */
    double getMatchedGain (double trackedLevel) const noexcept;

private:
    void updateGainMatching();

    ComplexGroupManager& manager;
    int releasedEventId = -1;
    double fadeTime = 0.15;
    double accuracy = 1.0;
    bool matchGain = false;
    bool insideRelease = false;
};

} // namespace kobu
