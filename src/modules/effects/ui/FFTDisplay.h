#pragma once

#include "modules/effects/ui/AudioAnalyserComponent.h"

namespace kobu
{

/** The spectrum of an analyser's ring, on a logarithmic axis from 20 Hz to 20 kHz (the fft
    node's drawing). The ring holds a spectrum only while the analyser's PreviewType is 4;
    otherwise the display shows its grid alone.
*/
class FFTDisplay : public AudioAnalyserComponent
{
public:
    explicit FFTDisplay (Processor* analyserModule);
    ~FFTDisplay() override;

    /** The analyser module's sample rate (44100 while it has none, or is gone). */
    double getSamplerate() const;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (FFTDisplay)
};

} // namespace kobu
