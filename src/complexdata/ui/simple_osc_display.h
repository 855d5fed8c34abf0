#pragma once

#include "complexdata/ui/AnalyserNodeDisplayColours.h"
#include "complexdata/ui/ComponentWithDefinedSize.h"
#include "complexdata/ui/OscilloscopeBase.h"

namespace vantra::analyse::ui
{

/** The waveform display of the "oscilloscope" node (512 x 200): the waveform drawing of the
    ring it shows.

    Colours 12, 13 and 14 are those of AnalyserNodeDisplayColours, whatever colours the
    component is given.
*/
class simple_osc_display : public kobu::OscilloscopeBase,
                           public juce::Component,
                           public kobu::ComponentWithDefinedSize
{
public:
    simple_osc_display();
    ~simple_osc_display() override;

    juce::Colour getColourForAnalyserBase (int colourId) const override  { return AnalyserNodeDisplayColours::get (colourId); }
    juce::Rectangle<int> getFixedBounds() const override                 { return { 0, 0, 512, 200 }; }

    void paint (juce::Graphics& g) override                              { drawWaveform (g); }

private:
    JUCE_DECLARE_NON_COPYABLE (simple_osc_display)
};

} // namespace vantra::analyse::ui
