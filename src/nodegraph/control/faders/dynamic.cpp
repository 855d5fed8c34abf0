/*
 * Binds the crossfader's fade law to the properties of its node and makes sure that a new node
 * asks for outputs.
 */
#include "nodegraph/control/faders/dynamic.h"

namespace vantra::faders
{

dynamic::dynamic() = default;
dynamic::~dynamic() = default;

void dynamic::initialise (ObjectWithValueTree* node)
{
    mode.initialise (node);
    mode.setCallback ([this] (juce::Identifier, juce::var v) { setMode (v.toString()); }, true);

    numParameters.initialise (node);

    const auto targets = node != nullptr ? node->getValueTree().getChildWithName ("SwitchTargets") : juce::ValueTree();

    // An empty child counts like a missing one; existing targets leave the stored number alone.
    if (! targets.isValid() || targets.getNumChildren() == 0)
        numParameters.storeValue (2, node != nullptr ? node->getUndoManager() : nullptr);
}

} // namespace vantra::faders
