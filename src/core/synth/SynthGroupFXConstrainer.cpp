#include "core/synth/SynthGroupFXConstrainer.h"

namespace kobu
{

bool SynthGroupFXConstrainer::allowType (const juce::Identifier& typeId)
{
    // The polyphonic types spell it with a capital ("PolyphonicFilter", "PolyScriptFX"), so
    // the match ignores case: a match as written would allow none of them.
    const auto id = typeId.toString();
    return id.containsIgnoreCase ("poly") || id == "StereoFX";
}

} // namespace kobu
