#include "nodegraph/control/clone/clone_holder.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/container/CloneNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/dynamic_chain.h"

#include <utility>

namespace vantra::parameter
{

namespace
{
    /** Visits the parameters of the node, then those of every node below it (depth first,
        in the order of the tree), until the predicate accepts one.
    */
    template <typename Predicate>
    Parameter* findParameter (NodeBase* node, Predicate&& accept)
    {
        if (node == nullptr)
            return nullptr;

        for (int i = 0; i < node->getNumParameters(); ++i)
            if (auto* p = node->getParameter (i); p != nullptr && accept (*p))
                return p;

        if (auto* container = dynamic_cast<NodeContainer*> (node))
            for (auto& child : container->getNodeList())
                if (auto* p = findParameter (child.get(), accept))
                    return p;

        return nullptr;
    }

    /** The targets of a chain (a chain of either kind), or nothing for another target. */
    juce::Array<dynamic_base*> getChainTargets (dynamic_base* target)
    {
        juce::Array<dynamic_base*> result;

        auto collect = [&result] (auto* chain)
        {
            for (int i = 0; i < chain->getNumTargets(); ++i)
                result.add (chain->getTarget (i));
        };

        if (auto* scaled = dynamic_cast<dynamic_chain<true>*> (target))
            collect (scaled);
        else if (auto* plain = dynamic_cast<dynamic_chain<false>*> (target))
            collect (plain);

        return result;
    }

    bool isChain (const dynamic_base* target)
    {
        return dynamic_cast<const dynamic_chain<true>*> (target) != nullptr
            || dynamic_cast<const dynamic_chain<false>*> (target) != nullptr;
    }

    void reportCloneError (NodeBase* node, const juce::String& message)
    {
        if (auto* network = node != nullptr ? node->getRootNetwork() : nullptr)
            network->addError (node, Error (Error::CloneChildrenDiffer, 0, 0), message);
    }
} // namespace

//==============================================================================
void clone_holder::TargetList::add (dynamic_base::Ptr t)
{
    if (size >= maxClones)
        return;

    targets[(size_t) size++] = std::move (t);
}

//==============================================================================
clone_holder::clone_holder()
    : dynamic_base_holder (true, false)
{
}

clone_holder::~clone_holder()
{
    masterReference.clear();
}

dynamic_base* clone_holder::getCloneTarget (int cloneIndex) const noexcept
{
    return juce::isPositiveAndBelow (cloneIndex, cloneTargets.size) ? cloneTargets.targets[(size_t) cloneIndex].get() : nullptr;
}

double clone_holder::getLastValue (int cloneIndex) const noexcept
{
    return juce::isPositiveAndBelow (cloneIndex, maxClones) ? lastValues[(size_t) cloneIndex].load (std::memory_order_relaxed) : 0.0;
}

//==============================================================================
void clone_holder::setParameter (dynamic_base* newTarget)
{
    setParameter (nullptr, newTarget);
}

void clone_holder::setParameter (ObjectWithValueTree* targetNodeObject, dynamic_base* newTarget)
{
    // A new connection finds its faults anew.
    reportedNode = nullptr;
    reportedMessage = {};

    connect (dynamic_cast<NodeBase*> (targetNodeObject), newTarget);
}

void clone_holder::connect (NodeBase* targetNode, dynamic_base* newTarget)
{
    // A chain of one target is that target: the holder scales into its range itself.
    if (auto single = getChainTargets (newTarget); single.size() == 1)
        newTarget = single.getFirst();

    dynamic_base::Ptr old;
    replaceTarget (newTarget, old);
    old = nullptr;

    unregister();

    if (targetNode == nullptr || getTarget() == nullptr)
    {
        // Disconnected: the parameters of the old connection hear nothing more.
        TargetList none;
        installTargets (none);
        return;
    }

    auto* container = findCloneContainer (targetNode);

    if (container == nullptr)
    {
        reportError (targetNode, "Can't connect clone source to uncloned node");
        connect (nullptr, nullptr);
        return;
    }

    cloneNode = container;
    rebuildCloneTargets (container);

    // The list was just built: the broadcaster's stored value is not sent again.
    auto* cloneContainer = static_cast<CloneNode*> (container);
    cloneContainer->cloneChangeBroadcaster.addListener (*this, [] (clone_holder& h, NodeBase* n) { h.rebuildCloneTargets (n); }, false);

    if (auto* l = cloneListener.get())
        cloneContainer->getCloneManager().addNumClonesListener (l);
}

void clone_holder::reportError (NodeBase* node, const juce::String& message)
{
    reportCloneError (node, message);
    reportedNode = node;
    reportedMessage = message;

    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr || std::exchange (repeatQueued, true))
        return;

    juce::WeakReference<clone_holder> safeThis (this);

    network->addPendingCallback ([safeThis]
    {
        if (auto* h = safeThis.get())
            h->repeatReportedError();

        return true;
    });
}

void clone_holder::repeatReportedError()
{
    repeatQueued = false;
    auto* node = reportedNode.get();

    if (node == nullptr || reportedMessage.isEmpty())
        return;

    // An error the node got meanwhile (its own, or this one still there) stays as it is.
    if (auto* network = node->getRootNetwork(); network != nullptr && network->getErrors (node).isEmpty())
        reportCloneError (node, reportedMessage);
}

void clone_holder::unregister()
{
    auto* container = dynamic_cast<CloneNode*> (cloneNode.get());

    if (container == nullptr)
        return;

    container->cloneChangeBroadcaster.removeListener (*this);
    container->getCloneManager().removeNumClonesListener (cloneListener.get());
}

//==============================================================================
void clone_holder::rebuildCloneTargets (NodeBase* container)
{
    if (container == nullptr)
        container = cloneNode.get();

    if (container == nullptr)
        return;

    // The search below finds the faults of the connection anew.
    reportedNode = nullptr;
    reportedMessage = {};

    auto* target = getTarget();
    TargetList newTargets;

    if (isChain (target))
    {
        // One chain per clone, holding the copies of every connected parameter in that clone
        // (a target whose parameter is not found under the container is left out).
        juce::Array<dynamic_chain<true>*> chains;
        bool isFirst = true;

        for (auto* t : getChainTargets (target))
        {
            auto* p = getParameterForDynamicParameter (container, t);

            if (p == nullptr)
                continue;

            const auto copies = collectCloneParameters (*p, this);
            const bool unscaled = NodePropertyRegistry::isUnscaledParameter (p->getTreeWithValue());

            // The first parameter found sets the number of clones.
            if (std::exchange (isFirst, false))
            {
                for (int i = 0; i < juce::jmin (copies.size(), maxClones); ++i)
                {
                    auto* chain = new dynamic_chain<true>();
                    chains.add (chain);
                    newTargets.add (chain);
                }
            }

            for (int i = 0; i < juce::jmin (chains.size(), copies.size()); ++i)
                if (copies[i] != nullptr)
                    chains[i]->addTarget (copies[i], unscaled);
        }
    }
    else
    {
        auto* p = getParameterForDynamicParameter (container, target);

        if (p == nullptr)
        {
            TargetList none;
            installTargets (none);
            return;
        }

        for (auto& copy : collectCloneParameters (*p, this))
            newTargets.add (copy);
    }

    installTargets (newTargets);
    sendLastValues();
}

void clone_holder::installTargets (TargetList& newTargets)
{
    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (getLock());

        for (size_t i = 0; i < (size_t) maxClones; ++i)
            std::swap (cloneTargets.targets[i], newTargets.targets[i]);

        std::swap (cloneTargets.size, newTargets.size);
    }

    // The old targets are released here, outside the lock.
}

void clone_holder::sendLastValues() noexcept
{
    for (int i = 0; i < getNumLastValues(); ++i)
        callEachClone (i, getLastValue (i));
}

//==============================================================================
void clone_holder::callEachClone (int cloneIndex, double value) noexcept
{
    if (! juce::isPositiveAndBelow (cloneIndex, maxClones))
        return;

    lastValues[(size_t) cloneIndex].store (value, std::memory_order_relaxed);

    for (auto n = numLastValues.load (std::memory_order_relaxed); n < cloneIndex + 1;)
        if (numLastValues.compare_exchange_weak (n, cloneIndex + 1, std::memory_order_relaxed))
            break;

    // While a rebuild holds the write side the value is only stored: the rebuild sends the
    // last values once its list is in place. Senders on other threads share the read side.
    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getLock());

    if (! sl.isLocked() || cloneIndex >= cloneTargets.size)
        return;

    const auto index = (size_t) cloneIndex;
    auto* target = cloneTargets.targets[index].get();

    if (target == nullptr)
        return;

    // The range as the target has it now: a range edited in one clone counts at once, also
    // where the edit rebuilt nothing.
    if (normalisedInput)
        if (const auto r = target->getScalingRange(); ! r.isIdentity())
            value = r.scale (value);

    target->call (value);
}

//==============================================================================
NodeBase* clone_holder::findCloneContainer (NodeBase* node)
{
    for (auto* n = node != nullptr ? node->getParentNode() : nullptr; n != nullptr; n = n->getParentNode())
        if (dynamic_cast<CloneNode*> (n) != nullptr)
            return n;

    return nullptr;
}

Parameter* clone_holder::getParameterForDynamicParameter (NodeBase* node, const dynamic_base* target)
{
    return findParameter (node, [target] (const Parameter& p) { return p.getDynamicParameter() == target; });
}

juce::Array<dynamic_base::Ptr> clone_holder::collectCloneParameters (const Parameter& p)
{
    return collectCloneParameters (p, nullptr);
}

juce::Array<dynamic_base::Ptr> clone_holder::collectCloneParameters (const Parameter& p, clone_holder* reporter)
{
    juce::Array<dynamic_base::Ptr> result;
    auto* container = findCloneContainer (p.getParentNode());

    if (container == nullptr)
        return result;

    CloneTreeSearch search (container, p.getTreeWithValue(), false);

    if (auto* network = container->getRootNetwork())
        network->clearErrors (container, Error::CloneChildrenDiffer);

    if (! search.getPath().isEmpty() && search.getPath().getFirst() != 0)
    {
        const juce::String message ("You need to connect the first clone");

        if (reporter != nullptr)
            reporter->reportError (container, message);
        else
            reportCloneError (container, message);

        return result;
    }

    for (const auto& tree : search.getResults())
        if (auto* copy = findParameter (container, [&tree] (const Parameter& q) { return q.getTreeWithValue() == tree; }))
            result.add (copy->getDynamicParameter());

    return result;
}

} // namespace vantra::parameter
