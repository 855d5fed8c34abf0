#pragma once

#include "scripting/dsp/DspBaseObject.h"

namespace kobu::ScriptingDsp
{

/** Six harmonics of a fixed tone ("additive_synth"), about 210.5 Hz at 44100 Hz.

    Parameter i (0 to 5) is the target gain of harmonic i + 1 (0); each gain follows its
    target with the factor 0.999 per sample. The wave replaces channel 0 and, in stereo, is
    copied to channel 1. No constants: scripts address the harmonics by number.
*/
class AdditiveSynthesiser : public DspBaseObject
{
public:
    static constexpr int numHarmonics = 6;
    static constexpr double phaseIncrement = 0.03;

    void prepareToPlay (double, int) override                      {}
    void processBlock (float** channels, int numChannels, int numSamples) override;

    int getNumParameters() const override                           { return numHarmonics; }
    float getParameter (int index) const override;
    void setParameter (int index, float value) override;

private:
    float targets[numHarmonics] = {};
    float gains[numHarmonics] = {};
    double phase = 0.0;
};

} // namespace kobu::ScriptingDsp
