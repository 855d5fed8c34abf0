#pragma once

#include "complexdata/ui/RingBufferComponentBase.h"

namespace vantra::analyse::ui
{

/** The colours in which the displays of the analyser nodes (spectrum, oscilloscope and
    goniometer) draw, the same for all three: a dark grey background (bgColour, 0xff333333),
    the values in white at 0xb2 (itemColour1) and the grid in white (itemColour2). Any other id
    is transparent.
*/
struct AnalyserNodeDisplayColours
{
    static juce::Colour get (int colourId) noexcept
    {
        using Ids = kobu::RingBufferComponentBase;

        switch (colourId)
        {
            case Ids::bgColour:     return juce::Colour (0xff333333);
            case Ids::itemColour1:  return juce::Colours::white.withAlpha ((juce::uint8) 0xb2);
            case Ids::itemColour2:  return juce::Colours::white;
            default:                return juce::Colour (0x00000000);
        }
    }
};

} // namespace vantra::analyse::ui
