/*
 * Turns a counter of reset pulses into a fading light: the timer compares the counter with the
 * last one seen and sets the alpha, and paint() uses that alpha for the inner disc. The drag
 * handle covers the same bounds.
 */
#include "nodegraph/control/ui/resetter_editor.h"

#include "nodegraph/ui/NodeComponent.h"

namespace vantra::control
{

resetter_editor::resetter_editor (NodeType* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater),
      dragger (updater)
{
    addAndMakeVisible (dragger);
    setSize (100, 30);
}

resetter_editor::~resetter_editor() = default;

juce::Component* resetter_editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // A cast from void* checks nothing, so the pointer must have been made from exactly this
    // NodeType.
    return new resetter_editor (static_cast<NodeType*> (object), updater);
}

void resetter_editor::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = juce::jmin (w, h);

    // A circle at the right end, inset by 3: at 100 x 30 it is (73, 3, 24, 24).
    circleArea = { w - s + 3.0f, 3.0f, juce::jmax (0.0f, s - 6.0f), juce::jmax (0.0f, h - 6.0f) };
    dragger.setBounds (getLocalBounds());
}

void resetter_editor::timerCallback()
{
    auto* r = getResetter();

    if (r == nullptr)
        return;

    const auto counter = r->getFlashCounter();
    // Comparing for inequality needs no order, so a wrapped counter still flashes. Without a pulse
    // the alpha goes 0.7, 0.56, 0.448 and so on down to 0.1, where it stays equal and the repaints
    // stop.
    const auto newAlpha = counter != lastCounter ? 0.7f : juce::jmax (0.8f * alpha, 0.1f);
    lastCounter = counter;

    if (newAlpha != alpha)
    {
        alpha = newAlpha;
        repaint();
    }
}

void resetter_editor::paint (juce::Graphics& g)
{
    auto* nc = NodeComponent::findEnclosing (this);
    auto colour = nc != nullptr && nc->getColour() != 0 ? juce::Colour (nc->getColour()) : juce::Colours::white;

    const auto reduced = [] (juce::Rectangle<float> r, float d)
    {
        return juce::Rectangle<float> (r.getX() + d, r.getY() + d, juce::jmax (0.0f, r.getWidth() - 2.0f * d),
                                       juce::jmax (0.0f, r.getHeight() - 2.0f * d));
    };

    g.setColour (colour.withAlpha ((juce::uint8) 0x33));
    g.drawEllipse (reduced (circleArea, 2.0f), 1.0f);

    const auto a = alpha <= 0.0f ? 0 : (alpha >= 1.0f ? 255 : (int) std::nearbyint (alpha * 255.0f));
    g.setColour (colour.withAlpha ((juce::uint8) a));
    g.fillEllipse (reduced (circleArea, 6.0f));
}

} // namespace vantra::control
