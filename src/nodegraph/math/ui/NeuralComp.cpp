/*
 * Builds two stacked combo boxes for one node and fits them to the component's size. The
 * constructor fills the model box once, with ids read through the node's main controller.
 */
#include "nodegraph/math/ui/NeuralComp.h"

#include "frontend/controller/MainController.h"
#include "neural/NeuralNetwork.h"

namespace vantra::math
{

NeuralComp::NeuralComp (NodeBase* node, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<NodeBase> (node, updater)
{
    if (node != nullptr)
    {
        modelSelector.initialiseFromNode (getNetworkIds (node), node);
        hpfSelector.initialiseFromNode ({ "Off", "1 Hz", "5 Hz" }, node);
    }

    addAndMakeVisible (modelSelector);
    addAndMakeVisible (hpfSelector);
    // Calls resized() at once, so the boxes, already constructed as members, get their first
    // bounds here.
    setSize (128, 64);
}

NeuralComp::~NeuralComp() = default;

juce::Component* NeuralComp::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // The cast is valid only if the void pointer was made from a NodeBase pointer.
    return new NeuralComp (static_cast<NodeBase*> (object), updater);
}

juce::StringArray NeuralComp::getNetworkIds (NodeBase* node)
{
    auto* mc = node != nullptr ? node->getMainController() : nullptr;

    // The controller keeps its networks once their first user made them; reading the list
    // makes nothing.
    if (auto* holder = mc != nullptr ? dynamic_cast<kobu::NeuralNetwork::Holder*> (mc->getNeuralNetworks()) : nullptr)
        return holder->getNeuralNetworkIds();

    return {};
}

void NeuralComp::resized()
{
    const int w = juce::jmax (0, getWidth());
    // At height 64, h is 56: the boxes take 24 each at y 4 and 32. With less height the second box
    // shrinks first, down to 0.
    const int h = juce::jmax (0, getHeight() - 8);
    const int first = juce::jmin (24, h);
    const int r = h - first;
    const int g = juce::jmin (4, r);

    modelSelector.setBounds (0, 4, w, first);
    hpfSelector.setBounds (0, 4 + first + g, w, juce::jmin (24, r - g));
}

} // namespace vantra::math
