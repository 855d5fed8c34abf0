#include "scripting/api/engine/EngineUserPresets.h"

#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleStateManager.h"
#include "core/presets/TagCache.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptExpansionHandler.h"
#include "scripting/api/ScriptUserPresetHandler.h"
#include "scripting/api/ScriptedMacroHandler.h"
#include "scripting/api/ScriptedMidiAutomationHandler.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/objects/ScriptFile.h"

#include <cmath>

namespace kobu::ScriptingApi
{

namespace
{
    Engine& presetEngineOf (ApiClass* o)                { return static_cast<Engine&> (*o); }
    MainController* presetControllerOf (ApiClass* o)    { return presetEngineOf (o).getMainController(); }

    void stepUserPreset (ApiClass* o, bool next, const juce::var& stayInDirectory)
    {
        if (auto* mc = presetControllerOf (o))
            mc->getUserPresetHandler().stepPreset (next, (bool) stayInDirectory);
    }
} // namespace

//==============================================================================
juce::String EngineUserPresets::getRelativePresetPath (const juce::File& presetFile, const juce::File& presetFolder)
{
    // Only the file's own extension goes: ".preset" inside a name ("Pad.preset v2") or a
    // folder stays, or the entry would name another file. A name that would still end in
    // ".preset" keeps its extension, so that the entry loads as it is written.
    static const juce::String extension (".preset");
    auto path = presetFile.getRelativePathFrom (presetFolder);

    if (path.endsWithIgnoreCase (extension))
    {
        const auto withoutExtension = path.dropLastCharacters (extension.length());

        if (! withoutExtension.endsWithIgnoreCase (extension))
            path = withoutExtension;
    }

    return path.replaceCharacter ('\\', '/');
}

juce::File EngineUserPresets::resolvePresetPath (const juce::String& path, const juce::File& presetFolder)
{
    if (path.startsWithChar ('/') || path.startsWithChar ('~'))
        return juce::File (path);

    // A point in a preset's name is part of the name ("Warm 1.5"): the extension is appended,
    // never put in place of what follows the point, so every listed name loads as it stands.
    auto f = presetFolder.getChildFile (path);

    if (! f.hasFileExtension (".preset"))
        f = f.getSiblingFile (f.getFileName() + ".preset");

    return f;
}

//==============================================================================
juce::var EngineUserPresets::addModuleStateToUserPreset (ApiClass* o, V registration)
{
    auto* mc = presetControllerOf (o);

    if (mc == nullptr)
        return juce::var::undefined();

    auto& states = mc->getModuleStateManager();
    const auto id = registration.isString() ? registration.toString() : registration["ID"].toString();
    bool wasRegistered = false;

    for (int i = 0; i < states.getNumStoredModules(); ++i)
        if (auto* stored = states.getStoredModule (i); stored != nullptr && stored->moduleId == id)
            wasRegistered = true;

    if (const auto error = states.addModule (registration); error.isNotEmpty())
        presetEngineOf (o).reportSilently (error);
    else if (id.isNotEmpty() && ! wasRegistered)
        presetEngineOf (o).reportSilently ("Added " + id + " to user preset system");

    return juce::var::undefined();
}

juce::var EngineUserPresets::createUserPresetHandler (ApiClass* o)
{
    return juce::var (new ScriptUserPresetHandler (presetEngineOf (o).getScriptProcessor()));
}

juce::var EngineUserPresets::createMacroHandler (ApiClass* o)
{
    return juce::var (new ScriptingObjects::ScriptedMacroHandler (presetEngineOf (o).getScriptProcessor()));
}

juce::var EngineUserPresets::createMidiAutomationHandler (ApiClass* o)
{
    return juce::var (new ScriptingObjects::ScriptedMidiAutomationHandler (presetEngineOf (o).getScriptProcessor()));
}

juce::var EngineUserPresets::createNKSManager (ApiClass* o)
{
    presetEngineOf (o).reportSilently ("NKS support is not enabled");
    return {};
}

juce::var EngineUserPresets::loadNextUserPreset (ApiClass* o, V stayInDirectory)
{
    stepUserPreset (o, true, stayInDirectory);
    return juce::var::undefined();
}

juce::var EngineUserPresets::loadPreviousUserPreset (ApiClass* o, V stayInDirectory)
{
    stepUserPreset (o, false, stayInDirectory);
    return juce::var::undefined();
}

juce::var EngineUserPresets::isUserPresetReadOnly (ApiClass*, V)
{
    return false;
}

juce::var EngineUserPresets::getCurrentUserPresetName (ApiClass* o)
{
    auto* mc = presetControllerOf (o);
    return mc != nullptr ? mc->getUserPresetHandler().getCurrentlyLoadedFile().getFileNameWithoutExtension() : juce::String();
}

juce::var EngineUserPresets::setUserPresetTagList (ApiClass* o, V tags)
{
    auto* mc = presetControllerOf (o);
    auto* list = tags.getArray();

    if (mc == nullptr || list == nullptr)
        return juce::var::undefined();

    juce::StringArray texts;

    for (const auto& t : *list)
        texts.add (t.toString());

    mc->getUserPresetHandler().getTagCache().tagList = texts;
    return juce::var::undefined();
}

juce::var EngineUserPresets::saveUserPreset (ApiClass* o, V fileOrName)
{
    auto* mc = presetControllerOf (o);

    if (mc == nullptr)
        return juce::var::undefined();

    if (auto* f = ScriptingObjects::ScriptFile::fromVar (fileOrName))
    {
        const auto r = UserPresetHelpers::saveUserPreset (mc->getMainSynthChain(), f->getFile(), true);

        if (! r.wasOk())
            presetEngineOf (o).reportSilently (r.getErrorMessage());
    }
    else
    {
        mc->getUserPresetHandler().savePreset (fileOrName.toString());
    }

    return juce::var::undefined();
}

juce::var EngineUserPresets::loadUserPreset (ApiClass* o, V fileOrPath)
{
    auto* mc = presetControllerOf (o);

    if (mc == nullptr)
        return juce::var::undefined();

    const auto* scriptFile = ScriptingObjects::ScriptFile::fromVar (fileOrPath);
    const auto f = scriptFile != nullptr ? scriptFile->getFile()
                                         : resolvePresetPath (fileOrPath.toString(), FrontendHandler::getUserPresetDirectory());

    if (! f.existsAsFile())
    {
        presetEngineOf (o).reportSilently ("User preset " + f.getFullPathName() + " doesn't exist");
        return juce::var::undefined();
    }

    // Before the first audio block the host may still restore its own state over the
    // preset: the script hears of it, and the preset loads all the same.
    if (mc->getKillStateHandler().getState() == KillStateHandler::Initialising)
        presetEngineOf (o).reportSilently ("Do not load user presets at startup.");

    // A damaged file loads nothing; the state and the current preset stay.
    if (! mc->getUserPresetHandler().loadUserPresetFromFile (f))
        presetEngineOf (o).reportSilently ("User preset " + f.getFullPathName() + " can't be read");

    return juce::var::undefined();
}

juce::var EngineUserPresets::getUserPresetList (ApiClass*)
{
    const auto folder = FrontendHandler::getUserPresetDirectory();
    juce::Array<juce::var> list;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.preset"))
        list.add (getRelativePresetPath (f, folder));

    return list;
}

juce::var EngineUserPresets::isMpeEnabled (ApiClass* o)
{
    auto* mc = presetControllerOf (o);
    return mc != nullptr && mc->getMidiControllerAutomationHandler().getMPEData().isMpeEnabled();
}

juce::var EngineUserPresets::getGlobalPitchFactor (ApiClass* o)
{
    auto* mc = presetControllerOf (o);
    return mc != nullptr ? 12.0 * std::log2 (mc->getGlobalPitchFactor()) : 0.0;
}

juce::var EngineUserPresets::setGlobalPitchFactor (ApiClass* o, V semitones)
{
    const auto value = (double) semitones;

    // A NaN would pass the clamp and reach every voice's pitch.
    if (auto* mc = presetControllerOf (o); mc != nullptr && std::isfinite (value))
        mc->setGlobalPitchFactor (std::pow (2.0, juce::jlimit (-12.0, 12.0, value) / 12.0));

    return juce::var::undefined();
}

juce::var EngineUserPresets::createExpansionHandler (ApiClass* o)
{
    return juce::var (new ScriptExpansionHandler (presetEngineOf (o).getScriptProcessor()));
}

juce::var EngineUserPresets::getExpansionList (ApiClass* o)
{
    const juce::ReferenceCountedObjectPtr<ScriptExpansionHandler> handler (new ScriptExpansionHandler (presetEngineOf (o).getScriptProcessor()));
    return handler->getExpansionList();
}

juce::var EngineUserPresets::setCurrentExpansion (ApiClass* o, V name)
{
    auto* mc = presetControllerOf (o);
    auto* expansions = mc != nullptr ? mc->getExpansionHandler() : nullptr;
    return expansions != nullptr && expansions->setCurrentExpansionByName (name.toString());
}

} // namespace kobu::ScriptingApi
