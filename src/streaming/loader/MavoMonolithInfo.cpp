#include "streaming/loader/MavoMonolithInfo.h"

namespace kobu
{

MavoMonolithInfo::~MavoMonolithInfo()
{
    readers.clear();
    channelFiles.clear();
    fileNames.clear();
    samples.clear();
    format.reset();
    id = {};
}

const MavoMonolithInfo::SampleInfo* MavoMonolithInfo::getSampleInfo (int index) const noexcept
{
    return (index >= 0 && index < (int) samples.size()) ? &samples[(size_t) index] : nullptr;
}

juce::Result MavoMonolithInfo::openReaders()
{
    if (format == nullptr)
        format = std::make_unique<mavo::KobuLosslessAudioFormat>();

    readers.resize ((size_t) channelFiles.size());

    for (int i = 0; i < channelFiles.size(); ++i)
    {
        auto& reader = readers[(size_t) i];

        if (reader != nullptr)
            continue;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> created (format->createMemoryMappedReader (channelFiles[i]));
        auto* mavoReader = dynamic_cast<mavo::MavoMemoryMappedAudioFormatReader*> (created.get());

        if (mavoReader == nullptr || ! mavoReader->mapSectionOfFile ({ 0, mavoReader->lengthInSamples }))
            return juce::Result::fail (channelFiles[i].getFullPathName() + ": File is corrupt");

        created.release();
        reader.reset (mavoReader);
        reader->setFloatOutput (false);
    }

    return juce::Result::ok();
}

mavo::MavoMemoryMappedAudioFormatReader* MavoMonolithInfo::getReader (int fileIndex) const noexcept
{
    return (fileIndex >= 0 && fileIndex < (int) readers.size()) ? readers[(size_t) fileIndex].get() : nullptr;
}

} // namespace kobu
