#include "nodegraph/control/Factory.h"

#include "nodegraph/control/SmootherAndLogicNodes.h"
#include "nodegraph/control/brel_timer.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/control/faders/dynamic.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/control/timer.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/control/xy.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"

namespace vantra::control
{

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    using M = InterpretedModNode;

    // The order of the family's table: the logic nodes, the crossfader, the XY pad, the
    // resetter and the smoothed parameters, the timer, tempo sync.
    registerLogicNodes (*this);
    registerNode ("xfader", InterpretedCableNode::createNode<xfader<parameter::dynamic_list, faders::dynamic>>);
    registerNode ("xy", InterpretedCableNode::createNode<xy<parameter::dynamic_list>>);
    registerSmootherNodes (*this);
    registerNode ("timer", M::createModulationSource<timer<1, brel_timer>, true>, M::createModulationSource<timer<256, brel_timer>, true>);
    registerNode ("tempo_sync", M::createModulationSource<tempo_sync<1>, false>, M::createModulationSource<tempo_sync<256>, false>);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("control");
    return id;
}

} // namespace vantra::control
