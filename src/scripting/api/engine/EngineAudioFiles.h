#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

/** The audio-file pool methods of "Engine".

    - "loadAudioFileIntoBufferArray" (reference): one buffer per channel over the samples of
      the pool entry (not copied: every user of the entry sees a write into them); the entry
      stays in the pool. An expansion's reference ("{EXP::Name}...") loads through that
      expansion's pool. An empty value when the file cannot be loaded;
    - "loadAudioFilesIntoPool": the reference texts of the pool's entries, loaded ones first,
      then those of its resource file; nothing is loaded;
    - "reloadAllSamples": checks every sample reference (the missing ones are reported as the
      sample check reports them), then reloads the pooled sample map of every sampler on the
      sample-loading thread while the voices are killed;
    - "clearMidiFilePool", "clearSampleMapPool", "rebuildCachedPools", "loadImageIntoPool"
      and "getSampleFilesFromDirectory" do nothing: the pools come with the product.
*/
struct EngineAudioFiles
{
    using V = const juce::var&;

    static juce::var loadAudioFileIntoBufferArray (ApiClass*, V reference);
    static juce::var loadAudioFilesIntoPool (ApiClass*);
    static juce::var reloadAllSamples (ApiClass*);
    static juce::var doNothing (ApiClass*);
    static juce::var doNothingWith (ApiClass*, V);
    static juce::var getSampleFilesFromDirectory (ApiClass*, V, V);
};

} // namespace kobu::ScriptingApi
