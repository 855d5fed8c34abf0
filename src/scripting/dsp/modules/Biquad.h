#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu::ScriptingDsp
{

/** A stereo two-pole filter ("biquad") over two JUCE IIR filters.

    Parameters: 0 "Frequency" (Hz, 20000), 1 "Q" (1.0), 2 "Gain" (linear factor of the shelf
    and peak modes, 0.0) and 3 "Mode" (0 low pass, 1 high pass, 2 low shelf, 3 high shelf,
    4 peak; any other value keeps the coefficients).

    Until the first parameter is set the filters are inactive and the audio passes unchanged;
    the coefficients held until then are those of the low pass at 20000 Hz and 44100 Hz.
    prepareToPlay() only stores the sample rate and clears the filter states: the coefficients
    in use stay as they are, so a new sample rate takes effect with the next setParameter().
    The shelf and peak modes use a gain of at least minimumGain (a gain at or below 0 has no
    such filter); frequencies are kept below half the sample rate and Q above 0.
*/
class Biquad : public NamedParameterModule
{
public:
    enum Parameter { Frequency = 0, Q, Gain, Mode, numParameters };

    static constexpr float minimumGain = 1.0e-4f;

    Biquad();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int index) const override;
    void setParameter (int index, float value) override;

    /** The coefficients that the filters use (b0, b1, b2, a1, a2, normalised to a0). */
    const juce::IIRCoefficients& getCoefficients() const noexcept   { return coefficients; }

private:
    void updateCoefficients();

    juce::IIRFilter leftFilter, rightFilter;
    juce::IIRCoefficients coefficients;
    double sampleRate = 44100.0;
    float frequency = 20000.0f, q = 1.0f, gain = 0.0f;
    int mode = 0;

    JUCE_DECLARE_NON_COPYABLE (Biquad)
};

} // namespace kobu::ScriptingDsp
