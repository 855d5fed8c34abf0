/*
 * Registers the multi-parameter logic nodes and the smoothing nodes through a shared set of
 * creator templates. A logic type is turned into a node by wrapping it in multi_parameter, once
 * for one voice and once for 256. Smoothed parameters need a creator of their own, which builds
 * the modulation node and then records where the editor's base class lies inside the object.
 */
#include "nodegraph/control/SmootherAndLogicNodes.h"

#include "nodegraph/NodeFactory.h"
#include "nodegraph/control/multi_parameter.h"
#include "nodegraph/control/multilogic/bang.h"
#include "nodegraph/control/multilogic/bipolar.h"
#include "nodegraph/control/multilogic/blend.h"
#include "nodegraph/control/multilogic/change.h"
#include "nodegraph/control/multilogic/compare.h"
#include "nodegraph/control/multilogic/delay_cable.h"
#include "nodegraph/control/multilogic/intensity.h"
#include "nodegraph/control/multilogic/logic_op.h"
#include "nodegraph/control/multilogic/minmax.h"
#include "nodegraph/control/multilogic/pma.h"
#include "nodegraph/control/multilogic/pma_unscaled.h"
#include "nodegraph/control/resetter.h"
#include "nodegraph/control/smoothed_parameter.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/interpreted/InterpretedModNode.h"

namespace vantra::control
{

struct SmootherAndLogicCreators
{
    // IsScaled goes both into the node type and into the modulation source, so the two always
    // agree on whether the output is scaled.
    template <int NV, bool IsScaled>
    static NodeBase* createSmoothedParameter (DspNetwork* network, juce::ValueTree nodeTree)
    {
        using T = smoothed_parameter_pimpl<NV, smoothers::dynamic<NV>, IsScaled>;
        // The downcast is unchecked and relies on createModulationSource making an
        // InterpretedModNode.
        auto* node = static_cast<InterpretedModNode*> (InterpretedModNode::createModulationSource<T, IsScaled> (network, nodeTree));

        // The editor is made for the node's smoothed_parameter_base, which is not its first base.
        auto* object = static_cast<T*> (node->getObjectPtr());
        // The offset in bytes from the start of the object to that base. If the base began 16
        // bytes into T, this would be 16, and adding it to the object pointer would give the base.
        // The cast has to start from a T*, because only then does the compiler adjust the address.
        node->extraComponentObjectOffset = reinterpret_cast<char*> (static_cast<smoothed_parameter_base*> (object))
                                         - reinterpret_cast<char*> (object);
        return node;
    }

    // Logic must provide getStaticId(), which becomes the node's id. Both forms share that id and
    // differ only in the voice count.
    template <typename Logic>
    static void registerLogic (NodeFactory& factory)
    {
        using H = parameter::dynamic_base_holder;

        factory.registerNode (Logic::getStaticId(),
                              InterpretedCableNode::createNode<multi_parameter<1, H, Logic>>,
                              InterpretedCableNode::createNode<multi_parameter<256, H, Logic>>);
    }
};

void registerLogicNodes (NodeFactory& factory)
{
    using C = SmootherAndLogicCreators;

    // The calls run in list order, so a new logic type appears in the family where its line is
    // placed.
    C::registerLogic<multilogic::bipolar> (factory);
    C::registerLogic<multilogic::blend> (factory);
    C::registerLogic<multilogic::intensity> (factory);
    C::registerLogic<multilogic::pma> (factory);
    C::registerLogic<multilogic::pma_unscaled> (factory);
    C::registerLogic<multilogic::minmax> (factory);
    C::registerLogic<multilogic::logic_op> (factory);
    C::registerLogic<multilogic::bang> (factory);
    C::registerLogic<multilogic::compare> (factory);
    C::registerLogic<multilogic::change> (factory);
    C::registerLogic<multilogic::delay_cable> (factory);
}

void registerSmootherNodes (NodeFactory& factory)
{
    using C = SmootherAndLogicCreators;

    // Has a single creator, unlike the two smoothing nodes below.
    factory.registerNode ("resetter", InterpretedCableNode::createNode<resetter<parameter::dynamic_base_holder>>);
    factory.registerNode ("smoothed_parameter", C::createSmoothedParameter<1, true>, C::createSmoothedParameter<256, true>);
    // Same smoother as above with IsScaled false; only the flag and the id differ.
    factory.registerNode ("smoothed_parameter_unscaled", C::createSmoothedParameter<1, false>, C::createSmoothedParameter<256, false>);
}

} // namespace vantra::control
