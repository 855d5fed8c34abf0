#pragma once

#include "modules/effects/ui/AudioAnalyserComponent.h"

namespace kobu
{

/** The waveform of an analyser's ring: one channel over the whole height, or two, one above
    the other (the oscilloscope node's drawing).
*/
class Oscilloscope : public AudioAnalyserComponent
{
public:
    explicit Oscilloscope (Processor* analyserModule);
    ~Oscilloscope() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Oscilloscope)
};

} // namespace kobu
