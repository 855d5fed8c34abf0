#include "streaming/stretch/StretchEngineAdapter.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

//==============================================================================
/** The library's output not yet handed out, behind the leading silence of the note.

    Positions count library output samples since the note's start, the leading silence
    included: [0, silence) is silence, the queued samples follow it. The read position moves by
    the read step per output sample; what lies before it is dropped.
*/
struct StretchEngineAdapter::OutputQueue
{
    /** Per channel. It holds what the library gave beyond what was read (the difference of the
        latencies, in library samples) plus one chunk's output at the slowest speed.
    */
    static constexpr int size = 32768;
    static constexpr int mask = size - 1;

    void prepare (int channels)
    {
        ring.setSize (channels, size);
        ring.clear();
        clear();
    }

    void clear() noexcept
    {
        head = 0;
        count = 0;
        first = 0;
        silence = 0;
        readPosition = 0.0;
    }

    void startAfterSilence (juce::int64 numSilentSamples) noexcept
    {
        silence = std::max ((juce::int64) 0, numSilentSamples);
        first = silence;
    }

    juce::int64 end() const noexcept        { return first + count; }

    void push (const float* const* samples, int n) noexcept
    {
        if (n <= 0)
            return;

        // A full queue drops its oldest samples: the voice jumps ahead rather than stopping.
        if (count + n > size)
            dropBefore (first + (count + n - size));

        // Samples that the read position has passed already (after an earlier shortage) are
        // not queued.
        const auto skip = (int) std::clamp ((juce::int64) std::floor (readPosition) - end(), (juce::int64) 0, (juce::int64) n);

        if (count == 0 && skip > 0)
            first += skip;

        auto write = (head + count) & mask;

        for (int done = skip; done < n;)
        {
            const auto run = std::min (n - done, size - write);

            for (int c = 0; c < ring.getNumChannels(); ++c)
                juce::FloatVectorOperations::copy (ring.getWritePointer (c, write), samples[c] + done, run);

            done += run;
            write = (write + run) & mask;
        }

        count += n - skip;
    }

    float at (int channel, juce::int64 position) const noexcept
    {
        if (position < first)
            return 0.0f;

        return ring.getSample (channel, (head + (int) (position - first)) & mask);
    }

    void dropBefore (juce::int64 position) noexcept
    {
        const auto n = (int) std::clamp (position - first, (juce::int64) 0, (juce::int64) count);
        head = (head + n) & mask;
        count -= n;
        first += n;
    }

    juce::AudioBuffer<float> ring;
    int head = 0, count = 0;
    juce::int64 first = 0, silence = 0;
    double readPosition = 0.0;
};

//==============================================================================
StretchEngineAdapter::StretchEngineAdapter (float libraryOutputGain)
    : queue (std::make_unique<OutputQueue>()),
      outputGain (libraryOutputGain)
{
}

StretchEngineAdapter::~StretchEngineAdapter() = default;

double StretchEngineAdapter::getClampedTransposeFactor() const noexcept
{
    // A factor that is not a positive finite number would stop the library.
    if (! (transposeFactor > 0.0f) || ! std::isfinite (transposeFactor))
        return 1.0;

    return std::clamp ((double) transposeFactor, minTransposeFactor, maxTransposeFactor);
}

void StretchEngineAdapter::queueLibraryOutput (const float* const* samples, int numSamples) noexcept
{
    queue->push (samples, numSamples);
}

int StretchEngineAdapter::handOut (float* const* outputs, int offset, int numSamples) noexcept
{
    auto& q = *queue;
    const auto step = readStep;
    const auto channels = std::min (numChannels, libraryChannels);
    int written = 0;

    if (step == 1.0 && q.readPosition == std::floor (q.readPosition))
    {
        // Whole samples, one after the other: silence, then runs of the ring.
        while (written < numSamples)
        {
            const auto position = (juce::int64) q.readPosition;

            if (position < q.first)
            {
                const auto n = (int) std::min ((juce::int64) (numSamples - written), q.first - position);

                if (outputEnabled)
                    for (int c = 0; c < channels; ++c)
                        juce::FloatVectorOperations::clear (outputs[c] + offset + written, n);

                written += n;
                q.readPosition += n;
                continue;
            }

            if (position >= q.end())
                break;

            const auto index = (q.head + (int) (position - q.first)) & OutputQueue::mask;
            const auto n = (int) std::min ({ (juce::int64) (numSamples - written), q.end() - position,
                                             (juce::int64) (OutputQueue::size - index) });

            if (outputEnabled)
                for (int c = 0; c < channels; ++c)
                    juce::FloatVectorOperations::copy (outputs[c] + offset + written, q.ring.getReadPointer (c, index), n);

            written += n;
            q.readPosition += n;
        }
    }
    else
    {
        // Read at the step with linear interpolation: both neighbours must be there.
        for (; written < numSamples; ++written)
        {
            const auto position = (juce::int64) q.readPosition;

            if (position + 1 >= q.end())
                break;

            if (outputEnabled)
            {
                const auto fraction = (float) (q.readPosition - (double) position);

                for (int c = 0; c < channels; ++c)
                {
                    const auto a = q.at (c, position);
                    outputs[c][offset + written] = a + fraction * (q.at (c, position + 1) - a);
                }
            }

            q.readPosition += step;
        }
    }

    q.dropBefore ((juce::int64) q.readPosition);
    return written;
}

//==============================================================================
void StretchEngineAdapter::process (const float* const* inputs, int numInputSamples,
                                    float* const* outputs, int numOutputSamples)
{
    numInputSamples = std::max (numInputSamples, 0);
    numOutputSamples = std::max (numOutputSamples, 0);
    inputPosition += numInputSamples;

    if (! isConfigured())
    {
        // Not configured: there is nothing to stretch with.
        jassertfalse;

        if (outputEnabled)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::clear (outputs[ch], numOutputSamples);
    }
    else
    {
        auto newSpeed = speed;

        if (numInputSamples > 0 && numOutputSamples > 0)
            newSpeed = std::clamp ((double) numInputSamples / (double) numOutputSamples, minTimeRatio, maxTimeRatio);

        const auto newFactor = getClampedTransposeFactor();

        if (newSpeed != speed || newFactor != libraryFactor)
        {
            speed = newSpeed;
            libraryFactor = newFactor;
            readStep = setLibraryRatios (speed, libraryFactor);
        }

        if (! started)
        {
            // Silence in front of the library's output makes the whole delay the latency, in
            // input samples, that the stretcher's pre-roll feeds: one library sample stands
            // for speed / step input samples.
            started = true;
            queue->startAfterSilence (std::llround (getLatency (speed) * readStep / speed));
            startLibrary();
        }

        int written = 0;
        const float* chunkInputs[2] = {};

        for (int done = 0; done < numInputSamples;)
        {
            const auto chunk = std::min (numInputSamples - done, maxLibraryChunk);

            for (int ch = 0; ch < libraryChannels; ++ch)
                chunkInputs[ch] = inputs[ch] + done;

            feedLibrary (chunkInputs, chunk);
            written += handOut (outputs, written, numOutputSamples - written);
            done += chunk;
        }

        written += handOut (outputs, written, numOutputSamples - written);

        // The library is behind (a sudden change of speed): silence fills the rest, and its
        // output follows in the next block.
        if (written < numOutputSamples && outputEnabled)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::clear (outputs[ch] + written, numOutputSamples - written);
    }

    if (outputGain != 1.0f)
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (outputs[ch], outputGain, numOutputSamples);
}

void StretchEngineAdapter::reset()
{
    inputPosition = 0;
    started = false;
    speed = 1.0;
    libraryFactor = getClampedTransposeFactor();
    queue->clear();

    if (hasLibrary())
    {
        clearLibrary();
        readStep = setLibraryRatios (speed, libraryFactor);
    }
}

void StretchEngineAdapter::configure (int newNumChannels, double sampleRate)
{
    jassert (newNumChannels >= 1 && newNumChannels <= 2);
    numChannels = std::clamp (newNumChannels, 1, 2);

    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = 44100.0;

    createLibrary (numChannels, std::clamp (sampleRate, 8000.0, 384000.0), blockSamples);
    libraryChannels = numChannels;
    queue->prepare (numChannels);
    reset();
}

void StretchEngineAdapter::setBlockSizes (int newBlockSamples, int newIntervalSamples)
{
    blockSamples = std::max (newBlockSamples, 2);
    intervalSamples = std::max (newIntervalSamples, 1);
    configure (numChannels, 44100.0);
}

void StretchEngineAdapter::setTransposeSemitones (double semitones, double limit)
{
    setTransposeFactor (std::pow (2.0f, (float) semitones / 12.0f), limit);
}

void StretchEngineAdapter::setTransposeFactor (double factor, double limit)
{
    transposeFactor = (float) factor;
    tonalityLimit = limit > 0.0 ? (float) (limit / std::sqrt ((double) transposeFactor)) : 1.0f;
}

void StretchEngineAdapter::setEnableOutput (bool shouldProduceOutput)
{
    outputEnabled = shouldProduceOutput;
}

double StretchEngineAdapter::getLatency (double ratio) const
{
    const auto inputLatency = blockSamples / 2;
    const auto outputLatency = blockSamples - inputLatency;
    return inputLatency * ratio + outputLatency;
}

} // namespace kobu
