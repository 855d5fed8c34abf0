#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The host, audio and project queries of "Engine", and the three audio settings it changes.

    - "getProjectInfo": a new object with "Company", "CompanyURL", "CompanyCopyright",
      "ProjectName", "ProjectVersion", "KOBUBuild" and "BuildDate" (the day without a leading
      zero, the English month, the year: "5 Mar 2024");
    - "getHostBpm" (the current tempo, 120 without one), "setHostBpm" (the global tempo that
      replaces the host's, stored unchecked), "allNotesOff" (asks the next block to end every
      note), "getUptime" (seconds of audio rendered, plus the event's offset while a MIDI
      script handles one), "getCpuUsage", "getNumVoices", "getMemoryUsage" (the streaming
      buffers of all loaded samples in MiB);
    - "getSampleRate" (the root chain's, -1 before the first preparation), "getBufferSize"
      (the script module's, -1 before), "getNumPluginChannels" (2);
    - "setMinimumSampleRate" (1 ... 384000; true when the oversampling changed) and
      "setMaximumBlockSize" (a multiple of 8, 16 ... 512; a change prepares the engine again).
*/
struct EngineHostQueries
{
    using V = const juce::var&;

    /** The build date text of a compiler date ("Mar  5 2024" gives "5 Mar 2024"). */
    static juce::String formatBuildDate (const char* compilerDate);

    static juce::var getProjectInfo (ApiClass*);
    static juce::var allNotesOff (ApiClass*);
    static juce::var getUptime (ApiClass*);
    static juce::var getHostBpm (ApiClass*);
    static juce::var setHostBpm (ApiClass*, V bpm);
    static juce::var getCpuUsage (ApiClass*);
    static juce::var getNumVoices (ApiClass*);
    static juce::var getMemoryUsage (ApiClass*);
    static juce::var getSampleRate (ApiClass*);
    static juce::var getBufferSize (ApiClass*);
    static juce::var getNumPluginChannels (ApiClass*);
    static juce::var setMinimumSampleRate (ApiClass*, V rate);
    static juce::var setMaximumBlockSize (ApiClass*, V blockSize);
};

} // namespace kobu::ScriptingApi
