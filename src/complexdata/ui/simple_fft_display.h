#pragma once

#include "complexdata/ui/AnalyserNodeDisplayColours.h"
#include "complexdata/ui/ComponentWithDefinedSize.h"
#include "complexdata/ui/FFTDisplayBase.h"

namespace vantra::analyse::ui
{

/** The spectrum display of the "fft" node (512 x 256): a 1-pixel outline in 0xff717171 round
    the display, and over it the spectrum drawing of the ring it shows (whose background covers
    the outline unless the look-and-feel leaves the edge clear).

    Colours 12, 13 and 14 are those of AnalyserNodeDisplayColours, whatever colours the
    component is given.
*/
class simple_fft_display : public kobu::FFTDisplayBase,
                           public juce::Component,
                           public kobu::ComponentWithDefinedSize
{
public:
    simple_fft_display();
    ~simple_fft_display() override;

    juce::Colour getColourForAnalyserBase (int colourId) const override  { return AnalyserNodeDisplayColours::get (colourId); }
    juce::Rectangle<int> getFixedBounds() const override                 { return { 0, 0, 512, 256 }; }

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (simple_fft_display)
};

} // namespace vantra::analyse::ui
