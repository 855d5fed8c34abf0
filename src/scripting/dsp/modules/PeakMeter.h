#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"

namespace kobu::ScriptingDsp
{

/** Peak and RMS levels of a block, with a decay per block ("peak_meter"); the audio is not
    changed.

    Parameters: 0 "EnablePeak", 1 "EnableRMS", 2 "StereoMode" (switches, on), 3
    "PeakDecayFactor" (0.3) and 4 "RMSDecayFactor" (0.5), stated per block of 512 samples at
    44100 Hz and scaled to the prepared block duration, and the read-only levels 5
    "PeakLevelLeft", 6 "PeakLevelRight", 7 "RMSLevelLeft", 8 "RMSLevelRight". A level rises at
    once and falls by the decay factor per block.
*/
class PeakMeter : public NamedParameterModule
{
public:
    enum Parameter
    {
        EnablePeak = 0, EnableRMS, StereoMode, PeakDecayFactor, RMSDecayFactor,
        PeakLevelLeft, PeakLevelRight, RMSLevelLeft, RMSLevelRight, numParameters
    };

    PeakMeter();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int index) const override;
    void setParameter (int index, float value) override;

private:
    void updateDecayPerBlock();

    bool peakEnabled = true, rmsEnabled = true, stereoMode = true;
    float peakDecay = 0.3f, rmsDecay = 0.5f;
    float peakLeft = 0.0f, peakRight = 0.0f, rmsLeft = 0.0f, rmsRight = 0.0f;
    double blockDuration = 0.0;
    float peakDecayPerBlock = 0.0f, rmsDecayPerBlock = 0.0f;
};

} // namespace kobu::ScriptingDsp
