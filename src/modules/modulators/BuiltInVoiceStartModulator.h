#pragma once

#include "core/modulation/Modulator.h"
#include "modules/modulators/StoredAttributes.h"

namespace kobu
{

/** The common part of the built-in voice-start modulators: stored attributes and, until the
    class computes its own value, the value that leaves the modulated quantity unchanged.
*/
class BuiltInVoiceStartModulator : public VoiceStartModulator
{
public:
    BuiltInVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    float computeStartValue (const KobuEvent&) override     { return getNeutralRawValue(); }

    float getAttribute (int index) const override           { return attributes.get (index); }
    float getDefaultValue (int index) const override        { return attributes.getDefault (index); }
    void setInternalAttribute (int index, float newValue) override { attributes.set (index, newValue); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    /** Names an attribute with its initial and default value. */
    void addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored = true);

    StoredAttributes attributes;
};

} // namespace kobu
