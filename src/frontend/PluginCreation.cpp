#include "frontend/PluginCreation.h"
#include "frontend/FrontendProcessor.h"

#include "core/presets/UserPresetHandler.h"
#include "resources/embedded/EmbeddedData.h"
#include "resources/handlers/FrontendHandler.h"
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

juce::AudioProcessor* createPluginFromEmbeddedData()
{
    return createPluginFromSource (PluginCreationSource::fromEmbeddedData());
}

juce::AudioProcessor* createPluginFromSource (const PluginCreationSource& source)
{
    using Item = EmbeddedData::Item;

    // The module tree. A damaged blob leaves the tree invalid; the processor copes with that.
    juce::ValueTree presetTree;
    {
        zstd::ZCompressor<PresetDictionaryProvider> compressor;
        auto data = source.getItem (Item::presetTree).toMemoryBlock();
        compressor.expand (data, presetTree);
    }

    // The pools are read in place through streams over the constant data.
    auto imagePool     = source.getItem (Item::imagePool).createInputStream();
    auto audioFilePool = source.getItem (Item::audioFilePool).createInputStream();
    auto sampleMapPool = source.getItem (Item::sampleMapPool).createInputStream();
    auto midiFilePool  = source.getItem (Item::midiFilePool).createInputStream();

    juce::ValueTree externalFiles;
    {
        zstd::ZCompressor<JavascriptDictionaryProvider> compressor;
        auto data = source.getItem (Item::externalFiles).toMemoryBlock();
        compressor.expand (data, externalFiles);
    }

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
