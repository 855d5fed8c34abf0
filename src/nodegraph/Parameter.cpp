#include "nodegraph/Parameter.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/network/DragDescription.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/ranges/RangeHelpers.h"

#include <cmath>

namespace vantra
{

namespace ParameterHelpers
{
    juce::ValueTree findConnection (const juce::ValueTree& tree, const Parameter& p)
    {
        if (tree.hasType ("Connection") && p.matchesConnection (tree))
            return tree;

        for (const auto& child : tree)
            if (auto c = findConnection (child, p); c.isValid())
                return c;

        return {};
    }
} // namespace ParameterHelpers

Parameter::Parameter (NodeBase* parentNode, const juce::ValueTree& tree)
    : parent (parentNode),
      data (tree)
{
    registerScriptMethods();

    for (const char* id : { "MinValue", "MaxValue", "MidPoint", "StepSize" })
        scriptMethods.addConstant (id, juce::String (id));

    valueListener.setCallback (data, { juce::Identifier ("Value") }, kobu::valuetree::Synchronously,
                               [this] (const juce::Identifier&, const juce::var& v)
    {
        if (dynamicParameter != nullptr && ! v.isVoid())
            callWithThreadRecord ((double) v);
    });

    {
        // Attaching reports the range as it is: nothing changed yet.
        const juce::ScopedValueSetter<bool> svs (attaching, true);
        rangeListener.setCallback (data, RangeHelpers::getRangeIds (RangeHelpers::IdSet::KobuNode), kobu::valuetree::Synchronously,
                                   [this] (const juce::Identifier&, const juce::var&)
        {
            if (! attaching)
                rangeChanged();
        });
    }
}

void Parameter::rangeChanged()
{
    if (dynamicParameter != nullptr)
        dynamicParameter->updateRange (data);
}

Parameter::~Parameter()
{
    HandedParameterList::forget (handedPlace);
    masterReference.clear();
    valueListener.cancel();
    rangeListener.cancel();
    connectionTree = {};
    dynamicParameter = nullptr;
}

//==============================================================================
void Parameter::setDynamicParameter (parameter::dynamic_base::Ptr newParameter)
{
    auto* network = parent != nullptr ? parent->getRootNetwork() : nullptr;
    DspNetwork::Holder* holder = network != nullptr ? network->getHolder() : nullptr;

    // A network that had a holder which is gone processes nothing any more. One that was made
    // without a holder is processed by its owner alone, which has no lock to offer: its
    // parameters are set directly.
    if (network != nullptr && holder == nullptr && network->hadHolder())
        return;

    // While the network is not prepared, or the node is outside its tree, nobody reads the
    // parameter: the change only marks itself on the holder's lock.
    auto* lock = holder != nullptr ? &holder->getNetworkLock() : nullptr;
    const bool useLock = lock != nullptr && network->isPrepared() && isInNetworkTree (parent->getValueTree());
    const auto state = useLock ? lock->enterWrite() : kobu::ReadWriteSpinLock::WriteState::passedDisabled;
    parameter::dynamic_base::Ptr old;

    {
        // A swap that the new parameter's first call starts in turn (a macro that rebuilds
        // its targets) keeps this one's mark standing.
        const kobu::ReadWriteSpinLock::ScopedWriteInProgress mark (useLock ? nullptr : lock);

        old = dynamicParameter;
        dynamicParameter = newParameter;

        if (dynamicParameter != nullptr)
        {
            dynamicParameter->updateRange (data);

            if (data.hasProperty ("Value"))
                dynamicParameter->call ((double) data.getProperty ("Value"));
        }

        if (state == kobu::ReadWriteSpinLock::WriteState::entered)
            lock->exitWrite();
    }

    old = nullptr;
}

//==============================================================================
double Parameter::getValue() const
{
    // A value that waits for the audio thread is the parameter's value already.
    if (double waiting = 0.0; dynamicParameter != nullptr && handedPlace.getWaitingValue (waiting))
        return waiting;

    if (dynamicParameter != nullptr)
        return dynamicParameter->getDisplayValue();

    return (double) data.getProperty ("Value", 0.0);
}

void Parameter::callWithThreadRecord (double v)
{
    // A value change reaches every voice, whichever voice the audio thread renders meanwhile:
    // the holder's voice handler (which the network's nodes read) names every voice on this
    // thread while the call runs.
    auto* network = parent != nullptr ? parent->getRootNetwork() : nullptr;

    // While the audio thread renders the network, it gives the parameter (the root's or an
    // inner node's) the value that another thread sets.
    if (network != nullptr && network->handParameterValue (*this, v))
        return;

    auto* holder = network != nullptr && network->isPolyphonic() ? network->getHolder() : nullptr;
    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (holder != nullptr ? holder->getVoiceHandler() : nullptr);
    dynamicParameter->call (v);
}

void Parameter::setValueAsync (double newValue)
{
    if (dynamicParameter != nullptr)
        callWithThreadRecord (newValue);
}

void Parameter::setValueSync (double newValue)
{
    // A network file holds finite values only: a tree with another would not load again.
    if (! std::isfinite (newValue))
        return;

    data.setProperty ("Value", newValue, parent != nullptr ? parent->getUndoManager() : nullptr);
}

void Parameter::setRangeProperty (const juce::Identifier& id, const juce::var& newValue)
{
    if (RangeHelpers::getRangeIds (RangeHelpers::IdSet::KobuNode).contains (id))
        data.setProperty (id, newValue, nullptr);
}

void Parameter::setRangeFromObject (const juce::var& object)
{
    juce::NormalisableRange<double> r ((double) object.getProperty ("MinValue", 0.0),
                                       (double) object.getProperty ("MaxValue", 1.0));
    r.skew = (double) object.getProperty ("SkewFactor", 1.0);
    r.interval = (double) object.getProperty ("StepSize", 0.0);

    RangeHelpers::storeDoubleRange (data, ParameterRange (r, (bool) object.getProperty ("Inverted", false)),
                                    parent != nullptr ? parent->getUndoManager() : nullptr);
}

juce::var Parameter::getRangeObject() const
{
    const auto r = RangeHelpers::getDoubleRange (data);

    auto* o = new juce::DynamicObject();
    o->setProperty ("MinValue", r.range.start);
    o->setProperty ("MaxValue", r.range.end);
    o->setProperty ("SkewFactor", r.range.skew);
    o->setProperty ("StepSize", r.range.interval);
    o->setProperty ("Inverted", r.inverted);
    return juce::var (o);
}

juce::String Parameter::getId() const
{
    return data.getProperty ("ID").toString();
}

//==============================================================================
bool Parameter::matchesConnection (const juce::ValueTree& c) const
{
    if (parent == nullptr)
        return false;

    const auto nodeTree = parent->getValueTree();

    if (c.hasType ("Node"))
        return nodeTree == c || nodeTree.isAChildOf (c);

    return c["NodeId"].toString() == nodeTree["ID"].toString() && c["ParameterId"].toString() == getId();
}

juce::ValueTree Parameter::findConnectionTree() const
{
    if (auto* network = parent != nullptr ? parent->getRootNetwork() : nullptr)
        return ParameterHelpers::findConnection (network->getValueTree(), *this);

    return {};
}

juce::ValueTree Parameter::getConnectionSourceTree()
{
    auto* network = parent != nullptr ? parent->getRootNetwork() : nullptr;
    auto* root = network != nullptr ? network->getRootNode() : nullptr;

    if (root == nullptr)
        return {};

    const auto pid = getId();
    const auto nid = parent->getId();
    const auto rootTree = root->getValueTree();

    const auto matches = [&] (const juce::ValueTree& c)
    {
        return c["NodeId"].toString() == nid && c["ParameterId"].toString() == pid;
    };

    juce::Array<NodeBase*> candidates;

    for (int i = 0; i < network->getNumNodes(); ++i)
        if (auto* n = network->getNode (i); n != nullptr && (n == root || n->getValueTree().isAChildOf (rootTree)))
            candidates.add (n);

    const auto find = [&]() -> juce::ValueTree
    {
        for (auto* n : candidates)
        {
            if (dynamic_cast<NodeContainer*> (n) == nullptr)
                continue;

            auto parameters = n->getValueTree().getOrCreateChildWithName ("Parameters", n->getUndoManager());

            for (const auto& p : parameters)
                for (const auto& c : p.getChildWithName ("Connections"))
                    if (matches (c))
                        return c;
        }

        for (auto* n : candidates)
        {
            if (dynamic_cast<WrapperNode*> (n) == nullptr)
                continue;

            for (const auto& c : n->getValueTree().getChildWithName ("ModulationTargets"))
                if (matches (c))
                    return c;

            for (const auto& target : n->getValueTree().getChildWithName ("SwitchTargets"))
                for (const auto& c : target.getChildWithName ("Connections"))
                    if (matches (c))
                        return c;
        }

        return {};
    };

    connectionSourceCache = find();
    return connectionSourceCache;
}

bool Parameter::isInNetworkTree (const juce::ValueTree& tree)
{
    for (auto t = tree.getParent(); t.isValid(); t = t.getParent())
        if (t.hasType ("Network"))
            return true;

    return false;
}

void Parameter::treeRemoved()
{
    if (parent == nullptr || parent->isBeingMoved (false))
        return;

    auto c = findConnectionTree();

    if (c.getParent().isValid())
        c.getParent().removeChild (c, parent->getUndoManager());

    connectionTree = {};
}

juce::var Parameter::addConnectionFrom (const juce::var& drag)
{
    using D = DragDescription;

    auto* um = parent != nullptr ? parent->getUndoManager() : nullptr;
    auto* network = parent != nullptr ? parent->getRootNetwork() : nullptr;

    if (! drag.isObject())
    {
        if (auto c = findConnectionTree(); c.isValid())
        {
            data.setProperty ("Automated", false, um);
            c.getParent().removeChild (c, um);
        }

        connectionTree = {};
        return {};
    }

    if (network == nullptr || (bool) data.getProperty ("Automated", false))
        return {};

    // The mark follows the connection: it is set where a connection comes into being, so a
    // source that does not resolve leaves the parameter free.
    juce::var result;

    if (auto* modSource = D::getModulationSourceFromDrag (*network, drag))
    {
        result = modSource->addModulationConnection (0, this);
    }
    else
    {
        const auto id = D::getSourceNodeId (drag);
        const auto param = D::getSourceParameterId (drag);

        if (id == parent->getId() && param == getId())
            return {};

        if (auto* source = network->getNodeWithId (id))
            result = source->addModulationConnection (param, this);
    }

    connectionTree = findConnectionTree();
    return result;
}

//==============================================================================
void Parameter::registerScriptMethods()
{
    auto& m = scriptMethods;

    m.addMethod ("getValue", 0, [this] (const juce::var*) { return juce::var (getValue()); });
    m.addMethod ("addConnectionFrom", 1, [this] (const juce::var* a) { return addConnectionFrom (a[0]); });
    m.addMethod ("setValueAsync", 1, [this] (const juce::var* a) { setValueAsync ((double) a[0]); return juce::var::undefined(); });
    m.addMethod ("setValueSync", 1, [this] (const juce::var* a) { setValueSync ((double) a[0]); return juce::var::undefined(); });

    m.addMethod ("setRangeProperty", 2, [this] (const juce::var* a)
    {
        const auto id = a[0].toString();

        if (id.isNotEmpty() && juce::Identifier::isValidIdentifier (id))
            setRangeProperty (id, a[1]);

        return juce::var::undefined();
    });

    m.addMethod ("getId", 0, [this] (const juce::var*) { return juce::var (getId()); });
    m.addMethod ("setRangeFromObject", 1, [this] (const juce::var* a) { setRangeFromObject (a[0]); return juce::var::undefined(); });
    m.addMethod ("getRangeObject", 0, [this] (const juce::var*) { return getRangeObject(); });
}

} // namespace vantra
