#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The x-axis texts of the tables that modulators own. */
struct ModulatorTableTexts
{
    /** round(x * 127) as a whole number. */
    static juce::String midiValueText (float x);

    /** round(x * 16384 - 8192) as a whole number. */
    static juce::String pitchWheelText (float x);

    /** The note name of round(x * 127), with sharps and the octave, middle C being "C3"; empty
        above note 127.
    */
    static juce::String noteNameText (float x);
};

} // namespace kobu
