/*
 * Keeps a container's children and parameters in step with its value tree and prepares the
 * children again when the list or a setting changes. Tree edits arrive synchronously through two
 * listeners; a child change updates nodes under the network's write lock and ends in
 * refreshChannelLayout(), which calls the node's own prepare() with the stored specs. That
 * prepare() can use prepareContainer() to store the specs and pass derived ones down. A stored
 * sample rate of 0 means not yet prepared and stops this path. The remaining functions serve
 * toolbars, scripts and the reading of numbers.
 */
#include "nodegraph/container/NodeContainer.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"

#include <cmath>

namespace vantra
{

//==============================================================================
NodeContainer::MacroParameter::MacroParameter (NodeBase* container, const juce::ValueTree& parameterTree)
    : Parameter (container, parameterTree),
      ConnectionSourceManager (container != nullptr ? container->getRootNetwork() : nullptr,
                               juce::ValueTree (parameterTree).getOrCreateChildWithName ("Connections",
                                                                                         container != nullptr ? container->getUndoManager() : nullptr)),
      callbackHolder (new parameter::dynamic_base_holder (true, false))
{
    // Attached after callbackHolder exists, because rebuildCallback() hands its result to the
    // holder.
    initConnectionSourceListeners();
}

NodeContainer::MacroParameter::~MacroParameter()
{
    // Weak references to the parameter turn null before its parts go. The holder is reference
    // counted and can outlive the parameter, so its target is released explicitly.
    masterReference.clear();
    callbackHolder->setParameter (nullptr);
}

void NodeContainer::MacroParameter::setDynamicParameter (parameter::dynamic_base::Ptr newParameter)
{
    // The holder stays the same object while its target is swapped, so whoever keeps the holder
    // follows a rebuild without being told. The base class is called just when the holder is not
    // installed yet.
    callbackHolder->setParameter (newParameter.get());

    if (getDynamicParameter() != callbackHolder.get())
        Parameter::setDynamicParameter (callbackHolder.get());
}

void NodeContainer::MacroParameter::rebuildCallback()
{
    setDynamicParameter (createParameterFromConnections (ConnectionSourceManager::getNetwork(), getParentNode(),
                                                         getConnectionTree(), true));
}

//==============================================================================
NodeContainer::ScopedNetworkWriteLock::ScopedNetworkWriteLock (DspNetwork* network, bool onlyOncePrepared)
{
    // Returning here leaves state at passedDisabled, so the destructor releases nothing.
    if (network == nullptr || (onlyOncePrepared && ! network->isPrepared()))
        return;

    if (auto* holder = network->getHolder())
    {
        lock = &holder->getNetworkLock();
        state = lock->enterWrite();
    }
}

NodeContainer::ScopedNetworkWriteLock::~ScopedNetworkWriteLock()
{
    // Just a lock that this object really entered is released. A nested instance on the same
    // thread therefore leaves the outer one in force, which assign() relies on when its tree edit
    // runs nodeAddedOrRemoved().
    if (state == kobu::ReadWriteSpinLock::WriteState::entered)
        lock->exitWrite();
}

//==============================================================================
void NodeContainer::SetupChange::request (DspNetwork* network)
{
    // Without a network or holder there is no lock to wait for, and the change is applied
    // directly.
    auto* holder = network != nullptr ? network->getHolder() : nullptr;

    if (holder != nullptr)
    {
        // One attempt tells whether this thread may wait for the write side: it fails for a
        // thread that reads the network (it would wait for itself) and while others read or
        // write. The change takes the write side again itself where it needs it.
        auto& lock = holder->getNetworkLock();
        const auto state = lock.tryEnterWrite();

        // The results other than failed go on to apply(), and of those just entered has something
        // to release first.
        if (state == kobu::ReadWriteSpinLock::WriteState::failed)
        {
            triggerAsyncUpdate();
            return;
        }

        if (state == kobu::ReadWriteSpinLock::WriteState::entered)
            lock.exitWrite();
    }

    apply();
}

//==============================================================================
namespace
{
    struct ToolbarCreatorList
    {
        juce::SpinLock lock;
        std::map<juce::String, NodeContainer::ToolbarCreator> creators;
    };

    ToolbarCreatorList& getToolbarCreatorList()
    {
        // Built on the first call, so registration does not depend on the order in which static
        // objects are initialised.
        static ToolbarCreatorList list;
        return list;
    }
} // namespace

void NodeContainer::setToolbarCreators (std::map<juce::String, ToolbarCreator> creators)
{
    auto& list = getToolbarCreatorList();
    const juce::SpinLock::ScopedLockType sl (list.lock);
    list.creators = std::move (creators);
}

std::map<juce::String, NodeContainer::ToolbarCreator> NodeContainer::getToolbarCreators()
{
    auto& list = getToolbarCreatorList();
    const juce::SpinLock::ScopedLockType sl (list.lock);
    return list.creators;
}

// Looks for a creator under the node's exact factory path, then under the default-constructed key,
// and returns null when neither exists.
juce::Component* NodeContainer::createMacroToolbar()
{
    auto& node = getContainerNode();
    const auto path = node.getValueTree()["FactoryPath"].toString();
    ToolbarCreator creator;

    {
        // The creator is copied under the lock and called after this scope ends. juce::SpinLock is
        // not re-entrant, so a creator that asked for the list while the lock was held would wait
        // for itself.
        auto& list = getToolbarCreatorList();
        const juce::SpinLock::ScopedLockType sl (list.lock);

        if (auto it = list.creators.find (path); it != list.creators.end())
            creator = it->second;
        else if (auto fallback = list.creators.find (juce::String()); fallback != list.creators.end())
            creator = fallback->second;
    }

    return creator ? creator (node) : nullptr;
}

//==============================================================================
NodeContainer::NodeContainer() = default;

NodeContainer::~NodeContainer()
{
    // The listeners go first, so that no tree change can call back into lists that are being taken
    // down.
    nodeListener.cancel();
    parameterListener.cancel();
    nodes.clear();
    nodeReferences.clear();
    masterReference.clear();
}

bool NodeContainer::isTimingChildren() const
{
    auto* network = getContainerNode().getRootNetwork();
    return network != nullptr && network->isCpuDisplayEnabled();
}

NodeBase& NodeContainer::getContainerNode() const
{
    // The cast goes sideways from one base class to the other and succeeds just while the complete
    // node object exists. Inside the constructor or destructor of NodeContainer it would yield
    // null, so neither may call this. That is also why the node classes call initListeners() from
    // their own constructors.
    return *dynamic_cast<NodeBase*> (const_cast<NodeContainer*> (this));
}

void NodeContainer::initListeners (bool withParameterListener)
{
    auto& node = getContainerNode();
    auto tree = node.getValueTree();
    auto* um = node.getUndoManager();

    // Existing child trees are reported through the same callback. During construction the stored
    // sample rate is still 0, so the list fills without anything being prepared.
    nodeListener.setCallback (tree.getOrCreateChildWithName ("Nodes", um), kobu::valuetree::Synchronously,
                              [this] (juce::ValueTree& child, bool added) { nodeAddedOrRemoved (child, added); });

    if (withParameterListener)
        parameterListener.setCallback (tree.getOrCreateChildWithName ("Parameters", um), kobu::valuetree::Synchronously,
                                       [this] (juce::ValueTree& child, bool added) { parameterAddedOrRemoved (child, added); });
}

void NodeContainer::initFixedParameters()
{
    if (! hasFixedParameters())
        return;

    auto& node = getContainerNode();
    auto* um = node.getUndoManager();
    auto list = node.getValueTree().getOrCreateChildWithName ("Parameters", um);

    for (const auto& d : node.createInternalParameterList())
    {
        // A parameter tree that is already present, for instance from a saved network, is reused
        // with its values. Just a missing one is appended from the descriptor.
        auto tree = list.getChildWithProperty ("ID", d.descriptor.getId());

        if (! tree.isValid())
        {
            tree = d.descriptor.toValueTree();
            list.appendChild (tree, um);
        }

        Parameter::Ptr p (new Parameter (&node, tree));
        p->valueNames = d.valueNames;
        node.addParameter (p, d);
        // A fixed parameter calls the setter on its object directly, where a MacroParameter goes
        // through a holder to its connections.
        p->setDynamicParameter (new parameter::dynamic_base (d.setterObject, d.setter));
    }
}

bool NodeContainer::isPolyphonicContainer() const
{
    auto& node = getContainerNode();

    // The question climbs from parent to parent, so the outermost container asks the network and
    // an override on the way up decides for everything below it.
    if (auto* parent = dynamic_cast<NodeContainer*> (node.getParentNode()))
        return parent->isPolyphonicContainer();

    if (auto* network = node.getRootNetwork())
        return network->isPolyphonic();

    return false;
}

//==============================================================================
void NodeContainer::nodeAddedOrRemoved (juce::ValueTree child, bool wasAdded)
{
    auto& self = getContainerNode();
    auto* network = self.getRootNetwork();

    NodeBase* node = nullptr;

    if (network != nullptr)
    {
        // The network is asked for an existing node first, so a tree that moves between containers
        // keeps its node. A removal does not create one.
        node = network->getNodeForValueTree (child);

        if (node == nullptr && wasAdded)
            node = network->createFromValueTree (self.isPolyphonic() || network->isPolyphonic(), child, true);
    }

    if (node != nullptr)
    {
        // A node that is already listed ends the call, so a repeated notification neither
        // duplicates it nor prepares the container again.
        if (wasAdded)
            for (auto& n : nodes)
                if (n.get() == node)
                    return;

        int position = -1;

        if (wasAdded)
        {
            node->setParentNode (&self);
            position = self.getValueTree().getOrCreateChildWithName ("Nodes", self.getUndoManager()).indexOf (child);
        }
        else
        {
            node->setParentNode (nullptr);
        }

        {
            // The list change and the new preparation share one lock scope. Released in between,
            // the lock would let the audio thread run a child that has no specs yet.
            const ScopedNetworkWriteLock sl (network);

            if (wasAdded)
            {
                // A position at or past the end of the list appends: tree index 2 with one listed
                // child puts the node second. This happens when the list is still shorter than the
                // tree.
                if (juce::isPositiveAndBelow (position, nodes.size()))
                    nodes.insert (position, node);
                else
                    nodes.add (node);
            }
            else
            {
                // Counting down keeps the indices still to be visited valid after a removal.
                for (int i = nodes.size(); --i >= 0;)
                    if (nodes.getReference (i).get() == node)
                        nodes.remove (i);
            }

            refreshChannelLayout (self.getValueTree());
        }

        // Runs after the lock scope has closed, as in prepareAgainWithStoredSpecs().
        if (network != nullptr)
            network->runPendingCallbacks();
    }

    // The counted references follow once the list change is complete. A removed node thus leaves
    // the audio path's list before this container gives up its ownership.
    rebuildNodeReferences();
}

void NodeContainer::rebuildNodeReferences()
{
    nodeReferences.clear();

    for (auto& n : nodes)
        nodeReferences.add (n.get());
}

void NodeContainer::parameterAddedOrRemoved (juce::ValueTree child, bool wasAdded)
{
    auto& self = getContainerNode();
    auto* network = self.getRootNetwork();

    // An error from an earlier change is dropped first and raised again below if it still applies.
    if (network != nullptr)
        network->clearErrors (&self, Error::CloneChildrenDiffer);

    if (! wasAdded)
    {
        self.removeParameter (child);
        return;
    }

    // Concerns just a container placed directly in a clone container. The error is reported
    // without ending the call, so the parameter is still created.
    if (auto* parent = self.getParentNode(); parent != nullptr && network != nullptr
        && parent->getValueTree()["FactoryPath"].toString() == "container.clone")
        network->addError (&self, Error (Error::CloneChildrenDiffer, 0, 0), "A cloned container must not have any parameters of its own");

    self.addParameter (new MacroParameter (&self, child));
}

void NodeContainer::refreshChannelLayout (const juce::ValueTree& changedTree)
{
    auto& self = getContainerNode();

    try
    {
        const auto prepareAgain = [this, &self]
        {
            // A rate of 0 means that no prepare has stored specs yet, and the first one will cover
            // the current children.
            if (originalSampleRate > 0.0)
            {
                PrepareSpecs specs;
                specs.sampleRate = originalSampleRate;
                specs.blockSize = originalBlockSize;
                // The stored fields hold no channel count and no tempo syncer, so these come from
                // the node's current specs and from the network.
                specs.numChannels = self.getCurrentSpecs().numChannels;
                specs.voiceIndex = originalVoiceIndex;

                if (auto* network = self.getRootNetwork())
                    specs.tempoSyncer = &network->getTempoSyncer();

                // The children are prepared and reset for every voice, whichever voice the
                // audio thread renders meanwhile.
                const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (specs.voiceIndex);
                self.prepare (specs);
            }
        };

        // The container's own tree stands for a change of the whole layout, a direct child of its
        // "Nodes" tree for a change of that child. A tree from anywhere else is ignored.
        if (changedTree == self.getValueTree())
        {
            channelLayoutChanged (nullptr);
            prepareAgain();
        }
        else if (changedTree.getParent() == self.getValueTree().getChildWithName ("Nodes") && ! isRefreshingChannels)
        {
            auto* network = self.getRootNetwork();
            auto* child = network != nullptr ? network->getNodeForValueTree (changedTree) : nullptr;

            // Preparing a child can change its tree and lead back here. The flag blocks that
            // second entry, and the scoped setter restores it even when prepare() throws.
            const juce::ScopedValueSetter<bool> svs (isRefreshingChannels, true);
            channelLayoutChanged (child);
            prepareAgain();
        }
    }
    catch (const Error& e)
    {
        // Catches what the container's own prepare() throws, such as a wrong sample rate, so that
        // it does not unwind through the tree edit that caused the change.
        if (auto* network = self.getRootNetwork())
            network->addError (&self, e);
    }
}

void NodeContainer::prepareAgainWithStoredSpecs()
{
    if (originalBlockSize == 0 || originalSampleRate <= 0.0)
        return;

    auto* network = getContainerNode().getRootNetwork();

    {
        // The scope ends before the pending callbacks below, so this function does not hold the
        // lock while they run.
        const ScopedNetworkWriteLock sl (network);
        refreshChannelLayout (getContainerNode().getValueTree());
    }

    if (network != nullptr)
        network->runPendingCallbacks();
}

void NodeContainer::prepareContainer (PrepareSpecs specs)
{
    // Stored before the getters below are called, because they compute from these fields. With the
    // old values still in place the children would get the rate and block size of the previous
    // prepare.
    originalSampleRate = specs.sampleRate;
    originalBlockSize = specs.blockSize;
    originalVoiceIndex = specs.voiceIndex;

    auto childSpecs = specs;
    childSpecs.sampleRate = getSampleRateForChildNodes();
    childSpecs.blockSize = getBlockSizeForChildNodes();

    auto* network = getContainerNode().getRootNetwork();

    for (auto& n : nodes)
    {
        auto* child = n.get();

        if (child == nullptr)
            continue;

        // Old errors of the child are cleared before the attempt, so what remains afterwards
        // belongs to the current specs.
        if (network != nullptr)
            network->clearErrors (child, Error::numErrorCodes);

        try
        {
            child->prepare (childSpecs);
            // The reset follows a successful prepare. When prepare() throws, it is skipped and the
            // loop goes on with the next child.
            child->reset();
        }
        catch (const Error& e)
        {
            if (network != nullptr)
                network->addError (child, e);
        }
    }
}

//==============================================================================
juce::var NodeContainer::getChildAsValue (int index) const
{
    // juce::Array returns a default element for an index outside the list, here a null reference,
    // so a bad index ends in void without a check of its own.
    if (auto* n = nodes[index].get())
        return juce::var (n);

    return {};
}

int NodeContainer::indexFromValue (const juce::var& value) noexcept
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return (int) value;

    const auto fromNumber = [] (double d)
    {
        // The range is tested before the cast, as converting a double that does not fit an int is
        // undefined. The fraction is cut off: 1.9 gives 1 and -0.5 gives 0.
        return std::isfinite (d) && std::abs (d) < 2147483648.0 ? (int) d : -1;
    };

    if (value.isDouble())
        return fromNumber ((double) value);

    // A text is a place only when it is a number ("1"); any other text (a mistyped name) and
    // any other value (undefined, an object) name no place: read as 0 they would give, or
    // remove, the first child.
    if (value.isString())
    {
        const auto text = value.toString().trim();
        // The sign is set aside for the check alone and the number is read from the full text: "
        // 2.7 " gives 2 and "-1" gives -1. "1e3" is refused for its letter and a lone "." for its
        // lack of digits.
        const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;

        if (digits.isNotEmpty() && digits.containsOnly ("0123456789.") && digits.containsAnyOf ("0123456789"))
            return fromNumber (text.getDoubleValue());
    }

    return -1;
}

void NodeContainer::assign (int index, const juce::var& value)
{
    // A subscript that names no place (a negative number, a text that is no number) neither
    // moves a node to the end nor removes anything.
    if (index < 0)
        return;

    auto& self = getContainerNode();
    auto* network = self.getRootNetwork();
    // Held across the whole edit. The listener runs synchronously inside it and finds the lock
    // already taken by this thread.
    const ScopedNetworkWriteLock sl (network);
    auto* um = self.getUndoManager();

    if (auto* node = dynamic_cast<NodeBase*> (value.getObject()))
    {
        // Taking the container itself or a parent of it out of its place would drop the whole
        // branch from the network, as it can never be put back inside itself.
        if (node == &self || self.getValueTree().isAChildOf (node->getValueTree()))
            return;

        // A node of another network stays there: its tree in this one would leave it run by
        // its own network and listed by both.
        if (node->getRootNetwork() != network)
            return;

        node->setParent (juce::var (&self), index);
        return;
    }

    auto list = self.getValueTree().getOrCreateChildWithName ("Nodes", um);

    // An index past the last child removes nothing.
    if (juce::isPositiveAndBelow (index, list.getNumChildren()))
        list.removeChild (index, um);
}

juce::var NodeContainer::addContainerModulationConnection (const juce::var& parameterId, Parameter* target)
{
    auto& self = getContainerNode();

    if (target == nullptr)
        return {};

    for (int i = 0; i < self.getNumParameters(); ++i)
    {
        auto* p = self.getParameter (i);

        // The first parameter with this id decides. If it is a fixed one, which has no connections
        // of its own, the result is void.
        if (p->getId() == parameterId.toString())
        {
            if (auto* macro = dynamic_cast<MacroParameter*> (p))
                return macro->addConnectionTo (*target);

            return {};
        }
    }

    return {};
}

void NodeContainer::throwIfForeignSampleRate (const PrepareSpecs& specs) const
{
    if (auto* network = getContainerNode().getRootNetwork())
    {
        const auto networkRate = network->getCurrentSpecs().sampleRate;

        // The rates are compared as exact doubles, and just the report is cut to integers. A chain
        // at an eighth of 44100 Hz gives 5512.5, reported as 5512.
        if (specs.sampleRate != networkRate)
            Error::throwError (Error::SampleRateDiffers, (int) networkRate, (int) specs.sampleRate);
    }
}

int NodeContainer::roundToEven (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;

    // The limit keeps the result within int, so the casts below are defined.
    value = juce::jlimit (-1.0e9, 1.0e9, value);
    const auto down = std::floor (value);
    const auto fraction = value - down;

    // Works from the floor, so negative halves also go to the even side: -2.5 has floor -3 and
    // fraction 0.5, and the odd floor moves it up to -2, while -1.5 stays at its even floor -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (down, 2.0) != 0.0))
        return (int) down + 1;

    return (int) down;
}

int NodeContainer::truncate (double value) noexcept
{
    // An infinity gives 0 like NaN, whereas a large finite value such as 3e9 is limited to
    // 1000000000.
    return std::isfinite (value) ? (int) juce::jlimit (-1.0e9, 1.0e9, value) : 0;
}

int NodeContainer::parseLeadingInt (const juce::String& text) noexcept
{
    auto t = text.getCharPointer();

    while (t.isWhitespace())
        ++t;

    bool negative = false;

    if (*t == '-' || *t == '+')
    {
        negative = *t == '-';
        ++t;
    }

    juce::int64 value = 0;

    while (t.isDigit())
    {
        // Capped after each digit at one above the largest int, so a long run of digits cannot
        // overflow the 64-bit value. The extra one lets "-2147483648" come out exactly, while
        // "2147483648" is limited to 2147483647 at the end.
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (juce::int64) (*t - '0'));
        ++t;
    }

    value = negative ? -value : value;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), value);
}

bool NodeContainer::anyChildProcessesEvents() const
{
    // The list holds weak references, so an entry whose node has been deleted reads as null and is
    // passed over.
    for (auto& n : nodes)
        if (auto* child = n.get(); child != nullptr && child->isProcessingKobuEvent())
            return true;

    return false;
}

bool NodeContainer::forEachInContainer (const std::function<bool (juce::WeakReference<NodeBase>)>& f)
{
    // The container is visited before its children, and a true from the function keeps the
    // children from being visited at all.
    if (f (juce::WeakReference<NodeBase> (&getContainerNode())))
        return true;

    // A child's true result is returned at once, so the caller learns that the walk was stopped
    // and can stop its own.
    for (auto& n : nodes)
        if (auto* child = n.get(); child != nullptr && child->forEach (f))
            return true;

    return false;
}

} // namespace vantra
