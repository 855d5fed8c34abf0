/*
 * Opens a sound's sample source on first use and copies ranges of it into a buffer. readFromDisk()
 * opens the readers, mirrors the position of a reversed sound, clears the target, tries
 * readMapped() and then readNormal(), and finally turns the samples round. Readers are created and
 * destroyed under the write lock and read from under the read lock, so none can vanish during a
 * read. closeFileHandles() keeps them while voices are counted; after a close, the next read opens
 * them again.
 */
#include "streaming/loader/StreamingSamplerSound.h"

#include "streaming/codec/MavoSubSectionReader.h"

#include <algorithm>

/*  The reader of a sound's file: the readers it opens, and the reads from memory or disk. */

namespace kobu
{

namespace streamingSoundHelpers
{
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
            // Unlike the float path, which relies on the caller having trimmed n, this one limits
            // the range to the channel's own size.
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

    // Another thread may have opened the readers while this one waited for the lock.
    if (handlesOpen.load())
        return;

    // Set before the readers exist, which is harmless under the write lock: a thread that sees the
    // flag still waits at its read lock. It also stays set when opening fails, so a missing file
    // is not tried again on each read.
    handlesOpen.store (true);
    memoryReader.reset();
    normalReader.reset();

    if (monolithInfo != nullptr)
    {
        const auto* info = monolithInfo->getSampleInfo (monolithIndex);

        if (info == nullptr)
            return;

        const int split = monolithInfo->getNumSplitParts();
        // With split parts, each mic position owns a run of consecutive files: for 3 parts, mic 1
        // and part 2 give file 1 * 3 + 2 = 5.
        const int fileIndex = split > 0 ? micIndex * split + info->fileIndex : micIndex;

        if (auto* source = monolithInfo->getReader (fileIndex))
        {
            const auto offset = info->offset;
            // A section may not run past its file: offset 900 and length 200 in a file of 1000
            // samples leave 100.
            const auto length = std::min (info->length, std::max ((juce::int64) 0, source->lengthInSamples - offset));
            normalReader = std::make_unique<mavo::MavoSubSectionReader> (source, offset, length);
            // getReaderSampleRate() and readNormal() take the rate and channel count straight from
            // this reader, so it carries its source's format.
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
                // The end is held between the sample start and the file's length. Start 500 and
                // end 2000 in a file of 1500 map 500 to 1500; a file of only 300 gives an empty
                // section at 500.
                const auto end = std::max ((juce::int64) sound.sampleStart,
                                           std::min ((juce::int64) sound.sampleEnd, memoryReader->lengthInSamples));
                memoryReader->mapSectionOfFile ({ (juce::int64) sound.sampleStart, end });
                readerLength = std::max ((juce::int64) 0, memoryReader->getMappedSection().getLength());
                stereo = memoryReader->numChannels > 1;
            }
        }
    }

    // Needed beside a mapped reader too, because readMapped() refuses 16-bit targets and ranges
    // outside its section.
    normalReader.reset (manager.createReaderFor (sampleFile));
    stereo = normalReader != nullptr && normalReader->numChannels > 1;
    readerLength = normalReader != nullptr ? normalReader->lengthInSamples : 0;

    // Counts once per sound, even with both readers open; closeFileHandles() takes one off in the
    // same way.
    if (normalReader != nullptr || memoryReader != nullptr)
        soundPool->increaseNumOpenFileHandles();
}

void StreamingSamplerSound::FileReader::closeFileHandles (bool notifyPool)
{
    if (monolithInfo != nullptr || voiceCount.load() != 0)
        return;

    const juce::ScopedWriteLock sl (fileAccessLock);

    // The exchange lets only one of several callers close, so the pool's count drops once per
    // opening.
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

    // Trimmed before the position is mirrored, since the mirrored start depends on the final n.
    n = std::min (n, dst.getNumSamples() - dstStart);

    if (n <= 0)
        return;

    openReaders();

    // A reversed position counts back from the sample end: with the end at 1000, position 0 and n
    // 100 read 900 to 999, and the later reversal puts 999 first.
    if (reversed)
        pos = sound.sampleEnd - (pos + n);

    // readNormal() writes nothing without a reader or before the file's start, so the silence
    // there comes from this clear. A caller passing dstIsSilent must have cleared the range
    // itself.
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
        // The ranges describe stretches by position, so their gains go into the samples before
        // these change places.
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

    // The section must hold the whole range; a partly covered one is left entirely to the normal
    // reader.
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
        // Position -30 with n 100 skips 30 target samples and reads 70 from the file's start. At
        // -200 all 100 are skipped and nothing is read.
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
    // memory, with the ranges of its normalised stretches (without them a quiet stretch plays
    // as loud as it was stored).
    auto* section = dynamic_cast<mavo::MavoSubSectionReader*> (normalReader.get());
    const bool withRanges = section != nullptr && section->readIntoBuffer (dst, dstStart, pos, n);

    int* channels[2] = { reinterpret_cast<int*> (dst.getChannel (0).getData()),
                         dst.getNumChannels() > 1 ? reinterpret_cast<int*> (dst.getChannel (1).getData()) : nullptr };
    const int numChannels = std::min ((int) normalReader->numChannels, dst.getNumChannels());

    if (! withRanges)
        normalReader->readSamples (channels, std::max (1, numChannels), dstStart, pos, n);

    // A mono source has filled only the first channel, so the second gets a copy.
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

        // This const method opens nothing itself: it fails until openReaders() has produced a
        // reader.
        if (info == nullptr || normalReader == nullptr)
            return false;

        const int split = monolithInfo->getNumSplitParts();
        const int fileIndex = split > 0 ? micIndex * split + info->fileIndex : micIndex;
        const auto& files = monolithInfo->getChannelFiles();

        if (fileIndex < 0 || fileIndex >= files.size() || monolithInfo->getReader (fileIndex) == nullptr)
            return false;

        // Offset and length tell apart samples that lie in the same monolith file.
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

    // Without a backslash the whole text is returned; "a\b.wav" gives "b.wav".
    if (fileNameText.isNotEmpty())
        return fullPath ? fileNameText : fileNameText.fromLastOccurrenceOf ("\\", false, false);

    return fullPath ? sampleFile.getFullPathName() : sampleFile.getFileName();
}

} // namespace kobu
