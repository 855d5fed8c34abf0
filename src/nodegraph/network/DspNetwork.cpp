#include "nodegraph/network/DspNetwork.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/jdsp/Factory.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/routing/Factory.h"

namespace vantra
{

DspNetwork::Holder::~Holder()
{
    masterReference.clear();
}

DspNetwork::DspNetwork (juce::ValueTree tree, Holder* h, bool isPoly)
    : networkTree (std::move (tree)),
      holder (h),
      polyphonic (isPoly)
{
    if (! getRootTree().isValid())
        networkTree.appendChild (juce::ValueTree ("Node"), nullptr);

    addFactory (new core::Factory (this));
    addFactory (new math::Factory (this));
    addFactory (new control::Factory (this));
    addFactory (new filters::Factory (this));
    addFactory (new jdsp::Factory (this));
    addFactory (new fx::Factory (this));
    addFactory (new dynamics::Factory (this));
    addFactory (new routing::Factory (this));

    currentSpecs.tempoSyncer = &tempoSyncer;
    tempoSyncer.setPublicModSlot (&publicModSlot);

    if (auto* h = holder.get())
        if (auto* mc = h->getMainController())
            mc->addTempoListener (&tempoSyncer);

    modulationProperties = std::make_unique<DynamicParameterModulationProperties> (*this);
    modulationProperties->init();
}

DspNetwork::~DspNetwork()
{
    if (auto* h = holder.get())
        if (auto* mc = h->getMainController())
            mc->removeTempoListener (&tempoSyncer);

    modulationProperties = nullptr;

    // Nodes go before the factories: a node may tell its factory that it dies.
    nodes.clear();
    factories.clear();
    masterReference.clear();
}

void DspNetwork::addFactory (NodeFactory* factory)
{
    if (factory != nullptr)
    {
        factory->setNetwork (this);
        factories.add (factory);
    }
}

NodeBase* DspNetwork::createFromValueTree (bool polyphonicVariant, const juce::ValueTree& nodeTree)
{
    juce::Array<juce::WeakReference<NodeFactory>> list;

    for (auto* f : factories)
        list.add (f);

    auto node = NodeFactory::createNode (list, this, nodeTree, polyphonic && polyphonicVariant, lastCreationError);

    if (node == nullptr)
        return nullptr;

    auto* n = nodes.add (node.release());

    if (prepared)
    {
        try
        {
            n->prepare (currentSpecs);
        }
        catch (const Error& e)
        {
            addError (n, e);
        }
    }

    return n;
}

void DspNetwork::prepareToPlay (double sampleRate, int blockSize)
{
    currentSpecs.sampleRate = sampleRate;
    currentSpecs.blockSize = blockSize;
    prepared = currentSpecs.numChannels > 0 && sampleRate > 0.0 && blockSize > 0;
    ++numPrepareCalls;

    runPendingCallbacks();

    if (! prepared)
        return;

    for (auto* n : nodes)
    {
        try
        {
            n->prepare (currentSpecs);
        }
        catch (const Error& e)
        {
            addError (n, e);
        }
    }

    // Work that waited for the nodes' specs (the spec checks of cables) runs now.
    runPendingCallbacks();
}

juce::Array<juce::WeakReference<NodeBase>> DspNetwork::findNodesByPath (const juce::String& path, bool includeAll) const
{
    juce::Array<juce::WeakReference<NodeBase>> result;
    const auto root = getRootTree();

    for (auto* n : nodes)
    {
        const auto tree = n->getValueTree();

        if (tree.getProperty ("FactoryPath").toString() != path)
            continue;

        if (includeAll || tree == root || tree.isAChildOf (root))
            result.add (n);
    }

    return result;
}

void DspNetwork::runPendingCallbacks()
{
    // A callback may append further ones: only those present now run in this pass.
    const int numToRun = pendingCallbacks.size();
    int index = 0;

    for (int i = 0; i < numToRun; ++i)
    {
        auto callback = pendingCallbacks[index];

        if (callback && ! callback())
            ++index;
        else
            pendingCallbacks.remove (index);
    }
}

void DspNetwork::addError (NodeBase* node, const Error& e)
{
    errors.add ({ node, e });
}

void DspNetwork::clearErrors (NodeBase* node, int code)
{
    const bool allCodes = code >= Error::numErrorCodes;

    errors.removeIf ([&] (const NodeError& r)
    {
        return r.node.get() == nullptr || (r.node.get() == node && (allCodes || r.error.code == code));
    });
}

juce::Array<Error> DspNetwork::getErrors (const NodeBase* node) const
{
    juce::Array<Error> result;

    for (const auto& r : errors)
        if (node == nullptr || r.node.get() == node)
            result.add (r.error);

    return result;
}

} // namespace vantra
