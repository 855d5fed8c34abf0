#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <vector>

namespace kobu
{

/** Splits audio into a tonal, a noise and a transient part that add up to the input.

    A magnitude spectrogram smoothed by a median across time keeps what is stationary, one
    smoothed across frequency what is short and broadband; their ratio gives each bin soft
    masks. A pass with a long window (the slow stage) takes the tonal part; a pass with a
    short window (the fast stage) splits the rest into noise and transients, and keeps the
    noise of every frame as a grain. The rounding left over goes into the transient part (or
    the noise part when transients are not calculated), so the parts sum to the input.

    One decomposer does one job: make it, process() once, read the parts. It allocates and
    runs long; never on the audio thread.
*/
class SpectralTransientDecomposer
{
public:
    struct Settings
    {
        int slowOrder = 13;
        int fastOrder = 9;
        double freqResolution = 500.0;
        double timeResolution = 0.2;
        bool calculateTransients = true;
        double slowThresholds[2] = { 0.8, 0.7 };
        double fastThresholds[2] = { 0.85, 0.75 };

        /** The settings of a JSON object ("SlowFFTOrder", "FastFFTOrder", "FreqResolution",
            "TimeResolution", "CalculateTransients", "SlowTransientTreshold",
            "FastTransientTreshold"); missing keys keep their defaults. Orders are limited to
            5..15, resolutions to positive values, thresholds to 0..1 as (high, low).
        */
        static Settings fromJSON (const juce::var& json);
    };

    /** One resolution of the analysis: FFT, window and the tables of the last analysis. */
    struct StftStage
    {
        StftStage (int order, double sampleRate);

        /** The median window sizes across time (frames) and frequency (bins), both odd. */
        int getTimeWindow (double timeResolution) const noexcept;
        int getFreqWindow (double freqResolution) const noexcept;

        juce::dsp::FFT fft;
        int size, numBins, hop;
        int numFrames = 0;
        double sampleRate;
        std::vector<float> window;
        std::vector<std::complex<float>> work, spectra;
        std::vector<float> freqSmoothed, timeSmoothed, masks[3];
    };

    SpectralTransientDecomposer (const Settings& settings, double sampleRate);

    /** Decomposes every channel of the input. */
    void process (const juce::AudioBuffer<float>& input);

    const juce::AudioBuffer<float>& getTonal() const noexcept        { return tonal; }
    const juce::AudioBuffer<float>& getNoise() const noexcept        { return noise; }
    const juce::AudioBuffer<float>& getTransients() const noexcept   { return transients; }
    const juce::OwnedArray<juce::AudioBuffer<float>>& getGrains() const noexcept { return grains; }

    const StftStage& getSlowStage() const noexcept                   { return slow; }
    const StftStage& getFastStage() const noexcept                   { return fast; }
    const Settings& getSettings() const noexcept                     { return settings; }

private:
    enum Mask { tonalMask = 0, transientMask = 1, noiseMask = 2 };

    void analyse (StftStage& stage, const float* samples, int numSamples);
    void calculateMasks (StftStage& stage, const double (&thresholds)[2]);
    void resynthesise (StftStage& stage, int mask, juce::AudioBuffer<float>& target, int channel, bool withGrains);

    static void applyGain (juce::AudioBuffer<float>& b, int channel, float gain);

    Settings settings;
    StftStage slow, fast;
    std::vector<float> gains;
    juce::OwnedArray<juce::AudioBuffer<float>> grains;
    juce::AudioBuffer<float> work, inputCopy, tonal, transients, noise;
};

} // namespace kobu
