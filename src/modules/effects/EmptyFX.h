#pragma once

#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "EmptyFX": what an empty effect slot holds; no attributes, no processing. */
class EmptyFX : public BuiltInEffect<MasterEffectProcessor>
{
public:
    EmptyFX (MainController* mc, const juce::String& id);
    ~EmptyFX() override;

    juce::Identifier getType() const override               { return "EmptyFX"; }
    juce::String getName() const override                   { return "Empty"; }
    juce::String getDescription() const override            { return "an empty effect that does nothing"; }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}
};

} // namespace kobu
