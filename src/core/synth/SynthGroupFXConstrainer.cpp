#include "core/synth/SynthGroupFXConstrainer.h"

namespace kobu
{

bool SynthGroupFXConstrainer::allowType (const juce::Identifier& typeId)
{
    const auto id = typeId.toString();
    return id.contains ("poly") || id == "StereoFX";
}

} // namespace kobu
