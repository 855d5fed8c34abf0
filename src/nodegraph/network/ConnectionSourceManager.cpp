#include "nodegraph/network/ConnectionSourceManager.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/dynamic_chain.h"

namespace vantra
{

ConnectionSourceManager::ConnectionSourceManager (DspNetwork* n, juce::ValueTree tree)
    : network (n),
      connections (std::move (tree))
{
}

ConnectionSourceManager::~ConnectionSourceManager()
{
    if (listening)
        connections.removeListener (this);
}

void ConnectionSourceManager::startListening()
{
    if (! listening)
    {
        connections.addListener (this);
        listening = true;
    }

    rebuildConnection();
}

void ConnectionSourceManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == connections)
        rebuildConnection();
}

void ConnectionSourceManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == connections)
        rebuildConnection();
}

parameter::dynamic_base::Ptr ConnectionSourceManager::createTarget (DspNetwork* network, const juce::ValueTree& connections,
                                                                    bool normalised, bool& allResolved)
{
    struct Target
    {
        parameter::dynamic_base::Ptr target;
        bool unscaled = false;
    };

    juce::Array<Target> targets;

    for (const auto& c : connections)
    {
        if (! c.hasType ("Connection"))
            continue;

        const auto nodeId = c.getProperty ("NodeId").toString();
        const auto parameterId = c.getProperty ("ParameterId").toString();
        bool found = false;

        for (int i = 0; network != nullptr && i < network->getNumNodes() && ! found; ++i)
        {
            auto* node = network->getNode (i);

            if (node == nullptr || node->getId() != nodeId)
                continue;

            const auto index = node->getParameterIndex (parameterId);

            if (auto* d = node->getParameterDefinition (index))
            {
                const auto parameterTree = node->getParameterTree (index);
                parameter::dynamic_base::Ptr t (new parameter::dynamic_base (d->setterObject, d->setter));
                t->updateRange (parameterTree);
                targets.add ({ t, NodePropertyRegistry::isUnscaledParameter (parameterTree) });
                found = true;
            }
        }

        allResolved = allResolved && found;
    }

    if (targets.isEmpty())
        return nullptr;

    if (targets.size() == 1)
    {
        const auto& t = targets.getReference (0);

        if (! normalised || t.unscaled || t.target->getRange().isUnitRange)
            return t.target;
    }

    if (normalised)
    {
        auto* chain = new parameter::dynamic_chain<true>();

        for (const auto& t : targets)
            chain->addTarget (t.target, t.unscaled);

        return chain;
    }

    auto* chain = new parameter::dynamic_chain<false>();

    for (const auto& t : targets)
        chain->addTarget (t.target, true);

    return chain;
}

} // namespace vantra
