#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The user preset and expansion methods of "Engine". They keep no state: they read and change
    the main controller's user preset handler and expansion handler.

    - "addModuleStateToUserPreset" (id or registration) puts the module's state into every
      preset (ModuleStateManager::addModule()); "" removes every registration;
    - "createUserPresetHandler" () makes a new ScriptUserPresetHandler; "createNKSManager" ()
      reports "NKS support is not enabled" and gives nothing; "createMacroHandler" () and
      "createMidiAutomationHandler" () make the objects of those names;
    - "loadNextUserPreset" / "loadPreviousUserPreset" (stayInDirectory) step through the
      presets (MainController::UserPresetHandler::stepPreset());
    - "getUserPresetList" () is every ".preset" file below the user preset folder as a path
      relative to it, without the extension and with forward slashes;
      "getCurrentUserPresetName" () is the current preset's file name without its extension;
    - "loadUserPreset" (path or File): a path that starts with "/" or "~" is absolute, any
      other is relative to the user preset folder and gets ".preset" appended when it does not
      end in it (a point in a name such as "Warm 1.5" is part of the name, so every name that
      "getUserPresetList" gives loads as it stands);
      a missing file reports "User preset " + path + " doesn't exist" and loads nothing;
    - "saveUserPreset" (File or name): a File object is written at once, a name 300 ms later
      beside the current preset (MainController::UserPresetHandler::savePreset());
    - "isUserPresetReadOnly" (anything) is false; "isMpeEnabled" () is the MPE switch;
    - "createExpansionHandler" () makes a new ScriptExpansionHandler; "getExpansionList" () is
      its list of "Expansion" references ([] while expansions are disabled);
    - "setCurrentExpansion" (name) makes the expansion with that name current, an empty name
      clears it; false when no expansion has that name;
    - "getGlobalPitchFactor" () is the main controller's pitch factor in semitones;
      "setGlobalPitchFactor" (semitones) clamps them to -12 ... 12 and stores the ratio
      2^(semitones / 12). A value that is no finite number changes nothing.
*/
struct EngineUserPresets
{
    using V = const juce::var&;

    /** The relative path of a preset file as "getUserPresetList" gives it. */
    static juce::String getRelativePresetPath (const juce::File& presetFile, const juce::File& presetFolder);

    /** The file that "loadUserPreset" loads for the path. */
    static juce::File resolvePresetPath (const juce::String& path, const juce::File& presetFolder);

    static juce::var addModuleStateToUserPreset (ApiClass*, V registration);
    static juce::var createUserPresetHandler (ApiClass*);
    static juce::var createMacroHandler (ApiClass*);
    static juce::var createMidiAutomationHandler (ApiClass*);
    static juce::var createNKSManager (ApiClass*);
    static juce::var loadNextUserPreset (ApiClass*, V stayInDirectory);
    static juce::var loadPreviousUserPreset (ApiClass*, V stayInDirectory);
    static juce::var isUserPresetReadOnly (ApiClass*, V);
    static juce::var getCurrentUserPresetName (ApiClass*);

    /** The tags the preset browser offers: the texts of the array's elements (anything but an
        array changes nothing).
    */
    static juce::var setUserPresetTagList (ApiClass*, V tags);
    static juce::var saveUserPreset (ApiClass*, V fileOrName);
    static juce::var loadUserPreset (ApiClass*, V fileOrPath);
    static juce::var getUserPresetList (ApiClass*);
    static juce::var isMpeEnabled (ApiClass*);
    static juce::var getGlobalPitchFactor (ApiClass*);
    static juce::var setGlobalPitchFactor (ApiClass*, V semitones);
    static juce::var createExpansionHandler (ApiClass*);
    static juce::var getExpansionList (ApiClass*);
    static juce::var setCurrentExpansion (ApiClass*, V name);
};

} // namespace kobu::ScriptingApi
