#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A tooltip client that places its own tooltip: a window that shows the tooltip hands it a
    reference point and the area it means to use, and the client moves that area (a plot that
    puts its read-out beside the point it describes, say).

    Message thread only.
*/
class TooltipClientWithCustomPosition : public juce::TooltipClient
{
public:
    ~TooltipClientWithCustomPosition() override = default;

    /** Moves tooltipArea where the tooltip is to appear, relative to the reference point; a
        client with nothing to place leaves it as it is.
    */
    virtual void getTooltipPosition (juce::Point<int> referencePoint, juce::Rectangle<int>& tooltipArea) = 0;
};

} // namespace kobu
