#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu
{

/** The layer that scripts drive: its active group is set from outside, and it can smooth a
    volume per group ("gainMod") and tell a registered callback which groups a note-on starts
    ("groupStart").
*/
class ComplexGroupManager::CustomLayer : public ComplexGroupManager::Layer
{
public:
    CustomLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                 const juce::StringArray& tokens, int flags);

    bool applyGainModulation (const KobuEvent& e, int voiceIndex, float* gainValues, int startIndex, int numValues,
                              std::uint64_t bitmask, bool isFirstBlock) noexcept override;
    void onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept override;
    void prepare (const ProcessSpecs& specs) override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    /** Sets the target gain of a group (1-based); other numbers are ignored. */
    void setGroupGain (int groupValue, float gain) noexcept;
    float getGroupGain (int groupValue) const noexcept;

    double getFadeTime() const noexcept                 { return fadeTimeMs; }

    /** The problem of the last "gainMod" or "groupStart" change (a full role list). */
    juce::Result getLastRoleResult() const              { return lastRoleResult; }

private:
    void updateRampLengths() noexcept;

    ComplexGroupManager& manager;
    ProcessSpecs specs;
    std::array<GroupFadeRamp, 256> ramps;
    std::array<std::atomic<float>, 256> groupGains;
    double fadeTimeMs = 50.0;
    juce::Result lastRoleResult = juce::Result::ok();
};

} // namespace kobu
