/*
 * Keeps the slider pack at one slider per child of the node's "SwitchTargets" tree, resizing once
 * in initialise() and again whenever the watcher reports a child added or removed.
 */
#include "nodegraph/control/cable_data/sliderbank_pack.h"

namespace vantra::control
{

sliderbank_pack::sliderbank_pack (data::base& receiver, int slotIndex)
    : data::dynamic::sliderpack (receiver, slotIndex)
{
}

sliderbank_pack::~sliderbank_pack()
{
    // The callback captures this, so it is cancelled before the members it uses are destroyed.
    switchTargetWatcher.cancel();
}

void sliderbank_pack::initialise (ObjectWithValueTree* node)
{
    data::dynamic::sliderpack::initialise (node);

    if (node == nullptr)
        return;

    switchTargets = node->getValueTree().getChildWithName ("SwitchTargets");

    // Without this child tree nothing is watched and the pack keeps its slider count.
    if (! switchTargets.isValid())
        return;

    switchTargetWatcher.setCallback (switchTargets, kobu::valuetree::AsyncMode::Synchronously,
                                     [this] (juce::ValueTree& child, bool added) { switchTargetsChanged (child, added); });

    resizeToOutputs();
}

void sliderbank_pack::switchTargetsChanged (juce::ValueTree&, bool)
{
    resizeToOutputs();
}

void sliderbank_pack::resizeToOutputs()
{
    // With no slider pack in use the cast gives null and the resize is skipped.
    if (auto* pack = dynamic_cast<kobu::SliderPackData*> (getCurrentData()))
        pack->setNumSliders (switchTargets.getNumChildren());
}

} // namespace vantra::control
