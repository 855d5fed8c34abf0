#include "scripting/api/ScriptExpansionReference.h"

#include "scripting/api/engine/EngineUserPresets.h"
#include "scripting/objects/ScriptFile.h"

namespace kobu
{

namespace
{
    using V = const juce::var&;

    ScriptExpansionReference& expansionRefOf (ApiClass* o) noexcept  { return static_cast<ScriptExpansionReference&> (*o); }
    Expansion* expansionOf (ApiClass* o) noexcept                    { return expansionRefOf (o).getExpansion(); }

    juce::var expansionFileObject (ApiClass* o, const juce::File& f)
    {
        return juce::var (new ScriptingObjects::ScriptFile (expansionRefOf (o).getScriptProcessor(), f));
    }

    namespace expansionRefMethods
    {
        juce::var getUserPresetList (ApiClass* o)       { return expansionRefOf (o).getUserPresetList(); }
        juce::var getProperties (ApiClass* o)           { return expansionRefOf (o).getProperties(); }

        juce::var getRootFolder (ApiClass* o)
        {
            auto* e = expansionOf (o);
            return e != nullptr ? expansionFileObject (o, e->getRootFolder()) : juce::var();
        }

        juce::var getSampleFolder (ApiClass* o)
        {
            auto* e = expansionOf (o);
            return e != nullptr ? expansionFileObject (o, e->getSubDirectory (FileHandlerBase::Samples)) : juce::var();
        }

        juce::var getExpansionType (ApiClass* o)
        {
            auto* e = expansionOf (o);
            return e != nullptr ? e->getExpansionType() : -1;
        }

        juce::var getWildcardReference (ApiClass* o, V text)
        {
            auto* e = expansionOf (o);
            return e != nullptr ? e->getWildcard() + text.toString() : juce::String();
        }

        juce::var rebuildUserPresets (ApiClass*)        { return false; }
    } // namespace expansionRefMethods
} // namespace

//==============================================================================
ScriptExpansionReference::ScriptExpansionReference (ProcessorWithScriptingContent* processor, Expansion* e)
    : PlaceholderApiObject (processor, 0),
      expansion (e)
{
    addMethodWithoutBody ("getSampleMapList", 0);
    addMethodWithoutBody ("getImageList", 0);
    addMethodWithoutBody ("getAudioFileList", 0);
    addMethodWithoutBody ("getMidiFileList", 0);
    addMethodWithoutBody ("getDataFileList", 0);
    registerMethod0 ("getUserPresetList", expansionRefMethods::getUserPresetList);
    registerMethod0 ("getProperties", expansionRefMethods::getProperties);
    addMethodWithoutBody ("loadDataFile", 1);
    addMethodWithoutBody ("writeDataFile", 2);
    registerMethod0 ("getRootFolder", expansionRefMethods::getRootFolder);
    registerMethod0 ("getExpansionType", expansionRefMethods::getExpansionType);
    registerMethod1 ("getWildcardReference", expansionRefMethods::getWildcardReference);
    addMethodWithoutBody ("setSampleFolder", 1);
    registerMethod0 ("getSampleFolder", expansionRefMethods::getSampleFolder);
    registerMethod0 ("rebuildUserPresets", expansionRefMethods::rebuildUserPresets);
    addMethodWithoutBody ("setAllowDuplicateSamples", 1);
    addMethodWithoutBody ("unloadExpansion", 0);
}

ScriptExpansionReference::~ScriptExpansionReference() = default;

juce::Identifier ScriptExpansionReference::getObjectName() const
{
    static const juce::Identifier name ("Expansion");
    return name;
}

juce::var ScriptExpansionReference::getUserPresetList() const
{
    auto* e = expansion.get();

    if (e == nullptr)
        return {};

    const auto folder = e->getSubDirectory (FileHandlerBase::UserPresets);
    juce::Array<juce::var> list;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.preset"))
        list.add (ScriptingApi::EngineUserPresets::getRelativePresetPath (f, folder));

    return list;
}

juce::var ScriptExpansionReference::getProperties() const
{
    auto* e = expansion.get();

    if (e == nullptr || e->getData() == nullptr)
        return {};

    const auto& info = e->getData()->v;
    auto* o = new juce::DynamicObject();

    for (int i = 0; i < info.getNumProperties(); ++i)
        o->setProperty (info.getPropertyName (i), info.getProperty (info.getPropertyName (i)));

    return juce::var (o);
}

} // namespace kobu
