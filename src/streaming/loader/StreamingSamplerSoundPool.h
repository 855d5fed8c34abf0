#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace kobu
{

/** What the streaming sounds of a sampler share: the audio-format manager through which their
    single sample files are opened, and a count of the sample files held open.

    The manager knows the basic formats (WAV, AIFF, FLAC, Ogg Vorbis) and then the lossless
    `mavo` format. The sampler's own sound pool derives from this one.
*/
class StreamingSamplerSoundPool
{
public:
    StreamingSamplerSoundPool();
    virtual ~StreamingSamplerSoundPool();

    /** A file was opened for streaming. */
    virtual void increaseNumOpenFileHandles() noexcept;

    /** A file was closed again; the count never drops below 0. */
    virtual void decreaseNumOpenFileHandles() noexcept;

    int getNumOpenFileHandles() const noexcept          { return numOpenFileHandles.load(); }

    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    /** The bytes that the sounds' streaming buffers hold; the base holds none. */
    virtual juce::int64 getTotalMemoryUsage() const         { return 0; }

    /** Whether new sounds share the streaming sounds of equal files; the base shares none. */
    virtual void setAllowDuplicateSamples (bool /*shouldAllow*/) {}

private:
    juce::AudioFormatManager formatManager;
    std::atomic<int> numOpenFileHandles { 0 };

    JUCE_DECLARE_NON_COPYABLE (StreamingSamplerSoundPool)
};

} // namespace kobu
