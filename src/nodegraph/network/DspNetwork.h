#pragma once

#include "update/ReadWriteSpinLock.h"
#include "update/RealtimeContext.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeFactory.h"
#include "nodegraph/ScriptMethodTable.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/network/HandedParameterList.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/modulation/ParameterInitData.h"
#include "nodegraph/modulation/ParameterProperties.h"
#include "update/PooledUIUpdater.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace brel { class ExternalDataHolder; }
namespace kobu { class MainController; }

namespace vantra
{

class OpaqueNode;
class ModulationSourceNode;

/** A network of nodes: one "Network" tree and the node objects that are views of it.

    The network owns its node factories and every node it created (the node list, kept in the
    order of the tree: the root, then every node below it depth first), keeps the errors its
    nodes raise (ErrorHandler), its undo manager, its tempo source and the modulation its root
    parameters take from the hosting module. Its root node is built from the tree's "Node"
    child; a tree without one gets a "container.chain" of the network's id. Containers build
    their children from their "Nodes", so a stored tree becomes the running graph at once.

    A new network writes the missing network properties ("AllowCompilation" false,
    "AllowPolyphonic" the polyphonic flag, "CompileChannelAmount" 2, "ModulationBlockSize" 0,
    "HasTail" true, "SuspendOnSilence" false, "Version" "0.0.0"), without undo.

    The factories are asked in the order "container", "core", "math", "envelope", "routing",
    "analyse", "fx", "control", "dynamics", "filters", "jdsp", then the families the holder
    adds (Holder::addExtraFactories(), the compiled networks' "project" family).

    While the network is its holder's active network, a root parameter that is added or
    removed makes the holder follow (Holder::rootParametersChanged()): the module's attributes
    are the root parameters.

    It is also the script object "DspNetwork" (getScriptMethods()): "processBlock",
    "prepareToPlay", "create", "createAndAdd", "get", "setForwardControlsToParameters",
    "setParameterDataFromJSON", "createTest", "clear", "createFromJSON" and "undo"; a script
    reaches its nodes by subscript too, by their place in the node list or by id.

    Threads: built and edited on one thread at a time (the message or the script thread).
    prepareToPlay() holds the write side of the holder's network lock; processing (process(),
    processBlock()) takes its read side unless another thread writes (other readers share it)
    and skips the block when a writer holds it.
*/
class DspNetwork : public juce::ReferenceCountedObject,
                   public NodeBase::Holder,
                   public ScriptMethodTable::Owner,
                   private juce::Timer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspNetwork>;

    class Holder;
    class ErrorHandler;

    /** The keys held with a click that selects a node (the editor fills it from its mouse
        event; command is control on Linux and Windows).
    */
    struct SelectionModifiers
    {
        bool shift = false, command = false, ctrl = false, alt = false;
    };

    /** Told by the network after every change of the graph editor's selection. */
    struct SelectionListener
    {
        virtual ~SelectionListener() = default;
        virtual void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& selection) = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SelectionListener)
    };
    class DynamicParameterModulationProperties;

    /** One id given a copy when trees are cloned. */
    struct IdChange
    {
        juce::String oldId;
        juce::String newId;
    };

    /** The most channels and buffers processBlock() takes. */
    static constexpr int maxChannels = ProcessData::maxChannels;

    /** How deep "createFromJSON" nests nodes. */
    static constexpr int maxNodeDepth = 64;

    /** A problem of a stored node tree met while its node was made (a node that could not be
        made, a stored parameter list that differs): the node's id and the text.
    */
    struct CreationError
    {
        juce::String nodeId;
        juce::String message;
    };

    //==============================================================================
    /** A network over the tree, hosted by the holder (may be null), polyphonic or not. */
    DspNetwork (juce::ValueTree networkTree, Holder* holder, bool polyphonic = false);
    ~DspNetwork() override;

    //==============================================================================
    /** Takes ownership of a factory; factories are asked in the order they were added. */
    void addFactory (NodeFactory* factory);

    const juce::OwnedArray<NodeFactory>& getFactories() const noexcept  { return factories; }

    /** The node of a node tree: unless forced, the existing node of the tree's "ID";
        otherwise a new one from the factories (its "Nodes" children first, a child that gives
        none reported and skipped), the polyphonic variant when the network is polyphonic and
        it is asked for. A new node gets a unique id, joins the node list and is prepared at
        once when the network has been prepared. None, and the error text set, for an
        unknown path.
    */
    NodeBase* createFromValueTree (bool polyphonicVariant, const juce::ValueTree& nodeTree, bool forceCreate = false);

    /** The text of the last failed creation, empty after a successful one. */
    const juce::String& getLastCreationError() const noexcept   { return lastCreationError; }

    /** Every node that could not be made, in the order met: a child ("Error at node `<parent
        id>`:  \n> Can't create node with factory path `<path>`"; its siblings were built) or
        the root node ("Can't create the root node `<id>`:  \n> " and the factory's text).
    */
    const juce::Array<CreationError>& getCreationErrors() const noexcept { return creationErrors; }

    /** Every node whose stored parameter list differs from its definitions, with the text of
        its error 8 (NodeBase::createParameters()), in the order met. The nodes were built and
        their lists completed. The error handler's entry goes with the node's first
        preparation (a container clears its children's errors before it prepares them); this
        list keeps the difference for a check of the network.
    */
    const juce::Array<CreationError>& getParameterListErrors() const noexcept { return parameterListErrors; }

    /** Adds a node to getParameterListErrors(). */
    void addParameterListError (const juce::String& nodeId, const juce::String& message);

    /** "create": the node of that id, or a new one of the path (an empty id becomes a free
        id from the node type's name: the part after the path's first ".", or the whole path
        without one). None for an unknown path.
    */
    NodeBase* create (const juce::String& path, juce::String id);

    /** The nodes of the node list that belong to the graph: the root node and every node
        whose tree lies below the root node's tree, in list order; none without a root.
    */
    juce::Array<juce::WeakReference<NodeBase>> getListOfUsedNodes() const;

    /** "createAndAdd": create(), then moves the node into the parent (appended). */
    NodeBase* createAndAdd (const juce::String& path, const juce::String& id, const juce::var& parent);

    /** "createFromJSON": a node and its "Nodes" from a JSON description; false for data that
        is no object, void when a node could not be made (the nodes made so far stay).

        The three script methods that make nodes ("create", "createAndAdd", "createFromJSON")
        report a node that could not be made through the holder
        (Holder::reportNodeCreationFailure()); the script goes on.
    */
    juce::var createFromJSON (const juce::var& data, const juce::var& parent);

    /** "clear": empties the root's "Nodes" and "Parameters", and/or deletes the nodes whose
        tree is not in a network tree. Each node leaves the node list and is deleted under the
        message manager's lock, so that the graph editor never reads or paints a node while it
        goes: the calling thread takes the lock unless it holds it already (the message
        thread). The audio thread (a script's MIDI callback may clear its network) neither
        waits, nor allocates, nor frees, nor touches the node list: it sets one atomic flag, and
        the message thread deletes the nodes that are unused by then at its next poll; a
        thread asked to stop while it waits for the lock leaves its nodes to the message
        thread the same way. (Emptying the tree is a tree edit on the calling thread.)
    */
    void clear (bool removeNodesFromSignalChain, bool removeUnusedNodes);

    /** Drops the node of that id from the node list when its tree is no longer part of the
        network's tree (a node taken out of the graph); true when it was dropped. The root is
        never dropped.
    */
    bool deleteIfUnused (const juce::String& id);

    //==============================================================================
    int getNumNodes() const noexcept                            { return nodes.size(); }
    NodeBase* getNode (int index) const noexcept                { return nodes[index].get(); }

    /** A node value as it is; the network's id: the root; else the node of that "ID" (in the
        current node holder's list while one is set, like getNodeWithId()); void when there is
        none.
    */
    juce::var get (const juce::var& idOrNode) const;

    /** The node of that "ID", or none (an empty id finds nothing). While a node holder is
        current, its list is searched instead of the network's.
    */
    NodeBase* getNodeWithId (const juce::String& id) const;

    /** The node whose tree this is, or none; searched like getNodeWithId(). */
    NodeBase* getNodeForValueTree (const juce::ValueTree& tree) const;

    //==============================================================================
    /** The holder that collects the nodes made from now on instead of the network (a preview
        of a node that must not join the graph); null for none. The created nodes keep the ids
        their trees give them.
    */
    void setCurrentNodeHolder (NodeBase::Holder* holder)        { currentNodeHolder = holder; }
    NodeBase::Holder* getCurrentNodeHolder() const noexcept     { return currentNodeHolder.get(); }

    /** Makes a holder current for its lifetime and then the one before it again. */
    struct ScopedNodeHolder
    {
        ScopedNodeHolder (DspNetwork& n, NodeBase::Holder* holder)
            : network (n), previous (n.getCurrentNodeHolder())
        {
            network.setCurrentNodeHolder (holder);
        }

        ~ScopedNodeHolder()                                     { network.setCurrentNodeHolder (previous.get()); }

        DspNetwork& network;
        juce::WeakReference<NodeBase::Holder> previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedNodeHolder)
    };

    /** A node value as it is, a node id as its node; void otherwise. */
    juce::var resolveNodeVar (const juce::var& v) const;

    /** The modulation source nodes of the graph (the root and the nodes inside its tree). */
    juce::Array<juce::WeakReference<NodeBase>> getModulationSourceList() const;

    /** The nodes whose "FactoryPath" is the path ("family.id"), in the order of the node list.
        Without includeAll, only the root node and nodes whose tree lies inside the root
        node's tree are taken (nodes that exist but are not part of the graph are skipped).
    */
    juce::Array<juce::WeakReference<NodeBase>> findNodesByPath (const juce::String& path, bool includeAll) const;

    //==============================================================================
    /** An id that no node has and that usedIds does not hold: the id itself when it is free
        (or while there is no root), else its base followed by the next free number (its
        trailing number plus 1, 2, ...); a new id is added to usedIds.
    */
    juce::String makeUniqueId (const juce::String& id, juce::StringArray& usedIds) const;

    /** A copy of the tree without "Automated" marks, every node whose id is taken renamed
        (each rename appended to changes); with followReferences, the copy's references follow
        every change in the list.
    */
    juce::ValueTree cloneValueTreeWithNewIds (const juce::ValueTree& tree, juce::Array<IdChange>& changes, bool followReferences) const;

    /** Rewrites the references to a node id inside the tree ("NodeId" of connections, switch
        and modulation targets, the "Value" of "Connection" properties); the node's own "ID"
        is the caller's.
    */
    static void changeNodeId (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um);

    //==============================================================================
    /** Runs the pending callbacks; then, for a sample rate above 0, stores the rate and the
        block size (truncated, and lowered to the modulation block size while the root
        parameters take modulation in slices of it:
        DynamicParameterModulationProperties::getBlockSizeToUse()), prepares the root node,
        runs the pending callbacks again and resets the root (under the write side of the
        holder's network lock). Node errors go to the error handler. A rate of 0 or less ends
        the call after the pending callbacks: the network keeps its specs and its prepared
        state.
    */
    void prepareToPlay (double sampleRate, double blockSize);

    /** The channel count the network processes (taken by the next prepare). */
    void setNumChannels (int numChannels) noexcept              { currentSpecs.numChannels = numChannels; }

    const PrepareSpecs& getCurrentSpecs() const noexcept        { return currentSpecs; }

    /** True once prepareToPlay ran with a channel count, sample rate and block size. */
    bool isPrepared() const noexcept                            { return prepared.load(); }

    /** How often prepareToPlay ran. */
    int getNumPrepareCalls() const noexcept                     { return numPrepareCalls; }

    /** Processes a block through the root node, in place: nothing while the network is not
        prepared or holds errors, and nothing (false) when another thread holds the write side
        of the holder's lock. Never waits, never allocates. A block longer than prepared or
        with more channels than prepared is not processed either.
    */
    bool process (ProcessData& data) noexcept KOBU_NONBLOCKING;

    /** Keeps a value that the calling thread sends to a parameter of the network (the root's
        or one of a node inside) while the audio thread renders the network, for that thread to
        give it to the parameter when it next renders (takeHandedValues()), so that no other
        thread writes the state of a node while it renders. False when the value is to be sent
        at once: the caller is a registered audio thread, no audio runs, the network is not
        prepared, or the value is not a finite number. A value sent at once replaces one that
        still waits, so that the older one never comes back after it.
    */
    bool handParameterValue (Parameter& p, double value);

    /** Sends the parameters the values that other threads set while the audio thread
        rendered the network. process() does it first; a host that renders the root node itself
        calls it before. The caller holds the read side of the holder's lock (the audio thread)
        or keeps the audio thread out. Never allocates or waits.
    */
    void takeHandedValues() noexcept KOBU_NONBLOCKING;

    /** "processBlock": one buffer per channel. Fails (the script error) for more than 16
        buffers ("Too many buffers"), buffers of different sizes ("Buffer mismatch") or a
        block longer than prepared ("Buffer too long"), processing nothing.
    */
    juce::Result processBlock (float* const* buffers, const int* bufferSizes, int numBuffers);

    //==============================================================================
    ErrorHandler& getErrorHandler() noexcept                    { return *errorHandler; }
    const ErrorHandler& getErrorHandler() const noexcept        { return *errorHandler; }

    /** Records an error of a node. */
    void addError (NodeBase* node, const Error& e, const juce::String& message = {});

    /** Drops the errors of a node: one code, or with Error::numErrorCodes all but codes 14
        and 17.
    */
    void clearErrors (NodeBase* node, int code);

    /** The errors a node raised (all nodes for null). */
    juce::Array<Error> getErrors (const NodeBase* node) const;

    //==============================================================================
    /** Selects a node as a click in the graph editor does: with a modifier held nothing
        happens when a container above the node is selected; a click on the only selected node
        (or a null node while one is selected) clears the selection; else shift adds, command
        toggles, and a plain click selects the node alone.
    */
    void addToSelection (NodeBase* node, SelectionModifiers mods);

    bool isSelected (const NodeBase* node) const;

    /** Removes a node from the selection. */
    void deselect (const NodeBase* node);

    /** Empties the selection. */
    void deselectAll();

    /** Makes the nodes the whole selection, in this order (the lasso's result): no node is
        left out for a selected container above it; one change message.
    */
    void setSelection (const juce::Array<juce::WeakReference<NodeBase>>& nodes);

    const juce::Array<juce::WeakReference<NodeBase>>& getSelection() const noexcept { return selection; }

    void addSelectionListener (SelectionListener* l)            { selectionListeners.addIfNotAlreadyThere (l); }
    void removeSelectionListener (SelectionListener* l)         { selectionListeners.removeAllInstancesOf (l); }

    //==============================================================================
    juce::ValueTree getValueTree() const                        { return networkTree; }
    juce::ValueTree getRootTree() const                         { return networkTree.getChildWithName ("Node"); }

    /** The network's id, the tree's "ID" when the network was made. */
    const juce::String& getId() const noexcept                  { return networkId; }

    /** The undo manager while undo is on and no undo or redo runs; otherwise none. */
    juce::UndoManager* getUndoManager() noexcept;

    /** Switches recording of edits on or off (off for a new network). */
    void setUndoEnabled (bool shouldBeEnabled);
    bool isUndoEnabled() const noexcept                         { return undoEnabled; }

    /** True while the undo manager undoes or redoes (edits then go without it). */
    bool isPerformingUndoRedo() const noexcept                  { return undoManager.isPerformingUndoRedo(); }

    /** "undo": undoes the last transaction; false while undo is off. */
    bool undo();

    bool isPolyphonic() const noexcept                          { return polyphonic; }

    /** The signal display of the graph editor: while it is on, containers measure the levels
        of the signal that passes them (NodeBase::getSignalLevel()) and the editor draws moving
        markers on their cables. Off at first; any thread.
    */
    void setSignalDisplayEnabled (bool shouldBeEnabled) noexcept { signalDisplay.store (shouldBeEnabled, std::memory_order_relaxed); }
    bool isSignalDisplayEnabled() const noexcept                { return signalDisplay.load (std::memory_order_relaxed); }

    /** The CPU display of the graph editor (the network toolbar's "profile" button): while
        it is on, the containers time each child's block (NodeBase::getLastProcessingTime())
        and the node headers show the share of the block's duration that it took.
    */
    void setCpuDisplayEnabled (bool shouldBeEnabled) noexcept   { cpuDisplay.store (shouldBeEnabled, std::memory_order_relaxed); }
    bool isCpuDisplayEnabled() const noexcept                   { return cpuDisplay.load (std::memory_order_relaxed); }
    Holder* getHolder() const noexcept                          { return holder.get(); }

    /** The complex data the nodes take their data slots from (tables, slider packs, audio
        files, filters, display buffers): the holder's (Holder::getNetworkDataHolder(), the
        hosting module when it holds complex data), taken when the network is made. None
        without one; the nodes then use their own objects.
    */
    brel::ExternalDataHolder* getDataHolder() const noexcept    { return dataHolder.get(); }

    /** Set by the graph editor while it shows a node other than the root as its root. */
    void setShowingSubRoot (bool isShowing) noexcept            { showingSubRoot = isShowing; }
    bool isShowingSubRoot() const noexcept                      { return showingSubRoot; }

    /** True when the network was made with a holder (which may be gone now). */
    bool hadHolder() const noexcept                             { return createdWithHolder; }

    bool hasTail() const                                        { return hasTailValue.get(); }
    bool isSuspendedOnSilence() const                           { return suspendOnSilenceValue.get(); }

    void setForwardControlsToParameters (bool shouldForward) noexcept { forwardControls = shouldForward; }
    bool isForwardingControlsToParameters() const noexcept      { return forwardControls; }

    /** "setParameterDataFromJSON": sets "Value" of the parameters named "node.parameter". */
    bool setParameterDataFromJSON (const juce::var& data);

    DynamicParameterModulationProperties& getModulationProperties() noexcept { return *modulationProperties; }
    const DynamicParameterModulationProperties& getModulationProperties() const noexcept { return *modulationProperties; }

    ScriptMethodTable& getScriptMethods() noexcept override     { return scriptMethods; }

    /** Scripts index a network by the place of a node in the node list (`network[1]`) or by a
        node's id (`network["gain"]`).
    */
    bool isIndexable() const noexcept override                  { return true; }

    /** The place in the node list of the first node whose "ID" is the text; a number, or a
        text that no node has as its id but that is a number, as that number (truncated); -1
        (no node) for any other text and for a value that is neither a number nor a text
        (undefined, an object).
    */
    int getElementIndex (const juce::var& subscript) const override;

    /** The node at that place of the node list, void outside it. */
    juce::var getElement (int index) const override;

    /** A script cannot put anything into a network's node list: nothing happens. */
    void setElement (int, const juce::var&) override            {}

    /** The script debugger shows a network as a "DspNetwork" whose value is its id. */
    juce::String getDebugName() const override                  { return "DspNetwork"; }
    juce::String getDebugValue() const override                 { return networkTree["ID"].toString(); }

    //==============================================================================
    /** The root node's parameters as the hosting module's parameters. */
    struct NetworkParameterHandler
    {
        explicit NetworkParameterHandler (DspNetwork& n);

        int getNumParameters() const;
        juce::Identifier getParameterId (int index) const;
        int getParameterIndex (const juce::Identifier& id) const;

        /** Sends the value through the parameter's dynamic parameter (the tree is not written),
            and to the module's modulation target of the parameter's slot, which starts from
            it. Any thread, the audio thread among them (a MIDI-learned controller): it never
            waits for the network's lock; while another thread writes (prepares or rebuilds
            the network), the slot's value waits, the latest one, and the message thread
            hands it over.
        */
        void setParameter (int index, float value);
        float getParameter (int index) const;

        /** Withdraws the slot values that wait for the message thread. */
        void cancelPendingStartValues() noexcept            { startValueRelay.cancelPendingUpdate(); }

        DspNetwork& network;

    private:
        /** Tells the module's target of the parameter's slot its new value; false when a
            writer holds the network's lock and waiting was not allowed.
        */
        bool sendStartValue (int index, float value, bool mayWait);

        struct StartValueRelay : public kobu::LockfreeAsyncUpdater
        {
            explicit StartValueRelay (NetworkParameterHandler& h) : handler (h) {}
            void handleAsyncUpdate() override;
            NetworkParameterHandler& handler;
        };

        /** Per root parameter that can have a slot: the value set last, and whether it waits
            for the message thread.
        */
        std::array<std::atomic<float>, modulation::ParameterProperties::numStreamedParameters> latestStartValues;
        std::array<std::atomic<bool>, modulation::ParameterProperties::numStreamedParameters> startValuePending;
        StartValueRelay startValueRelay { *this };

        JUCE_DECLARE_NON_COPYABLE (NetworkParameterHandler)
    };

    NetworkParameterHandler& getParameterHandler() noexcept     { return parameterHandler; }

    //==============================================================================
    /** Appends a callback that runPendingCallbacks() calls until it returns true (work that
        must wait for other nodes, such as connections to nodes that are not created yet).
    */
    void addPendingCallback (std::function<bool()> callback)   { pendingCallbacks.add (std::move (callback)); }

    /** Calls the pending callbacks in order and drops each one that returns true. Runs after
        the network is built, when it is prepared and after container changes.
    */
    void runPendingCallbacks();

    int getNumPendingCallbacks() const noexcept                 { return pendingCallbacks.size(); }

    /** Applies at once the set-up changes that the network's containers handed over to the
        message thread because a node drove them while the network was processed (a block size,
        an oversampling factor, the number of clones: NodeContainer::SetupChange). A tool that
        renders on its message thread calls it between blocks, so that such a change takes
        effect from the next block, as the product's message thread applies it. Call it on a
        thread that may wait for the write side of the holder's lock, never while the network
        is processed.
    */
    void applyPendingSetupChanges();

    /** The tempo source that the network's timing nodes register with. */
    brel::Types::DllBoundaryTempoSyncer& getTempoSyncer() noexcept { return tempoSyncer; }

    /** The modulation slot that the network's "public_mod" node writes (through the tempo
        source in the specs); whoever offers the network's modulation reads and clears it.
    */
    routing::PublicModSlot& getPublicModSlot() noexcept         { return publicModSlot; }

    /** The holder of the network's local cable manager (made by the first local cable). */
    juce::var& getLocalCableManager() noexcept                  { return localCableManager; }

private:
    friend class NodeBase;

    void registerScriptMethods();
    void addFactories();
    void writeNetworkDefaults();
    void sortNodeList();
    void nodeTreeRemoved (juce::ValueTree& child);
    void rootIdChanged (const juce::var& newId);
    NodeBase* createNode (bool polyphonicVariant, const juce::ValueTree& nodeTree, bool forceCreate, juce::StringArray& usedIds);
    void reportCreationFailure (const juce::ValueTree& parentTree, const juce::ValueTree& failedChild);

    /** A script asked for a node of the path that could not be made: the holder tells the
        developer why (the last creation error), and the script goes on.
    */
    void reportScriptCreationFailure (const juce::String& path);
    void reportRefusedTempoListeners();

    /** Takes a node out of the node list and lets it go, under the message manager's lock
        (see clear()).
    */
    void deleteUnderMessageLock (NodeBase* node);

    /** True on a thread that the main controller runs audio on. Wait-free. */
    bool isOnAudioThread() const noexcept;

    /** Deletes every node of the list (but the root) whose tree is not in a network tree, each
        under the message manager's lock (deleteUnderMessageLock()): what a clear does, and, on
        the message thread, what a clear on a thread that could not take the lock asked for.
    */
    void releaseUnusedNodes();

    /** The hand-over of a clear to the message thread: the trigger is one atomic flag (it
        neither locks, nor allocates, nor posts a message), and a message-thread timer polls it.
    */
    struct UnusedNodeRelease : public kobu::LockfreeAsyncUpdater
    {
        explicit UnusedNodeRelease (DspNetwork& n) : network (n) {}
        void handleAsyncUpdate() override      { network.releaseUnusedNodes(); }
        DspNetwork& network;
    };

    juce::var createFromJSONAtDepth (const juce::var& data, const juce::var& parent, int depth);
    void timerCallback() override;

    juce::ValueTree networkTree;

    void sendSelectionChange();
    juce::Array<juce::WeakReference<NodeBase>> selection;
    juce::Array<juce::WeakReference<SelectionListener>> selectionListeners;
    juce::String networkId;
    juce::UndoManager undoManager;
    bool undoEnabled = false;
    juce::WeakReference<Holder> holder;
    juce::WeakReference<brel::ExternalDataHolder> dataHolder;
    juce::WeakReference<NodeBase::Holder> currentNodeHolder;
    bool createdWithHolder = false;
    const bool polyphonic;
    bool forwardControls = true;
    bool showingSubRoot = false;
    brel::Types::DllBoundaryTempoSyncer tempoSyncer;
    routing::PublicModSlot publicModSlot;
    juce::var localCableManager;

    juce::CachedValue<bool> hasTailValue, suspendOnSilenceValue;

    juce::OwnedArray<NodeFactory> factories;
    juce::String lastCreationError;
    juce::Array<CreationError> creationErrors;
    juce::Array<CreationError> parameterListErrors;
    bool loading = false;

    PrepareSpecs currentSpecs;
    std::atomic<bool> prepared { false };
    std::atomic<bool> signalDisplay { false };
    std::atomic<bool> cpuDisplay { false };
    int numPrepareCalls = 0;
    std::unique_ptr<ErrorHandler> errorHandler;
    juce::Array<std::function<bool()>> pendingCallbacks;

    kobu::valuetree::PropertyListener rootIdListener;
    kobu::valuetree::RecursiveTypedChildListener nodeListListener;
    kobu::valuetree::ChildListener rootParameterListener;
    std::array<float*, maxChannels> channelPointers {};

    NetworkParameterHandler parameterHandler { *this };

    // Parameter values that other threads set while the audio thread renders the network.
    HandedParameterList handedValues { [this] { return getHolderLock(); } };
    kobu::ReadWriteSpinLock* getHolderLock() noexcept;
    std::unique_ptr<DynamicParameterModulationProperties> modulationProperties;
    ScriptMethodTable scriptMethods { "DspNetwork", 2 };

    // Last, so that its poll stops before anything else of the network goes.
    UnusedNodeRelease unusedNodeRelease { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetwork)
    JUCE_DECLARE_NON_COPYABLE (DspNetwork)
};

} // namespace vantra

#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/network/DspNetworkHolder.h"
