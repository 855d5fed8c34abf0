#include "nodegraph/ui/ModulationSourceBaseComponent.h"

namespace vantra
{

ModulationSourceBaseComponent::ModulationSourceBaseComponent (kobu::PooledUIUpdater* updater)
    : kobu::PooledUIUpdater::SimpleTimer (updater, true)
{
    setColour (iconColourId, juce::Colours::white.withAlpha (0.6f));
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setSize (defaultWidth, defaultHeight);
}

ModulationSourceBaseComponent::~ModulationSourceBaseComponent()
{
    stop();
}

juce::Path ModulationSourceBaseComponent::createDragIcon (juce::Rectangle<float> area)
{
    juce::Path p;
    const float s = juce::jmin (area.getWidth(), area.getHeight());

    if (s <= 0.0f)
        return p;

    const auto box = area.withSizeKeepingCentre (s, s);

    // A ring with an arrow leaving it to the upper right: "drag from here".
    p.addEllipse (box.reduced (s * 0.25f).translated (-s * 0.1f, s * 0.1f));

    const float x0 = box.getCentreX() + s * 0.05f, y0 = box.getCentreY() - s * 0.05f;
    const float x1 = box.getRight() - s * 0.1f,     y1 = box.getY() + s * 0.1f;

    juce::Path arrow;
    arrow.addArrow ({ x0, y0, x1, y1 }, s * 0.08f, s * 0.3f, s * 0.25f);
    p.addPath (arrow);
    p.setUsingNonZeroWinding (false);

    return p;
}

void ModulationSourceBaseComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);

    g.setColour (findColour (iconColourId).withMultipliedAlpha (0.3f));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    g.setColour (findColour (iconColourId));
    g.fillPath (createDragIcon (area.reduced (3.0f)));
}

} // namespace vantra
