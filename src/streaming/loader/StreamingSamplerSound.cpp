/*
 * Stores the properties of one sample and turns them into the memory a voice plays from: the
 * preload, the loop buffer, the cross-fade and the release buffer. The setters store values
 * without taking the sample lock, so a new range, loop or fade reaches the buffers with the next
 * setPreloadSize() or applyLoopChanges(). setPreloadSize() first settles the sample's real length,
 * then reads or unrolls the preload, and then builds the cross-fade and the release buffer from
 * the result. applyLoopChanges() fits the loop into the range and either goes through
 * setPreloadSize() again or fills a separate loop buffer.
 */
#include "streaming/loader/StreamingSamplerSound.h"

#include <algorithm>
#include <new>

/*  The sound: its construction and properties, its preload, and its loop, cross-fade and
    release start. The file reader is in StreamingSamplerSoundFileReader.cpp, and the filling of
    a voice's buffer in StreamingSamplerSoundBufferFill.cpp.
*/

namespace kobu
{

//==============================================================================
StreamingSamplerSound::StreamingSamplerSound (const juce::File& file, StreamingSamplerSoundPool* pool)
    : fileReader (*this, pool)
{
    fileReader.sampleFile = file;
    const auto extension = file.getFileExtension().toLowerCase();
    // The test is on part of the extension, so ".aiff" and ".aif" both choose memory mapping.
    fileReader.useMemoryMapping = extension.contains ("wav") || extension.contains ("aif");
    fileReader.missing = ! file.existsAsFile();
    // An empty buffer instead of null, because getPreloadBuffer() dereferences the pointer even
    // before the first load.
    preloadBuffer = makeBuffer (0, 1);
}

StreamingSamplerSound::StreamingSamplerSound (MavoMonolithInfo::Ptr monolith, int micIndex, int sampleIndex,
                                              StreamingSamplerSoundPool* pool)
    : fileReader (*this, pool)
{
    fileReader.monolithInfo = monolith;
    fileReader.monolithIndex = sampleIndex;
    fileReader.micIndex = micIndex;
    fileReader.monolithName = monolith != nullptr ? monolith->getFileName (sampleIndex, micIndex) : juce::String();
    fileReader.missing = monolith == nullptr || sampleIndex == -1;

    // With a rate from the monolith, getSampleRate() need not ask the reader, and setPreloadSize()
    // skips its step for sounds whose rate is still unknown.
    if (monolith != nullptr)
        if (auto* info = monolith->getSampleInfo (sampleIndex))
            sampleRate = info->sampleRate;

    preloadBuffer = makeBuffer (0, 1);
}

StreamingSamplerSound::~StreamingSamplerSound()
{
    fileReader.closeFileHandles (true);
}

bool StreamingSamplerSound::appliesToNote (int midiNoteNumber)
{
    // An empty key set has the highest bit -1, so it refuses every note.
    return midiNoteNumber >= 0 && midiNoteNumber <= keySet.getHighestBit() && keySet[midiNoteNumber];
}

bool StreamingSamplerSound::appliesToChannel (int)
{
    return true;
}

void StreamingSamplerSound::setKeyRange (int lowestNote, int highestNote)
{
    // An invalid range leaves the set empty, so the sound answers to no note. The top is cut at
    // 127: the range 60 to 200 sets 68 bits, the notes 60 to 127.
    keySet.clear();

    if (lowestNote >= 0 && highestNote >= lowestNote)
        keySet.setRange (lowestNote, juce::jmin (highestNote, 127) - lowestNote + 1, true);
}

void StreamingSamplerSound::setSampleRange (int start, int end)
{
    sampleStart = juce::jmax (0, start);
    sampleEnd = juce::jmax (sampleStart, end);
    // The unknown length is a marker and must not be reduced by the start: with start 100 the
    // difference would be an ordinary number, and setPreloadSize() would no longer see that it has
    // to ask the file.
    sampleLength = sampleEnd == unknownLength ? unknownLength : juce::jmax (0, sampleEnd - sampleStart);
}

void StreamingSamplerSound::setLoop (bool enabled, int start, int end) noexcept
{
    loopEnabled = enabled;
    loopStart = juce::jmax (0, start);
    loopEnd = juce::jmax (loopStart, end);
}

void StreamingSamplerSound::setCrossfade (int length, float gamma) noexcept
{
    crossfadeLength = juce::jmax (0, length);
    crossfadeGamma = gamma;
}

void StreamingSamplerSound::setReleaseStartOptions (ReleaseStartOptions::Ptr options)
{
    releaseStartOptions = options;
}

juce::String StreamingSamplerSound::getStateText (bool isMissing, bool isPurged)
{
    if (isMissing && isPurged)
        return "Purged+Missing";

    if (isMissing)
        return "Missing";

    return isPurged ? "Purged" : "Normal";
}

double StreamingSamplerSound::getSampleRate()
{
    // The initial -1 means that the rate is not known yet; the reader is asked then and its answer
    // is kept.
    if (sampleRate < 0.0)
        sampleRate = fileReader.getReaderSampleRate();

    return sampleRate;
}

std::unique_ptr<mavo::MavoSampleBuffer> StreamingSamplerSound::makeBuffer (int numSamples, int numChannels) const
{
    // The buffer's constructor takes the channels before the samples, the reverse of this method's
    // own order.
    return std::make_unique<mavo::MavoSampleBuffer> (isFloatData(), numChannels, numSamples);
}

//==============================================================================
void StreamingSamplerSound::setPreloadSize (int newSize, bool forceReload)
{
    // While loading is deferred only the size is noted. A later call with that same size must pass
    // forceReload, or the check below takes the preload for up to date.
    if (preloadDeferred)
    {
        preloadSize = newSize;
        return;
    }

    if (! forceReload && (newSize == preloadSize || (newSize == -1 && entireSampleLoaded)))
        return;

    const juce::ScopedLock sl (sampleLock);

    // Nothing can or may be loaded here. The buffer becomes empty rather than null and keeps the
    // channel count.
    if (fileReader.missing || newSize == 0 || purged)
    {
        entireSampleLoaded = false;
        preloadSize = internalPreloadSize = 0;
        preloadBuffer = makeBuffer (0, getNumBufferChannels());
        preloadShared = false;
        return;
    }

    preloadSize = newSize;

    if (sampleLength == unknownLength)
    {
        fileReader.openReaders();
        const auto length = fileReader.lengthOverride != 0 ? fileReader.lengthOverride : fileReader.readerLength;
        // The end stays at least one below the unknown marker, so a length settled here is never
        // taken for unknown again. A length override other than 0 wins over the length the reader
        // reports.
        sampleEnd = (int) std::min ((juce::int64) sampleEnd, std::min (length, (juce::int64) unknownLength - 1));
        sampleLength = juce::jmax (0, sampleEnd - sampleStart);
        loopEnd = juce::jmin (loopEnd, sampleEnd);
    }

    int e;

    if (newSize == -1)
    {
        entireSampleLoaded = true;
        e = sampleLength;
    }
    else
    {
        // The start may be moved by up to the modulation, so the preload must reach newSize
        // samples beyond that. With modulation 1000, newSize 4096 and 5000 samples, s is 5096: the
        // sample counts as entirely loaded and e is 5000. The sum is made in 64 bits so that it
        // cannot overflow.
        const auto s = (juce::int64) sampleStartModulation + newSize;
        entireSampleLoaded = s > sampleLength;
        e = (int) std::min (s, (juce::int64) sampleLength);
    }

    // The buffer may be longer than the sample: 500 samples loaded with -1 still get a buffer of
    // 2048, whose last 1548 samples stay silent.
    internalPreloadSize = juce::jmax (2048, juce::jmax (e, preloadSize));

    fileReader.openReaders();

    if (sampleRate <= 0.0)
    {
        sampleRate = fileReader.getReaderSampleRate();
        const auto length = fileReader.memoryReader != nullptr ? fileReader.memoryReader->lengthInSamples
                                                               : fileReader.readerLength;
        sampleEnd = (int) std::min ((juce::int64) sampleEnd, length);
        sampleLength = juce::jmax (0, sampleEnd - sampleStart);
        loopEnd = juce::jmin (loopEnd, sampleEnd);
    }

    const bool loopUsable = loopEnabled && loopEnd - loopStart > 0;
    const bool reversed = fileReader.reversed;
    // A loop is unrolled when its end, counted from where playback starts, lies inside the
    // preload. Backwards, playback starts at the sample end and meets the loop start last, hence
    // the mirrored distance.
    const bool unrolledForwards = ! reversed && loopUsable && loopEnd - sampleStart < internalPreloadSize && ! isReleaseStartActive();
    const bool unrolledBackwards = reversed && loopUsable && sampleEnd - loopStart < internalPreloadSize;
    const int plainReadLength = juce::jmin (internalPreloadSize, sampleLength);

    // A silent buffer of the preload's size (and without normalisation ranges): the reads only
    // write into it, and what they cannot read stays silent.
    const auto makePreload = [this]
    {
        std::unique_ptr<mavo::MavoSampleBuffer> b;

        try
        {
            b = makeBuffer (internalPreloadSize, getNumBufferChannels());
        }
        catch (const std::bad_alloc&)
        {
            // Memory is short: the preloads that no sound holds any more go first.
            PreloadBufferCache::getInstance().releaseRetainedBuffers();

            try
            {
                b = makeBuffer (internalPreloadSize, getNumBufferChannels());
            }
            catch (const std::bad_alloc&)
            {
                return std::unique_ptr<mavo::MavoSampleBuffer>();
            }
        }

        // A buffer that came out with another size than asked counts as a failed allocation too,
        // just like the exception.
        if (b->getNumSamples() != internalPreloadSize
             || (! isFloatData() && b->getChannel (0).getSize() != internalPreloadSize))
            return std::unique_ptr<mavo::MavoSampleBuffer>();

        return b;
    };

    const auto failPreload = [this]
    {
        // The preload pointer may be null at this point, so an empty buffer is put in place before
        // the exception leaves the method.
        preloadBuffer = makeBuffer (0, getNumBufferChannels());
        preloadShared = false;
        throw LoadingError { getFileName (false), "Preload error (max memory exceeded)." };
    };

    if (unrolledForwards || unrolledBackwards)
    {
        auto own = makePreload();

        if (own == nullptr)
            failPreload();

        auto& b = *own;

        // Reads up to the loop end once, then repeats the loop until the buffer is full. From
        // sample start 0 with a loop from 1000 to 1500 and a buffer of 2048, it reads 1500
        // samples, then copies 500 to position 1500 and the last 48 to 2000. The copied loop ends
        // at `played`, where writing begins, so source and target never overlap.
        const auto unroll = [&] (int played, int loopOffset, int loopLength)
        {
            // Reversed positions are counted back from the sample end, so playback starts at 0
            // there.
            fileReader.readFromDisk (b, 0, played, reversed ? 0 : sampleStart, true, true);

            for (int written = played; written < internalPreloadSize; written += loopLength)
                b.copyFrom (b, written, loopOffset, juce::jmin (loopLength, internalPreloadSize - written));
        };

        if (unrolledForwards)
            unroll (loopEnd - sampleStart, loopStart - sampleStart, loopEnd - loopStart);
        else
            unroll (sampleEnd - loopStart, sampleEnd - loopEnd, loopEnd - loopStart);

        preloadBuffer = std::move (own);
        preloadShared = false;
    }
    else
    {
        // A plain read of the sample's start: the same for every sound of the process that
        // reads these samples at this size, so it is read once and shared.
        const auto readPlain = [&]
        {
            auto b = makePreload();

            if (b != nullptr)
                fileReader.readFromDisk (*b, 0, plainReadLength, reversed ? 0 : sampleStart, true, true);

            return b;
        };

        // The key must hold everything that changes the buffer's content, or two sounds would
        // share the wrong samples. The range end matters only when reversed, since positions are
        // then counted from it; forwards it is 0, so sounds that differ only in their end can
        // still share.
        PreloadBufferCache::Key key;
        key.readStart = sampleStart;
        key.readLength = plainReadLength;
        key.bufferSize = internalPreloadSize;
        key.numChannels = getNumBufferChannels();
        key.isFloat = isFloatData();
        key.reversed = reversed;
        key.rangeEnd = reversed ? sampleEnd : 0;

        if (fileReader.describeSource (key))
        {
            preloadBuffer = PreloadBufferCache::getInstance().getOrRead (key, readPlain);
            preloadShared = preloadBuffer != nullptr && preloadBuffer->getNumSamples() > 0;
        }
        else
        {
            // Without a description of its source the read cannot be looked up in the cache, so
            // the sound keeps a buffer of its own.
            preloadBuffer = readPlain();
            preloadShared = false;
        }

        if (preloadBuffer == nullptr)
            failPreload();
    }

    // The order matters: the cross-fade must exist before it is copied, the copy needs the
    // finished preload, and the release buffer takes its size from the preload.
    rebuildCrossfadeBuffer();
    writeCrossfadeIntoBuffers();
    prepareReleaseStart();

    // A sound that holds its entire sample never reads its file again: the file is given back
    // (a monolith's stays open for its other samples).
    if (newSize == -1)
        fileReader.closeFileHandles (true);
}

void StreamingSamplerSound::makePreloadOwn()
{
    // Must run before any write into the preload. Sounds that share the old buffer keep it
    // unchanged, while this one moves to the copy.
    if (! preloadShared)
        return;

    // Other sounds read this buffer: the copy gets the writes.
    auto own = makeBuffer (preloadBuffer->getNumSamples(), preloadBuffer->getNumChannels());
    own->copyFrom (*preloadBuffer, 0, 0, preloadBuffer->getNumSamples());
    preloadBuffer = std::move (own);
    preloadShared = false;
}

//==============================================================================
juce::Range<int> StreamingSamplerSound::computeCrossfadeArea() const noexcept
{
    const bool reversed = fileReader.reversed;
    const int e = reversed ? sampleEnd - loopStart : loopEnd;
    const int a = reversed ? sampleEnd - loopEnd : loopStart;

    // The fade needs as much material before the loop as it is long, so it is cut to what is
    // there. With a loop from 1000 to 5000, a length of 200 gives the area 4800 to 5000, and a
    // length of 1500 is cut to 1000 and gives 4000 to 5000.
    if (crossfadeLength > a)
        return { e - a, e };

    return { e - crossfadeLength, e };
}

void StreamingSamplerSound::applyLoopChanges()
{
    if (preloadDeferred)
        return;

    // setPreloadSize() and the cross-fade methods called below take this lock again on the same
    // thread, which a juce::CriticalSection allows.
    const juce::ScopedLock sl (sampleLock);

    // The real end must be known before the loop is fitted into the range below, or the loop end
    // would be limited by the marker only.
    if (sampleEnd == unknownLength && loopEnabled)
    {
        fileReader.openReaders();
        const auto length = fileReader.lengthOverride != 0 ? fileReader.lengthOverride : fileReader.readerLength;
        sampleEnd = (int) std::min (length, (juce::int64) unknownLength - 1);
        sampleLength = juce::jmax (0, sampleEnd - sampleStart);
    }

    loopStart = juce::jmax (loopStart, sampleStart);
    loopEnd = loopEnd < loopStart ? loopStart : juce::jmin (loopEnd, sampleEnd);
    crossfadeArea = computeCrossfadeArea();

    const int preloadBufferSize = preloadBuffer->getNumSamples();
    const bool reversed = fileReader.reversed;

    if (! loopEnabled)
    {
        if (sampleEnd - loopStart < internalPreloadSize)
        {
            loopBuffer.reset();
            setPreloadSize (preloadSize, true);
        }

        return;
    }

    const bool insidePreload = reversed ? sampleEnd - loopStart <= preloadBufferSize
                                        : loopEnd <= preloadBufferSize - sampleStart;

    if (insidePreload)
    {
        // A loop unrolled into the preload needs no buffer of its own. The reload is forced
        // because the size is unchanged and the call would otherwise return early.
        loopBuffer.reset();
        setPreloadSize (preloadSize, true);
    }
    else
    {
        const int loopLength = loopEnd - loopStart;

        // An empty loop or one above the limit gets no loop buffer.
        if (loopLength > maxLoopBufferSize || loopLength <= 0)
        {
            loopBuffer.reset();
        }
        else
        {
            fileReader.openReaders();
            loopBuffer = makeBuffer (loopLength, getNumBufferChannels());
            fileReader.readFromDisk (*loopBuffer, 0, loopLength, reversed ? sampleEnd - loopEnd : loopStart, true);
            fileReader.closeFileHandles (true);
        }
    }

    if (crossfadeLength != 0)
    {
        rebuildCrossfadeBuffer();
        writeCrossfadeIntoBuffers();
    }
}

void StreamingSamplerSound::rebuildCrossfadeBuffer()
{
    const juce::ScopedLock sl (sampleLock);

    crossfadeArea = computeCrossfadeArea();
    const int c = crossfadeArea.getLength();
    const bool reversed = fileReader.reversed;

    // Positions as readFromDisk() takes them: mirrored at the sample end when reversed.
    const int preLoopStart = (reversed ? sampleEnd - loopEnd : loopStart) - c;
    const int loopEndStart = (reversed ? sampleEnd - loopStart : loopEnd) - c;

    // A loop that starts at 0 has no material before it: c is 0 and there is no cross-fade.
    if (! loopEnabled || preLoopStart < 0 || c <= 0)
    {
        crossfadeBuffer.reset();
        return;
    }

    const float gamma = juce::jlimit (0.03125f, 32.0f, crossfadeGamma);

    // Both parts have two channels whatever the file has, as the ramps below address channels 0
    // and 1.
    auto fadeIn = std::make_unique<mavo::MavoSampleBuffer> (isFloatData(), 2, c);
    fileReader.readFromDisk (*fadeIn, 0, c, preLoopStart, false);

    if (! fadeIn->isFloatingPoint())
        fadeIn->bakeNormalisation (false);

    applyGainRamp (*fadeIn, 0, c, 0.0f, 1.0f, gamma);
    applyGainRamp (*fadeIn, 1, c, 0.0f, 1.0f, gamma);

    mavo::MavoSampleBuffer fadeOut (isFloatData(), 2, c);
    fileReader.readFromDisk (fadeOut, 0, c, loopEndStart, false);

    if (! fadeOut.isFloatingPoint())
        fadeOut.bakeNormalisation (false);

    applyGainRamp (fadeOut, 0, c, 1.0f, 0.0f, gamma);
    applyGainRamp (fadeOut, 1, c, 1.0f, 0.0f, gamma);

    fadeIn->addFrom (fadeOut, 0, c);
    crossfadeBuffer = std::move (fadeIn);
    fileReader.closeFileHandles (true);
}

void StreamingSamplerSound::writeCrossfadeIntoBuffers()
{
    const juce::ScopedLock sl (sampleLock);

    if (crossfadeArea.isEmpty() || crossfadeBuffer == nullptr)
        return;

    const int loopLength = loopEnd - loopStart;
    const int size = preloadBuffer->getNumSamples();
    // The position of the first cross-fade in the preload, counted from where playback starts.
    // With sample start 0, a loop from 1000 to 1500, a fade of 200 and a size of 2048, x is 1300;
    // the next pass writes at 1800, and 2300 ends the loop.
    int x = fileReader.reversed ? crossfadeArea.getStart() + sampleEnd - crossfadeArea.getEnd() - loopStart
                                : crossfadeArea.getStart() + loopEnd - crossfadeArea.getEnd() - sampleStart;

    // The loop length must be above 0, or the step below would never reach the end. An active
    // release start is left out here, as it also keeps a forward loop from being unrolled.
    if (x >= 0 && x < size && ! isReleaseStartActive() && loopLength > 0)
    {
        makePreloadOwn();

        if (! preloadBuffer->isFloatingPoint())
            preloadBuffer->bakeNormalisation (false);

        for (; x < size; x += loopLength)
            preloadBuffer->copyFrom (*crossfadeBuffer, x, 0,
                                     std::min ({ size - x, crossfadeArea.getLength(), crossfadeBuffer->getNumSamples() }));
    }

    if (loopBuffer != nullptr)
    {
        // Both buffers are aligned at their ends, since the fade must finish at the loop end. For
        // a loop of 100 samples and a fade of 300, only the fade's last 100 samples are copied.
        const int n = juce::jmin (loopBuffer->getNumSamples(), crossfadeBuffer->getNumSamples());
        loopBuffer->copyFrom (*crossfadeBuffer, loopBuffer->getNumSamples() - n, crossfadeBuffer->getNumSamples() - n, n);
    }
}

void StreamingSamplerSound::prepareReleaseStart()
{
    const juce::ScopedLock sl (sampleLock);

    if (! isReleaseStartActive())
    {
        releaseStartData.reset();
        return;
    }

    if (releaseStartOptions == nullptr)
        releaseStartOptions = new ReleaseStartOptions();

    const auto& options = *releaseStartOptions;
    const int fadeTime = juce::jmax (0, options.releaseFadeTime);
    // The size covers the fade and 4096 samples more. When the entire sample is loaded, the
    // preload can be as long as the sample, so 8192 is used instead: a fade of 5000 then gives
    // 9096.
    const int size = juce::jmax (fadeTime + 4096, entireSampleLoaded ? 8192 : preloadBuffer->getNumSamples());

    releaseStartData = std::make_unique<ReleaseStartData> (isFloatData(), size);
    auto& b = releaseStartData->releaseBuffer;
    b.clear();
    fileReader.readFromDisk (b, 0, size, releaseStart, false);

    if (! b.isFloatingPoint())
        b.bakeNormalisation (false);

    // The peak is taken over the fade time, before the ramp at the end of this method lowers those
    // samples. In an integer buffer it stays 0.
    if (options.gainMatchingMode == ReleaseStartOptions::Volume && b.isFloatingPoint() && ! b.getFloatBuffer().hasBeenCleared())
    {
        float peak = 0.0f;
        const int n = juce::jmin (fadeTime, size);

        for (int ch = 0; ch < b.getFloatBuffer().getNumChannels(); ++ch)
            peak = juce::jmax (peak, b.getFloatBuffer().getMagnitude (ch, 0, n));

        releaseStartData->releasePeak = peak;
    }

    if (options.useAscendingZeroCrossing)
    {
        const auto sampleAt = [&b] (int ch, int i) -> float
        {
            if (b.isFloatingPoint())
                return b.getFloatBuffer().getSample (ch, i);

            return (float) b.getChannel (ch).getData()[i] * (1.0f / 2147483648.0f);
        };

        int previousCrossing = 0;

        for (int i = 1; i < size; ++i)
        {
            // Only channel 0 decides, and the entry's index is that of the first positive sample.
            // Its peak covers the stretch since the crossing before: crossings at 40 and 140 store
            // the peaks of samples 0 to 39 and 40 to 139.
            if (sampleAt (0, i - 1) < 0.0f && sampleAt (0, i) > 0.0f)
            {
                float peak = 0.0f;

                if (b.isFloatingPoint())
                    for (int ch = 0; ch < b.getFloatBuffer().getNumChannels(); ++ch)
                        peak = juce::jmax (peak, b.getFloatBuffer().getMagnitude (ch, previousCrossing, i - previousCrossing));

                releaseStartData->zeroCrossings.add ({ i, peak });
                previousCrossing = i;
            }
        }
    }

    // The fade-in comes last, so that the peaks and zero crossings above are found in the unfaded
    // material.
    applyGainRamp (b, 0, fadeTime, 0.0f, 1.0f, options.fadeGamma);
    applyGainRamp (b, 1, fadeTime, 0.0f, 1.0f, options.fadeGamma);
}


} // namespace kobu
