#include "streaming/loader/SampleLoader.h"

#include <chrono>
#include <cmath>

namespace kobu
{

SampleLoader::SampleLoader (SampleThreadPool* threadPool)
    : Job ("SampleLoader"),
      pool (threadPool),
      b1 (std::make_unique<mavo::MavoSampleBuffer> (true, 2, 0)),
      b2 (std::make_unique<mavo::MavoSampleBuffer> (true, 2, 0))
{
    const juce::ScopedLock sl (lock);
    assertBufferSize();
}

SampleLoader::~SampleLoader()
{
    unmapper.detach();
    detachFromPool();

    // A fill or release that still waits in the pool is skipped once the jobs are gone; the
    // reference the unmapper holds is given back here.
    if (auto* s = unmapper.sound.exchange (nullptr))
    {
        releaseVoiceOf (*s, false);
        s->decReferenceCount();
    }
}

double SampleLoader::now() noexcept
{
    using namespace std::chrono;
    return duration<double> (steady_clock::now().time_since_epoch()).count();
}

//==============================================================================
void SampleLoader::startNote (StreamingSamplerSound* newSound, int startOffset)
{
    diskUsage.store (0.0f);
    sound.store (newSound);
    readMode.store (0);
    switchToReleaseStart.store (false);

    if (newSound == nullptr)
        return;

    // The first note after the buffers were made: they become silent before anything reads
    // them (a late fill plays silence, never what the memory held before).
    if (buffersNeedClearing.exchange (false))
    {
        b1->clear();
        b2->clear();
    }

    if (auto* data = newSound->getReleaseStartData())
        data->currentPeak.store (0.0f);

    const auto& preload = newSound->getPreloadBuffer();
    readBuffer.store (&preload);
    writeBuffer.store (b1.get());
    lastSwapPosition = 0.0;
    readIndexDouble = (double) startOffset;
    positionInSampleFile.store (preload.getNumSamples());
    entireSampleLoaded = newSound->isEntireSampleLoaded();

    if (entireSampleLoaded)
        return;

    // A first fill of an earlier note that the thread has not taken up yet reads the new
    // sound when it runs: it is kept instead of being cancelled.
    cancelled.store (false);

    if (isQueued() && ! isRunning())
        return;

    if (nonRealtime.load())
        run();
    else if (pool == nullptr || ! pool->addJob (this))
        writeBuffer.load()->clear();
}

bool SampleLoader::requestNextPart() noexcept
{
    cancelled.store (false);

    if (nonRealtime.load())
    {
        run();
        return true;
    }

    if (! isQueued() && pool != nullptr && pool->addJob (this))
        return true;

    // The previous fill has not even started (or the queue is full): what the write buffer
    // holds is not the part that comes next.
    writeBuffer.load()->clear();
    cancelled.store (true);
    numLateBuffers.fetch_add (1, std::memory_order_relaxed);
    return false;
}

bool SampleLoader::moveReadIndex (double uptime)
{
    auto* s = sound.load();

    if (s == nullptr)
        return false;

    // Read first: the exchange is a locked instruction, and every span of every voice passes
    // here while a switch to the release start is rare.
    if (switchToReleaseStart.load (std::memory_order_relaxed) && switchToReleaseStart.exchange (false))
    {
        auto* data = s->getReleaseStartData();

        if (entireSampleLoaded)
        {
            // The release position is in memory already. The voice counts it from the sample
            // start: the loops it played before no longer shift the read position.
            lastSwapPosition = 0.0;
            readIndexDouble = uptime;
            return true;
        }

        if (data == nullptr)
        {
            // Without release-start data there is nothing to switch to.
            readIndexDouble = uptime - lastSwapPosition;
        }
        else
        {
            readBuffer.store (&data->releaseBuffer);
            writeBuffer.store (b1.get());
            lastSwapPosition = (double) (s->getReleaseStartPosition() - s->getSampleStart());
            readIndexDouble = uptime - lastSwapPosition;
            positionInSampleFile.store ((int) (data->releaseBuffer.getNumSamples() + lastSwapPosition));
            return requestNextPart();
        }
    }

    readIndexDouble = uptime - lastSwapPosition;
    auto* r = readBuffer.load();

    if (readIndexDouble < (double) r->getNumSamples())
        return true;

    if (entireSampleLoaded)
    {
        // The preload holds the unrolled loop: one loop back. A sound with a release start
        // keeps its plain sample there, and its own reads apply the loop (getBufferForRead()).
        if (readsThroughSound (*s))
            return true;

        if (s->isLoopEnabled() && readMode.load() == 0)
        {
            lastSwapPosition += s->getLoopEnd() - s->getLoopStart();
            readIndexDouble = uptime - lastSwapPosition;
        }

        return true;
    }

    lastSwapPosition = (double) positionInSampleFile.load();
    positionInSampleFile.fetch_add (b1->getNumSamples());
    readIndexDouble = uptime - lastSwapPosition;

    if (r == b1.get())
    {
        readBuffer.store (b2.get());
        writeBuffer.store (b1.get());
    }
    else
    {
        readBuffer.store (b1.get());
        writeBuffer.store (b2.get());
    }

    return requestNextPart();
}

SampleLoader::ReadPosition SampleLoader::assembleBufferForRead (mavo::MavoSampleBuffer& temp, double x)
{
    auto* r = readBuffer.load();
    auto* s = sound.load();
    const double i = readIndexDouble;
    const int size = r->getNumSamples();

    if (entireSampleLoaded && s != nullptr && readsThroughSound (*s))
    {
        const int wanted = juce::jmin ((int) x + 2, temp.getNumSamples());
        const int mode = readMode.load();

        // The release tail ends at the sample's end; what lies beyond it would be read from
        // the file.
        const int n = mode == 1 ? juce::jmin (wanted, s->getSampleLength() - 1 - (int) i) : wanted;

        // The sound's lock guards its buffers while the message thread rebuilds them: the
        // audio thread only tries it, and plays silence for a block that finds it taken.
        const juce::ScopedTryLock tl (s->getSampleLock());

        if (tl.isLocked() && n > 0)
        {
            s->fillSampleBuffer (temp, n, (int) i, mode);
            temp.clear (n, wanted - n);
        }
        else
        {
            temp.clear (0, wanted);
        }

        return { &temp, 0 };
    }

    if ((int) (i + x) + 1 < size)
        return { r, (int) i };

    const int start = juce::jmax (0, (int) i);
    const int a = size - start;
    const int need = (int) std::ceil (x - a) + 1;

    if (a > 0)
        temp.copyFrom (*r, 0, start, a);

    if (entireSampleLoaded)
    {
        if (s != nullptr && s->isLoopEnabled() && a >= 0)
            temp.copyFrom (*r, a, size - s->getLoopEnd() + s->getLoopStart(), need);
        else if (a >= 0)
            temp.clear (a, need);

        return { &temp, 0 };
    }

    auto* w = writeBuffer.load();
    const int k = juce::jmin (need, w->getNumSamples() - a);

    if (a < 0 || k <= 0)
        temp.clear();
    else if (isReadingFromDisk.load())
        temp.clear (a, k);
    else
        temp.copyFrom (*w, a, 0, k);

    return { &temp, 0 };
}

void SampleLoader::prefetchRenderData() const noexcept
{
   #if defined (__GNUC__)
    if (const auto* r = readBuffer.load (std::memory_order_relaxed))
    {
        // Addresses only: the normalisation ranges at its start, then the format and the size
        // beside the float buffer, and the two 16-bit channels.
        __builtin_prefetch (r);
        __builtin_prefetch (&r->getFloatBuffer());
        __builtin_prefetch (&r->getChannel (0));
        __builtin_prefetch (&r->getChannel (1));
    }
   #endif
}

void SampleLoader::prefetchFirstSamples() const noexcept
{
   #if defined (__GNUC__)
    const auto* r = readBuffer.load (std::memory_order_relaxed);

    if (sound.load (std::memory_order_relaxed) == nullptr || r == nullptr)
        return;

    const int index = (int) readIndexDouble;

    if (! juce::isPositiveAndBelow (index, r->getNumSamples()))
        return;

    // A few lines of each channel: enough for the first groups of the span, while the
    // interpolation's own requests for the rest are on their way.
    constexpr int numBytes = 256;

    if (r->isFloatingPoint())
    {
        const auto& f = r->getFloatBuffer();

        for (int ch = 0; ch < juce::jmin (2, f.getNumChannels()); ++ch)
            for (int offset = 0; offset < numBytes; offset += 64)
                __builtin_prefetch (reinterpret_cast<const char*> (f.getReadPointer (ch) + index) + offset);
    }
    else
    {
        for (int ch = 0; ch < juce::jmin (2, r->getNumChannels()); ++ch)
            for (int offset = 0; offset < numBytes; offset += 64)
                __builtin_prefetch (reinterpret_cast<const char*> (r->getChannel (ch).getData() + index) + offset);
    }
   #endif
}

void SampleLoader::reset()
{
    if (auto* s = sound.exchange (nullptr))
        releaseSound (s);

    diskUsage.store (0.0f);
    cancelled.store (true);
}

void SampleLoader::releaseSound (StreamingSamplerSound* s) noexcept
{
    // Only a loader that has streamed counts as a voice of the sound.
    if (! countedAsVoice.exchange (false))
        return;

    // Monolith readers stay open: only the count changes.
    if (s->getFileReader().isMonolith())
    {
        releaseVoiceOf (*s, false);
        return;
    }

    s->incReferenceCount();

    // A release that still waits keeps its own reference; this one is given back on the thread.
    if (auto* previous = unmapper.sound.exchange (s))
    {
        releaseVoiceOf (*previous, false);
        previous->decReferenceCountWithoutDeleting();
    }

    if (nonRealtime.load())
        unmapper.run();
    else if (pool != nullptr)
        pool->addJob (&unmapper);
}

void SampleLoader::releaseVoiceOf (StreamingSamplerSound& s, bool closeFilesWhenIdle)
{
    auto& reader = s.getFileReader();
    auto& count = reader.voiceCount;

    if (count.fetch_sub (1) <= 0)
        count.store (0);

    // Monolith readers stay open for every sample of the monolith.
    if (closeFilesWhenIdle && ! reader.isMonolith() && count.load() == 0)
        reader.closeFileHandles (true);
}

//==============================================================================
SampleLoader::JobStatus SampleLoader::run()
{
    if (cancelled.load())
        return jobHasFinished;

    if (isReadingFromDisk.exchange (true))
        return jobNeedsRunningAgain;

    const double t0 = now();
    auto* s = sound.load();

    if (s != nullptr)
    {
        if (! countedAsVoice.exchange (true))
            s->getFileReader().voiceCount.fetch_add (1);

        auto* w = writeBuffer.load();
        const int n = w->getNumSamples();
        const int p = positionInSampleFile.load();
        const int length = s->getSampleLength();

        if ((s->isLoopEnabled() && s->getLoopEnd() > s->getLoopStart()) || length > p + n)
        {
            s->fillSampleBuffer (*w, n, p, readMode.load());
        }
        else if (length - p > 0)
        {
            s->fillSampleBuffer (*w, length - p, p, readMode.load());
            w->clear (length - p, n - (length - p));
        }
        else
        {
            w->clear();
        }
    }

    isReadingFromDisk.store (false);

    // The voice ended while this fill ran, after its reset had looked at the count: the sound
    // is released here instead.
    if (s != nullptr && sound.load() != s && countedAsVoice.exchange (false))
        releaseVoiceOf (*s, true);

    const double t1 = now();

    if (t1 > lastCallToRequestData)
    {
        const auto usage = (float) ((t1 - t0) / (t1 - lastCallToRequestData));
        auto current = diskUsage.load();

        while (usage > current && ! diskUsage.compare_exchange_weak (current, usage))
        {
        }
    }

    lastCallToRequestData = t0;
    return jobHasFinished;
}

SampleLoader::JobStatus SampleLoader::Unmapper::run()
{
    if (loader.isRunning())
        return jobNeedsRunningAgain;

    if (auto* s = sound.exchange (nullptr))
    {
        releaseVoiceOf (*s, true);
        s->decReferenceCount();
    }

    return jobHasFinished;
}

//==============================================================================
void SampleLoader::setBufferSize (int numSamples)
{
    const juce::ScopedLock sl (lock);
    bufferSize = numSamples;
    assertBufferSize();
}

void SampleLoader::setMinimumBufferSize (int numSamples)
{
    const juce::ScopedLock sl (lock);
    minimumBufferSize = numSamples;
    assertBufferSize();
}

void SampleLoader::setStreamingBufferDataType (bool shouldBeFloat)
{
    if (b1->isFloatingPoint() == shouldBeFloat)
        return;

    const juce::ScopedLock sl (lock);
    b1 = std::make_unique<mavo::MavoSampleBuffer> (shouldBeFloat, 2, 0);
    b2 = std::make_unique<mavo::MavoSampleBuffer> (shouldBeFloat, 2, 0);
    readBuffer.store (b1.get());
    writeBuffer.store (b2.get());
    assertBufferSize();
}

void SampleLoader::assertBufferSize()
{
    const int n = juce::jmax (bufferSize, minimumBufferSize);

    if (b1->getNumSamples() >= n)
        return;

    // Most voices of a sampler never play: their buffers are cleared at their first note.
    b1->setSizeWithoutClearing (b1->getNumChannels(), n);

    if (b2->getNumSamples() < n)
        b2->setSizeWithoutClearing (b2->getNumChannels(), n);

    buffersNeedClearing.store (b1->isFloatingPoint() || b2->isFloatingPoint());

    readBuffer.store (b1.get());
    writeBuffer.store (b2.get());
    readMode.store (0);
    reset();
}

} // namespace kobu
