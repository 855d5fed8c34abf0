/*
 * Keeps the sample table and channel files of a monolith and opens their mapped readers on demand.
 * Readers share the index of their channel file, and a slot stays null until its file has been
 * mapped.
 */
#include "streaming/loader/MavoMonolithInfo.h"

namespace kobu
{

MavoMonolithInfo::~MavoMonolithInfo()
{
    readers.clear();
    channelFiles.clear();
    samples.clear();
    format.reset();
    id = {};
}

const MavoMonolithInfo::SampleInfo* MavoMonolithInfo::getSampleInfo (int index) const noexcept
{
    return (index >= 0 && index < (int) samples.size()) ? &samples[(size_t) index] : nullptr;
}

juce::String MavoMonolithInfo::getFileName (int sampleIndex, int micIndex) const
{
    // An unknown sample gives an empty name, and so does an unknown microphone, as a StringArray
    // returns an empty string outside its range.
    if (auto* info = getSampleInfo (sampleIndex))
        return info->fileNames[micIndex];

    return {};
}

bool MavoMonolithInfo::openReader (int fileIndex)
{
    if (! juce::isPositiveAndBelow (fileIndex, channelFiles.size()))
        return false;

    if (format == nullptr)
        format = std::make_unique<mavo::KobuLosslessAudioFormat>();

    // Growing keeps the readers already open. It must come before the reference to the slot is
    // taken, since a resize can move the slots.
    if (readers.size() < (size_t) channelFiles.size())
        readers.resize ((size_t) channelFiles.size());

    auto& reader = readers[(size_t) fileIndex];

    if (reader != nullptr)
        return true;

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> created (format->createMemoryMappedReader (channelFiles[fileIndex]));
    auto* mavoReader = dynamic_cast<mavo::MavoMemoryMappedAudioFormatReader*> (created.get());

    if (mavoReader == nullptr || ! mavoReader->mapSectionOfFile ({ 0, juce::jmax ((juce::int64) 0, mavoReader->lengthInSamples) })
         || mavoReader->getMappedSection().isEmpty())
        return false;

    // Ownership moves to the slot only after mapping has worked, so a failed file leaves its slot
    // null and can be tried again. Without the release, two pointers would delete one reader.
    created.release();
    reader.reset (mavoReader);
    reader->setFloatOutput (false);
    return true;
}

juce::Result MavoMonolithInfo::openReaders()
{
    // Readers opened before a failure stay open, and a later call skips them.
    for (int i = 0; i < channelFiles.size(); ++i)
        if (! openReader (i))
            return juce::Result::fail (channelFiles[i].getFullPathName() + ": Error at memory mapping");

    return juce::Result::ok();
}

mavo::MavoMemoryMappedAudioFormatReader* MavoMonolithInfo::getReader (int fileIndex) const noexcept
{
    return (fileIndex >= 0 && fileIndex < (int) readers.size()) ? readers[(size_t) fileIndex].get() : nullptr;
}

} // namespace kobu
