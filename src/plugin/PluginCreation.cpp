#include "plugin/PluginCreation.h"
#include "plugin/FrontendProcessor.h"

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "resources/embedded/EmbeddedData.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/zstd/ExpandedTreeCache.h"
#include "resources/zstd/ZCompressor.h"

namespace kobu
{

PluginCreationSource PluginCreationSource::fromEmbeddedData()
{
    PluginCreationSource source;
    source.getItem = [] (EmbeddedData::Item item) { return EmbeddedData::get (item); };
    source.restoreSettings = [] (MainController* mc, bool checkSampleReferences)
    {
        GlobalSettingManager::restoreGlobalSettings (mc, checkSampleReferences);
    };
    return source;
}

namespace pluginCreationHelpers
{
    /** The tree of a compressed item, expanded once per process for the same bytes. */
    template <typename DictionaryProvider>
    juce::ValueTree expandItem (const PluginCreationSource& source, EmbeddedData::Item item, const char* name)
    {
        return ExpandedTreeCache::getInstance().getCopy (name, source.getItem (item).toMemoryBlock(), [] (const juce::MemoryBlock& data)
        {
            juce::ValueTree tree;
            zstd::ZCompressor<DictionaryProvider> compressor;
            compressor.expand (data, tree);
            return tree;
        });
    }
} // namespace pluginCreationHelpers

juce::ValueTree expandModuleTree (const PluginCreationSource& source)
{
    return pluginCreationHelpers::expandItem<PresetDictionaryProvider> (source, EmbeddedData::Item::presetTree, "presetTree");
}

juce::ValueTree expandExternalFiles (const PluginCreationSource& source)
{
    return pluginCreationHelpers::expandItem<JavascriptDictionaryProvider> (source, EmbeddedData::Item::externalFiles, "externalFiles");
}

juce::AudioProcessor* createPluginFromEmbeddedData()
{
    return createPluginFromSource (PluginCreationSource::fromEmbeddedData());
}

juce::AudioProcessor* createPluginFromSource (const PluginCreationSource& source)
{
    using Item = EmbeddedData::Item;

    // The module tree. A damaged blob leaves the tree invalid; the processor copes with that.
    auto presetTree = expandModuleTree (source);

    // The pools are read in place through streams over the constant data.
    auto imagePool     = source.getItem (Item::imagePool).createInputStream();
    auto audioFilePool = source.getItem (Item::audioFilePool).createInputStream();
    auto sampleMapPool = source.getItem (Item::sampleMapPool).createInputStream();
    auto midiFilePool  = source.getItem (Item::midiFilePool).createInputStream();

    auto externalFiles = expandExternalFiles (source);

    // The product's presets go into a user preset folder that does not exist yet; an existing
    // folder is left alone, even when it is empty. A plain file of that name counts as
    // missing, but the folder cannot be made then, and nothing is written.
    auto presetFolder = FrontendHandler::getUserPresetDirectory();

    if (! presetFolder.isDirectory() && presetFolder.createDirectory().wasOk())
    {
        juce::ValueTree presets;
        zstd::ZCompressor<UserPresetDictionaryProvider> compressor;
        auto data = source.getItem (Item::userPresets).toMemoryBlock();

        if (compressor.expand (data, presets).wasOk())
            UserPresetHelpers::extractUserPresets (presets, presetFolder);
    }

    // Earlier versions wrote a temporary file beside a preset that a save replaced, and left
    // it there when the question was never answered; it is the plug-in's own, never a preset.
    PresetFileHelpers::removeTemporaryReplacementFiles (presetFolder);

    // The compiled networks that embedded networks and their nodes load by name.
    FrontendHandler::setNetworkFactoryCreator (FrontendHandler::getProductNetworkFactoryCreator());

    auto processor = std::make_unique<FrontendProcessor> (presetTree,
                                                          imagePool.release(),
                                                          audioFilePool.release(),
                                                          sampleMapPool.release(),
                                                          midiFilePool.release(),
                                                          &externalFiles);

    // The settings once more, now settling the sample references, then the audio processing
    // resumed and the samples preloaded when they were found (suspended otherwise). A text
    // thrown meanwhile is shown as a critical overlay message; the instance is returned all
    // the same.
    try
    {
        source.restoreSettings (processor.get(), true);

        if (auto* handler = processor->getSampleManager().getProjectHandler())
            handler->applySamplesFoundState();
    }
    catch (const juce::String& error)
    {
        processor->sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage, error);
    }

    return processor.release();
}

} // namespace kobu
