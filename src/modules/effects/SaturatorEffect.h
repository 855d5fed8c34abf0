#pragma once

#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "Saturator": a saturation with pre and post gain, whose amount only time-variant
    modulators may modulate.

    Its processing is not part of this build yet: it has the state that a fresh or restored
    module has and leaves the audio as it is.
*/
class SaturatorEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Saturation = 0,
        WetAmount,
        PreGain,
        PostGain,
        numParameters
    };

    SaturatorEffect (MainController* mc, const juce::String& id);
    ~SaturatorEffect() override;

    juce::Identifier getType() const override               { return "Saturator"; }
    juce::String getName() const override                   { return "Saturator"; }
    juce::String getDescription() const override            { return "a saturation effect"; }

    /** WetAmount also sets the dry amount (1 - wet). */
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    float getDryAmount() const noexcept                     { return dryAmount.load(); }
    ModulatorChain* getSaturationChain() const noexcept     { return saturationChain; }

private:
    std::atomic<float> dryAmount { 0.0f };
    ModulatorChain* saturationChain = nullptr;
};

} // namespace kobu
