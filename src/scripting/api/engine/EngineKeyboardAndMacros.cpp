/*
 * Converts between note numbers and names, and passes macro and keyboard settings from scripts to
 * the main controller. The name conversions need no controller and work on plain values; the rest
 * do nothing, or answer "Undefined", when it is missing. Bad macro arguments are reported through
 * the Engine and the call still returns normally.
 */
#include "scripting/api/engine/EngineKeyboardAndMacros.h"

#include "core/presets/MacroControlBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptingApiEngine.h"

namespace kobu::ScriptingApi
{

namespace
{
    MainController* keyboardController (ApiClass* o)      { return static_cast<Engine&> (*o).getMainController(); }
} // namespace

juce::String EngineKeyboardAndMacros::getMidiNoteName (int noteNumber)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // The check also protects the table: -1 % 12 is -1 in C++, which would read before its start.
    if (! juce::isPositiveAndNotGreaterThan (noteNumber, 127))
        return {};

    // For 61, 61 % 12 = 1 picks "C#" and 61 / 12 - 2 = 3 gives the octave, so the name is "C#3".
    return juce::String (names[noteNumber % 12]) + juce::String (noteNumber / 12 - 2);
}

int EngineKeyboardAndMacros::getMidiNoteFromName (const juce::String& name)
{
    // Searching through getMidiNoteName() keeps both directions in step. An empty text matches
    // nothing, since every note in this range has a name.
    for (int i = 0; i < 128; ++i)
        if (getMidiNoteName (i) == name)
            return i;

    return -1;
}

juce::var EngineKeyboardAndMacros::getMidiNoteName (ApiClass*, V note)
{
    return getMidiNoteName ((int) note);
}

juce::var EngineKeyboardAndMacros::getMidiNoteFromName (ApiClass*, V name)
{
    return getMidiNoteFromName (name.toString());
}

juce::var EngineKeyboardAndMacros::getMacroName (ApiClass* o, V index)
{
    const auto i = (int) index;
    auto* mc = keyboardController (o);
    auto* macros = mc != nullptr ? mc->getMacroManager() : nullptr;

    // Tested before the manager, so a wrong index is reported even when there are no macros.
    if (i < 1 || i > 8)
    {
        static_cast<Engine&> (*o).reportSilently ("Illegal Macro Index");
        return "Undefined";
    }

    if (macros == nullptr)
        return "Undefined";

    // Scripts count macros from 1, the manager from 0: macro 8 is read at 7.
    auto* data = macros->getMacroControlData (i - 1);
    return data != nullptr ? juce::var (data->getMacroName()) : juce::var ("Undefined");
}

juce::var EngineKeyboardAndMacros::setFrontendMacros (ApiClass* o, V names)
{
    auto* mc = keyboardController (o);

    if (mc == nullptr)
        return juce::var::undefined();

    auto* list = names.getArray();

    // Anything else: the macros go, their names stay.
    if (list == nullptr)
    {
        mc->setFrontendMacrosEnabled (false);
        static_cast<Engine&> (*o).reportSilently ("Expected an Array of Strings");
        return juce::var::undefined();
    }

    // An empty array switches the macros off too, but unlike a non-array it goes on to clear all
    // eight names below.
    mc->setFrontendMacrosEnabled (! list->isEmpty());

    if (auto* macros = mc->getMacroManager())
        for (int i = 0; i < 8; ++i)
            if (auto* data = macros->getMacroControlData (i))
                data->setMacroName (i < list->size() ? list->getReference (i).toString() : juce::String());

    return juce::var::undefined();
}

juce::var EngineKeyboardAndMacros::setKeyColour (ApiClass* o, V note, V colour)
{
    // An opaque colour such as 0xFFFF0000 is larger than a signed 32-bit int can hold, so it goes
    // through 64 bits before the cut to 32.
    if (auto* mc = keyboardController (o))
        mc->getKeyboardState().setColourForKey ((int) note, juce::Colour ((juce::uint32) (juce::int64) colour));

    return juce::var::undefined();
}

juce::var EngineKeyboardAndMacros::setLowestKeyToDisplay (ApiClass* o, V note)
{
    if (auto* mc = keyboardController (o))
        mc->getKeyboardState().setLowestKey ((int) note);

    return juce::var::undefined();
}

} // namespace kobu::ScriptingApi
