#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The note names, macros and keyboard methods of "Engine".

    - "getMidiNoteName" (note): sharp names with the octave, middle C (60) is "C3", so 0 is
      "C-2" and 127 "G8"; "" outside 0 ... 127. "getMidiNoteFromName" (name) is the first
      note whose name is exactly the text, else -1 (so "Db3" and "c3" give -1);
    - "getMacroName" (1 ... 8): the name of the root chain's macro; "Undefined" for any other
      index;
    - "setFrontendMacros" (names): names the eight macros from the array (missing ones
      empty) and offers them in the interface when it has an element; anything but an array
      switches them off and keeps the names;
    - "setKeyColour" (note, colour) colours a key of the keyboard (notes outside 0 ... 127
      store nothing, the keyboard is told in any case); "setLowestKeyToDisplay" (note) stores
      the lowest key, unchecked.
*/
struct EngineKeyboardAndMacros
{
    using V = const juce::var&;

    static juce::String getMidiNoteName (int noteNumber);
    static int getMidiNoteFromName (const juce::String& name);

    static juce::var getMidiNoteName (ApiClass*, V note);
    static juce::var getMidiNoteFromName (ApiClass*, V name);
    static juce::var getMacroName (ApiClass*, V index);
    static juce::var setFrontendMacros (ApiClass*, V names);
    static juce::var setKeyColour (ApiClass*, V note, V colour);
    static juce::var setLowestKeyToDisplay (ApiClass*, V note);
};

} // namespace kobu::ScriptingApi
