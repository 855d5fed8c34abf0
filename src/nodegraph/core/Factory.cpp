#include "nodegraph/core/Factory.h"

#include "nodegraph/core/file_player.h"
#include "nodegraph/core/fix_delay.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/core/granulator.h"
#include "nodegraph/core/oscillator.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/core/recorder.h"
#include "nodegraph/core/smoother.h"
#include "nodegraph/core/stretch_player.h"
#include "nodegraph/core/table.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/wrap/data.h"

namespace vantra::core
{

namespace
{
    /** A node around T with its data holder D, told where the holder lies (for its editor). */
    template <typename T, typename D, typename Creator>
    NodeBase* createDataNode (Creator create, DspNetwork* network, juce::ValueTree tree)
    {
        using W = wrap::data<T, D>;
        auto* node = static_cast<WrapperNode*> (create (network, tree));
        node->extraComponentObjectOffset = static_cast<W*> (node->getObjectPtr())->getDataHolderOffset();
        return node;
    }

    template <typename T>
    NodeBase* createFileNode (DspNetwork* network, juce::ValueTree tree)
    {
        using W = wrap::data<T, data::dynamic::audiofile>;
        return createDataNode<T, data::dynamic::audiofile> (InterpretedNode::createNode<W>, network, tree);
    }

    NodeBase* createTableNode (DspNetwork* network, juce::ValueTree tree)
    {
        using D = data::pimpl::dynamicT<kobu::SampleLookupTable>;
        return createDataNode<table, D> (InterpretedModNode::createModulationSource<wrap::data<table, D>, true>, network, tree);
    }
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    using M = InterpretedModNode;

    // In the order of the family's table (the ids other issues add go between).
    registerNode ("fix_delay", InterpretedNode::createNode<fix_delay>);
    registerNode ("table", createTableNode);
    registerNode ("file_player", createFileNode<file_player<1>>, createFileNode<file_player<256>>);
    registerNode ("stretch_player", createFileNode<stretch_player<1>>, createFileNode<stretch_player<1>>);
    registerNode ("recorder", createFileNode<recorder>);
    registerNode ("gain", InterpretedNode::createNode<gain<1>>, InterpretedNode::createNode<gain<256>>);
    registerNode ("smoother", InterpretedNode::createNode<smoother<1>>, InterpretedNode::createNode<smoother<256>>);
    registerNode ("peak", M::createModulationSource<peak, true>);
    registerNode ("peak_unscaled", M::createModulationSource<peak_unscaled, false>);
    registerNode ("oscillator", InterpretedNode::createNode<oscillator<1>>, InterpretedNode::createNode<oscillator<256>>);
    registerNode ("granulator", createFileNode<granulator>);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("core");
    return id;
}

} // namespace vantra::core
