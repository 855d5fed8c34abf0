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
      "rebuildUserPresets" (): false (a file-based expansion keeps its presets as files).

    The resource lists, the data files, moving the sample folder and unloading are in the table
    without a body yet.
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

private:
    juce::WeakReference<Expansion> expansion;

    JUCE_DECLARE_NON_COPYABLE (ScriptExpansionReference)
};

} // namespace kobu
