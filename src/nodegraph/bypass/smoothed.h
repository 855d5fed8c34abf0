#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/SmoothedFloat.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>

namespace vantra::bypass
{

/** A wrapped object whose bypass crossfades instead of cutting: a linear ramp moves the weight
    of the processed signal between 1 (active) and 0 (bypassed) over the smoothing time.

    While a ramp runs, the object processes the input scaled by the weight r, and its output is
    scaled by r again and mixed with the unprocessed input scaled by 1 − r. At rest the object
    is processed directly (active) or not at all (bypassed). Switching the bypass off resets the
    object before it is faded in. A change reversing a running ramp starts a full ramp from the
    value reached.

    SmoothingTime is the ramp length in milliseconds; -1 takes it from setSmoothingTime().

    Bypass and smoothing-time changes may come from any thread: they are handed over and take
    effect at the start of the next block, frame or reset on the audio thread (before anything
    is processed), or at the next prepare. The working buffers (one weight per sample and a
    copy of every channel) are made in prepare(); processing never allocates. A block longer
    than prepared is processed in slices of the prepared length.

    T needs process (ProcessData&), processFrame (float*, int) and reset().
*/
template <int SmoothingTime, typename T>
class smoothed
{
public:
    static constexpr int maxFrameChannels = 8;

    smoothed()
    {
        if constexpr (SmoothingTime >= 0)
            requestedTime.store (SmoothingTime);
    }

    //==============================================================================
    /** Asks for the bypass state (see the class comment). */
    void setBypassed (bool shouldBeBypassed) noexcept
    {
        requestedBypass.store (shouldBeBypassed);
        bypassPending.store (true);
    }

    /** Asks for a ramp length in milliseconds (clamped to 0 ... 1000). */
    void setSmoothingTime (int milliseconds) noexcept
    {
        requestedTime.store (juce::jlimit (0, 1000, milliseconds));
        timePending.store (true);
    }

    void prepare (PrepareSpecs specs)
    {
        sampleRate = specs.sampleRate;

        if (specs.blockSize > 0 && specs.numChannels > 0)
        {
            const int channels = juce::jmin (specs.numChannels, (int) ProcessData::maxChannels);

            if (specs.blockSize > capacity || channels > numChannels)
            {
                numChannels = juce::jmax (numChannels, channels);
                capacity = juce::jmax (capacity, specs.blockSize);
                weights.calloc ((size_t) capacity);
                wet.calloc ((size_t) (capacity * numChannels));
            }
        }

        bypassPending.store (false);
        timePending.store (false);
        bypassed = requestedBypass.load();
        updateRampLength();
        setRampToRest();
    }

    void reset()
    {
        applyPendingChanges();
        ramp.jumpTo (ramp.target);
        obj.reset();
    }

    void process (ProcessData& data)
    {
        applyPendingChanges();

        if (ramp.stepsToDo < 1 || data.numChannels > numChannels || capacity == 0)
        {
            if (! bypassed)
                obj.process (data);

            return;
        }

        data.forEachSlice (capacity, [this] (ProcessData& d) { processRamp (d); });
    }

    /** Frames of 1 to 8 values; others are left alone. */
    void processFrame (float* frame, int numFrameChannels)
    {
        if (numFrameChannels < 1 || numFrameChannels > maxFrameChannels)
            return;

        applyPendingChanges();

        if (ramp.stepsToDo < 1)
        {
            if (! bypassed)
                obj.processFrame (frame, numFrameChannels);

            return;
        }

        const auto r = ramp.advance();
        float copy[maxFrameChannels];

        for (int c = 0; c < numFrameChannels; ++c)
            copy[c] = frame[c] * r;

        obj.processFrame (copy, numFrameChannels);

        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = copy[c] * r + frame[c] * (1.0f - r);
    }

    //==============================================================================
    /** The weight ramp: 1 processed, 0 bypassed. */
    const SmoothedFloat& getRamp() const noexcept           { return ramp; }
    bool isBypassed() const noexcept                        { return bypassed; }

    T& getObject() noexcept                                 { return obj; }

    T obj;

private:
    /** Applies the changes handed over since the last call (on the audio thread). */
    void applyPendingChanges()
    {
        if (timePending.exchange (false))
        {
            updateRampLength();
            setRampToRest();
        }

        if (bypassPending.exchange (false))
        {
            const bool b = requestedBypass.load();

            if (b == bypassed)
                return;

            bypassed = b;
            ramp.setTarget (b ? 0.0f : 1.0f);

            if (! b)
                obj.reset();
        }
    }

    void updateRampLength()
    {
        const int t = requestedTime.load();

        ramp.setNumSteps (sampleRate > 0.0 ? (int) std::nearbyint ((double) t / (1000.0 / sampleRate)) : 0);
    }

    void setRampToRest()
    {
        ramp.jumpTo (bypassed ? 0.0f : 1.0f);
    }

    void processRamp (ProcessData& d)
    {
        const int n = d.numSamples;

        for (int i = 0; i < n; ++i)
            weights[i] = juce::jlimit (0.0f, 1.0f, ramp.advance());

        float* wetChannels[ProcessData::maxChannels];

        for (int c = 0; c < d.numChannels; ++c)
        {
            wetChannels[c] = wet + c * capacity;
            juce::FloatVectorOperations::multiply (wetChannels[c], d.channels[c], weights, n);
        }

        auto wd = d.withChannels (wetChannels, d.numChannels);
        obj.process (wd);

        for (int c = 0; c < d.numChannels; ++c)
        {
            auto* out = d.channels[c];
            const auto* w = wetChannels[c];

            for (int i = 0; i < n; ++i)
                out[i] = w[i] * weights[i] + out[i] * (1.0f - weights[i]);
        }
    }

    SmoothedFloat ramp;
    double sampleRate = 0.0;
    bool bypassed = false;

    std::atomic<bool> requestedBypass { false }, bypassPending { false }, timePending { false };
    std::atomic<int> requestedTime { 20 };

    juce::HeapBlock<float> weights, wet;
    int capacity = 0;
    int numChannels = 0;
};

} // namespace vantra::bypass
