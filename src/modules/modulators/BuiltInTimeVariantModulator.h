#pragma once

#include "core/modulation/Modulator.h"
#include "modules/modulators/StoredAttributes.h"

namespace kobu
{

/** The common part of the built-in time-variant modulators: stored attributes and, until the
    class computes its own values, the value that leaves the modulated quantity unchanged.
*/
class BuiltInTimeVariantModulator : public TimeVariantModulator
{
public:
    BuiltInTimeVariantModulator (MainController* mc, const juce::String& id);

    void calculateBlock (int startIndex, int numValues) override;
    void handleKobuEvent (const KobuEvent&) override        {}

    float getAttribute (int index) const override           { return attributes.get (index); }
    float getDefaultValue (int index) const override        { return attributes.getDefault (index); }
    void setInternalAttribute (int index, float newValue) override { attributes.set (index, newValue); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    void addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored = true);

    StoredAttributes attributes;
};

} // namespace kobu
