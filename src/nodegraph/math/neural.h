#pragma once

#include "neural/NeuralNetwork.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"

#include <array>
#include <cmath>

namespace vantra::math
{

/** Runs each channel of a signal through its own instance of a neural network, one sample at a
    time, for one or NumVoices voices, optionally followed by a fixed Butterworth high-pass at
    1 Hz or 5 Hz on the first four channels.

    It follows one network (kept alive while followed) and, at every valid prepare, makes its
    own copy of it with channels x NumVoices instances (instance = voice x channels + channel).
    The copy is made off the audio thread, swapped in under the write side of the copy lock
    (and of the network lock the caller names), and the previous copy is freed after the swap,
    on the preparing thread. Processing tries the read side of the copy lock and leaves the
    block unchanged when it is taken, so the audio thread never waits and never frees a copy.
*/
template <int NumVoices>
class neural : public polyphonic_base
{
public:
    neural() : polyphonic_base ("neural") {}

    /** The state of the high-pass of one channel. */
    struct FilterState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    using VoiceFilters = std::array<FilterState, 4>;

    //==============================================================================
    /** Makes a new copy for valid specs while a network is connected, resets the instances
        and clears the filters. networkLock (may be null) is taken for writing around the swap.
    */
    void prepare (PrepareSpecs specs, kobu::ReadWriteSpinLock* networkLock = nullptr)
    {
        if (specs.numChannels <= 0 || ! (specs.sampleRate > 0.0) || specs.blockSize <= 0)
            return;

        kobu::NeuralNetwork::Ptr copy = connected != nullptr ? connected->clone (specs.numChannels * NumVoices) : nullptr;

        {
            const auto outer = networkLock != nullptr ? networkLock->enterWrite() : kobu::ReadWriteSpinLock::WriteState::passedDisabled;
            kobu::ReadWriteSpinLock::ScopedWriteLock sl (copyLock);

            lastSpecs = specs;

            if (copy != nullptr)
                std::swap (copy, network);

            // The node runs one sample in place: a model of more inputs or outputs would read
            // and write past it, so such a copy stays idle.
            oneSampleModel = network != nullptr && network->getNumInputs() <= 1 && network->getNumOutputs() <= 1;

            forEachVoiceInScope ([&] (int v) { instanceOffset[(size_t) v] = NumVoices > 1 ? v * specs.numChannels : 0; });
            updateCoefficients();

            if (network != nullptr)
                forEachVoiceInScope ([&] (int v)
                {
                    for (int c = 0; c < specs.numChannels; ++c)
                        network->reset (instanceOffset[(size_t) v] + c);
                });

            forEachVoiceInScope ([&] (int v) { filterStates[(size_t) v] = {}; });

            if (outer == kobu::ReadWriteSpinLock::WriteState::entered)
                networkLock->exitWrite();
        }

        // The previous copy (now in `copy`) is freed here, after the swap and off the audio thread.
    }

    void reset()
    {
        if (bypassed)
            return;

        kobu::ReadWriteSpinLock::ScopedTryReadLock sl (copyLock);

        if (! sl.isLocked())
            return;

        forEachVoiceInScope ([&] (int v)
        {
            if (network != nullptr)
                for (int c = 0; c < lastSpecs.numChannels; ++c)
                    network->reset (instanceOffset[(size_t) v] + c);

            filterStates[(size_t) v] = {};
        });
    }

    void process (ProcessData& d) noexcept
    {
        // Only the rendering thread reads the copy (here, in frames and in resets), so one
        // attempt fails only while prepare() swaps it.
        kobu::ReadWriteSpinLock::ScopedTryReadLock sl (copyLock);

        if (! sl.isLocked() || d.numChannels <= 0 || ! isRunning (d.numChannels))
            return;

        const auto v = getCurrentVoice();
        const auto offset = instanceOffset[(size_t) v];
        auto& filters = filterStates[(size_t) v];

        for (int c = 0; c < d.numChannels; ++c)
        {
            auto* x = d.channels[c];

            for (int i = 0; i < d.numSamples; ++i)
            {
                network->process (offset + c, x + i, x + i);

                if (hpfMode > 0 && c < 4)
                    x[i] = filterStep (filters[(size_t) c], x[i]);
            }
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        kobu::ReadWriteSpinLock::ScopedTryReadLock sl (copyLock);

        if (! sl.isLocked() || ! isRunning (numChannels))
            return;

        const auto v = getCurrentVoice();
        const auto offset = instanceOffset[(size_t) v];
        auto& filters = filterStates[(size_t) v];

        for (int c = 0; c < numChannels; ++c)
        {
            network->process (offset + c, frame + c, frame + c);

            if (hpfMode > 0 && c < 4)
                frame[c] = filterStep (filters[(size_t) c], frame[c]);
        }
    }

    //==============================================================================
    /** Follows the network when its hash is the wanted one and it is not the one followed
        already; prepares again with the last specs then. Returns true when it changed.
    */
    bool connect (kobu::NeuralNetwork* source, kobu::ReadWriteSpinLock* networkLock)
    {
        if (source == nullptr)
            return false;

        const auto newHash = source->getRuntimeHash();
        const auto currentHash = connected != nullptr ? connected->getRuntimeHash() : -1;

        if (newHash == currentHash || newHash != wantedHash)
            return false;

        connected = source;
        prepare (lastSpecs, networkLock);
        return true;
    }

    /** Stops following the network while the copy is that of the wanted one; the copy stays
        in use (prepare replaces a copy only while connected).
    */
    void disconnectKeepingTheCopy (kobu::ReadWriteSpinLock* networkLock)
    {
        if (network == nullptr || network->getRuntimeHash() != wantedHash)
            return;

        connected = nullptr;
        prepare (lastSpecs, networkLock);
    }

    /** 0 off, 1 for 1 Hz, 5 for 5 Hz; a change clears the filters in scope. */
    void setHpfMode (int newMode)
    {
        if (newMode == hpfMode)
            return;

        hpfMode = newMode;
        forEachVoiceInScope ([&] (int v) { filterStates[(size_t) v] = {}; });
        updateCoefficients();
    }

    //==============================================================================
    kobu::NeuralNetwork* getNetworkCopy() const noexcept                { return network.get(); }
    kobu::NeuralNetwork* getConnectedNetwork() const noexcept           { return connected.get(); }
    int getInstanceOffset (int voice) const noexcept                    { return instanceOffset[(size_t) voice]; }
    int getHpfMode() const noexcept                                     { return hpfMode; }
    std::array<float, 5> getCoefficients() const noexcept               { return { b0, b1, b2, a1, a2 }; }

    /** The hash of the network that "Model" names (-1 before). */
    int wantedHash = -1;
    bool bypassed = false;

private:
    bool isRunning (int numChannels) const noexcept
    {
        return ! bypassed && network != nullptr && oneSampleModel && numChannels * NumVoices == network->getNumInstances()
            && numChannels == lastSpecs.numChannels;
    }

    int getCurrentVoice() const noexcept
    {
        if constexpr (NumVoices > 1)
        {
            const int v = lastSpecs.voiceIndex != nullptr ? lastSpecs.voiceIndex->getVoiceIndex() : -1;
            return v >= 0 && v < NumVoices ? v : 0;
        }
        else
        {
            return 0;
        }
    }

    template <typename F>
    void forEachVoiceInScope (F&& f)
    {
        const int v = lastSpecs.voiceIndex != nullptr ? lastSpecs.voiceIndex->getVoiceIndex() : -1;

        if (NumVoices > 1 && v >= 0 && v < NumVoices)
        {
            f (v);
            return;
        }

        for (int i = 0; i < NumVoices; ++i)
            f (i);
    }

    float filterStep (FilterState& s, float x) const noexcept
    {
        const auto y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    void updateCoefficients() noexcept
    {
        if (! (lastSpecs.sampleRate > 0.0) || hpfMode <= 0)
        {
            b0 = 1.0f;
            b1 = b2 = a1 = a2 = 0.0f;
            return;
        }

        const double f = hpfMode == 1 ? 1.0 : 5.0;
        const double k = std::tan (3.141592653589793 * f / lastSpecs.sampleRate);
        const double sqrt2 = 1.4142135623730951;
        const double a = 1.0 / (1.0 + sqrt2 * k + k * k);
        b0 = (float) a;
        b1 = (float) (-2.0 * a);
        b2 = (float) a;
        a1 = (float) (2.0 * (k * k - 1.0) * a);
        a2 = (float) ((1.0 - sqrt2 * k + k * k) * a);
    }

    kobu::NeuralNetwork::Ptr connected, network;
    PrepareSpecs lastSpecs;
    bool oneSampleModel = false;
    std::array<int, (size_t) NumVoices> instanceOffset {};
    std::array<VoiceFilters, (size_t) NumVoices> filterStates {};
    int hpfMode = -1;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    kobu::ReadWriteSpinLock copyLock;

    JUCE_DECLARE_NON_COPYABLE (neural)
};

} // namespace vantra::math
