#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu::ScriptingDsp
{

/** White noise ("noise"): one parameter, 0 "Gain" (1.0, ramped over 0.2 seconds). Mono
    replaces the channel with noise; stereo adds the same noise to both channels.
*/
class NoiseGenerator : public NamedParameterModule
{
public:
    enum Parameter { Gain = 0, numParameters };

    NoiseGenerator();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int) const override                         { return gain.getTargetValue(); }
    void setParameter (int, float value) override                   { gain.setTargetValue (value); }

private:
    juce::Random random;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain { 1.0f };
};

} // namespace kobu::ScriptingDsp
