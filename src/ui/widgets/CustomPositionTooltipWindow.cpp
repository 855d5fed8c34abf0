/*
 * Shows one component's tooltip where its client wants it. getTipFor() decides whether there is a
 * text, and the nested look-and-feel, set for the window's whole lifetime, measures that text and
 * lets the client move the area.
 */
#include "ui/widgets/CustomPositionTooltipWindow.h"

namespace kobu
{

CustomPositionTooltipWindow::CustomPositionTooltipWindow (juce::Component& c, TooltipClientWithCustomPosition& tipClient,
                                                          int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (&c, millisecondsBeforeTipAppears),
      component (c),
      client (tipClient)
{
    setLookAndFeel (&placer);
}

CustomPositionTooltipWindow::~CustomPositionTooltipWindow()
{
    // The placer is a member and is destroyed before the TooltipWindow base, so the window has to
    // let go of it first.
    setLookAndFeel (nullptr);
}

juce::String CustomPositionTooltipWindow::getTipFor (juce::Component& c)
{
    if (&c != &component || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    return client.getTooltip();
}

juce::Rectangle<int> CustomPositionTooltipWindow::Placer::getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                                                           juce::Rectangle<int> parentArea)
{
    auto area = juce::LookAndFeel_V4::getTooltipBounds (tipText, position, parentArea);

    // The window lies in the client component (or on the desktop): the client's corner in
    // the window's coordinates.
    const auto reference = window.getParentComponent() != nullptr
                               ? window.getParentComponent()->getLocalPoint (&window.component, juce::Point<int>())
                               : window.component.getScreenPosition();

    window.client.getTooltipPosition (reference, area);
    // The client may move the area past an edge: this shifts it back, and shrinks it only if it is
    // larger than the parent.
    return area.constrainedWithin (parentArea);
}

} // namespace kobu
