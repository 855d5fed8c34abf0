#pragma once

#include "streaming/stretch/StretchEngineAdapter.h"

#include <memory>

namespace soundtouch
{
class SoundTouch;
}

namespace kobu
{

/** The default time-stretch engine, id "signalsmith", over the SoundTouch library (a
    time-domain stretcher: overlapping sequences placed where they match best). The id is that
    of the spectral library the engine stands in for, which no package here provides (see
    docs/framework.md, "The time-stretch engine").

    It keeps the contract of StretchEngineAdapter: exact sample counts at time ratios 1/16 to 2,
    an output at the input's level (gain 1), the output switch, no silence shortcut, the
    latency of the analysis window (2048 * ratio + 2048 input samples with the default sizes)
    and the stored tonality limit. The library's sequence sizes are fixed in samples (as at 48 kHz, whatever the rate),
    so that its own delay stays below that latency at every speed; the rest is silence in front
    of its output.

    The library's own transposition recomputes a filter, on the heap, whenever the factor
    changes: here the library only changes the speed (speed / factor), and its output is read at
    a step of the factor. Below a library speed of 1/16 (a slow stretch transposed far up) the
    transposition is reduced so that the library never runs slower than that.
*/
class signal_smith_stretcher : public StretchEngineAdapter
{
public:
    signal_smith_stretcher();
    ~signal_smith_stretcher() override;

    static const juce::Identifier engineId;

    /** The library cross-fades its overlapping sequences at unity gain: a steady tone comes out
        at its input's level at every speed, so the output needs no correction.
    */
    static constexpr float outputGain = 1.0f;

    juce::Identifier getEngineId() const override;

private:
    void createLibrary (int numChannels, double sampleRate, int blockSamples) override;
    bool hasLibrary() const noexcept override               { return library != nullptr; }
    void clearLibrary() noexcept override;
    double setLibraryRatios (double speed, double transposeFactor) noexcept override;
    void feedLibrary (const float* const* inputs, int numSamples) noexcept override;

    void drainLibrary (bool keep) noexcept;

    std::unique_ptr<soundtouch::SoundTouch> library;
    int numLibraryChannels = 0;
    juce::HeapBlock<float> interleaved, received;
    juce::AudioBuffer<float> deinterleaved;

    JUCE_DECLARE_NON_COPYABLE (signal_smith_stretcher)
};

} // namespace kobu
