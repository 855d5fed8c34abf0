#pragma once

#include "complexdata/ui/AnalyserNodeDisplayColours.h"
#include "complexdata/ui/ComponentWithDefinedSize.h"
#include "complexdata/ui/GoniometerBase.h"

namespace vantra::analyse::ui
{

/** The stereo-field display of the "goniometer" node (256 x 256): its background over the
    whole component, then the goniometer drawing of the ring it shows.

    Colours 12, 13 and 14 are those of AnalyserNodeDisplayColours, unless the component was
    given a colour of its own for the id.
*/
class simple_gon_display : public kobu::GoniometerBase,
                           public juce::Component,
                           public kobu::ComponentWithDefinedSize
{
public:
    simple_gon_display();
    ~simple_gon_display() override;

    juce::Colour getColourForAnalyserBase (int colourId) const override
    {
        return isColourSpecified (colourId) ? findColour (colourId) : AnalyserNodeDisplayColours::get (colourId);
    }
    juce::Rectangle<int> getFixedBounds() const override                 { return { 0, 0, 256, 256 }; }

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (simple_gon_display)
};

} // namespace vantra::analyse::ui
