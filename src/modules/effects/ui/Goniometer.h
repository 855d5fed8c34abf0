#pragma once

#include "modules/effects/ui/AudioAnalyserComponent.h"
#include "complexdata/ui/simple_gon_display.h"

namespace kobu
{

/** The stereo field of an analyser's ring: 128 sample pairs as dots, the side signal across
    and the mid signal up, with the dots of the five paints before fading (the goniometer
    node's drawing), on the display's background; without a ring only the background.
*/
class Goniometer : public AudioAnalyserComponent
{
public:
    explicit Goniometer (Processor* analyserModule);
    ~Goniometer() override;

    void paint (juce::Graphics& g) override;

private:
    vantra::analyse::ui::simple_gon_display::Generations generations;

    JUCE_DECLARE_NON_COPYABLE (Goniometer)
};

} // namespace kobu
