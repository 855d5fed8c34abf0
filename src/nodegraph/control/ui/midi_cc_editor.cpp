/*
 * Shows the node's last output as a bar that lights up on a change, and reports a node placed
 * where MIDI can't reach it. Each tick first tries the placement check, then compares the output's
 * display value with the stored one to set the brightness, and repaints from these two members.
 */
#include "nodegraph/control/ui/midi_cc_editor.h"

#include "nodegraph/control/MidiContext.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/ui/NodeComponent.h"

#include <cmath>

namespace vantra::control
{

midi_cc_editor::midi_cc_editor (NodeType* node, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (node, updater),
      dragHandle (updater)
{
    addAndMakeVisible (dragHandle);
    setSize (256, 32);
}

midi_cc_editor::~midi_cc_editor() = default;

juce::Component* midi_cc_editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    return new midi_cc_editor (static_cast<NodeType*> (object), updater);
}

void midi_cc_editor::resized()
{
    // The handle has priority: at a height of 32 it takes 24 and leaves 8 for the bar.
    const int d = juce::jmin (getHeight(), 24);
    dragHandle.setBounds (0, getHeight() - d, getWidth(), d);
}

void midi_cc_editor::checkContext()
{
    if (contextChecked)
        return;

    auto* nc = NodeComponent::findEnclosing (getParentComponent());

    if (nc == nullptr)
        return;

    if (auto* node = nc->getNode())
    {
        if (auto* network = node->getRootNetwork())
        {
            auto& errors = network->getErrorHandler();

            try
            {
                // A bad placement is reported by an exception, so the next line runs just for a
                // good one and clears the node's earlier errors.
                checkMidiContext (node);
                errors.removeError (node);
            }
            catch (const Error& e)
            {
                errors.addError (node, e, {});
            }
        }
    }

    // Also set when the component has no node or network, so the check is not tried again then.
    contextChecked = true;
}

void midi_cc_editor::timerCallback()
{
    checkContext();

    if (auto* node = dynamic_cast<NodeType*> (getObject()))
    {
        const auto v = (float) node->getParameter().getDisplayValue();

        // NaN counts as a change, so the bar stays bright while the output is NaN.
        if (v != lastValue || std::isnan (v) || std::isnan (lastValue))
        {
            lastValue = v;
            alpha = 1.0f;
        }
        else
        {
            // After a change the brightness goes 1.0, 0.9, 0.81 and so on, and rests at 0.5 from
            // the seventh unchanged tick.
            alpha = juce::jmax (alpha * 0.9f, 0.5f);
        }
    }

    repaint();
}

void midi_cc_editor::paint (juce::Graphics& g)
{
    const auto a = alpha <= 0.0f ? 0 : (alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) a));

    const auto w = (float) getWidth();
    const auto h = (float) (getHeight() - juce::jmin (getHeight(), dragHandle.getHeight()));

    g.drawRoundedRectangle ({ 0.0f, 0.0f, w, h }, h * 0.5f, 1.0f);

    const auto b = juce::jmax (h - 4.0f, 0.0f);
    const auto shown = std::isfinite (lastValue) ? lastValue : 0.0f;
    // The bar is never narrower than it is high, so a value of 0 still shows a round dot: 4 x 4 at
    // the default size, against a width of 126 for 0.5.
    const auto barWidth = juce::jmax (juce::jmax (w - 4.0f, 0.0f) * shown, b);
    g.fillRoundedRectangle ({ 2.0f, 2.0f, barWidth, b }, b * 0.5f);
}

} // namespace vantra::control
