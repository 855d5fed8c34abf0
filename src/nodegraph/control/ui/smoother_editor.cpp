/*
 * Combines a mode box, a drag handle and a dot that reports movement of a smoother. The timer does
 * the work: it collects the change flag, picks the dot's colour for paint() and binds the mode box
 * once a node can be found.
 */
#include "nodegraph/control/ui/smoother_editor.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/control/smoothed_parameter.h"

namespace vantra::smoothers
{

dynamic_base::editor::editor (dynamic_base* smoother, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<dynamic_base> (smoother, updater),
      dragHandle (updater)
{
    addAndMakeVisible (modeSelector);
    addAndMakeVisible (dragHandle);
    setSize (200, 58);
}

dynamic_base::editor::~editor() = default;

juce::Component* dynamic_base::editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    auto* node = static_cast<control::smoothed_parameter_base*> (object);
    // A null node or a smoother of another type gives an editor without a smoother, whose dot
    // stays in the idle colour.
    auto* smoother = node != nullptr ? dynamic_cast<dynamic_base*> (node->getSmootherObject()) : nullptr;
    return new editor (smoother, updater);
}

void dynamic_base::editor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int s = juce::jmin (h, 24);
    const int g = juce::jmin (h - s, 10);

    modeSelector.setBounds (0, 0, w, s);
    dragHandle.setBounds (0, s + g, w, h - s - g);
}

void dynamic_base::editor::timerCallback()
{
    auto* smoother = getObject();

    // Reading and clearing happen in one atomic step, so a change reported in between is not lost
    // but shows up in the next tick.
    if (smoother != nullptr && smoother->valueChanged.exchange (0) != 0)
        dotColour = juce::Colour (movingColour);
    else
        dotColour = juce::Colour (idleColour);

    repaint();

    // Tried again in each tick until it succeeds, because the node is found through the parent
    // components, which are not there yet during construction.
    if (! modeSelector.isInitialised())
        if (auto* node = dragHandle.getSourceNodeFromParent())
            modeSelector.initialiseFromNode (getModeNames(), node);
}

juce::Rectangle<float> dynamic_base::editor::getDotArea() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float boxHeight = juce::jmin (h, (float) modeSelector.getHeight());
    const float t = boxHeight + juce::jmin (h - boxHeight, 10.0f);
    const float r = h - t;
    const float s = juce::jmin (w, r);

    return { w - s + 5.0f, t + 5.0f, juce::jmax (s - 10.0f, 0.0f), juce::jmax (r - 10.0f, 0.0f) };
}

void dynamic_base::editor::paint (juce::Graphics& g)
{
    g.setColour (dotColour.withAlpha ((juce::uint8) 0x66));
    g.fillEllipse (getDotArea());
}

} // namespace vantra::smoothers
