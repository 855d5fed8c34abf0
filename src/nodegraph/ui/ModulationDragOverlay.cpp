/*
 * Outlines the knobs under the layer's parent by searching its component tree anew at each paint,
 * so the outlines follow knobs that move, appear or vanish during a drag.
 */
#include "nodegraph/ui/ModulationDragOverlay.h"

#include "nodegraph/ui/ParameterSlider.h"

namespace vantra
{

ModulationDragOverlay::ModulationDragOverlay()
{
    setInterceptsMouseClicks (false, false);
}

ModulationDragOverlay::~ModulationDragOverlay()
{
    stopTimer();
}

bool ModulationDragOverlay::setActive (bool shouldBeActive)
{
    const auto wasActive = active;
    active = shouldBeActive;

    // Repeated calls with the same state must not restart the countdown: mouse moves less than 30
    // ms apart would keep putting off the next tick.
    if (wasActive != active)
        startTimer (timerIntervalMilliseconds);

    repaint();
    return wasActive;
}

juce::Array<juce::Rectangle<int>> ModulationDragOverlay::getTargetAreas() const
{
    juce::Array<juce::Rectangle<int>> areas;

    auto* parent = getParentComponent();

    if (parent == nullptr)
        return areas;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // A hidden component rules out everything inside it, so knobs on a hidden panel get no
            // outline.
            if (child == this || ! child->isVisible())
                continue;

            if (auto* s = dynamic_cast<ParameterSlider*> (child))
            {
                if (s->isEnabled())
                    areas.add (getLocalArea (s, s->getLocalBounds()));

                // Enabled or not, a slider ends the search on its branch.
                continue;
            }

            visit (*child);
        }
    };

    visit (*parent);
    return areas;
}

void ModulationDragOverlay::paint (juce::Graphics& g)
{
    if (! active)
        return;

    g.setColour (juce::Colour (0x8090ffb1));

    for (const auto& a : getTargetAreas())
        g.drawRoundedRectangle (a.toFloat().reduced (1.0f), 3.0f, 1.0f);
}

void ModulationDragOverlay::timerCallback()
{
    repaint();

    if (! active)
        stopTimer();
}

} // namespace vantra
