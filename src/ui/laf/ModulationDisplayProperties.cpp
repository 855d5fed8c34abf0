/*
 * Converts between a slider's loosely typed properties and the typed modulation picture that
 * painters use. Reading sanitises the band ends, while the other numbers pass through as stored,
 * so callers must not assume a range for them.
 */
#include "ui/laf/ModulationDisplayProperties.h"

#include <cmath>

namespace kobu
{

namespace modulationDisplayIds
{
    static const juce::Identifier valueNormalized ("valueNormalized");
    static const juce::Identifier scaledValue ("scaledValue");
    static const juce::Identifier addValue ("addValue");
    static const juce::Identifier modulationActive ("modulationActive");
    static const juce::Identifier lastModValue ("lastModValue");
    static const juce::Identifier modMinValue ("modMinValue");
    static const juce::Identifier modMaxValue ("modMaxValue");
}

ModulationDisplayValue readModulationDisplayValues (const juce::NamedValueSet& properties)
{
    using namespace modulationDisplayIds;

    const auto number = [&] (const juce::Identifier& id)
    {
        const auto* v = properties.getVarPointer (id);
        return v != nullptr ? (double) *v : 0.0;
    };

    const auto bandEnd = [&] (const juce::Identifier& id)
    {
        // The narrowing to float comes before the check, so a double such as 1e-40, normal in
        // itself, is caught as a denormal float. NaN has to go here too, since limiting relies on
        // comparisons.
        auto f = (float) number (id);

        if (! std::isnormal (f))
            f = 0.0f;

        return (double) juce::jlimit (0.0f, 1.0f, f);
    };

    ModulationDisplayValue v;
    v.valueNormalized = number (valueNormalized);
    v.scaledValue = number (scaledValue);
    v.addValue = number (addValue);
    v.lastModValue = number (lastModValue);

    const auto* active = properties.getVarPointer (modulationActive);
    v.modulationActive = active != nullptr && (bool) *active;

    v.modMinValue = bandEnd (modMinValue);
    // A stored band of 0.6 to 0.4 reads as 0.6 to 0.6, so its width is never negative.
    v.modMaxValue = juce::jmax (v.modMinValue, bandEnd (modMaxValue));
    return v;
}

void writeModulationDisplayValues (juce::NamedValueSet& properties, const ModulationDisplayValue& value)
{
    value.writeToDynamicObject (properties);
}

} // namespace kobu
