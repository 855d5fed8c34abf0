#pragma once

#include "streaming/loader/StreamingSamplerSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace kobu
{

/** A reader of one microphone's sample of a sampler sound, read through the sound's own file
    reader (its file, or its part of a monolith) as the voices read it.

    The reader holds a counted reference to the sound, so it may outlive the sample map that
    made it: a thumbnail that reads it on its own thread never reads a monolith or a file
    handle that was freed meanwhile. Float samples, one or two channels.
*/
class SamplerSoundReader : public juce::AudioFormatReader
{
public:
    /** A reader of the sound; null when the sound has no samples to read (a missing file). */
    static std::unique_ptr<SamplerSoundReader> create (StreamingSamplerSound* sound);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    explicit SamplerSoundReader (StreamingSamplerSound& sound);

    StreamingSamplerSound::Ptr sound;
    juce::HeapBlock<float> scratch;
    int scratchSize = 0;

    JUCE_DECLARE_NON_COPYABLE (SamplerSoundReader)
};

} // namespace kobu
