#include "streaming/loader/StreamingSamplerSound.h"

#include "streaming/codec/MavoSubSectionReader.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kobu
{

namespace streamingSoundHelpers
{
    // fillInternal()'s own mode: the sample's data, also inside the cross-fade area.
    constexpr int plainSampleMode = 2;

    void reverseRange (mavo::MavoSampleBuffer& b, int start, int n)
    {
        if (n <= 1)
            return;

        if (b.isFloatingPoint())
        {
            auto& fb = b.getFloatBuffer();

            for (int ch = 0; ch < fb.getNumChannels(); ++ch)
            {
                auto* d = fb.getWritePointer (ch, start);
                std::reverse (d, d + n);
            }

            return;
        }

        for (int ch = 0; ch < b.getNumChannels(); ++ch)
        {
            auto& channel = b.getChannel (ch);
            const int count = std::min (n, channel.getSize() - start);

            if (count > 1)
                std::reverse (channel.getData() + start, channel.getData() + start + count);
        }
    }
}

//==============================================================================
StreamingSamplerSound::FileReader::FileReader (StreamingSamplerSound& owner, StreamingSamplerSoundPool* pool)
    : sound (owner), soundPool (pool)
{
}

StreamingSamplerSound::FileReader::~FileReader()
{
    const juce::ScopedWriteLock sl (fileAccessLock);
    memoryReader.reset();
    normalReader.reset();
}

void StreamingSamplerSound::FileReader::openReaders()
{
    if (handlesOpen.load())
        return;

    const juce::ScopedWriteLock sl (fileAccessLock);

    if (handlesOpen.load())
        return;

    handlesOpen.store (true);
    memoryReader.reset();
    normalReader.reset();

    if (monolithInfo != nullptr)
    {
        const auto* info = monolithInfo->getSampleInfo (monolithIndex);

        if (info == nullptr)
            return;

        const int split = monolithInfo->getNumSplitParts();
        const int fileIndex = split > 0 ? micIndex * split + info->fileIndex : micIndex;

        if (auto* source = monolithInfo->getReader (fileIndex))
        {
            const auto offset = info->offset;
            const auto length = std::min (info->length, std::max ((juce::int64) 0, source->lengthInSamples - offset));
            normalReader = std::make_unique<mavo::MavoSubSectionReader> (source, offset, length);
            normalReader->sampleRate = source->sampleRate;
            normalReader->bitsPerSample = source->bitsPerSample;
            normalReader->numChannels = source->numChannels;
            normalReader->usesFloatingPointData = source->usesFloatingPointData;
            normalReader->lengthInSamples = length;
            stereo = source->numChannels > 1;
        }

        readerLength = std::max ((juce::int64) 0, info->length);
        return;
    }

    if (soundPool == nullptr)
        return;

    auto& manager = soundPool->getFormatManager();

    if (useMemoryMapping)
    {
        if (auto* format = manager.findFormatForFileExtension (sampleFile.getFileExtension()))
        {
            memoryReader.reset (format->createMemoryMappedReader (sampleFile));

            if (memoryReader != nullptr)
            {
                const auto end = std::max ((juce::int64) sound.sampleStart,
                                           std::min ((juce::int64) sound.sampleEnd, memoryReader->lengthInSamples));
                memoryReader->mapSectionOfFile ({ (juce::int64) sound.sampleStart, end });
                readerLength = std::max ((juce::int64) 0, memoryReader->getMappedSection().getLength());
                stereo = memoryReader->numChannels > 1;
            }
        }
    }

    normalReader.reset (manager.createReaderFor (sampleFile));
    stereo = normalReader != nullptr && normalReader->numChannels > 1;
    readerLength = normalReader != nullptr ? normalReader->lengthInSamples : 0;

    if (normalReader != nullptr || memoryReader != nullptr)
        soundPool->increaseNumOpenFileHandles();
}

void StreamingSamplerSound::FileReader::closeFileHandles (bool notifyPool)
{
    if (monolithInfo != nullptr || voiceCount.load() != 0)
        return;

    const juce::ScopedWriteLock sl (fileAccessLock);

    if (! handlesOpen.exchange (false))
        return;

    const bool hadReader = normalReader != nullptr || memoryReader != nullptr;
    memoryReader.reset();
    normalReader.reset();

    if (notifyPool && hadReader && soundPool != nullptr)
        soundPool->decreaseNumOpenFileHandles();
}

double StreamingSamplerSound::FileReader::getReaderSampleRate()
{
    openReaders();
    const juce::ScopedReadLock sl (fileAccessLock);

    if (memoryReader != nullptr)
        return memoryReader->sampleRate;

    return normalReader != nullptr ? normalReader->sampleRate : -1.0;
}

void StreamingSamplerSound::FileReader::readFromDisk (mavo::MavoSampleBuffer& dst, int dstStart, int n,
                                                      juce::int64 pos, bool mayUseMemoryMapping, bool dstIsSilent)
{
    if (n <= 0 || dstStart < 0)
        return;

    n = std::min (n, dst.getNumSamples() - dstStart);

    if (n <= 0)
        return;

    openReaders();

    if (reversed)
        pos = sound.sampleEnd - (pos + n);

    if (! dstIsSilent)
        dst.clear (dstStart, n);

    // A mapped read covers WAV and AIFF files inside the mapped section only, and only into
    // floats; everything else (FLAC, Ogg, mavo files, other ranges) is read by the normal
    // reader, so that those samples do not play silent.
    const bool done = monolithInfo == nullptr && mayUseMemoryMapping && readMapped (dst, dstStart, n, pos);

    if (! done)
        readNormal (dst, dstStart, n, pos);

    if (reversed)
    {
        if (! dst.isFloatingPoint() && ! dst.getRanges().isEmpty())
            dst.bakeNormalisation (false);

        streamingSoundHelpers::reverseRange (dst, dstStart, n);
    }
}

bool StreamingSamplerSound::FileReader::readMapped (mavo::MavoSampleBuffer& dst, int dstStart, int n, juce::int64 pos)
{
    if (! dst.isFloatingPoint())
        return false;

    const juce::ScopedReadLock sl (fileAccessLock);

    if (memoryReader == nullptr)
        return false;

    const auto section = memoryReader->getMappedSection();

    if (pos < section.getStart() || pos + n > section.getEnd())
        return false;

    memoryReader->read (&dst.getFloatBuffer(), dstStart, n, pos, true, true);
    return true;
}

void StreamingSamplerSound::FileReader::readNormal (mavo::MavoSampleBuffer& dst, int dstStart, int n, juce::int64 pos)
{
    const juce::ScopedReadLock sl (fileAccessLock);

    if (normalReader == nullptr)
        return;

    // Reads before the start of the file deliver zeros.
    if (pos < 0)
    {
        const auto skip = (int) std::min ((juce::int64) n, -pos);
        dstStart += skip;
        n -= skip;
        pos = 0;
    }

    if (n <= 0)
        return;

    if (dst.isFloatingPoint())
    {
        auto& fb = dst.getFloatBuffer();
        normalReader->read (&fb, dstStart, n, pos, true, true);   // a mono file fills both channels
        return;
    }

    // Monolith samples: the mapped mavo source delivers 16-bit values into the callers'
    // memory.
    int* channels[2] = { reinterpret_cast<int*> (dst.getChannel (0).getData()),
                         dst.getNumChannels() > 1 ? reinterpret_cast<int*> (dst.getChannel (1).getData()) : nullptr };
    const int numChannels = std::min ((int) normalReader->numChannels, dst.getNumChannels());
    normalReader->readSamples (channels, std::max (1, numChannels), dstStart, pos, n);

    if (dst.getNumChannels() > 1 && normalReader->numChannels == 1)
        std::copy (dst.getChannel (0).getData() + dstStart, dst.getChannel (0).getData() + dstStart + n,
                   dst.getChannel (1).getData() + dstStart);
}

bool StreamingSamplerSound::FileReader::describeSource (PreloadBufferCache::Key& key) const
{
    const juce::ScopedReadLock sl (fileAccessLock);

    if (monolithInfo != nullptr)
    {
        const auto* info = monolithInfo->getSampleInfo (monolithIndex);

        if (info == nullptr || normalReader == nullptr)
            return false;

        const int split = monolithInfo->getNumSplitParts();
        const int fileIndex = split > 0 ? micIndex * split + info->fileIndex : micIndex;
        const auto& files = monolithInfo->getChannelFiles();

        if (fileIndex < 0 || fileIndex >= files.size() || monolithInfo->getReader (fileIndex) == nullptr)
            return false;

        key.sectionOffset = info->offset;
        key.sectionLength = info->length;
        return PreloadBufferCache::describeSource (files.getReference (fileIndex), key);
    }

    if (normalReader == nullptr && memoryReader == nullptr)
        return false;

    key.sectionOffset = 0;
    key.sectionLength = lengthOverride;
    return PreloadBufferCache::describeSource (sampleFile, key);
}

juce::String StreamingSamplerSound::FileReader::getFileName (bool fullPath) const
{
    if (monolithInfo != nullptr)
        return monolithName;

    if (fileNameText.isNotEmpty())
        return fullPath ? fileNameText : fileNameText.fromLastOccurrenceOf ("\\", false, false);

    return fullPath ? sampleFile.getFullPathName() : sampleFile.getFileName();
}

//==============================================================================
StreamingSamplerSound::StreamingSamplerSound (const juce::File& file, StreamingSamplerSoundPool* pool)
    : fileReader (*this, pool)
{
    fileReader.sampleFile = file;
    const auto extension = file.getFileExtension().toLowerCase();
    fileReader.useMemoryMapping = extension.contains ("wav") || extension.contains ("aif");
    fileReader.missing = ! file.existsAsFile();
    preloadBuffer = makeBuffer (0, 1);
}

StreamingSamplerSound::StreamingSamplerSound (MavoMonolithInfo::Ptr monolith, int micIndex, int sampleIndex,
                                              const juce::String& nameInMonolith, StreamingSamplerSoundPool* pool)
    : fileReader (*this, pool)
{
    fileReader.monolithInfo = monolith;
    fileReader.monolithIndex = sampleIndex;
    fileReader.micIndex = micIndex;
    fileReader.monolithName = nameInMonolith;
    fileReader.missing = monolith == nullptr;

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
    return midiNoteNumber >= 0 && midiNoteNumber <= keySet.getHighestBit() && keySet[midiNoteNumber];
}

bool StreamingSamplerSound::appliesToChannel (int)
{
    return true;
}

void StreamingSamplerSound::setKeyRange (int lowestNote, int highestNote)
{
    keySet.clear();

    if (lowestNote >= 0 && highestNote >= lowestNote)
        keySet.setRange (lowestNote, juce::jmin (highestNote, 127) - lowestNote + 1, true);
}

void StreamingSamplerSound::setSampleRange (int start, int end)
{
    sampleStart = juce::jmax (0, start);
    sampleEnd = juce::jmax (sampleStart, end);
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
    if (sampleRate < 0.0)
        sampleRate = fileReader.getReaderSampleRate();

    return sampleRate;
}

std::unique_ptr<mavo::MavoSampleBuffer> StreamingSamplerSound::makeBuffer (int numSamples, int numChannels) const
{
    return std::make_unique<mavo::MavoSampleBuffer> (isFloatData(), numChannels, numSamples);
}

//==============================================================================
void StreamingSamplerSound::setPreloadSize (int newSize, bool forceReload)
{
    if (preloadDeferred)
    {
        preloadSize = newSize;
        return;
    }

    if (! forceReload && (newSize == preloadSize || (newSize == -1 && entireSampleLoaded)))
        return;

    const juce::ScopedLock sl (sampleLock);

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
        const auto s = (juce::int64) sampleStartModulation + newSize;
        entireSampleLoaded = s > sampleLength;
        e = (int) std::min (s, (juce::int64) sampleLength);
    }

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

        if (b->getNumSamples() != internalPreloadSize
             || (! isFloatData() && b->getChannel (0).getSize() != internalPreloadSize))
            return std::unique_ptr<mavo::MavoSampleBuffer>();

        return b;
    };

    const auto failPreload = [this]
    {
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

        const auto unroll = [&] (int played, int loopOffset, int loopLength)
        {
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
            preloadBuffer = readPlain();
            preloadShared = false;
        }

        if (preloadBuffer == nullptr)
            failPreload();
    }

    rebuildCrossfadeBuffer();
    writeCrossfadeIntoBuffers();
    prepareReleaseStart();
}

void StreamingSamplerSound::makePreloadOwn()
{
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

    if (crossfadeLength > a)
        return { e - a, e };

    return { e - crossfadeLength, e };
}

void StreamingSamplerSound::applyLoopChanges()
{
    if (preloadDeferred)
        return;

    const juce::ScopedLock sl (sampleLock);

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
        loopBuffer.reset();
        setPreloadSize (preloadSize, true);
    }
    else
    {
        const int loopLength = loopEnd - loopStart;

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

    if (! loopEnabled || preLoopStart < 0 || c <= 0)
    {
        crossfadeBuffer.reset();
        return;
    }

    const float gamma = juce::jlimit (0.03125f, 32.0f, crossfadeGamma);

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
    int x = fileReader.reversed ? crossfadeArea.getStart() + sampleEnd - crossfadeArea.getEnd() - loopStart
                                : crossfadeArea.getStart() + loopEnd - crossfadeArea.getEnd() - sampleStart;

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
    const int size = juce::jmax (fadeTime + 4096, entireSampleLoaded ? 8192 : preloadBuffer->getNumSamples());

    releaseStartData = std::make_unique<ReleaseStartData> (isFloatData(), size);
    auto& b = releaseStartData->releaseBuffer;
    b.clear();
    fileReader.readFromDisk (b, 0, size, releaseStart, false);

    if (! b.isFloatingPoint())
        b.bakeNormalisation (false);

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

    applyGainRamp (b, 0, fadeTime, 0.0f, 1.0f, options.fadeGamma);
    applyGainRamp (b, 1, fadeTime, 0.0f, 1.0f, options.fadeGamma);
}

//==============================================================================
void StreamingSamplerSound::applyGainRamp (mavo::MavoSampleBuffer& b, int channel, int n,
                                           float startGain, float endGain, float gamma)
{
    if (n <= 0 || channel < 0 || channel >= b.getNumChannels())
        return;

    if (b.isFloatingPoint())
    {
        auto& fb = b.getFloatBuffer();

        if (channel >= fb.getNumChannels())
            return;

        n = juce::jmin (n, fb.getNumSamples());

        if (gamma != 1.0f)
        {
            auto* d = fb.getWritePointer (channel);

            for (int i = 0; i < n; ++i)
                d[i] *= std::pow ((float) i / (float) n * (endGain - startGain) + startGain, gamma);

            return;
        }

        if (fb.hasBeenCleared() || (startGain == 1.0f && endGain == 1.0f))
            return;

        if (startGain == endGain)
        {
            if (startGain == 0.0f)
                juce::FloatVectorOperations::clear (fb.getWritePointer (channel), n);
            else
                juce::FloatVectorOperations::multiply (fb.getWritePointer (channel), startGain, n);

            return;
        }

        auto* d = fb.getWritePointer (channel);

        for (int i = 0; i < n; ++i)
            d[i] *= startGain + (float) i * (endGain - startGain) / (float) n;

        return;
    }

    auto& ch = b.getChannel (channel);
    auto* d = ch.getData();
    const int count = juce::jmin (n, ch.getSize());

    if (gamma != 1.0f)
    {
        for (int i = 0; i < count; ++i)
            d[i] = (std::int16_t) ((float) d[i] * std::pow ((float) i / (float) n * (endGain - startGain) + startGain, gamma));

        return;
    }

    // The last sample gets the end gain exactly.
    const float step = n > 1 ? (endGain - startGain) / (float) (n - 1) : 0.0f;

    for (int i = 0; i < count; ++i)
        d[i] = (std::int16_t) ((float) d[i] * (startGain + (float) i * step));
}

//==============================================================================
void StreamingSamplerSound::copyFromLoopBuffer (mavo::MavoSampleBuffer& b, int dstOffset, int sourceStart, int count)
{
    if (count > 0)
        b.copyFrom (*loopBuffer, dstOffset, sourceStart, count);
}

void StreamingSamplerSound::fillSampleBuffer (mavo::MavoSampleBuffer& b, int n, int uptime, int mode)
{
    const juce::ScopedLock sl (sampleLock);

    n = juce::jmin (n, b.getNumSamples());

    if (n <= 0)
        return;

    if (b.getNumSamples() == n && ! b.isFloatingPoint())
        b.removeNormalisationRanges (0, 0);

    if (fileReader.voiceCount.load() == 0 && ! entireSampleLoaded)
        return;

    const bool reversed = fileReader.reversed;
    const int p = reversed ? uptime : uptime + sampleStart;
    const int ls = reversed ? sampleEnd - loopEnd : loopStart;
    const int le = reversed ? sampleEnd - loopStart : loopEnd;
    const int L = le - ls;

    if (loopEnabled && L > 0 && mode == 0 && p + n > le)
    {
        const int r = (p - ls) % L;   // negative when p lies before the loop start

        if (loopBuffer != nullptr)
        {
            int written;

            if (r >= 0)
            {
                written = juce::jmin (L - r, n);
                copyFromLoopBuffer (b, 0, r, written);
            }
            else
            {
                written = juce::jmin (ls - p, n);
                fillInternal (b, written, p, 0, 0);
            }

            while (n - written > L)
            {
                copyFromLoopBuffer (b, written, 0, L);
                written += L;
            }

            copyFromLoopBuffer (b, written, 0, n - written);
            return;
        }

        const int h = L - r;
        const int s = r > 0 ? ls + r : p;

        if (L < n)
        {
            fillInternal (b, h, s, 0, 0);
            int written = h;

            while (n - written > L)
            {
                fillInternal (b, L, ls, 0, written);
                written += L;
            }

            fillInternal (b, n - written, ls, 0, written);
        }
        else if (n < h)
        {
            fillInternal (b, n, ls + r, 0, 0);
        }
        else
        {
            fillInternal (b, h, ls + r, 0, 0);
            fillInternal (b, n - h, ls, 0, h);
        }

        return;
    }

    if (mode == 1)
        n = juce::jmax (0, juce::jmin (n, (reversed ? sampleLength : sampleEnd) - p));

    fillInternal (b, n, p, mode, 0);
}

void StreamingSamplerSound::fillInternal (mavo::MavoSampleBuffer& b, int n, int p, int mode, int dstOffset)
{
    if (n <= 0)
        return;

    const auto area = crossfadeArea;

    if (mode != streamingSoundHelpers::plainSampleMode && loopEnabled && ! area.isEmpty() && area.intersects ({ p, p + n }))
    {
        const int pre = juce::jmax (0, area.getStart() - p);

        if (pre > 0)
            fillInternal (b, pre, p, mode, dstOffset);

        if (mode == 1)
        {
            // A release tail runs through the loop end: past the cross-fade start it wants the
            // sample's own data, not the cross-faded loop, nor what the buffer held before.
            fillInternal (b, n - pre, p + pre, streamingSoundHelpers::plainSampleMode, dstOffset + pre);
            return;
        }

        const int k = juce::jmin (area.getLength(), n - pre);

        if (k > 0 && crossfadeBuffer != nullptr)
        {
            const int from = juce::jmax (0, p - area.getStart());
            const int m = juce::jmin (crossfadeBuffer->getNumSamples() - from, k);

            if (m > 0)
                b.copyFrom (*crossfadeBuffer, dstOffset + pre, from, m);
        }

        return;
    }

    // The preload of a looping sound may hold the unrolled, cross-faded loop where the plain
    // sample is wanted: that comes from the file.
    const bool preloadHoldsLoop = loopEnabled && ! isReleaseStartActive();

    // The preload counts from the sample start (from the sample end when reversed). A read
    // that ends exactly with it (a loop that ends with the sample) is still inside: a sound
    // wholly in memory never reads its file, which the audio thread may not do.
    const int q = fileReader.reversed ? p : p - sampleStart;
    const bool insidePreload = q >= 0 && q + n <= juce::jmin (internalPreloadSize, preloadBuffer->getNumSamples());

    if (! insidePreload || (mode == streamingSoundHelpers::plainSampleMode && preloadHoldsLoop))
    {
        fileReader.readFromDisk (b, dstOffset, n, p, true);
        return;
    }

    b.copyFrom (*preloadBuffer, dstOffset, q, n);
}

} // namespace kobu
