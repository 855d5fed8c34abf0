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

    /** Appends the presets saved in the file (after the built-in ones); entries with a range
        that is not usable are skipped. A missing file adds nothing; a damaged one (not XML
        that passes kobu::XmlTextValidator, or not a "RangePresets" list) adds nothing and
        fails with the reason.
    */
    juce::Result addUserPresets (const juce::File& file);

    /** Adds a preset of that name to the file (replacing one of the same name), written
        atomically; an empty name or an unusable range stores nothing and fails. A damaged
        file is left as it is: the save fails with the reason instead of replacing it.
    */
    static juce::Result saveUserPreset (const juce::File& file, const juce::String& name, const ParameterRange& range);

    /** True for a range the parameter maths can use: finite ends with start below end, a
        finite interval of 0 or more and a finite skew above 0.
    */
    static bool isUsable (const ParameterRange& range) noexcept;

    juce::Array<Preset> presets;
};

} // namespace vantra
