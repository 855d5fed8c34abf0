#pragma once

#include "complexdata/ui/OscilloscopeBase.h"
#include "modules/effects/ui/AudioAnalyserComponent.h"

namespace kobu
{

/** The waveform of an analyser's ring: one channel over the whole height, or two, one above
    the other (the waveform drawing of the ring displays).
*/
class Oscilloscope : public AudioAnalyserComponent,
                     public OscilloscopeBase
{
public:
    explicit Oscilloscope (Processor* analyserModule);
    ~Oscilloscope() override;

    juce::Colour getColourForAnalyserBase (int colourId) const override
    {
        return AudioAnalyserComponent::getColourForAnalyserBase (colourId);
    }

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Oscilloscope)
};

} // namespace kobu
