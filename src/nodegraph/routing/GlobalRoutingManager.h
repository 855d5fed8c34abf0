#pragma once

#include "update/LambdaBroadcaster.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/network/RuntimeTarget.h"
#include "nodegraph/routing/EventDataStorage.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace juce
{
class Component;
}

namespace kobu
{
class MainController;

/** What receives error texts of a connection that runs on its own (the OSC connection):
    the script that opened it, for example. Held weakly by whoever reports.
*/
class WeakErrorHandler
{
public:
    virtual ~WeakErrorHandler() = default;

    /** Receives one error text; may be called from any thread. */
    virtual void handleErrorMessage (const juce::String& message) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (WeakErrorHandler)
};
}

namespace vantra
{
class NodeBase;
}

namespace vantra
{
struct OSCConnectionData;
}

namespace vantra::routing
{

class KobuOSCReceiver;
class KobuOSCSender;

/** The one place per instance where named connections across modules, networks and scripts
    live: global cables (a normalised value and a data block with any number of targets),
    signal slots (an audio bus with one sending node and any number of receiving nodes) and
    the event data table (values stored per note event id and slot).

    There is one manager per main controller, made by its first user (getOrCreate) and shared
    by reference count; the controller keeps a reference for its whole life.

    Threads: slots are made, connected and removed on the message thread or the script thread.
    Cable values are sent from any thread; a cable's target list is copied on every change
    and swapped in under the short write side of the cable's lock, so a thread that walks
    the list never sees it change under it. The event table is read and written with plain
    accesses, fit for the audio thread.

    The OSC connection (connectToOSC()) makes cables whose id begins with "/" reachable from
    other programs: a receiver bound to the connection's "SourceURL" and "SourcePort" sets
    them, a sender sends their values to "TargetURL" and "TargetPort" from a thread of its
    own.
*/
class GlobalRoutingManager : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GlobalRoutingManager>;

    //==============================================================================
    /** A named slot of one of the two kinds. Its lock guards a cable's target list and a
        signal's node references and buffer.
    */
    class SlotBase : public juce::ReferenceCountedObject
    {
    public:
        enum class SlotType : int
        {
            Cable = 0,
            Signal = 1
        };

        using Ptr = juce::ReferenceCountedObjectPtr<SlotBase>;

        SlotBase (const juce::String& slotId, SlotType slotType) : id (slotId), type (slotType) {}
        ~SlotBase() override = default;

        /** Drops dead references; true when nothing uses the slot any more. */
        virtual bool cleanup() = 0;

        virtual bool isConnected() const = 0;

        const juce::String id;
        const SlotType type;
        kobu::ReadWriteSpinLock lock;

        JUCE_DECLARE_NON_COPYABLE (SlotBase)
    };

    using SlotType = SlotBase::SlotType;

    //==============================================================================
    /** Something that uses a slot and that a list of the slot's users can name and select. */
    class SelectableTargetBase
    {
    public:
        virtual ~SelectableTargetBase()                     { masterReference.clear(); }

        /** The text that names the target in lists. */
        virtual juce::String getTargetId() const = 0;

        /** Shows the target in the editor below the root component (nothing by default). */
        virtual void selectCallback (juce::Component* rootEditor) { juce::ignoreUnused (rootEditor); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SelectableTargetBase)
    };

    //==============================================================================
    /** The end of a cable connection: it is given the cable's value and data. */
    class CableTargetBase : public SelectableTargetBase
    {
    public:
        ~CableTargetBase() override                         { masterReference.clear(); }

        /** Receives a value in 0 ... 1. */
        virtual void sendValue (double v) = 0;

        /** Receives a copy of the cable's data block (nothing by default). */
        virtual void sendData (const void* data, size_t numBytes) { juce::ignoreUnused (data, numBytes); }

        /** The symbol that lists of the cable's targets show beside the target's id (the
            shapes of CableTargetIcons, or an empty path for a target without one).
        */
        virtual juce::Path getTargetIcon() const            { return {}; }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (CableTargetBase)
    };

    //==============================================================================
    /** A named carrier of one normalised value and of an opaque data block.

        It is also a runtime source (kind 2, with the hash of its id) that the global cable
        nodes of compiled networks follow: createConnection() gives the message whose connect
        function registers such a node with the cable's RuntimeTarget, one of the cable's own
        targets, which hands the node every value and data block the cable carries (a node that
        joins starts from the cable's present value and data); the node sends its values into
        the cable through the message's value function.
    */
    class Cable : public SlotBase,
                  public kobu::runtime_target::source_base
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Cable>;

        /** The runtime-source kind of global cables. */
        static constexpr int runtimeKind = 2;

        class RuntimeTarget;

        /** One version of the target list; never changed once it is in place. */
        struct TargetList : public juce::ReferenceCountedObject
        {
            using Ptr = juce::ReferenceCountedObjectPtr<TargetList>;
            juce::Array<juce::WeakReference<CableTargetBase>> items;
        };

        explicit Cable (const juce::String& cableId);
        ~Cable() override;

        bool cleanup() override;
        bool isConnected() const override;

        /** Registers a target (once) and gives it the current value and data at once. */
        void addTarget (CableTargetBase* target);

        /** Registers a target that the cable owns from now on: it lives until it is removed
            or the cable ends, so nothing else needs to keep it.
        */
        CableTargetBase* addOwnedTarget (std::unique_ptr<CableTargetBase> target);

        /** Removes every entry of a target (deleting it when the cable owns it); with null,
            every entry whose target is gone.
        */
        void removeTarget (CableTargetBase* target);

        /** Removes (and deletes, when owned) every target for which the predicate is true. */
        void removeTargetsIf (const std::function<bool (CableTargetBase&)>& predicate);

        /** Stores the value, clamped to 0 ... 1 (plus infinity gives 1, minus infinity 0; a
            value that is not a number is refused and the cable keeps its value), and sends it
            to every live target but the sender. Allocates nothing; the read side of the lock
            is held only against the swap of the list.
        */
        void sendValue (CableTargetBase* source, double v);

        /** Stores a copy of the block and sends it to every live target. */
        void sendData (const void* data, size_t numBytes);

        double getValue() const noexcept                    { return value.load(); }
        juce::MemoryBlock getData() const;
        int getNumTargets() const;

        /** The registered targets, in registration order (a copy): a target that is gone
            stays as an empty reference until a cleanup drops it, so the count is the number
            of entries.
        */
        juce::Array<juce::WeakReference<SelectableTargetBase>> getTargetList() const;

        //==============================================================================
        /** h = c + 31 h over the id's Unicode code points, in 32-bit arithmetic. */
        static int getRuntimeHash (const juce::String& cableId) noexcept;

        int getRuntimeHash() const override                 { return runtimeHash; }
        int getType() const override                        { return runtimeKind; }

        /** The connection message for the runtime targets of compiled networks. */
        kobu::runtime_target::connection createConnection();

        /** The target through which the cable feeds the nodes of compiled networks; null
            until the first of them connects.
        */
        RuntimeTarget* getRuntimeTarget() const;

    private:
        void swapIn (TargetList::Ptr newList, juce::OwnedArray<CableTargetBase>& toDelete);

        /** The runtime target, made and registered as an owned target on first use. */
        RuntimeTarget& getOrCreateRuntimeTarget();

        mutable juce::CriticalSection editLock;     // serialises writers and guards data
        juce::MemoryBlock data;
        std::atomic<double> value { 0.0 };
        TargetList::Ptr targets;
        juce::OwnedArray<CableTargetBase> ownedTargets;
        juce::WeakReference<CableTargetBase> runtimeTarget;
        const int runtimeHash;
    };

    //==============================================================================
    /** A named audio bus with one sending node and any number of receiving nodes. */
    class Signal : public SlotBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Signal>;
        static constexpr int maxChannels = 16;

        explicit Signal (const juce::String& signalId) : SlotBase (signalId, SlotType::Signal) {}

        bool cleanup() override;
        bool isConnected() const override;

        /** Makes the node the slot's sender and sizes the buffer for its specs; a second,
            different live sender is refused with "Slot already has a send node".
        */
        juce::String connectSendNode (NodeBase* node, const PrepareSpecs& specs);

        /** Registers a receiving node and compares its specs with the sender's: the empty
            text when they agree, the error text of the first mismatch otherwise, and
            "Unconnected" while there is no live sender.
        */
        juce::String connectReceiveNode (NodeBase* node, const PrepareSpecs& specs);

        /** Clears the send node when it is this node (another node's place is kept). */
        void disconnectSendNode (NodeBase* node);

        /** Removes every entry of the receiving node. */
        void disconnectReceiveNode (NodeBase* node);

        const PrepareSpecs& getSpecs() const noexcept       { return specs; }
        float* getChannel (int i) const noexcept            { return juce::isPositiveAndBelow (i, maxChannels) ? channels[(size_t) i] : nullptr; }
        int getCapacity() const noexcept                    { return capacity; }
        const float* getBuffer() const noexcept             { return buffer.get(); }

        /** Adds the slot's signal, times the gain, to the block, reading from the offset
            (wrapped into the slot's block), and returns where the next block starts. Reads
            nothing (and answers 0) while another thread changes the slot, while its specs are
            not valid or do not fit the receiver's (the slot's block at least as long, the same
            channels and rate); channels that the slot does not carry are skipped. The offset
            is 0 when the block is as long as the slot's.
        */
        int mixInto (ProcessData& d, int offset, float gain, const PrepareSpecs& receiverSpecs) noexcept;

        /** Copies the block, times the gain, into the slot and keeps each channel's peak;
            channels the slot does not carry are skipped.
        */
        void writeFrom (const ProcessData& d, float gain) noexcept;

        /** Clears the slot's buffer. */
        void clearBuffer() noexcept;

        /** The largest sample of a channel in the last block the send node wrote. */
        float getPeak (int channel) const noexcept          { return juce::isPositiveAndBelow (channel, maxChannels) ? peaks[(size_t) channel] : 0.0f; }
        NodeBase* getSendNode() const;

        /** The live receiving nodes in the order they connected, then the send node last when
            it lives (a copy, taken under the slot's lock); receivers that are gone are left
            out. The nodes are routing nodes, seen as SelectableTargetBase (a node that is none
            gives an empty reference).
        */
        juce::Array<juce::WeakReference<SelectableTargetBase>> getTargetList() const;

    private:
        PrepareSpecs specs;
        std::array<float*, maxChannels> channels {};
        std::array<float, maxChannels> peaks {};
        int capacity = 0;
        juce::HeapBlock<float> buffer;
        juce::WeakReference<NodeBase> sendNode;
        juce::Array<juce::WeakReference<NodeBase>> receiveNodes;
    };

    /** Values per note event id and slot (see routing::EventDataStorage). */
    using EventDataStorage = routing::EventDataStorage;

    //==============================================================================
    /** The manager of the main controller, made and stored there on the first call. */
    static Ptr getOrCreate (kobu::MainController& mc);

    /** The manager that a node's global routing uses: the one its network's holder offers
        (DspNetwork::Holder::getGlobalRoutingManager(), the main controller's), or null.
    */
    static Ptr getFor (const NodeBase& node);

    GlobalRoutingManager();
    ~GlobalRoutingManager() override;

    /** The slot with the id (compared exactly) of that kind; made when there is none. */
    SlotBase::Ptr getSlotBase (const juce::String& id, SlotType type);

    /** The slot with the id of that kind, or null; never makes one. */
    SlotBase::Ptr findSlotBase (const juce::String& id, SlotType type) const;

    /** Removes the slots of that kind that nothing uses (announcing the new list once). */
    void removeUnconnectedSlots (SlotType type);

    /** The ids of the slots of a kind, in creation order. */
    juce::StringArray getIdList (SlotType type) const;

    /** Stores a value for an event and slot, replacing whichever event used the entry. */
    void setEventData (juce::uint16 eventId, juce::uint8 slot, double value) noexcept;

    /** The value of an event and slot; none for event 0 or when another event took it. */
    std::optional<double> getEventData (juce::uint16 eventId, juce::uint8 slot) const noexcept;

    /** The event table, which lives as long as the manager. */
    EventDataStorage& getEventDataStorage() noexcept        { return eventData; }

    /** Announces the kind and the id list of slots after the list changed. */
    kobu::LambdaBroadcaster<SlotType, juce::StringArray> slotListBroadcaster;

    /** Announces (event id, slot, value) after a script wrote the event table. */
    kobu::LambdaBroadcaster<juce::uint16, juce::uint8, double> eventDataBroadcaster;

    //==============================================================================
    /** Opens the OSC connection the script object describes (see OSCConnectionData), or
        keeps the present one when the description is equal to it; errors of the connection
        go to the handler (none switches them off). True when the connection stands: the
        receiver is bound and there is no sender or the sender's socket is open.
    */
    bool connectToOSC (const juce::var& connectionObject, kobu::WeakErrorHandler* handler);

    /** Gives a cable whose id begins with "/" an output target for the present sender. */
    void addOSCTarget (SlotBase* slot);

    /** Reports a packet that the OSC parser refused. */
    void handleParsingError (const char* data, int numBytes);

    /** Stops reporting to the handler (its destructor calls this). */
    void clearErrorHandler (kobu::WeakErrorHandler* handler);

    /** True when the bytes are complete UTF-8 text (read within the count; JUCE's own check
        may look past the end of a cut sequence).
    */
    static bool isValidUTF8 (const char* data, size_t numBytes) noexcept;

    /** Hands an error text to the error handler (dropped without one). */
    void reportError (const juce::String& message);

    /** Sets every cable with the id to the value, as a message from the OSC receiver does. */
    void setCableValueFromOSC (const juce::String& id, double normalisedValue);

    const OSCConnectionData* getOSCData() const noexcept    { return oscData.get(); }
    KobuOSCReceiver* getOSCReceiver() const noexcept        { return oscReceiver.get(); }
    KobuOSCSender* getOSCSender() const noexcept            { return oscSender.get(); }

    /** The address patterns of script OSC callbacks (each text once). */
    juce::StringArray scriptCallbackPatterns;

    /** The last OSC connection data opened, announced on the message thread. */
    kobu::LambdaBroadcaster<juce::var> oscDataBroadcaster;

    /** The cables, in creation order (a copy). */
    juce::ReferenceCountedArray<Cable> getCableList() const;

    /** The global routing viewer, which lists the cables and signal slots with their
        connections (an interface class, defined with the routing editors).
    */
    class DebugComponent;

    /** The icons of the viewer's rows: an empty path for every name (an interface class,
        defined with the routing editors).
    */
    class RoutingIcons;

    /** The base of the components that show the manager: they hold it, and give their buttons
        its icons (an interface class, defined with the routing editors).
    */
    class EditorBase;

private:
    void sendSlotList (SlotType type);

    mutable juce::CriticalSection slotListLock;
    juce::CriticalSection oscLock;

    juce::ReferenceCountedObjectPtr<OSCConnectionData> oscData;
    std::unique_ptr<KobuOSCReceiver> oscReceiver;
    std::unique_ptr<KobuOSCSender> oscSender;
    juce::WeakReference<kobu::WeakErrorHandler> errorHandler;
    juce::CriticalSection errorHandlerLock;

    juce::ReferenceCountedArray<Signal> signalSlots;
    juce::ReferenceCountedArray<Cable> cables;
    EventDataStorage eventData;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalRoutingManager)
    JUCE_DECLARE_NON_COPYABLE (GlobalRoutingManager)
};

} // namespace vantra::routing
