#pragma once

#include "core/modules/FactoryType.h"

namespace kobu
{

/** The constrainer of the gain chain and the effect chain of a synth chain, which has no voices
    of its own: it refuses the modules that work per voice, so that those chains neither offer
    nor create them.

    Refused are "HarmonicFilter", "StereoFX" and "PolyshapeFX", every envelope and every
    voice-start modulator.
*/
class NoMidiInputConstrainer : public FactoryType::Constrainer
{
public:
    NoMidiInputConstrainer();
    ~NoMidiInputConstrainer() override;

    /** False for a type of the list, true for any other. */
    bool allowType (const juce::Identifier& typeId) override;

    juce::String getDescription() const override        { return "No voice modulators"; }

    const juce::Array<FactoryType::ProcessorEntry>& getForbiddenTypes() const noexcept { return forbiddenTypes; }

private:
    juce::Array<FactoryType::ProcessorEntry> forbiddenTypes;

    JUCE_DECLARE_NON_COPYABLE (NoMidiInputConstrainer)
};

} // namespace kobu
