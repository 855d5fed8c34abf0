/*
 * Builds a list of refused types once, in the constructor, from three fixed effects and the type
 * names of two temporary factories, then answers each query by searching it.
 */
#include "core/synth/NoMidiInputConstrainer.h"

#include "core/modulation/ModulatorFactories.h"

namespace kobu
{

NoMidiInputConstrainer::NoMidiInputConstrainer()
{
    forbiddenTypes.add ({ "HarmonicFilter", "Harmonic Filter" });
    forbiddenTypes.add ({ "StereoFX", "Stereo FX" });
    forbiddenTypes.add ({ "PolyshapeFX", "Polyshape FX" });

    // The two factories are only read for their type lists.
    const EnvelopeModulatorFactoryType envelopes (1, Modulation::Gain, nullptr);
    const VoiceStartModulatorFactoryType voiceStarts (1, Modulation::Gain, nullptr);

    // The array copies the entries, so the list stays valid after both factories go at the
    // constructor's end.
    forbiddenTypes.addArray (envelopes.getTypeNames());
    forbiddenTypes.addArray (voiceStarts.getTypeNames());
}

NoMidiInputConstrainer::~NoMidiInputConstrainer() = default;

bool NoMidiInputConstrainer::allowType (const juce::Identifier& typeId)
{
    for (const auto& entry : forbiddenTypes)
        if (entry.type == typeId)
            return false;

    return true;
}

} // namespace kobu
