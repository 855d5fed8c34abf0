#include "nodegraph/NodeBase.h"

#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

NodeBase::NodeBase() = default;

NodeBase::NodeBase (DspNetwork* n, juce::ValueTree tree)
    : nodeTree (std::move (tree)),
      network (n)
{
    if (! nodeTree.hasProperty ("Bypassed"))
        nodeTree.setProperty ("Bypassed", false, getUndoManager());

    if (! nodeTree.hasProperty ("Name"))
        nodeTree.setProperty ("Name", nodeTree.getProperty ("ID"), getUndoManager());

    bypassed = nodeTree.getProperty ("Bypassed");

    bypassListener.setCallback (nodeTree, { juce::Identifier ("Bypassed") }, kobu::valuetree::Synchronously,
                                [this] (const juce::Identifier&, const juce::var& v) { setBypassed ((bool) v); });
}

NodeBase::~NodeBase()
{
    bypassListener.cancel();

    if (parameterListTree.isValid())
        parameterListTree.removeListener (&parameterValueListener);

    parameters.clear();
    masterReference.clear();
}

void NodeBase::prepare (PrepareSpecs specs)
{
    if (lastSpecs.numChannels == 0)
        setBypassed (bypassed);

    lastSpecs = specs;

    for (const auto& p : parameters)
        if (! (bool) p.tree.getProperty ("Automated", false))
            p.definition.callSetter ((double) p.tree.getProperty ("Value"));
}

void NodeBase::createParameters (const juce::Array<parameter::Definition>& list)
{
    auto* um = getUndoManager();
    auto listTree = nodeTree.getOrCreateChildWithName ("Parameters", um);

    if (parameterListTree != listTree)
    {
        if (parameterListTree.isValid())
            parameterListTree.removeListener (&parameterValueListener);

        parameterListTree = listTree;
        parameterListTree.addListener (&parameterValueListener);
    }

    parameters.clear();

    for (const auto& d : list)
    {
        auto pTree = listTree.getChildWithProperty ("ID", d.descriptor.getId());

        if (! pTree.isValid())
        {
            pTree = d.descriptor.toValueTree();
            listTree.appendChild (pTree, um);
        }

        parameters.add ({ d, pTree });
        d.callSetter ((double) pTree.getProperty ("Value"));
    }
}

void NodeBase::ParameterValueListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (id != juce::Identifier ("Value"))
        return;

    for (const auto& p : node.parameters)
        if (p.tree == tree)
            p.definition.callSetter ((double) tree.getProperty (id));
}

double NodeBase::getParameterValue (int index) const
{
    if (! juce::isPositiveAndBelow (index, parameters.size()))
        return 0.0;

    return (double) parameters.getReference (index).tree.getProperty ("Value");
}

juce::ValueTree NodeBase::getParameterTree (int index) const
{
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getReference (index).tree : juce::ValueTree();
}

const parameter::Definition* NodeBase::getParameterDefinition (int index) const
{
    return juce::isPositiveAndBelow (index, parameters.size()) ? &parameters.getReference (index).definition : nullptr;
}

int NodeBase::getParameterIndex (const juce::String& parameterId) const
{
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters.getReference (i).tree.getProperty ("ID").toString() == parameterId)
            return i;

    return -1;
}

juce::UndoManager* NodeBase::getUndoManager() const
{
    if (auto* n = network.get())
        return n->getUndoManager();

    return nullptr;
}

brel::ExternalDataHolder* NodeBase::getExternalDataHolder() const
{
    if (auto* n = network.get())
        if (auto* h = n->getHolder())
            return h->getNetworkDataHolder();

    return nullptr;
}

kobu::MainController* NodeBase::getMainController() const
{
    if (auto* n = network.get())
        if (auto* h = n->getHolder())
            return h->getMainController();

    return nullptr;
}

DspNetwork* NodeBase::getRootNetwork() const
{
    return network.get();
}

} // namespace vantra
