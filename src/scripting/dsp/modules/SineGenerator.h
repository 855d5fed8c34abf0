#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu::ScriptingDsp
{

/** A sine oscillator that adds its wave to the channels ("sine").

    Parameters: 0 "ResetPhase" (any value restarts the wave), 1 "Frequency" (Hz, 220; glides
    over "GlideTime"), 2 "Phase" (offset in radians, 0), 3 "Amplitude" (1.0, ramped over 20 ms)
    and 4 "GlideTime" (seconds, 0). In stereo the wave is added to the left channel, and the
    right one becomes a copy of the left.
*/
class SineGenerator : public NamedParameterModule
{
public:
    enum Parameter { ResetPhase = 0, Frequency, Phase, Amplitude, GlideTime, numParameters };

    SineGenerator();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int) const override                         { return -1.0f; }
    void setParameter (int index, float value) override;

private:
    double sampleRate = 0.0;
    double phase = 0.0;
    float frequency = 220.0f, phaseOffset = 0.0f, glideTime = 0.0f;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> increment;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amplitude { 1.0f };
};

} // namespace kobu::ScriptingDsp
