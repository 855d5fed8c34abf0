#pragma once

#include "nodegraph/ranges/ParameterRange.h"

namespace vantra
{

/** The ranges that the range editor offers as presets, in a fixed order with 1-based ids.

    Each preset names the text converter mode that suits it ("Frequency", "Decibel", ...; see
    parameter::Descriptor::getTextConverterModeName).
*/
struct RangePresets
{
    struct Preset
    {
        ParameterRange range;
        juce::String name;
        int id = 0;
        juce::String textConverterMode;
    };

    /** Builds the built-in list. */
    RangePresets();

    /** Appends a preset. A middle value inside the range (start <= middle < end) sets the
        skew that shows it at the centre; any other value keeps the range's skew.
    */
    void addPreset (const juce::String& name, ParameterRange range, int textConverterModeIndex, double middle);

    juce::Array<Preset> presets;
};

} // namespace vantra
