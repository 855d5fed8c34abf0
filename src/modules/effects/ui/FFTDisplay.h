#pragma once

#include "complexdata/ui/FFTDisplayBase.h"
#include "modules/effects/ui/AudioAnalyserComponent.h"

namespace kobu
{

/** The spectrum of an analyser's ring, on a logarithmic axis from 20 Hz to 20 kHz (the
    spectrum drawing of the ring displays). The ring holds a spectrum only while the analyser's
    PreviewType is 4; otherwise the display shows its grid alone.
*/
class FFTDisplay : public FFTDisplayBase,
                   public AudioAnalyserComponent
{
public:
    explicit FFTDisplay (Processor* analyserModule);
    ~FFTDisplay() override;

    /** The analyser module's sample rate (44100 while it has none, or is gone). */
    double getSamplerate() const override;

    juce::Colour getColourForAnalyserBase (int colourId) const override
    {
        return AudioAnalyserComponent::getColourForAnalyserBase (colourId);
    }

    void paint (juce::Graphics& g) override                { drawSpectrum (g); }

private:
    JUCE_DECLARE_NON_COPYABLE (FFTDisplay)
};

} // namespace kobu
