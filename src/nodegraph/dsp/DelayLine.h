#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

/** A single-channel delay line of whole samples that crossfades when its delay changes.

    The capacity is a power of two; the longest delay is Capacity - 1 samples. When the delay
    changes, the output fades linearly from the old read position to the new one over the fade
    length (1024 samples unless set otherwise), so that a change does not click. A change that
    arrives while a crossfade runs waits until that crossfade has ended and then starts its own;
    of several such changes only the last one is kept. A change that arrives before a started
    crossfade has produced a sample retargets it instead of waiting.

    Threads: the delay, the fade length and the sample rate may be set from any thread while the
    audio thread processes. The setters only post the request; the audio thread takes it up
    before the next sample (processSample) or at the start of the next block (processBlock), so
    the audio thread never waits for another thread. Processing and clear() belong to one thread
    at a time (the audio thread, or whoever prepares the line while it is not processed).

    Processing never allocates; the ring is allocated once by the constructor.
*/
template <int Capacity>
class DelayLine
{
public:
    static_assert (Capacity > 1 && (Capacity & (Capacity - 1)) == 0,
                   "the capacity of a delay line must be a power of two");

    static constexpr int capacity = Capacity;
    static constexpr int maxDelaySamples = Capacity - 1;
    static constexpr int defaultFadeSamples = 1024;

    DelayLine()
        : buffer (new float[(size_t) Capacity])
    {
        std::fill (buffer.get(), buffer.get() + Capacity, 0.0f);
    }

    DelayLine (const DelayLine&) = delete;
    DelayLine& operator= (const DelayLine&) = delete;

    //==============================================================================
    /** Sets the rate that setDelayTimeSeconds() and setDelayTimeMilliseconds() convert with. A
        rate that is not a positive finite number is ignored. The delay in force is not
        converted again: apply the time again after changing the rate.
    */
    void setSampleRate (double newSampleRate) noexcept
    {
        if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
            sampleRate.store (newSampleRate, std::memory_order_relaxed);
    }

    double getSampleRate() const noexcept               { return sampleRate.load (std::memory_order_relaxed); }

    /** Sets the length of the crossfade in samples; 0 or less switches delays at once. A running
        crossfade goes on with the new length (and ends at once when it has already run longer).
    */
    void setFadeTimeSamples (int numSamples) noexcept
    {
        fadeLength.store (std::max (numSamples, 0), std::memory_order_relaxed);
    }

    int getFadeTimeSamples() const noexcept             { return fadeLength.load (std::memory_order_relaxed); }

    /** Asks for a delay in samples, limited to 0 ... maxDelaySamples. */
    void setDelayTimeSamples (int numSamples) noexcept
    {
        requestedDelay.store (std::clamp (numSamples, 0, maxDelaySamples), std::memory_order_release);
    }

    /** Asks for a delay in seconds at the line's sample rate, truncated to whole samples. */
    void setDelayTimeSeconds (double seconds) noexcept
    {
        setDelayTimeSamples (secondsToSamples (seconds, getSampleRate()));
    }

    /** Asks for a delay in milliseconds at the line's sample rate, truncated to whole samples. */
    void setDelayTimeMilliseconds (double milliseconds) noexcept
    {
        setDelayTimeSeconds (milliseconds * 0.001);
    }

    //==============================================================================
    /** Delays one sample. Takes up a change of delay or fade length made since the last call. */
    float processSample (float input) noexcept
    {
        const auto fade = takeRequests();
        return step (input, fade);
    }

    /** Delays a block of samples in place. Changes made while the block runs wait for the next
        block.
    */
    void processBlock (float* samples, int numSamples) noexcept
    {
        const auto fade = takeRequests();
        int i = 0;

        while (i < numSamples && fadeCounter >= 0)
        {
            samples[i] = step (samples[i], fade);
            ++i;
        }

        if (i < numSamples)
            copyThrough (samples + i, numSamples - i);
    }

    /** Silences the line: the whole ring is cleared, a running crossfade stops and a waiting
        change of delay is put in force at once. The next `delay` outputs are silence, then the
        input comes out delayed.
    */
    void clear() noexcept
    {
        takeRequests();

        if (pendingDelay >= 0)
        {
            delay = pendingDelay;
            pendingDelay = -1;
        }

        std::fill (buffer.get(), buffer.get() + Capacity, 0.0f);
        writeIndex = delay;
        readIndex = 0;
        oldReadIndex = 0;
        fadeCounter = -1;
    }

    //==============================================================================
    /** The delay in force, in samples (the target of a running crossfade). Thread of the
        processing only; changes asked for since the last sample are not counted yet.
    */
    int getDelayTimeSamples() const noexcept            { return delay; }

    /** True while a crossfade runs. Thread of the processing only. */
    bool isCrossfading() const noexcept                 { return fadeCounter >= 0; }

    /** The sample at the read position: what the next processSample() returns while no
        crossfade runs and no change of delay waits (a feedback path reads it before it feeds
        the line). With a delay of 0 it is the sample written a capacity ago. Thread of the
        processing only.
    */
    float getSampleAtReadPosition() const noexcept      { return buffer[(size_t) readIndex]; }

private:
    static constexpr int mask = Capacity - 1;
    static constexpr int noDelay = -1;

    static int secondsToSamples (double seconds, double rate) noexcept
    {
        const auto samples = seconds * rate;

        // Also catches NaN: no comparison with it is true.
        if (! (samples > 0.0))
            return 0;

        return samples >= (double) maxDelaySamples ? maxDelaySamples : (int) samples;
    }

    /** Takes up a posted fade length and delay, and returns the fade length to use. */
    int takeRequests() noexcept
    {
        const auto fade = fadeLength.load (std::memory_order_relaxed);

        if (fadeCounter >= 0)
        {
            if (fade <= 0)
            {
                // The fade was switched off while one ran: finish by jumping to the target.
                fadeCounter = -1;

                if (pendingDelay >= 0)
                    jumpTo (std::exchange (pendingDelay, noDelay));
            }
            else if (fadeCounter >= fade)
            {
                // The fade was shortened below what has already run: it ends here.
                fadeCounter = -1;

                if (pendingDelay >= 0)
                    startCrossfade (std::exchange (pendingDelay, noDelay));
            }
        }

        if (requestedDelay.load (std::memory_order_relaxed) != noDelay)
        {
            const auto request = requestedDelay.exchange (noDelay, std::memory_order_acquire);

            if (request != noDelay)
            {
                if (fade <= 0)
                {
                    pendingDelay = noDelay;
                    jumpTo (request);
                }
                else if (fadeCounter <= 0)
                {
                    pendingDelay = noDelay;
                    startCrossfade (request);
                }
                else
                {
                    pendingDelay = request;
                }
            }
        }

        return fade;
    }

    void jumpTo (int newDelay) noexcept
    {
        delay = newDelay;
        readIndex = (writeIndex - newDelay) & mask;
        fadeCounter = -1;
    }

    void startCrossfade (int newDelay) noexcept
    {
        // A crossfade that has not produced a sample yet keeps fading out from where the output
        // was, so that two changes in a row do not jump.
        if (fadeCounter != 0)
            oldReadIndex = readIndex;

        delay = newDelay;
        fadeCounter = 0;
        readIndex = (writeIndex - newDelay) & mask;
    }

    float step (float input, int fade) noexcept
    {
        buffer[(size_t) writeIndex] = input;

        if (fadeCounter < 0 || fade <= 0)
        {
            const auto output = buffer[(size_t) readIndex];
            readIndex = (readIndex + 1) & mask;
            writeIndex = (writeIndex + 1) & mask;
            return output;
        }

        const auto alpha = (float) fadeCounter / (float) fade;
        const auto output = (1.0f - alpha) * buffer[(size_t) oldReadIndex] + alpha * buffer[(size_t) readIndex];

        oldReadIndex = (oldReadIndex + 1) & mask;
        readIndex = (readIndex + 1) & mask;
        writeIndex = (writeIndex + 1) & mask;

        if (++fadeCounter >= fade)
        {
            fadeCounter = -1;

            if (pendingDelay >= 0)
                startCrossfade (std::exchange (pendingDelay, noDelay));
        }

        return output;
    }

    /** The plain path without a crossfade, in runs copied into and out of the ring.

        A run first copies its input into the ring and then its output out of it. That is what
        the sample steps do as long as no slot is read after a later input of the same run has
        overwritten it, which holds for runs of at most Capacity - delay samples.
    */
    void copyThrough (float* samples, int numSamples) noexcept
    {
        const auto gap = (writeIndex - readIndex) & mask;
        const auto runLength = Capacity - gap;

        if (runLength < 16)
        {
            for (int i = 0; i < numSamples; ++i)
                samples[i] = step (samples[i], 0);

            return;
        }

        for (int done = 0; done < numSamples;)
        {
            const auto n = std::min ({ numSamples - done, runLength, Capacity - writeIndex, Capacity - readIndex });
            auto* run = samples + done;

            std::memcpy (buffer.get() + writeIndex, run, sizeof (float) * (size_t) n);
            std::memcpy (run, buffer.get() + readIndex, sizeof (float) * (size_t) n);

            writeIndex = (writeIndex + n) & mask;
            readIndex = (readIndex + n) & mask;
            done += n;
        }
    }

    std::unique_ptr<float[]> buffer;

    // Posted by any thread, taken up by the processing.
    std::atomic<int> requestedDelay { noDelay };
    std::atomic<int> fadeLength { defaultFadeSamples };
    std::atomic<double> sampleRate { 44100.0 };

    // Owned by the processing.
    int delay = 0;
    int pendingDelay = noDelay;
    int readIndex = 0, oldReadIndex = 0, writeIndex = 0;
    int fadeCounter = -1;
};
