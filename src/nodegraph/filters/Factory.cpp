/*
 * Registers the filter nodes and the convolution node with their creation functions, and keeps the
 * creator of the filter graph editor for the whole process. Filter nodes are made through
 * createGraphNode(), whose editor function fetches that creator only when an editor is opened. The
 * creator can therefore be set before or after the nodes are made.
 */
#include "nodegraph/filters/Factory.h"

#include "nodegraph/core/DataNodeCreation.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/filters/FilterNodes.h"
#include "nodegraph/filters/convolution.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/wrap/data.h"

#include <mutex>

namespace vantra::filters
{

namespace
{
// Guards graphEditorCreator, which is shared by all factories and may be set on one thread while
// another copies it.
std::mutex editorCreatorLock;
WrapperNode::ExtraComponentFunction graphEditorCreator;

/** The convolution node, its editor made for its audio-file slot. */
NodeBase* createConvolutionNode (DspNetwork* network, juce::ValueTree tree)
{
    using Holder = data::dynamic::audiofile;
    // Holder is named once so that the wrapper and the helper agree on the type of the audio-file
    // slot.
    return createWrappedDataNode<convolution, Holder> (InterpretedNode::createNode<wrap::data<convolution, Holder>>, network, tree);
}

template <class SubType, int NumVoices>
NodeBase* createFilterNode (DspNetwork* network, juce::ValueTree tree)
{
    return Factory::createGraphNode<FilterNode<SubType, NumVoices>> (network, tree);
}
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    using namespace kobu;

    // The one-voice function comes first, the 256-voice one second. Both have the same function
    // type, so swapping them would still compile but register the wrong forms.
    registerNode (SimpleOnePoleSubType::getStaticId(), createFilterNode<SimpleOnePoleSubType, 1>, createFilterNode<SimpleOnePoleSubType, 256>);
    registerNode (StateVariableFilterSubType::getStaticId(), createFilterNode<StateVariableFilterSubType, 1>, createFilterNode<StateVariableFilterSubType, 256>);
    registerNode (StateVariableEqSubType::getStaticId(), createFilterNode<StateVariableEqSubType, 1>, createFilterNode<StateVariableEqSubType, 256>);
    registerNode (StaticBiquadSubType::getStaticId(), createFilterNode<StaticBiquadSubType, 1>, createFilterNode<StaticBiquadSubType, 256>);
    registerNode (LadderSubType::getStaticId(), createFilterNode<LadderSubType, 1>, createFilterNode<LadderSubType, 256>);
    registerNode (RingmodFilterSubType::getStaticId(), createFilterNode<RingmodFilterSubType, 1>, createFilterNode<RingmodFilterSubType, 256>);
    registerNode (MoogFilterSubType::getStaticId(), createFilterNode<MoogFilterSubType, 1>, createFilterNode<MoogFilterSubType, 256>);
    registerNode (PhaseAllpassSubType::getStaticId(), createFilterNode<PhaseAllpassSubType, 1>, createFilterNode<PhaseAllpassSubType, 256>);
    registerNode (LinkwitzRiley::getStaticId(), createFilterNode<LinkwitzRiley, 1>, createFilterNode<LinkwitzRiley, 256>);

    // Monophonic only: a polyphonic network finds it in the monophonic list.
    registerNode (convolution::getStaticId(), createConvolutionNode);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("filters");
    return id;
}

void Factory::setGraphEditorCreator (WrapperNode::ExtraComponentFunction creator)
{
    const std::lock_guard<std::mutex> sl (editorCreatorLock);
    graphEditorCreator = std::move (creator);
}

WrapperNode::ExtraComponentFunction Factory::getGraphEditorCreator()
{
    const std::lock_guard<std::mutex> sl (editorCreatorLock);
    // Returns a copy made under the lock. The caller runs it after the lock is released, so a
    // creator that calls back into these functions cannot deadlock. Before any creator is set the
    // copy is empty, and createGraphNode()'s editor function then returns null.
    return graphEditorCreator;
}

} // namespace vantra::filters
