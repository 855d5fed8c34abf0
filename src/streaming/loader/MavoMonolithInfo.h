#pragma once

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/MavoMemoryMappedAudioFormatReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace kobu
{

/** What the sampler knows of a loaded monolith: the samples of a sample map stored back to back
    in channel files, with one memory-mapped mavo reader per channel file.

    The sample-map loader fills it; the streaming code reads the id, the sample table, the
    split count and the readers. Owning everything it lists, it frees the readers, the path
    lists, the table and its format on destruction (readers first: they must not outlive the
    format that made them).
*/
class MavoMonolithInfo : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MavoMonolithInfo>;

    /** One sample of the monolith: where it lies (in sample frames, in which split part) and
        the name the map gave it for each microphone position.
    */
    struct SampleInfo
    {
        double sampleRate = 44100.0;
        juce::int64 length = 0;
        juce::int64 offset = 0;
        int fileIndex = 0;              ///< the split part
        juce::StringArray fileNames;    ///< one per microphone position
    };

    MavoMonolithInfo() = default;
    ~MavoMonolithInfo() override;

    const juce::String& getId() const noexcept                      { return id; }
    void setId (const juce::String& newId)                          { id = newId; }

    int getNumSamples() const noexcept                              { return (int) samples.size(); }
    const SampleInfo* getSampleInfo (int index) const noexcept;
    void addSample (const SampleInfo& info)                         { samples.push_back (info); }

    /** The name recorded for a sample at a microphone position; empty outside the records. */
    juce::String getFileName (int sampleIndex, int micIndex) const;

    /** The number of microphone positions (channels) of each sample, at least 1. */
    int getNumChannels() const noexcept                             { return numChannels; }
    void setNumChannels (int newNumChannels) noexcept               { numChannels = juce::jmax (1, newNumChannels); }

    /** Split parts per microphone position; 0 when the monolith is not split. */
    int getNumSplitParts() const noexcept                           { return numSplitParts; }
    void setNumSplitParts (int numParts) noexcept                   { numSplitParts = numParts; }

    const juce::Array<juce::File>& getChannelFiles() const noexcept { return channelFiles; }
    void addChannelFile (const juce::File& f)                       { channelFiles.add (f); }

    /** Opens a memory-mapped reader for a channel file unless it has one, maps the whole
        file and sets the reader to 16-bit output. False when the file gives no mapped data.
    */
    bool openReader (int fileIndex);

    /** openReader() for every channel file; fails with the path of the first that gives no
        mapped data.
    */
    juce::Result openReaders();

    mavo::MavoMemoryMappedAudioFormatReader* getReader (int fileIndex) const noexcept;

private:
    juce::String id;
    std::vector<SampleInfo> samples;
    int numSplitParts = 0;
    int numChannels = 1;
    juce::Array<juce::File> channelFiles;
    std::unique_ptr<mavo::KobuLosslessAudioFormat> format;
    std::vector<std::unique_ptr<mavo::MavoMemoryMappedAudioFormatReader>> readers;

    JUCE_DECLARE_NON_COPYABLE (MavoMonolithInfo)
};

} // namespace kobu
