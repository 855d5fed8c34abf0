#include "frontend/FrontendProcessor.h"

#include "core/presets/UserPresetHandler.h"
#include "resources/embedded/EmbeddedData.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/zstd/ZCompressor.h"

namespace kobu
{

juce::AudioProcessor* createPluginFromEmbeddedData()
{
    using Item = EmbeddedData::Item;

    // The module tree. A damaged blob leaves the tree invalid; the processor copes with that.
    juce::ValueTree presetTree;
    {
        zstd::ZCompressor<PresetDictionaryProvider> compressor;
        auto data = EmbeddedData::get (Item::presetTree).toMemoryBlock();
        compressor.expand (data, presetTree);
    }

    // The pools are read in place through streams over the constant data.
    auto imagePool     = EmbeddedData::get (Item::imagePool).createInputStream();
    auto audioFilePool = EmbeddedData::get (Item::audioFilePool).createInputStream();
    auto sampleMapPool = EmbeddedData::get (Item::sampleMapPool).createInputStream();
    auto midiFilePool  = EmbeddedData::get (Item::midiFilePool).createInputStream();

    juce::ValueTree externalFiles;
    {
        zstd::ZCompressor<JavascriptDictionaryProvider> compressor;
        auto data = EmbeddedData::get (Item::externalFiles).toMemoryBlock();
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
        auto data = EmbeddedData::get (Item::userPresets).toMemoryBlock();

        if (compressor.expand (data, presets).wasOk())
            UserPresetHelpers::extractUserPresets (presets, presetFolder);
    }

    auto processor = std::make_unique<FrontendProcessor> (presetTree,
                                                          imagePool.release(),
                                                          audioFilePool.release(),
                                                          sampleMapPool.release(),
                                                          midiFilePool.release(),
                                                          &externalFiles);

    // The settings once more, now settling the sample references. A text thrown meanwhile is
    // shown as a critical overlay message; the instance is returned all the same.
    try
    {
        GlobalSettingManager::restoreGlobalSettings (processor.get(), true);
    }
    catch (const juce::String& error)
    {
        processor->sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage, error);
    }

    return processor.release();
}

} // namespace kobu
