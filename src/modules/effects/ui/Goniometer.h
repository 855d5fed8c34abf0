#pragma once

#include "complexdata/ui/GoniometerBase.h"
#include "modules/effects/ui/AudioAnalyserComponent.h"

namespace kobu
{

/** The stereo field of an analyser's ring: 128 sample pairs as dots, the side signal across
    and the mid signal up, with the dots of the five paints before fading (the goniometer
    drawing of the ring displays), on the display's background; without a ring only the
    background.
*/
class Goniometer : public AudioAnalyserComponent,
                   public GoniometerBase
{
public:
    explicit Goniometer (Processor* analyserModule);
    ~Goniometer() override;

    juce::Colour getColourForAnalyserBase (int colourId) const override
    {
        return AudioAnalyserComponent::getColourForAnalyserBase (colourId);
    }

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Goniometer)
};

} // namespace kobu
