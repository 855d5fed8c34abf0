#pragma once

#include "streaming/codec/MavoSampleBuffer.h"
#include "streaming/loader/MavoMonolithInfo.h"
#include "streaming/loader/PreloadBufferCache.h"
#include "streaming/loader/ReleaseStartOptions.h"
#include "streaming/loader/StreamingSamplerSoundPool.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <limits>
#include <memory>

namespace kobu
{

/** One sample of a sample map as the streaming voices see it: a file (a single audio file or a
    sample inside a monolith channel file), a played range, a loop with an optional cross-fade,
    a release start and a preload buffer.

    A preload that is a plain read of the file's start is shared through the PreloadBufferCache
    with every other sound of the process that reads the same samples at the same size; such a
    buffer is never written: a sound that writes into its preload (a cross-fade) copies it first.

    The preload buffer holds the start of the sample (or all of it) so that a voice can start at
    once while its loader streams the rest from disk through fillSampleBuffer(). Loops of up to
    8191 samples that end beyond the preload live in a loop buffer of their own; loops that end
    inside the preload are unrolled into it. The cross-fade of a loop end into the material
    before the loop start is computed once, into a cross-fade buffer, and copied at play time.

    Single files are read as floats, monolith samples as 16-bit integers.

    Every rebuild of the buffers and every fill from them holds the sound's sample lock; reads
    of the file hold the reader's access lock on its read side, while the readers are replaced
    under its write side.
*/
class StreamingSamplerSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StreamingSamplerSound>;

    /** What setPreloadSize() throws when the preload buffer cannot be allocated. */
    struct LoadingError
    {
        juce::String fileName;
        juce::String errorDescription;
    };

    using ReleaseStartOptions = StreamingHelpers::ReleaseStartOptions;

    /** The buffers of an active release start. */
    struct ReleaseStartData
    {
        struct ZeroCrossing { int index; float peak; };

        ReleaseStartData (bool isFloat, int numSamples) : releaseBuffer (isFloat, 2, numSamples) {}

        juce::Array<ZeroCrossing> zeroCrossings;
        mavo::MavoSampleBuffer releaseBuffer;
        float releasePeak = 0.0f;
        std::atomic<float> currentPeak { 0.0f };
    };

    static constexpr int unknownLength = std::numeric_limits<int>::max();

    /** The largest loop that is held in memory beyond the preload. */
    static constexpr int maxLoopBufferSize = 8191;

    //==============================================================================
    /** The file reader of a sound: opens, reads and closes the sample's file. */
    class FileReader
    {
    public:
        FileReader (StreamingSamplerSound& owner, StreamingSamplerSoundPool* pool);
        ~FileReader();

        /** Creates the readers once (until closeFileHandles()). */
        void openReaders();

        /** Closes a single file when no voice streams from it; monolith readers stay open. */
        void closeFileHandles (bool notifyPool);

        /** Reads n samples of the file from pos (counted backwards from the sample end when
            reversed) into dst[dstStart, dstStart + n). What cannot be read is left cleared.
            A caller whose dst is silent there already (a buffer just made) passes
            dstIsSilent, and the range is not cleared again.
        */
        void readFromDisk (mavo::MavoSampleBuffer& dst, int dstStart, int n, juce::int64 pos, bool mayUseMemoryMapping,
                           bool dstIsSilent = false);

        juce::String getFileName (bool fullPath) const;

        /** Fills in the source of a cache key (the file, or the monolith's channel file and the
            sample's place in it): false when there is nothing to read or no way to tell the
            source's version.
        */
        bool describeSource (PreloadBufferCache::Key& key) const;

        /** The file the sound reads (not meaningful for a sound inside a monolith). */
        const juce::File& getSampleFile() const noexcept { return sampleFile; }

        bool isStereo() const noexcept                  { return stereo; }
        bool isMonolith() const noexcept                { return monolithInfo != nullptr; }
        juce::int64 getReaderLength() const noexcept    { return readerLength; }
        double getReaderSampleRate();

        std::atomic<int> voiceCount { 0 };

    private:
        friend class StreamingSamplerSound;

        bool readMapped (mavo::MavoSampleBuffer& dst, int dstStart, int n, juce::int64 pos);
        void readNormal (mavo::MavoSampleBuffer& dst, int dstStart, int n, juce::int64 pos);

        StreamingSamplerSound& sound;
        StreamingSamplerSoundPool* soundPool;

        bool reversed = false;
        MavoMonolithInfo::Ptr monolithInfo;
        int monolithIndex = -1;
        int micIndex = 0;
        juce::String monolithName;

        juce::ReadWriteLock fileAccessLock;
        bool stereo = false;
        juce::int64 readerLength = 0;
        juce::int64 lengthOverride = 0;
        juce::File sampleFile;
        juce::String fileNameText;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> memoryReader;
        std::unique_ptr<juce::AudioFormatReader> normalReader;
        std::atomic<bool> handlesOpen { false };
        bool useMemoryMapping = false;
        bool missing = false;

        JUCE_DECLARE_NON_COPYABLE (FileReader)
    };

    //==============================================================================
    /** A sound of a single audio file. */
    StreamingSamplerSound (const juce::File& file, StreamingSamplerSoundPool* pool);

    /** A sound of sample `sampleIndex` of a monolith, for one microphone position. Its file
        name is the one the monolith records for that sample and position (empty outside the
        records); it is missing without a monolith or with the sample index -1.
    */
    StreamingSamplerSound (MavoMonolithInfo::Ptr monolith, int micIndex, int sampleIndex, StreamingSamplerSoundPool* pool);

    ~StreamingSamplerSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    //==============================================================================
    /** Sets the played range; the loop is kept inside it by the next applyLoopChanges(). */
    void setSampleRange (int start, int end);
    void setSampleStartModulation (int maxOffset) noexcept      { sampleStartModulation = juce::jmax (0, maxOffset); }
    void setLoop (bool enabled, int start, int end) noexcept;
    void setCrossfade (int length, float gamma) noexcept;
    void setReleaseStart (int position) noexcept                { releaseStart = juce::jmax (0, position); }
    void setReleaseStartForced (bool forced) noexcept           { releaseStartForced = forced; }
    void setReleaseStartOptions (ReleaseStartOptions::Ptr options);
    void setReversed (bool shouldBeReversed) noexcept           { fileReader.reversed = shouldBeReversed; }
    void setPurged (bool shouldBePurged) noexcept               { purged = shouldBePurged; }
    void setMissing (bool isMissing) noexcept                   { fileReader.missing = isMissing; }
    void setPreloadDeferred (bool shouldDefer) noexcept         { preloadDeferred = shouldDefer; }
    void setLengthOverride (juce::int64 length) noexcept        { fileReader.lengthOverride = juce::jmax ((juce::int64) 0, length); }
    void setFileNameText (const juce::String& text)             { fileReader.fileNameText = text; }
    void setKeyRange (int lowestNote, int highestNote);

    //==============================================================================
    /** Loads the preload buffer: newSize samples beyond the start modulation, -1 for the whole
        sample (its file is closed then), at least 2048. Throws LoadingError when the memory
        cannot be had.
    */
    void setPreloadSize (int newSize, bool forceReload = false);

    /** Rebuilds the loop buffer, the cross-fade and, where needed, the preload after a change
        of the loop, its cross-fade or the played range.
    */
    void applyLoopChanges();

    /** Rebuilds the cross-fade buffer from the file. */
    void rebuildCrossfadeBuffer();

    /** Copies the cross-fade into the preload (every unrolled loop) and the loop buffer. */
    void writeCrossfadeIntoBuffers();

    /** Builds (or drops) the buffer a voice jumps to when its note is released. */
    void prepareReleaseStart();

    /** Fills b[0, n) with the sound from `uptime` samples after the start. Mode 0 plays the
        loop; mode 1 (release tail) reads straight on to the sample end.
    */
    void fillSampleBuffer (mavo::MavoSampleBuffer& b, int n, int uptime, int mode);

    /** A fade on one channel from sample 0: the gain goes from startGain towards endGain over
        n samples, bent by gamma.
    */
    static void applyGainRamp (mavo::MavoSampleBuffer& b, int channel, int n, float startGain, float endGain, float gamma);

    //==============================================================================
    double getSampleRate();

    /** The rate when it is known already (after a preload), else -1; never opens the file. */
    double getKnownSampleRate() const noexcept                  { return sampleRate; }
    ReleaseStartOptions* getReleaseStartOptions() const noexcept { return releaseStartOptions.get(); }
    juce::String getFileName (bool fullPath = false) const      { return fileReader.getFileName (fullPath); }

    /** The name the sampler's messages give the sound: its name in the monolith, else the
        part of its path text after the last backslash, else its file's full path.
    */
    juce::String getNameForMessages() const                     { return getFileName (! fileReader.isMonolith() && fileReader.fileNameText.isEmpty()); }
    static juce::String getStateText (bool isMissing, bool isPurged);
    juce::String getStateText() const                           { return getStateText (fileReader.missing, purged); }

    int getSampleStart() const noexcept                         { return sampleStart; }
    int getSampleEnd() const noexcept                           { return sampleEnd; }
    int getSampleLength() const noexcept                        { return sampleLength; }
    int getSampleStartModulation() const noexcept               { return sampleStartModulation; }
    int getPreloadSize() const noexcept                         { return preloadSize; }
    int getInternalPreloadSize() const noexcept                 { return internalPreloadSize; }
    bool isEntireSampleLoaded() const noexcept                  { return entireSampleLoaded; }
    bool isLoopEnabled() const noexcept                         { return loopEnabled; }
    int getLoopStart() const noexcept                           { return loopStart; }
    int getLoopEnd() const noexcept                             { return loopEnd; }
    juce::Range<int> getCrossfadeArea() const noexcept          { return crossfadeArea; }
    int getCrossfadeLength() const noexcept                     { return crossfadeLength; }
    float getCrossfadeGamma() const noexcept                    { return crossfadeGamma; }
    int getReleaseStartPosition() const noexcept                { return releaseStart; }
    bool isReleaseStartActive() const noexcept                  { return releaseStart > 0 || releaseStartForced; }
    bool isReleaseStartForced() const noexcept                  { return releaseStartForced; }
    bool isReversed() const noexcept                            { return fileReader.reversed; }
    bool isStereo() const noexcept                              { return fileReader.stereo; }
    bool isMissing() const noexcept                             { return fileReader.missing; }
    bool isPurged() const noexcept                              { return purged; }

    const mavo::MavoSampleBuffer& getPreloadBuffer() const noexcept     { return *preloadBuffer; }

    /** True while the preload buffer is one the cache hands to other sounds as well. */
    bool isPreloadShared() const noexcept                       { return preloadShared; }
    const mavo::MavoSampleBuffer* getLoopBuffer() const noexcept        { return loopBuffer.get(); }
    const mavo::MavoSampleBuffer* getCrossfadeBuffer() const noexcept   { return crossfadeBuffer.get(); }
    ReleaseStartData* getReleaseStartData() const noexcept              { return releaseStartData.get(); }

    FileReader& getFileReader() noexcept                        { return fileReader; }
    juce::CriticalSection& getSampleLock() noexcept             { return sampleLock; }

private:
    void fillInternal (mavo::MavoSampleBuffer& b, int n, int p, int mode, int dstOffset);
    void copyFromLoopBuffer (mavo::MavoSampleBuffer& b, int dstOffset, int sourceStart, int count);
    std::unique_ptr<mavo::MavoSampleBuffer> makeBuffer (int numSamples, int numChannels) const;
    juce::Range<int> computeCrossfadeArea() const noexcept;
    void makePreloadOwn();
    bool isFloatData() const noexcept                           { return ! fileReader.isMonolith(); }
    int getNumBufferChannels() const noexcept                   { return fileReader.stereo ? 2 : 1; }

    juce::CriticalSection sampleLock;
    FileReader fileReader;

    bool purged = false;
    bool preloadDeferred = false;
    PreloadBufferCache::Buffer preloadBuffer;
    bool preloadShared = false;
    double sampleRate = -1.0;
    int preloadSize = 0;
    int internalPreloadSize = 0;
    bool entireSampleLoaded = false;

    int sampleStart = 0;
    int sampleEnd = unknownLength;
    int sampleLength = unknownLength;
    int sampleStartModulation = 0;
    juce::BigInteger keySet;

    bool loopEnabled = false;
    int loopStart = 0, loopEnd = 0;
    int crossfadeLength = 0;
    float crossfadeGamma = 1.0f;
    juce::Range<int> crossfadeArea;
    std::unique_ptr<mavo::MavoSampleBuffer> crossfadeBuffer, loopBuffer;

    int releaseStart = 0;
    bool releaseStartForced = false;
    ReleaseStartOptions::Ptr releaseStartOptions;
    std::unique_ptr<ReleaseStartData> releaseStartData;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StreamingSamplerSound)
    JUCE_DECLARE_NON_COPYABLE (StreamingSamplerSound)
};

} // namespace kobu
