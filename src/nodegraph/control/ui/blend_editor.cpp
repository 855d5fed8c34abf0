/*
 * Draws a blend of two watched values as a knob position and a number. timerCallback() only
 * decides whether to repaint; paint() asks getSlotArea() for the slot, getKnobArea() for the
 * circle inside it and getOutputText() for the text, which work from the current size and watched
 * values.
 */
#include "nodegraph/control/ui/blend_editor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/control/ui/NodeEditorPainter.h"

namespace vantra::control
{

blend_editor::blend_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
    const int watched[] = { 0, 1, 2 };
    setWatchedParameters (watched, 3);
    setSize (224, 50);
}

blend_editor::~blend_editor() = default;

void blend_editor::timerCallback()
{
    if (checkWatchedParameters())
        repaint();
}

juce::Rectangle<float> blend_editor::getSlotArea() const
{
    const int w = getWidth(), h = getHeight();
    // At 224 x 50, a is 149, so the slot starts at x = 115 and measures 69 x 20.
    const int a = juce::jmin (w, (2 * w) / 3);
    return { (float) (w - a + 40), 15.0f, (float) juce::jmax (a - 80, 0), (float) juce::jmax (h - 30, 0) };
}

juce::Rectangle<float> blend_editor::getKnobArea() const
{
    const auto inner = NodeEditorPainter::reduced (getSlotArea(), 4.0f);
    // The knob moves this far to either side of the centre. An inner area of 61 x 12 gives 24.5,
    // so Alpha 0 touches the left end and Alpha 1 the right.
    const auto travel = std::abs (inner.getWidth() - inner.getHeight()) * 0.5f;
    const auto pos = 2.0f * getWatchedValue (0) - 1.0f;
    const auto d = inner.getHeight();

    return { inner.getX() + (inner.getWidth() - d) * 0.5f + pos * travel, inner.getY(), d, d };
}

juce::String blend_editor::getOutputText() const
{
    const auto alpha = (double) getWatchedValue (0);
    const auto v = (1.0 - alpha) * (double) getWatchedValue (1) + alpha * (double) getWatchedValue (2);
    return juce::String (v, 2);
}

void blend_editor::paint (juce::Graphics& g)
{
    const auto slot = getSlotArea();
    NodeEditorPainter::fillRoundedBox (g, slot);

    const auto colour = getNodeColour (*this);
    g.setColour (colour);
    g.fillEllipse (getKnobArea());

    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getOutputText(), NodeEditorPainter::reduced (slot, 4.0f).translated (0.0f, 20.0f),
                juce::Justification::centred, true);
}

} // namespace vantra::control
