#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::math
{

/** The editor of the "math.neural" node: a box that picks the network by id ("Model") above
    a box that picks the high-pass after it ("HpfFreq": "Off", "1 Hz", "5 Hz").

    The boxes write the node's properties, and the node reacts through its own callbacks. The
    model box lists the networks that the node's main controller holds when the editor is
    built (none without a controller); a network made later shows in the next editor. A
    "Model" that is not among them stays the node's value and shows as the box's text.

    128 x 64 pixels; draws no background. Message thread only.
*/
class NeuralComp : public VantraExtraComponent<NodeBase>
{
public:
    NeuralComp (NodeBase* node, kobu::PooledUIUpdater* updater);
    ~NeuralComp() override;

    /** The editor factory of the node (the object is the node itself). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    /** The ids of the networks of the node's main controller, in the order they were made. */
    static juce::StringArray getNetworkIds (NodeBase* node);

    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override {}

    ComboBoxWithModeProperty& getModelSelector() noexcept   { return modelSelector; }
    ComboBoxWithModeProperty& getHpfSelector() noexcept     { return hpfSelector; }

private:
    ComboBoxWithModeProperty modelSelector { juce::String(), "Model" };
    ComboBoxWithModeProperty hpfSelector { "Off", "HpfFreq" };

    JUCE_DECLARE_NON_COPYABLE (NeuralComp)
};

} // namespace vantra::math
