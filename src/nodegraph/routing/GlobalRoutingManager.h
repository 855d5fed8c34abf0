#pragma once

#include "frontend/controller/threading/LambdaBroadcaster.h"
#include "frontend/controller/threading/ReadWriteSpinLock.h"
#include "nodegraph/core/PrepareSpecs.h"

#include <array>
#include <optional>

namespace kobu
{
class MainController;
}

namespace vantra
{
class NodeBase;
}

namespace vantra::routing
{

/** The one place per instance where named connections across modules, networks and scripts
    live: global cables (a normalised value and a data block with any number of targets),
    signal slots (an audio bus with one sending node and any number of receiving nodes) and
    the event data table (values stored per note event id and slot).

    There is one manager per main controller, made by its first user (getOrCreate) and shared
    by reference count; the controller keeps a reference for its whole life.

    Threads: slots are made, connected and removed on the message thread or the script thread.
    Cable values are sent from any thread without a lock; target lists change under the
    cable's write lock. The event table is read and written with plain accesses, fit for the
    audio thread.

    The OSC connection, the script references of cables and their targets and the editors
    attach to this class where they are built.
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
    /** The end of a cable connection: it is given the cable's value and data. */
    class CableTargetBase
    {
    public:
        virtual ~CableTargetBase()                          { masterReference.clear(); }

        /** The text that names the target in lists. */
        virtual juce::String getTargetId() const = 0;

        /** Receives a value in 0 ... 1. */
        virtual void sendValue (double v) = 0;

        /** Receives a copy of the cable's data block (nothing by default). */
        virtual void sendData (const void* data, size_t numBytes) { juce::ignoreUnused (data, numBytes); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (CableTargetBase)
    };

    //==============================================================================
    /** A named carrier of one normalised value and of an opaque data block. */
    class Cable : public SlotBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Cable>;

        explicit Cable (const juce::String& cableId) : SlotBase (cableId, SlotType::Cable) {}

        bool cleanup() override;
        bool isConnected() const override                   { return ! targets.isEmpty(); }

        /** Registers a target (once) and gives it the current value and data at once. */
        void addTarget (CableTargetBase* target);

        /** Removes every entry of a target; with null every entry whose target is gone. */
        void removeTarget (CableTargetBase* target);

        /** Stores the value, clamped to 0 ... 1, and sends it to every live target but the
            sender. Takes no lock and allocates nothing.
        */
        void sendValue (CableTargetBase* source, double v);

        /** Stores a copy of the block and sends it to every live target. */
        void sendData (const void* data, size_t numBytes);

        double getValue() const noexcept                    { return value.load(); }
        const juce::MemoryBlock& getData() const noexcept   { return data; }
        int getNumTargets() const noexcept                  { return targets.size(); }

    private:
        juce::MemoryBlock data;
        std::atomic<double> value { 0.0 };
        juce::Array<juce::WeakReference<CableTargetBase>> targets;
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

        const PrepareSpecs& getSpecs() const noexcept       { return specs; }
        float* getChannel (int i) const noexcept            { return juce::isPositiveAndBelow (i, maxChannels) ? channels[(size_t) i] : nullptr; }
        int getCapacity() const noexcept                    { return capacity; }
        const float* getBuffer() const noexcept             { return buffer.get(); }

        /** The largest sample of a channel in the last block the send node wrote. */
        float getPeak (int channel) const noexcept          { return juce::isPositiveAndBelow (channel, maxChannels) ? peaks[(size_t) channel] : 0.0f; }
        NodeBase* getSendNode() const;

    private:
        PrepareSpecs specs;
        std::array<float*, maxChannels> channels {};
        std::array<float, maxChannels> peaks {};
        int capacity = 0;
        juce::HeapBlock<float> buffer;
        juce::WeakReference<NodeBase> sendNode;
        juce::Array<juce::WeakReference<NodeBase>> receiveNodes;
    };

    //==============================================================================
    /** Values per note event id (folded to 1,024 rows) and slot (folded to 16). */
    struct EventDataStorage
    {
        static constexpr int numRows = 1024;
        static constexpr int numSlots = 16;

        struct Entry
        {
            juce::uint16 eventId = 0;
            double value = 0.0;
        };

        std::array<std::array<Entry, numSlots>, numRows> table {};
    };

    //==============================================================================
    /** The manager of the main controller, made and stored there on the first call. */
    static Ptr getOrCreate (kobu::MainController& mc);

    GlobalRoutingManager();
    ~GlobalRoutingManager() override;

    /** The slot with the id (compared exactly) of that kind; made when there is none. */
    SlotBase::Ptr getSlotBase (const juce::String& id, SlotType type);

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

private:
    void sendSlotList (SlotType type);

    juce::ReferenceCountedArray<Signal> signalSlots;
    juce::ReferenceCountedArray<Cable> cables;
    EventDataStorage eventData;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalRoutingManager)
    JUCE_DECLARE_NON_COPYABLE (GlobalRoutingManager)
};

} // namespace vantra::routing
