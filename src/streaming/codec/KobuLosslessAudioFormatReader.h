#pragma once

#include "streaming/codec/MavoReaderCore.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace mavo
{

/** Reads a mavo stream (a ".mavo" file or a monolith channel file) through a plain input
    stream, which the reader owns.

    Block-coded streams decode through the reader core; legacy streams (version byte 0 or 1 and
    raw interleaved 16-bit samples at 44100 Hz) are read directly. A stream with an invalid
    header gives a reader of 0 channels and 0 samples whose reads deliver silence and return
    false; getLastError() tells why, and after a damaged block it names the block.
*/
class KobuLosslessAudioFormatReader : public juce::AudioFormatReader
{
public:
    explicit KobuLosslessAudioFormatReader (juce::InputStream* sourceStream);
    ~KobuLosslessAudioFormatReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Delivers 16-bit samples into the callers' memory instead of floats. */
    void setFloatOutput (bool shouldDeliverFloats) noexcept;

    const juce::String& getLastError() const noexcept       { return core.getLastError(); }
    bool isValid() const noexcept                           { return core.header.valid; }
    const MavoStreamHeader& getHeader() const noexcept      { return core.header; }
    MavoReaderCore& getCore() noexcept                      { return core; }

private:
    bool readLegacy (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples);

    MavoReaderCore core;

    JUCE_DECLARE_NON_COPYABLE (KobuLosslessAudioFormatReader)
};

} // namespace mavo
