#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace kobu
{

/** Turns one analysis frame that holds a known whole number of periods into one period of a
    single-cycle waveform of the frame's power-of-two length, in the frequency domain: it keeps
    the bins that are harmonics of the period, moves harmonic h to bin h, chooses their phases
    by the phase mode and transforms back.

    The loading job fills the frame buffer (getFrame()) cycle after cycle, in cycle order, and
    calls resynthesiseFrame(), alignToZeroCrossing() and getCycle(); the first frame sets the
    phases and rotation that the static and dynamic phase modes keep for the later ones.

    The period search helpers (a normalised correlation over a range of lags, a peak picker
    with parabolic refinement and the candidate search around an expected period) live here
    too. Everything runs on the loading thread; nothing is shared.
*/
class ResynthInfo
{
public:
    /** A refined peak of a correlation: its lag (fractional) and its value. */
    struct Peak
    {
        double lag = 0.0;
        double value = 0.0;
    };

    /** Buffers for the source's channels (two at most) and frames of fftSize (a power of two). */
    ResynthInfo (int numChannels, int sourceLength, int numCycles, int fftSize);

    /** The frame buffer: channels × 2N; the first N samples of a channel are its frame. */
    juce::AudioBuffer<float>& getFrame() noexcept           { return frame; }

    /** Replaces the first N samples of each channel by one resynthesised period. */
    void resynthesiseFrame (bool isFirstFrame, int phaseMode);

    /** In the static phase mode, rotates each period to start at a rising zero crossing
        (the first frame's offset for every frame).
    */
    void alignToZeroCrossing (bool isFirstFrame, int phaseMode);

    /** A copy of the first N samples of each channel. */
    juce::AudioBuffer<float> getCycle() const;

    void markAsSilent (bool shouldBeSilent) noexcept        { silent = shouldBeSilent; }

    int getFFTSize() const noexcept                         { return fftSize; }

    int cyclesPerFrame = 4;
    int numCycles = 0;

    //==============================================================================
    /** One value per lag from lowestLag to highestLag: the normalised correlation of the
        first n samples with themselves shifted by the lag. Empty for a silent signal.
    */
    static std::vector<double> computeCorrelation (const float* data, int lowestLag, int highestLag, int n);

    /** The local maxima of the values (neighbours wrap at both ends), refined by a parabola. */
    static std::vector<Peak> findCorrelationPeaks (const std::vector<double>& values, int firstLag);

    /** Up to five periods near the expected one, best first; (expected, 1) for a silent frame. */
    static std::vector<Peak> findPeriodCandidates (const float* data, int frameLength, int limit, double expectedPeriod);

    /** Sorts peaks by value, highest first. */
    static void sortByValue (std::vector<Peak>& peaks);

private:
    const int numChannels;
    const int fftSize;
    juce::AudioBuffer<float> frame, magnitudes, phases, storedPhases;
    juce::dsp::FFT fft;
    int zeroCrossingOffsets[2] {};
    bool silent = true;
};

} // namespace kobu
