/*
 * Resolves one connection tree to the objects at its ends and answers script calls from them. The
 * constructor registers the script methods, then looks up the source node, the target parameter,
 * the node that produces the value and the container around both. These lookups run once and are
 * held as weak references, so a later edit of the tree does not redirect them and a deleted object
 * reads as null. Only the connected state is read afresh, from the parent of the tree.
 */
#include "nodegraph/network/ConnectionBase.h"

#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/network/DragDescription.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

ConnectionBase::ConnectionBase (DspNetwork* n, juce::ValueTree tree)
    : network (n),
      data (std::move (tree))
{
    auto& m = scriptMethods;

    m.addMethod ("getTarget", 0, [this] (const juce::var*)
    {
        auto* t = getTarget();
        return t != nullptr ? juce::var (t) : juce::var();
    });

    m.addMethod ("getSourceNode", 1, [this] (const juce::var* a)
    {
        auto* s = getSourceNode ((bool) a[0]);
        return s != nullptr ? juce::var (s) : juce::var();
    });

    m.addMethod ("disconnect", 0, [this] (const juce::var*) { disconnect(); return juce::var::undefined(); });
    m.addMethod ("isConnected", 0, [this] (const juce::var*) { return juce::var (isConnected()); });
    m.addMethod ("getConnectionType", 0, [this] (const juce::var*) { return juce::var (getConnectionType()); });
    m.addMethod ("getUpdateRate", 0, [this] (const juce::var*) { return juce::var (getUpdateRate()); });

    // The methods are registered before this exit, so a connection without a network still answers
    // scripts, with void or 0 where a lookup is missing.
    if (n == nullptr)
        return;

    sourceNode = n->getNodeForValueTree (DragDescription::findAncestorOfType (data, "Node"));

    if (auto* target = n->getNodeWithId (data["NodeId"].toString()))
        targetParameter = target->getParameter (data["ParameterId"].toString());

    signalNode = findSignalNode (sourceNode.get());

    if (auto* s = signalNode.get(); s != nullptr && targetParameter != nullptr)
    {
        // For two nodes side by side the common tree is the "Nodes" list that holds them, and its
        // parent is the container's own tree.
        const auto common = findCommonAncestor (s->getValueTree(), targetParameter->getTreeWithValue());
        container = n->getNodeForValueTree (common.getParent());
    }
}

ConnectionBase::~ConnectionBase() = default;

void ConnectionBase::disconnect()
{
    auto parent = data.getParent();

    if (! parent.isValid())
        return;

    // When the network is gone the connection is still removed, but without an undo step.
    auto* n = network.get();
    parent.removeChild (data, n != nullptr ? n->getUndoManager() : nullptr);
}

Parameter* ConnectionBase::getTarget() const
{
    return targetParameter.get();
}

NodeBase* ConnectionBase::getSourceNode (bool signal) const
{
    if (! isConnected())
        return nullptr;

    return signal ? signalNode.get() : sourceNode.get();
}

int ConnectionBase::getUpdateRate() const
{
    if (auto* c = container.get())
        return c->getIntSetting();

    return 0;
}

NodeBase* ConnectionBase::findSignalNode (NodeBase* node)
{
    // A chain of cable nodes feeding each other ends after as many steps as there are
    // nodes; the limit only guards against a cycle.
    for (int depth = 0; node != nullptr && depth < 1024; ++depth)
    {
        if (dynamic_cast<InterpretedCableNode*> (node) == nullptr)
            return node;

        auto* p = node->getParameter (0);

        if (p == nullptr || ! (bool) p->getTreeWithValue().getProperty ("Automated", false))
            return nullptr;

        auto* n = node->getRootNetwork();

        if (n == nullptr)
            return nullptr;

        NodeBase* next = nullptr;

        // Finds the source whose list drives the cable's first parameter. That source may be a
        // cable too, so the outer loop goes on from it: for a cable B fed by a cable A fed by a
        // node X, the passes visit B, A and X, and X is returned.
        for (auto& sourceRef : n->getModulationSourceList())
        {
            auto* source = sourceRef.get();

            if (source == nullptr)
                continue;

            for (const auto& c : source->getValueTree().getChildWithName ("ModulationTargets"))
                if (next == nullptr && p->matchesConnection (c))
                    next = source;

            if (next != nullptr)
                break;
        }

        node = next;
    }

    return nullptr;
}

juce::ValueTree ConnectionBase::findCommonAncestor (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // The search starts at a itself, so a can be the answer when it encloses b. A tree is not its
    // own descendant, so for a equal to b the result is the parent.
    for (auto t = a; t.isValid(); t = t.getParent())
        if (b.isAChildOf (t))
            return t;

    return {};
}

} // namespace vantra
