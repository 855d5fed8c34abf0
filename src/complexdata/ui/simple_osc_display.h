#pragma once

#include "complexdata/ui/ComponentWithDefinedSize.h"
#include "complexdata/ui/OscilloscopeBase.h"

namespace vantra::analyse::ui
{

/** The waveform display of the "oscilloscope" node (512 x 200): the waveform drawing of the
    ring it shows.

    Colours 12, 13 and 14 are the component's own where they are set, else the ring displays'
    base colours.
*/
class simple_osc_display : public kobu::OscilloscopeBase,
                           public juce::Component,
                           public kobu::ComponentWithDefinedSize
{
public:
    simple_osc_display();
    ~simple_osc_display() override;

    juce::Colour getColourForAnalyserBase (int colourId) const override  { return getComponentColourOrBase (colourId); }
    juce::Rectangle<int> getFixedBounds() const override                 { return { 0, 0, 512, 200 }; }

    void paint (juce::Graphics& g) override                              { drawWaveform (g); }

private:
    JUCE_DECLARE_NON_COPYABLE (simple_osc_display)
};

} // namespace vantra::analyse::ui
