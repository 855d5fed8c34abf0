#include "frontend/FrontendProcessor.h"

#include "resources/embedded/EmbeddedData.h"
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

    return new FrontendProcessor (presetTree,
                                  imagePool.release(),
                                  audioFilePool.release(),
                                  sampleMapPool.release(),
                                  midiFilePool.release(),
                                  &externalFiles);
}

} // namespace kobu
