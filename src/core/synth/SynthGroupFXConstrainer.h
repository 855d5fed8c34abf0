#pragma once

#include "core/modules/FactoryType.h"

namespace kobu
{

/** The rule of the effect chain of a synth group's child: a child's voices are rendered
    inside the group's voices, so only effects that work per voice can run there.

    It allows a type whose id contains "poly" (in any case, anywhere) and "StereoFX".
*/
class SynthGroupFXConstrainer : public FactoryType::Constrainer
{
public:
    SynthGroupFXConstrainer() = default;

    bool allowType (const juce::Identifier& typeId) override;
    juce::String getDescription() const override            { return "Only Polyphonic FX"; }

private:
    JUCE_DECLARE_NON_COPYABLE (SynthGroupFXConstrainer)
};

} // namespace kobu
