#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"

#include <juce_core/juce_core.h>

namespace kobu::ScriptingDsp
{

/** A test module that damages the audio it is given ("glitch_creator"), to check how a script
    and the modules after it cope with broken samples.

    Parameters: 0 "EnableGlitches" (on when above 0.5; on when the module is made: a script
    makes it to get damaged audio) and 1 "SlowParameter" (setting it runs a slow
    computation, to test what a slow parameter change does). While on, each channel of a block
    goes through DebugLogger::fillWithGlitches(): at a chance of 0.8 % it is filled with huge
    random values, else, at further chances of 0.8 %, its first sample becomes a huge value,
    an infinity or a NaN.
*/
class GlitchCreator : public NamedParameterModule
{
public:
    enum Parameter { EnableGlitches = 0, SlowParameter, numParameters };

    static constexpr int tableSize = 8192;

    GlitchCreator();

    void prepareToPlay (double, int) override                      {}
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int) const override                         { return -1.0f; }
    void setParameter (int index, float value) override;

    bool isEnabled() const noexcept                                 { return enabled; }

private:
    void runSlowComputation() noexcept;

    bool enabled = true;
    float table[tableSize] = {};
    juce::Random random;
};

} // namespace kobu::ScriptingDsp
