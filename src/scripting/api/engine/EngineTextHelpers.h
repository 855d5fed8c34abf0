#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The JSON files, number and text helpers and the script-sorted array of "Engine".

    - "dumpAsJSON" (object, file) writes an object (not an array) as JSON (8 decimals, on
      several lines, "\n" line ends; a failed write leaves the old file); "loadFromJSON"
      (file) reads one (an empty value for a missing file, a folder or text that is no
      JSON). A file name that begins with "/" or "~" is a path; any other is relative to the
      product's user-preset folder and may not leave it (such a name reads and writes
      nothing);
    - "doubleToString" (value, decimals): fixed notation with that many decimals (at most
      maxDecimalPlaces); "intToHexString" (value): the 32-bit pattern in lower-case
      hexadecimal without leading zeros;
    - "getStringWidth" (text, font, size, spacing): the width in the controller's fonts;
    - "getTextForValue" (value, mode) and "getValueForText" (text, mode): a value converter
      of that mode ("Frequency", "Time", "Decibel" ...);
    - "sortWithFunction" (array, function): a stable merge sort in place with the script
      function as the comparator (a before b exactly when it answers a negative number); the
      function runs synchronously once per comparison. False, leaving the array alone, for
      anything but an array and a callable function. Whatever the function answers, the sort
      stays within the array.
*/
struct EngineTextHelpers
{
    using V = const juce::var&;

    /** The most decimal places that "doubleToString" writes (more than any double needs). */
    static constexpr int maxDecimalPlaces = 1100;

    /** The file of a script's JSON file name (see the class), or an empty file. */
    static juce::File getJSONFile (const juce::String& fileName);

    static juce::String doubleToString (double value, int decimalPlaces);
    static juce::String intToHexString (int value);

    /** Sorts the values with the comparison, stably: a goes before b exactly when
        lessThan (a, b). Every comparison stays within the list whatever it answers.
    */
    static void mergeSort (juce::Array<juce::var>& values, const std::function<bool (const juce::var&, const juce::var&)>& lessThan);

    static juce::var dumpAsJSON (ApiClass*, V object, V fileName);
    static juce::var loadFromJSON (ApiClass*, V fileName);
    static juce::var doubleToString (ApiClass*, V value, V decimalPlaces);
    static juce::var intToHexString (ApiClass*, V value);
    static juce::var getStringWidth (ApiClass*, V text, V fontName, V fontSize, V spacing);
    static juce::var sortWithFunction (ApiClass*, V array, V function);
    static juce::var getTextForValue (ApiClass*, V value, V mode);
    static juce::var getValueForText (ApiClass*, V text, V mode);
};

} // namespace kobu::ScriptingApi
