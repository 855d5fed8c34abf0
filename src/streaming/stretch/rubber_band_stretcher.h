#pragma once

#include "streaming/stretch/StretchEngineAdapter.h"

#include <memory>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace kobu
{

/** A time-stretch engine, id "rubberband", over the Rubber Band library in its real-time mode:
    phase-vocoder quality (its finer engine with the short window, channels apart) at several times
    the cost of the default engine. The stretcher's factory does not make it; it is kept beside
    the default engine, which it shares its contract with, for comparison and tests.

    The library's start delay is taken away (its preferred silence goes in first and the output
    belonging to it is dropped), so that its output lines up with its input before the
    adapter's leading silence.
*/
class rubber_band_stretcher : public StretchEngineAdapter
{
public:
    rubber_band_stretcher();
    ~rubber_band_stretcher() override;

    static const juce::Identifier engineId;

    /** The library's resynthesis keeps a steady tone at its input's level at every ratio and
        transposition, so the output needs no correction.
    */
    static constexpr float outputGain = 1.0f;

    juce::Identifier getEngineId() const override;

private:
    void createLibrary (int numChannels, double sampleRate, int blockSamples) override;
    bool hasLibrary() const noexcept override               { return library != nullptr; }
    void clearLibrary() noexcept override;
    double setLibraryRatios (double speed, double transposeFactor) noexcept override;
    void startLibrary() noexcept override;
    void feedLibrary (const float* const* inputs, int numSamples) noexcept override;

    /** Moves the library's output into the queue, after the part that is to be dropped. */
    void drainLibrary (bool keep) noexcept;

    std::unique_ptr<RubberBand::RubberBandStretcher> library;
    juce::AudioBuffer<float> retrieved;
    juce::AudioBuffer<float> silence;
    juce::int64 outputToDiscard = 0;

    JUCE_DECLARE_NON_COPYABLE (rubber_band_stretcher)
};

} // namespace kobu
