#pragma once

#include "modules/effects/BaseHarmonicFilter.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "HarmonicFilterMono": the harmonic filter bank once, on the summed signal.

    Its processing is not part of this build yet: it has the state that a fresh or restored
    module has and leaves the audio as it is.
*/
class HarmonicMonophonicFilter : public BuiltInEffect<MonophonicEffectProcessor>,
                                 public BaseHarmonicFilter
{
public:
    HarmonicMonophonicFilter (MainController* mc, const juce::String& id);
    ~HarmonicMonophonicFilter() override;

    juce::Identifier getType() const override               { return "HarmonicFilterMono"; }
    juce::String getName() const override                   { return "Harmonic Filter Monophonic"; }
    juce::String getDescription() const override            { return "a filter bank on the harmonics of the last note"; }

    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}
};

} // namespace kobu
