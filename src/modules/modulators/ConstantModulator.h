#pragma once

#include "core/modulation/Modulator.h"

namespace kobu
{

/** "Constant": the same value for every voice. In a gain chain it gives 0, so that the chain
    scales by 1 - intensity; in every other chain it gives 1, its full intensity.

    No attributes (every index reads 0), no tables, no chains.
*/
class ConstantModulator : public VoiceStartModulator
{
public:
    ConstantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "Constant"; }
    juce::String getName() const override                   { return "Constant"; }
    juce::String getDescription() const override            { return "creates a constant modulation signal (1.0)."; }

    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}

    float computeStartValue (const KobuEvent&) override     { return getMode() == Gain ? 0.0f : 1.0f; }

    JUCE_DECLARE_NON_COPYABLE (ConstantModulator)
};

} // namespace kobu
