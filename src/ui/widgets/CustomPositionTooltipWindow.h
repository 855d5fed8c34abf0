#pragma once

#include "ui/widgets/TooltipClientWithCustomPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The tooltip window of one component that places its own tooltip.

    It lives inside that component and shows that component's tooltip only (nothing while a
    mouse button is down): the window measures the text as every tooltip window does, then the
    client moves the area (TooltipClientWithCustomPosition::getTooltipPosition, given the
    client's top-left corner in the window's coordinates), and the result is kept inside the
    component. A data plot uses it to put its read-out beside the point under the mouse.

    Message thread only.
*/
class CustomPositionTooltipWindow : public juce::TooltipWindow
{
public:
    CustomPositionTooltipWindow (juce::Component& clientComponent, TooltipClientWithCustomPosition& client,
                                 int millisecondsBeforeTipAppears = 400);
    ~CustomPositionTooltipWindow() override;

    /** The client's tooltip for the client component, empty for every other component. */
    juce::String getTipFor (juce::Component& c) override;

private:
    /** Measures the tooltip as the standard look does, then lets the client place it. */
    struct Placer : public juce::LookAndFeel_V4
    {
        explicit Placer (CustomPositionTooltipWindow& w) : window (w) {}

        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                               juce::Rectangle<int> parentArea) override;

        CustomPositionTooltipWindow& window;
    };

    juce::Component& component;
    TooltipClientWithCustomPosition& client;
    Placer placer { *this };

    JUCE_DECLARE_NON_COPYABLE (CustomPositionTooltipWindow)
};

} // namespace kobu
