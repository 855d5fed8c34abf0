#pragma once

#include "update/PooledUIUpdater.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/network/ConnectionSourceManager.h"
#include "nodegraph/parameter/dynamic_base_holder.h"

#include <functional>
#include <map>

namespace juce { class Component; }

namespace vantra
{

/** What every container node of the "container" family shares with the node it is part of
    (a container is a NodeBase and a NodeContainer at once).

    The container keeps its child list in step with the "Nodes" child of its tree: a child
    tree that is added there becomes a child node (created by the network when it has none
    for the tree yet) at the tree's position, a removed one leaves the list. Once the
    container has been prepared, every change of the list prepares it again with the stored
    specs, under the write side of the holder's network lock, so that processing never meets
    a half-changed list or an unprepared child. It keeps container parameters (MacroParameter)
    in step with its "Parameters" child in the same way.

    The audio path walks the child list (weak references, processing order) without locking
    and without allocating.

    Threads: list and parameter changes run synchronously on the thread that edits the tree.
*/
class NodeContainer
{
public:
    /** A container parameter: a parameter of the container whose value goes, through its
        holder, to the targets in its "Connections" (scaled into each target's range).
    */
    class MacroParameter : public Parameter,
                           public ConnectionSourceManager
    {
    public:
        MacroParameter (NodeBase* container, const juce::ValueTree& parameterTree);
        ~MacroParameter() override;

        /** Installs the holder as the dynamic parameter and the given one as its target. */
        void setDynamicParameter (parameter::dynamic_base::Ptr newParameter) override;

        /** Builds the target of the current connections and hands it to the holder. */
        void rebuildCallback() override;

        /** A new range of the parameter builds the target again (the range of the chain that
            scales into the targets); the targets keep their own ranges.
        */
        void rangeChanged() override                        { rebuildCallback(); }

        parameter::dynamic_base_holder* getCallbackHolder() const noexcept { return callbackHolder.get(); }

    private:
        juce::ReferenceCountedObjectPtr<parameter::dynamic_base_holder> callbackHolder;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroParameter)
    };

    /** Holds the write side of the network holder's lock for its lifetime, so that the audio
        thread skips the network's blocks meanwhile: unless the network has no holder, the
        lock is switched off or the calling thread holds it already. With onlyOncePrepared
        set, a network that was never prepared takes no lock (nothing processes it yet).
    */
    class ScopedNetworkWriteLock
    {
    public:
        ScopedNetworkWriteLock (DspNetwork* network, bool onlyOncePrepared = true);
        ~ScopedNetworkWriteLock();

    private:
        kobu::ReadWriteSpinLock* lock = nullptr;
        kobu::ReadWriteSpinLock::WriteState state = kobu::ReadWriteSpinLock::WriteState::passedDisabled;

        JUCE_DECLARE_NON_COPYABLE (ScopedNetworkWriteLock)
    };

    /** A change of a container's set-up made by one of its parameters (a block size, an
        oversampling factor or design, the number of active clones or the way they share the
        audio), which prepares children again, allocates or writes the tree, and so needs a
        thread that can wait for the write side of the holder's network lock.

        A parameter callback runs on whichever thread sets the parameter, the audio thread
        among them (a modulation source of the network drives it while the network is
        processed). A thread that reads the network can never take the write side, and the
        audio thread must neither wait nor prepare: when the calling thread cannot take the
        write side at once (it reads, or another thread reads or writes), the change is handed
        over to the message thread, which applies it there; otherwise it is applied at once.
        The hand-over neither locks nor allocates. The change keeps its latest values in
        atomic slots of its container, so the message thread applies the latest one, and takes
        the locks it needs itself; until it is applied the container keeps the set-up that its
        children are prepared for.
    */
    class SetupChange : private kobu::LockfreeAsyncUpdater
    {
    public:
        explicit SetupChange (std::function<void()> applyChange) : apply (std::move (applyChange)) {}
        ~SetupChange() override                             { cancelPendingUpdate(); }

        /** Applies the change now or hands it over to the message thread (see above). */
        void request (DspNetwork* network);

        /** True while a handed-over change waits for the message thread. */
        bool isPending() const noexcept                     { return isUpdatePending(); }

        /** Applies a handed-over change at once instead of on the message thread's next turn.
            Call it on a thread that may wait for the write side of the holder's lock and is
            not inside the network's processing (a tool that renders on its message thread,
            between two blocks).
        */
        void applyIfPending()
        {
            if (isUpdatePending())
            {
                cancelPendingUpdate();
                apply();
            }
        }

    private:
        void handleAsyncUpdate() override                   { apply(); }

        std::function<void()> apply;

        JUCE_DECLARE_NON_COPYABLE (SetupChange)
    };

    /** Makes the editor's toolbar of a container type (the interface side registers one per
        factory path; the engine makes no components).
    */
    using ToolbarCreator = std::function<juce::Component* (NodeBase& container)>;

    NodeContainer();
    virtual ~NodeContainer();

    //==============================================================================
    /** Attaches the child listener (which builds the child list from the trees present) and,
        when asked, the container-parameter listener.
    */
    void initListeners (bool withParameterListener = true);

    /** Creates the fixed parameters of a container type that has them. */
    void initFixedParameters();

    /** Stores the specs and prepares and resets every child with the child specs; an error
        of a child is stored for it and the others are still prepared.
    */
    void prepareContainer (PrepareSpecs specs);

    /** Prepares the container again with its stored specs after its children changed (once
        it has been prepared); an error is stored for the container.
    */
    void refreshChannelLayout (const juce::ValueTree& changedTree);

    /** Prepares the container node again with its stored specs (the sample rate, block size
        and voice index of its last prepareContainer(), the channel count of its last specs),
        under the write side of the holder's network lock once the network has been
        prepared, and then runs the network's pending callbacks. Does nothing before the first
        prepare. An error is stored for the container, as a change of the child list stores
        it; the containers call this when their bypass state or a setting changes the specs
        they hand their children.
    */
    void prepareAgainWithStoredSpecs();

    //==============================================================================
    /** Applies the set-up changes of this container that wait for the message thread
        (SetupChange::applyIfPending()); the containers whose parameters change their set-up
        override it.
    */
    virtual void applyPendingSetupChanges()                 {}

    virtual bool hasFixedParameters() const                 { return false; }

    /** True for a container whose bypass a connection may switch (the soft-bypass one). */
    virtual bool hasSoftBypass() const                      { return false; }

    virtual juce::uint32 getContainerColour() const         { return 0xff949494; }

    /** The editor's toolbar for the container (in place of the container-parameter toolbar):
        a new component from the creator registered for the container's factory path, or null
        when none is registered. Call on the message thread.
    */
    virtual juce::Component* createMacroToolbar();

    /** Replaces the toolbar creators (by factory path, "container.clone"); the interface side
        registers them at start-up. Any thread.
    */
    static void setToolbarCreators (std::map<juce::String, ToolbarCreator> creators);

    /** A copy of the registered toolbar creators. Any thread. */
    static std::map<juce::String, ToolbarCreator> getToolbarCreators();

    /** The parent container's answer, else the network's polyphony. */
    virtual bool isPolyphonicContainer() const;

    virtual int getBlockSizeForChildNodes() const           { return originalBlockSize; }
    virtual double getSampleRateForChildNodes() const       { return originalSampleRate; }

    virtual void channelLayoutChanged (NodeBase* changedChildOrNull) { juce::ignoreUnused (changedChildOrNull); }

    //==============================================================================
    /** The children in processing order (the audio path's list). */
    const juce::Array<juce::WeakReference<NodeBase>>& getNodeList() const noexcept { return nodes; }

    /** The children, counted. */
    const NodeBase::List& getChildNodeReferences() const noexcept { return nodeReferences; }

    /** `container[index]` in a script: the child at the index; void outside the list. */
    juce::var getChildAsValue (int index) const;

    /** The index that a script subscript names: a number or a text of one as a whole number;
        -1 for a number that is not finite or does not fit, for any other text and for any
        other value.
    */
    static int indexFromValue (const juce::var& value) noexcept;

    /** `container[index] = value` in a script, with the node's undo manager and the write side
        of the network's lock held: a node moves to that place of the container's children
        (its connections kept); any other value removes the child at the index. A node that is
        the container itself or one of its parents, or a node of another network, stays where it
        is (a container cannot hold itself). A negative index changes nothing; one beyond the
        children puts the node last.
    */
    void assign (int index, const juce::var& value);

    /** Connects the container parameter of that id to the target; void when there is none. */
    juce::var addContainerModulationConnection (const juce::var& parameterId, Parameter* target);

    /** Throws error 7 ("Samplerate mismatch": the network's rate expected, the specs' rate
        actual, both as integers) when the specs carry another rate than the network's last
        prepare: a container that must run at the network's own rate, placed inside one that
        resamples.
    */
    void throwIfForeignSampleRate (const PrepareSpecs& specs) const;

    /** The nearest integer, halves to the even one (2.5 gives 2, 3.5 gives 4): how the
        containers read the stepped values of their fixed parameters.
    */
    static int roundToEven (double value) noexcept;

    /** The value truncated towards zero (0 for NaN, huge values clamped): how the containers
        read the integer part of a parameter value.
    */
    static int truncate (double value) noexcept;

    /** The integer at the start of a text, read leniently: leading white space skipped, an
        optional sign, then the digits up to the first other character; 0 without digits
        (values beyond the int range are clamped). "256 abc" gives 256, "+32" 32, "abc" 0.
    */
    static int parseLeadingInt (const juce::String& text) noexcept;

    /** True when a child processes events (the containers' own answer by default). */
    bool anyChildProcessesEvents() const;

    /** The container walk: the container, then every child's forEach, stopping at true. */
    bool forEachInContainer (const std::function<bool (juce::WeakReference<NodeBase>)>& f);

    /** The node this container is part of. */
    NodeBase& getContainerNode() const;

    /** True while the network shows CPU usage (DspNetwork::isCpuDisplayEnabled()): the
        containers then time each child's block.
    */
    bool isTimingChildren() const;

    /** Runs a child's block and, when timed, stores the time it took as the child's last
        processing time (NodeBase::setLastProcessingTime()). A child that runs in pieces of a
        block (fixed or dynamic block containers) keeps the time of its last piece, which is
        measured against the piece size it was prepared for.
    */
    static void processChild (NodeBase& child, ProcessData& data, bool timed)
    {
        if (! timed)
        {
            child.process (data);
            return;
        }

        const auto start = juce::Time::getMillisecondCounterHiRes();
        child.process (data);
        child.setLastProcessingTime (juce::Time::getMillisecondCounterHiRes() - start);
    }

    /** Raised by the graph editor on the container it shows as its root while it builds and
        lays out its boxes: the root's box then shows its children and its header offers the
        parameter button even when the container is locked.
    */
    void setLayoutFlag (bool shouldBeRaised) noexcept       { layoutFlag = shouldBeRaised; }
    bool isLayoutFlagRaised() const noexcept                { return layoutFlag; }

protected:
    juce::Array<juce::WeakReference<NodeBase>> nodes;
    NodeBase::List nodeReferences;
    double originalSampleRate = 0.0;
    int originalBlockSize = 0;
    const brel::Types::PolyHandler* originalVoiceIndex = nullptr;

private:
    void nodeAddedOrRemoved (juce::ValueTree child, bool wasAdded);
    void parameterAddedOrRemoved (juce::ValueTree child, bool wasAdded);
    void rebuildNodeReferences();

    kobu::valuetree::ChildListener nodeListener, parameterListener;
    bool isRefreshingChannels = false;
    bool layoutFlag = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeContainer)
    JUCE_DECLARE_NON_COPYABLE (NodeContainer)
};

} // namespace vantra
