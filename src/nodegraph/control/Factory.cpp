#include "nodegraph/control/Factory.h"

#include "nodegraph/control/SmootherAndLogicNodes.h"
#include "nodegraph/control/brel_timer.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/control/faders/dynamic.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/control/timer.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"

namespace vantra::control
{

struct ControlFactoryCreators
{
    /** A modulation source whose value connected parameters read as a position in 0 ... 1
        (normalised) or take as it is.
    */
    template <typename T, bool Normalised>
    static NodeBase* createModulationSource (DspNetwork* network, juce::ValueTree nodeTree)
    {
        auto* node = InterpretedModNode::createNode<T> (network, nodeTree);
        static_cast<InterpretedModNode*> (node)->getOpaqueNode().isNormalised = Normalised;
        return node;
    }
};

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    using C = ControlFactoryCreators;

    registerNode ("tempo_sync", C::createModulationSource<tempo_sync<1>, false>, C::createModulationSource<tempo_sync<256>, false>);
    registerNode ("timer", C::createModulationSource<timer<1, brel_timer>, true>, C::createModulationSource<timer<256, brel_timer>, true>);
    registerNode ("xfader", InterpretedNode::createNode<xfader<parameter::dynamic_list, faders::dynamic>>);

    registerSmootherAndLogicNodes (*this);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("control");
    return id;
}

} // namespace vantra::control
