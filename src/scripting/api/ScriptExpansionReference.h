#pragma once

#include "resources/expansions/Expansion.h"
#include "scripting/api/PlaceholderApiObject.h"

namespace kobu
{

/** The script object "Expansion": one loaded expansion, held weakly (the reference never keeps
    it alive; once it is gone every method answers void, false, -1 or an empty text).

    - "getUserPresetList" (): the ".preset" files below the expansion's "UserPresets" folder as
      relative paths without the extension, with forward slashes ("Bank/Lead");
    - "getProperties" (): its info properties (Name, Version, ...) as an object;
    - "getRootFolder" () and "getSampleFolder" (): File objects; "getExpansionType" (): its type
      number; "getWildcardReference" (text): "{EXP::Name}" + the text;
      "rebuildUserPresets" (): false (a file-based expansion keeps its presets as files);
      "setAllowDuplicateSamples" (allow): the switch of its sound pool, which loads the maps of
      its samplers again when it changes.

    - "getSampleMapList" (), "getImageList" (), "getAudioFileList" (), "getMidiFileList" () and
      "getDataFileList" (): the reference texts of its pools (the image and audio-file pools are
      filled from their folders again first; sample maps without their ".xml" ending);
    - "loadDataFile" (path) and "writeDataFile" (path, data): a JSON file inside its
      "AdditionalSourceCode" folder (a path that would leave that folder names nothing: void
      and false); writing goes through a temporary file and makes no folders;
    - "setSampleFolder" (file): redirects its "Samples" folder (false for the current one);
    - "unloadExpansion" (): takes it off the handler's list (the object stays, so references
      keep working) and clears the current expansion when it was the current one.
*/
class ScriptExpansionReference : public ScriptingApi::PlaceholderApiObject
{
public:
    ScriptExpansionReference (ProcessorWithScriptingContent* processor, Expansion* expansion);
    ~ScriptExpansionReference() override;

    juce::Identifier getObjectName() const override;

    bool objectDeleted() const override                     { return expansion.get() == nullptr; }
    bool objectExists() const override                      { return expansion.get() != nullptr; }

    Expansion* getExpansion() const noexcept                { return expansion.get(); }

    juce::var getUserPresetList() const;
    juce::var getProperties() const;

    /** The reference texts of the pool of the directory type. */
    juce::var getResourceList (int directoryType) const;

    juce::var loadDataFile (const juce::String& relativePath) const;
    bool writeDataFile (const juce::String& relativePath, const juce::var& data) const;
    bool setSampleFolder (const juce::var& folder);
    void unloadExpansion();

private:
    /** The file at the path inside the data folder; an empty file for a path that leaves it. */
    juce::File getDataFile (const juce::String& relativePath) const;

    juce::WeakReference<Expansion> expansion;

    JUCE_DECLARE_NON_COPYABLE (ScriptExpansionReference)
};

} // namespace kobu
