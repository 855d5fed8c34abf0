#pragma once

#include "nodegraph/analyse/SpecNode.h"
#include "nodegraph/ui/NodeComponent.h"
#include "update/PooledUIUpdater.h"

namespace vantra::analyse
{

/** The graph's component of a "specs" node: below the node's header a dark panel with the
    processing context at the node's place, read from the node at every paint:

    "Channel Amount: " 2 / "Samplerate: " 44100 " | " "Block Size: " 512 / "MIDI: " ...
    "Polyphony: " ... / ("NumActiveVoices: " 3 /) "Values: " [ 0.5f, -1.f ]

    Polyphony is true when the network prepared the node with an enabled voice handler; the
    number of active voices follows when a voice resetter is registered with that handler.

    Labels in the bold interface face, values in the code face ("Menlo", here its monospaced
    stand-in). Its pooled timer runs while it exists and does nothing: the text changes when
    the graph repaints the node.
*/
class SpecNodeComponent : public NodeComponent,
                          public kobu::PooledUIUpdater::SimpleTimer
{
public:
    SpecNodeComponent (SpecNode* node, kobu::PooledUIUpdater* updater);
    ~SpecNodeComponent() override;

    /** The component of a specs node; null for any other node. */
    static std::unique_ptr<NodeComponent> createFor (NodeBase* node, kobu::PooledUIUpdater* updater);

    void paintOverChildren (juce::Graphics& g) override;
    void timerCallback() override {}

    /** The text the panel shows for the node's current state. */
    static juce::AttributedString createText (const SpecNode& node);

    /** A value as a float literal: "0.5f", "0.f", "-1.f". */
    static juce::String toFloatLiteral (float value);

    /** Where the panel lies in a component of that size: 10 pixels inside its edges and
        below its header.
    */
    static juce::Rectangle<int> getPanelArea (int width, int height) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (SpecNodeComponent)
};

} // namespace vantra::analyse
