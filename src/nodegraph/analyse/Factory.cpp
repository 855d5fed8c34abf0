/*
 * Fills the "analyse" family with its four node types. The three analysers are built by
 * createAnalyser, which wraps the analyser in a display-buffer slot inside an interpreted node,
 * while "specs" brings its own creation function. Registration happens in the constructor.
 */
#include "nodegraph/analyse/Factory.h"

#include "nodegraph/analyse/SpecNode.h"
#include "nodegraph/analyse/analyse_base.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/wrap/data.h"

namespace vantra::analyse
{

namespace
{
    /** An analyser in its display-buffer wrapper; its editor is made for the slot's holder. */
    template <typename T>
    NodeBase* createAnalyser (DspNetwork* network, juce::ValueTree tree)
    {
        using Node = wrap::data<T, data::dynamic::displaybuffer>;

        auto* node = static_cast<InterpretedNode*> (InterpretedNode::createNode<Node> (network, tree));
        // The cast is valid because createNode was instantiated with this same Node type; the
        // offset leads from the wrapped object to its data holder.
        node->extraComponentObjectOffset = static_cast<Node*> (node->getObjectPtr())->getDataHolderOffset();
        return node;
    }
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    registerNode ("fft", createAnalyser<fft>);
    registerNode ("oscilloscope", createAnalyser<oscilloscope>);
    registerNode ("goniometer", createAnalyser<goniometer>);
    registerNode ("specs", SpecNode::createNode, SpecNode::createNode);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("analyse");
    return id;
}

} // namespace vantra::analyse
