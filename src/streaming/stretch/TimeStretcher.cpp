/*
 * Keeps one engine behind an atomic pointer and runs it under a lock that the audio-thread calls
 * only try. Both process calls meet in processLocked(), which lets the engine write straight to
 * the outputs or into resampleBuffer, from where resampleInto() interpolates. Both latency calls
 * meet in skipLatencyLocked(). The channel count and rate outlive any engine, so setEnabled() and
 * configure() may come in either order: the later one configures the engine. The resample ratio
 * and buffer are set without the lock.
 */
#include "streaming/stretch/TimeStretcher.h"
#include "streaming/stretch/signal_smith_stretcher.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

const juce::Identifier TimeStretcher::defaultEngineId ("signalsmith");

TimeStretcher::TimeStretcher (bool enabled)
{
    // The list must be filled before setEnabled(), which asks it for the engine.
    factories.push_back (&TimeStretcher::createDefaultEngine);
    setEnabled (enabled, {});
}

TimeStretcher::~TimeStretcher()
{
    // Takes no lock, so no other thread may still be using the stretcher. Deleting null does
    // nothing.
    delete engine.exchange (nullptr);
}

timestretch_engine_base* TimeStretcher::createDefaultEngine (const juce::Identifier& engineId)
{
    if (engineId == defaultEngineId)
        return new signal_smith_stretcher();

    return nullptr;
}

timestretch_engine_base* TimeStretcher::askFactories (const juce::Identifier& engineId) const
{
    // The first factory to return an engine wins, so the order of the list is its priority.
    for (const auto& factory : factories)
    {
        // A copy, so that a factory that changes its own state cannot change the stored one.
        auto f = factory;

        if (auto* created = f (engineId))
            return created;
    }

    return nullptr;
}

//==============================================================================
void TimeStretcher::setEnabled (bool shouldBeEnabled, const juce::Identifier& engineId)
{
    const auto id = engineId.isNull() ? defaultEngineId : engineId;
    auto* current = getEngine();
    const auto engineChanges = current != nullptr && current->getEngineId() != id;

    if (shouldBeEnabled == (current != nullptr) && ! engineChanges)
        return;

    const RecursivePriorityMutex::ScopedLockType sl (lock);
    // Read again, because another thread may have replaced the engine between the check above and
    // getting the lock.
    current = getEngine();

    if (shouldBeEnabled)
    {
        auto* created = askFactories (id);

        // The default steps in only where there is no engine at all. With an engine present, an
        // unknown id leaves created null and the current engine is configured and reset below. Its
        // id still differs from the one asked for, so repeating the call does this again instead
        // of returning early.
        if (created == nullptr && current == nullptr && id != defaultEngineId)
            created = askFactories (defaultEngineId);

        if (created != nullptr && created != current)
        {
            // Published before the old engine is deleted, so the member does not point at a
            // deleted object. The lock is still held, which keeps process() away from the new
            // engine until it is configured and reset below.
            engine.store (created, std::memory_order_release);
            delete current;
            current = created;
        }

        if (current != nullptr)
        {
            const auto channels = getNumChannels();
            const auto rate = getSampleRate();

            // Zero means that configure() has not stored a value yet; it will configure the engine
            // when it does.
            if (channels != 0 && rate != 0.0)
                current->configure (channels, rate);

            current->reset();
        }
    }
    else
    {
        engine.store (nullptr, std::memory_order_release);
        delete current;
    }
}

void TimeStretcher::configure (int newNumChannels, double newSampleRate)
{
    // The stretcher, its outputs and its resample view have two channels at most.
    jassert (newNumChannels <= 2);
    newNumChannels = std::min (newNumChannels, 2);

    // Compared after capping: a request for 6 channels at 48000 returns here when 2 channels at
    // 48000 are already stored.
    if (newNumChannels == getNumChannels() && newSampleRate == getSampleRate())
        return;

    const RecursivePriorityMutex::ScopedLockType sl (lock);
    // Stored even without an engine, for setEnabled() to use when it creates one.
    numChannels.store (newNumChannels, std::memory_order_relaxed);
    sampleRate.store (newSampleRate, std::memory_order_relaxed);

    if (auto* e = getEngine(); e != nullptr && newSampleRate > 0.0 && newNumChannels > 0)
    {
        e->configure (newNumChannels, newSampleRate);
        e->reset();
    }
}

void TimeStretcher::reset()
{
    const RecursivePriorityMutex::ScopedLockType sl (lock);

    if (auto* e = getEngine())
        e->reset();
}

bool TimeStretcher::tryReset()
{
    const RecursivePriorityMutex::ScopedTryLockType sl (lock);

    if (! sl.isLocked())
        return false;

    if (auto* e = getEngine())
        e->reset();

    // Also true without an engine: false means only that the lock was taken.
    return true;
}

bool TimeStretcher::isConfiguredFor (int numChannelsToUse, double rate) const noexcept
{
    return std::min (numChannelsToUse, 2) == getNumChannels() && rate == getSampleRate();
}

//==============================================================================
void TimeStretcher::process (const float* const* inputs, int numInputSamples,
                             float* const* outputs, int numOutputSamples)
{
    const RecursivePriorityMutex::ScopedTryLockType sl (lock);

    if (sl.isLocked())
        processLocked (inputs, numInputSamples, outputs, numOutputSamples, -1);
}

void TimeStretcher::processResampled (const float* const* inputs, int numInputSamples,
                                      float* const* outputs, int numEngineSamples, int numBlockSamples)
{
    const RecursivePriorityMutex::ScopedTryLockType sl (lock);

    // A negative count tells processLocked() to derive the length from the ratio, as process()
    // does with -1, so a real block length is kept at 0 or above.
    if (sl.isLocked())
        processLocked (inputs, numInputSamples, outputs, numEngineSamples, std::max (numBlockSamples, 0));
}

bool TimeStretcher::trySetTransposeSemitones (double semitones, double tonalityLimit)
{
    const RecursivePriorityMutex::ScopedTryLockType sl (lock);

    if (! sl.isLocked())
        return false;

    if (auto* e = getEngine())
        e->setTransposeSemitones (semitones, tonalityLimit);

    return true;
}

void TimeStretcher::processLocked (const float* const* inputs, int numInputSamples,
                                   float* const* outputs, int numOutputSamples, int numBlockSamples) noexcept
{
    auto* e = getEngine();

    if (e == nullptr)
        return;

    jassert (numInputSamples >= 0 && numOutputSamples >= 0);
    numInputSamples = std::max (numInputSamples, 0);
    numOutputSamples = std::max (numOutputSamples, 0);

    // Not yet set counts as no resampling: there is no memory to resample from.
    const auto direct = resampleRatio == 1.0 || resampleRatio == 0.0;

    // On this path numBlockSamples is not used: the outputs receive numOutputSamples samples.
    if (direct)
    {
        float* targets[2] = { outputs[0], outputs[1] };
        e->process (inputs, numInputSamples, targets, numOutputSamples);
        return;
    }

    // The engine writes into the owner's memory, which must hold the whole block.
    if (resampleBuffer.getNumChannels() < 2 || numOutputSamples > resampleBuffer.getNumSamples())
    {
        jassertfalse;
        return;
    }

    float* targets[2] = { resampleBuffer.getWritePointer (0), resampleBuffer.getWritePointer (1) };
    e->process (inputs, numInputSamples, targets, numOutputSamples);

    // Without a block length it follows from the ratio: 768 engine samples at a ratio of 1.5 give
    // 512 output samples.
    const auto wanted = numBlockSamples >= 0 ? (double) numBlockSamples
                                             : std::nearbyint ((double) numOutputSamples / resampleRatio);

    // Also false for NaN.
    if (wanted > 0.0)
        resampleInto (outputs, numOutputSamples, (int) std::min (wanted, (double) std::numeric_limits<int>::max()));
}

void TimeStretcher::resampleInto (float* const* outputs, int numEngineSamples, int numOut) const noexcept
{
    const auto channels = getNumChannels();

    if (numOut <= 0 || channels <= 0 || numEngineSamples <= 0)
        return;

    // A ratio that is not a positive finite number would read beyond the engine's samples.
    if (! (resampleRatio > 0.0) || ! std::isfinite (resampleRatio))
        return;

    const auto last = numEngineSamples - 1;

    for (int c = 0; c < channels; ++c)
    {
        const auto* source = resampleBuffer.getReadPointer (c);
        auto* destination = outputs[c];
        double position = 0.0;

        for (int j = 0; j < numOut; ++j)
        {
            // At a ratio of 1.5 the second output sample has position 1.5, so it is half of
            // source[1] plus half of source[2]. Past the end both i and k stay at last; the two
            // weights still add up to 1, even with fraction above 1, so the last sample is held.
            const auto i = std::min ((int) position, last);
            const auto fraction = (float) position - (float) i;
            const auto k = std::min (i + 1, last);
            destination[j] = (1.0f - fraction) * source[i] + fraction * source[k];
            position += resampleRatio;
        }
    }
}

//==============================================================================
double TimeStretcher::skipLatency (const float* const* inputs, double ratio)
{
    const RecursivePriorityMutex::ScopedLockType sl (lock);
    return skipLatencyLocked (inputs, ratio);
}

double TimeStretcher::trySkipLatency (const float* const* inputs, double ratio)
{
    const RecursivePriorityMutex::ScopedTryLockType sl (lock);
    // -1 cannot be mistaken for a result, since the samples fed are never negative, and 0 stands
    // for no engine or an unusable ratio.
    return sl.isLocked() ? skipLatencyLocked (inputs, ratio) : -1.0;
}

double TimeStretcher::getLatency (double ratio) const noexcept
{
    // Rounded just as skipLatencyLocked() rounds, so both give the same count for a ratio.
    auto* e = getEngine();
    return e != nullptr && ratio > 0.0 && std::isfinite (ratio) ? std::nearbyint (e->getLatency (ratio)) : 0.0;
}

double TimeStretcher::skipLatencyLocked (const float* const* inputs, double ratio)
{
    auto* e = getEngine();

    if (e == nullptr || ! (ratio > 0.0) || ! std::isfinite (ratio))
    {
        jassertfalse;
        return 0.0;
    }

    e->reset();
    const auto latency = e->getLatency (ratio);

    const float* const start[2] = { inputs[0], inputs[1] };
    const float* in[2] = { start[0], start[1] };
    e->setEnableOutput (false);

    // A whole number, like longestChunk, so every chunk is whole and the casts to int lose
    // nothing. A window of 4096 at ratio 1 gives 4096 samples in eight chunks of 512.
    auto remaining = std::nearbyint (latency);
    double fed = 0.0;

    // The scratch output of one call must fit: below a ratio of 1/16 the chunks get shorter.
    const auto longestChunk = std::clamp (std::floor (maxSkipOutputSamples * ratio), 1.0, 512.0);

    // On the stack, so that trySkipLatency() allocates nothing; the contents are thrown away.
    float scratchLeft[maxSkipOutputSamples];
    float scratchRight[maxSkipOutputSamples];
    float* scratch[2] = { scratchLeft, scratchRight };

    while (remaining > 0.0)
    {
        const auto chunk = std::min (remaining, longestChunk);
        const auto outCount = std::min ((int) (chunk / ratio), maxSkipOutputSamples);

        e->process (in, (int) chunk, scratch, outCount);
        fed += chunk;

        // Checked after each call: with chunks of 512 the first three run with the output off and
        // the fourth is the first to write.
        if (fed >= 1536.0)
            e->setEnableOutput (true);

        // A null channel stays null rather than becoming an offset from null.
        for (int c = 0; c < 2; ++c)
            if (start[c] != nullptr)
                in[c] = start[c] + (int) fed;

        remaining -= chunk;
    }

    // An engine whose latency is below the point where the output comes back on would stay
    // silent for good.
    e->setEnableOutput (true);
    return fed;
}

void TimeStretcher::setResampleBuffer (double ratio, float* data, int numSamples)
{
    if (ratio == resampleRatio)
        return;

    resampleRatio = ratio;

    if (ratio != 1.0 && data != nullptr && numSamples >= 2)
    {
        // An odd count leaves the last float unused: 2049 floats give 1024 per channel.
        const auto half = numSamples / 2;
        float* channels[2] = { data, data + half };
        resampleBuffer.setDataToReferTo (channels, 2, half);
    }
    else
    {
        // With no channels left, processLocked() skips blocks at a ratio that needs resampling
        // instead of writing into memory the owner may have released.
        resampleBuffer.setSize (0, 0);
    }
}

} // namespace kobu
