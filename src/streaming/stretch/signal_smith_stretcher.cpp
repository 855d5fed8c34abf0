#include "streaming/stretch/signal_smith_stretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace kobu
{

const juce::Identifier signal_smith_stretcher::engineId ("signalsmith");

namespace
{
    using RubberBandCore = RubberBand::RubberBandStretcher;

    /** The most input samples handed to the library in one call; it is told so, and sizes its
        buffers for it.
    */
    constexpr int maxLibraryChunk = 512;

    /** Output samples kept between blocks, per channel: what the library produced beyond the
        block's output (about the window's worth) plus one chunk at the slowest ratio.
    */
    constexpr int outputFifoSize = 32768;

    /** The library's output of one retrieve call, per channel. */
    constexpr int retrieveSize = 4096;

    /** The transposition factors the library is prepared for; beyond them it would allocate. */
    constexpr double minCoreFactor = 0.25, maxCoreFactor = 4.0;

    /** The fastest time ratio (input per output) a block may ask for. */
    constexpr double maxSpeed = 4.0;
}

//==============================================================================
/** The library instance with the buffers around it that turn its own pace (output when a
    window is complete) into exactly the samples each block asks for.
*/
struct signal_smith_stretcher::Core
{
    std::unique_ptr<RubberBandCore> library;
    int numChannels = 0;

    // The library's output not yet handed out: a ring per channel.
    juce::AudioBuffer<float> fifo;
    int fifoStart = 0, fifoCount = 0;

    juce::AudioBuffer<float> retrieved;
    juce::AudioBuffer<float> silence;

    // Output samples of silence still to come before the library's output, set by the first
    // block after a reset so that the whole delay is what getLatency() says.
    juce::int64 leadingSilence = 0;
    juce::int64 outputToDiscard = 0;
    bool started = false;
    double speed = 1.0;

    void create (int channels, double sampleRate, bool shortWindow)
    {
        numChannels = channels;

        const auto options = RubberBandCore::OptionProcessRealTime
                           | RubberBandCore::OptionThreadingNever
                           | RubberBandCore::OptionEngineFiner
                           | RubberBandCore::OptionPitchHighQuality
                           | (shortWindow ? RubberBandCore::OptionWindowShort : RubberBandCore::OptionWindowStandard);

        library = std::make_unique<RubberBandCore> ((size_t) juce::roundToInt (sampleRate), (size_t) channels,
                                                    options, 1.0, 1.0);
        library->setMaxProcessSize ((size_t) maxLibraryChunk);

        fifo.setSize (channels, outputFifoSize);
        retrieved.setSize (channels, retrieveSize);
        silence.setSize (channels, maxLibraryChunk);
        silence.clear();

        // The library sizes some of its buffers only when a ratio first needs them: run it once
        // at the extreme ratios, so that later changes of speed or transposition find them.
        for (auto timeRatio : { 1.0 / minTimeRatio, 1.0 / maxSpeed })
        {
            for (auto factor : { minCoreFactor, maxCoreFactor })
            {
                library->setTimeRatio (timeRatio);
                library->setPitchScale (factor);

                for (int i = 0; i < 4; ++i)
                {
                    library->process (silence.getArrayOfReadPointers(), (size_t) maxLibraryChunk, false);
                    drainLibrary (false);
                }
            }
        }

        library->setTimeRatio (1.0);
        library->setPitchScale (1.0);
        clear();
    }

    void clear() noexcept
    {
        if (library != nullptr)
            library->reset();

        fifoStart = 0;
        fifoCount = 0;
        leadingSilence = 0;
        outputToDiscard = 0;
        started = false;
        speed = 1.0;

        if (library != nullptr)
            library->setTimeRatio (1.0);
    }

    /** Moves the library's output into the ring; what does not fit drops the oldest samples. */
    void drainLibrary (bool keep) noexcept
    {
        for (;;)
        {
            const auto available = library->available();

            if (available <= 0)
                return;

            const auto n = (int) library->retrieve (retrieved.getArrayOfWritePointers(),
                                                    (size_t) std::min (available, retrieveSize));

            if (n <= 0)
                return;

            const auto discarded = (int) std::min ((juce::int64) n, outputToDiscard);
            outputToDiscard -= discarded;

            if (keep && n > discarded)
                push (discarded, n - discarded);
        }
    }

    /** Starts the library's output so that output index k is input position k * speed: it
        takes its preferred silence first, and the output belonging to that silence is dropped.
    */
    void start() noexcept
    {
        started = true;
        outputToDiscard = (juce::int64) library->getStartDelay();

        for (auto pad = (int) library->getPreferredStartPad(); pad > 0;)
        {
            const auto chunk = std::min (pad, maxLibraryChunk);
            library->process (silence.getArrayOfReadPointers(), (size_t) chunk, false);
            drainLibrary (true);
            pad -= chunk;
        }
    }

    void push (int offset, int n) noexcept
    {
        if (fifoCount + n > outputFifoSize)
        {
            const auto drop = fifoCount + n - outputFifoSize;
            fifoStart = (fifoStart + drop) % outputFifoSize;
            fifoCount -= drop;
        }

        auto writeIndex = (fifoStart + fifoCount) % outputFifoSize;

        for (int done = 0; done < n;)
        {
            const auto run = std::min (n - done, outputFifoSize - writeIndex);

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::copy (fifo.getWritePointer (c, writeIndex), retrieved.getReadPointer (c, offset + done), run);

            done += run;
            writeIndex = (writeIndex + run) % outputFifoSize;
        }

        fifoCount += n;
    }

    /** Hands out up to n samples from the ring (to outputs from offset on, when writing). */
    int pop (float* const* outputs, int offset, int n, bool write) noexcept
    {
        n = std::min (n, fifoCount);

        for (int done = 0; done < n;)
        {
            const auto run = std::min (n - done, outputFifoSize - fifoStart);

            if (write)
                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::copy (outputs[c] + offset + done, fifo.getReadPointer (c, fifoStart), run);

            done += run;
            fifoStart = (fifoStart + run) % outputFifoSize;
        }

        fifoCount -= n;
        return n;
    }
};

//==============================================================================
signal_smith_stretcher::signal_smith_stretcher()
    : core (std::make_unique<Core>())
{
}

signal_smith_stretcher::~signal_smith_stretcher() = default;

juce::Identifier signal_smith_stretcher::getEngineId() const
{
    return engineId;
}

bool signal_smith_stretcher::isConfigured() const noexcept
{
    return core->library != nullptr;
}

void signal_smith_stretcher::process (const float* const* inputs, int numInputSamples,
                                      float* const* outputs, int numOutputSamples)
{
    numInputSamples = std::max (numInputSamples, 0);
    numOutputSamples = std::max (numOutputSamples, 0);
    inputPosition += numInputSamples;

    auto& c = *core;

    if (c.library == nullptr || c.numChannels != numChannels)
    {
        // Not configured: there is nothing to stretch with.
        jassertfalse;

        if (outputEnabled)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::clear (outputs[ch], numOutputSamples);
    }
    else
    {
        if (numInputSamples > 0 && numOutputSamples > 0)
        {
            const auto speed = std::clamp ((double) numInputSamples / (double) numOutputSamples, minTimeRatio, maxSpeed);

            if (speed != c.speed)
            {
                c.speed = speed;
                c.library->setTimeRatio (1.0 / speed);
            }
        }

        if (! c.started)
        {
            // Silence in front of the aligned library output makes the whole delay the
            // latency, in input samples, that the stretcher's pre-roll feeds.
            c.start();
            c.leadingSilence = std::max ((juce::int64) 0, (juce::int64) std::llround (getLatency (c.speed) / c.speed));
        }

        int written = 0;

        const auto handOut = [&]
        {
            const auto fromSilence = (int) std::min ((juce::int64) (numOutputSamples - written), c.leadingSilence);

            if (fromSilence > 0)
            {
                if (outputEnabled)
                    for (int ch = 0; ch < numChannels; ++ch)
                        juce::FloatVectorOperations::clear (outputs[ch] + written, fromSilence);

                c.leadingSilence -= fromSilence;
                written += fromSilence;
            }

            written += c.pop (outputs, written, numOutputSamples - written, outputEnabled);
        };

        const float* chunkInputs[2] = {};

        for (int done = 0; done < numInputSamples;)
        {
            const auto chunk = std::min (numInputSamples - done, maxLibraryChunk);

            for (int ch = 0; ch < numChannels; ++ch)
                chunkInputs[ch] = inputs[ch] + done;

            c.library->process (chunkInputs, (size_t) chunk, false);
            c.drainLibrary (true);
            handOut();
            done += chunk;
        }

        handOut();

        // The library is behind (the first blocks, or a sudden change of speed): silence
        // fills the rest, and its output follows in the next block.
        if (written < numOutputSamples && outputEnabled)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::clear (outputs[ch] + written, numOutputSamples - written);
    }

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::multiply (outputs[ch], outputGain, numOutputSamples);
}

void signal_smith_stretcher::reset()
{
    inputPosition = 0;
    core->clear();

    if (core->library != nullptr)
        core->library->setPitchScale (std::clamp ((double) transposeFactor, minCoreFactor, maxCoreFactor));
}

void signal_smith_stretcher::configure (int newNumChannels, double sampleRate)
{
    jassert (newNumChannels >= 1 && newNumChannels <= 2);
    numChannels = std::clamp (newNumChannels, 1, 2);

    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = 44100.0;

    core->create (numChannels, std::clamp (sampleRate, 8000.0, 384000.0), blockSamples <= 2048);
    core->library->setPitchScale (std::clamp ((double) transposeFactor, minCoreFactor, maxCoreFactor));
    inputPosition = 0;
}

void signal_smith_stretcher::setBlockSizes (int newBlockSamples, int newIntervalSamples)
{
    blockSamples = std::max (newBlockSamples, 2);
    intervalSamples = std::max (newIntervalSamples, 1);
    configure (numChannels, 44100.0);
}

void signal_smith_stretcher::applyTransposition (float factor, double limit)
{
    transposeFactor = factor;
    tonalityLimit = limit > 0.0 ? (float) (limit / std::sqrt ((double) factor)) : 1.0f;

    // A factor that is not a positive finite number would stop the library.
    if (core->library != nullptr && factor > 0.0f && std::isfinite (factor))
        core->library->setPitchScale (std::clamp ((double) factor, minCoreFactor, maxCoreFactor));
}

void signal_smith_stretcher::setTransposeSemitones (double semitones, double limit)
{
    applyTransposition (std::pow (2.0f, (float) semitones / 12.0f), limit);
}

void signal_smith_stretcher::setTransposeFactor (double factor, double limit)
{
    applyTransposition ((float) factor, limit);
}

void signal_smith_stretcher::setEnableOutput (bool shouldProduceOutput)
{
    outputEnabled = shouldProduceOutput;
}

double signal_smith_stretcher::getLatency (double ratio) const
{
    const auto inputLatency = blockSamples / 2;
    const auto outputLatency = blockSamples - inputLatency;
    return inputLatency * ratio + outputLatency;
}

} // namespace kobu
