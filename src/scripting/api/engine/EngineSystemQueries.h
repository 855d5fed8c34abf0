#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The master peak level, system, device and preload queries of "Engine", with the three
    deprecated forwards to the settings and three small methods on the sample pool, MIDI
    automation and the settings window.

    - "getMasterPeakLevel" (channel): the root chain's displayed output level, left for 0,
      right for any other value (the interface's level meter reads it; no lock);
    - "getPlayHead": the controller's object of the host's transport values;
    - "getOS" ("LINUX"), "getSystemStats" (a new object of fifteen properties from
      juce::SystemStats and the desktop), "getDeviceType" ("Desktop"),
      "getDeviceResolution" ([0, 0, 1024, 768], a new array every call), "isPlugin" (true),
      "getVersion", "getName" (the product's, fixed when it is built);
    - "getPreloadProgress", "getPreloadMessage", "setPreloadMessage" (the sample manager's);
    - "getZoomLevel", "setZoomLevel" (0.25 ... 2) and "setDiskMode", deprecated: they form
      "Engine.<name>() is deprecated. Use Settings.<name>() instead." (silently) and work;
    - "setAllowDuplicateSamples" (the sample pool of the project; a change reloads the maps that play from it),
      "isControllerUsedByAutomation" (controller, or [channel, controller]: the index of the
      first MIDI automation mapping of it, -1 for none), "getSettingsWindowObject"
      ("Deprecated", silently; an empty value).
*/
struct EngineSystemQueries
{
    using V = const juce::var&;

    /** The host name cut before its last ".local" (of any case). */
    static juce::String getComputerName (const juce::String& hostName);

    /** The properties of "getSystemStats", in their order. */
    static juce::var createSystemStats();

    static juce::var getMasterPeakLevel (ApiClass*, V channel);
    static juce::var getPlayHead (ApiClass*);
    static juce::var getOS (ApiClass*);
    static juce::var getSystemStats (ApiClass*);
    static juce::var getDeviceType (ApiClass*);
    static juce::var getDeviceResolution (ApiClass*);
    static juce::var isPlugin (ApiClass*);
    static juce::var getPreloadProgress (ApiClass*);
    static juce::var getPreloadMessage (ApiClass*);
    static juce::var setPreloadMessage (ApiClass*, V message);
    static juce::var getZoomLevel (ApiClass*);
    static juce::var setZoomLevel (ApiClass*, V zoom);
    static juce::var setDiskMode (ApiClass*, V mode);
    static juce::var getVersion (ApiClass*);
    static juce::var getName (ApiClass*);
    static juce::var setAllowDuplicateSamples (ApiClass*, V allow);
    static juce::var isControllerUsedByAutomation (ApiClass*, V controller);
    static juce::var getSettingsWindowObject (ApiClass*);
};

} // namespace kobu::ScriptingApi
