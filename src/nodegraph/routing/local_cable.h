#pragma once

#include "update/LambdaBroadcaster.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/NodeProperty.h"
#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "update/ValueTreePropertyListeners.h"

#include <array>

namespace vantra
{
class DspNetwork;
class NodeBase;
}

namespace vantra::routing
{

/** A named value cable inside one network: every local cable node with the same non-empty
    "LocalId" belongs to one group, and a value that reaches the "Value" of one member reaches
    every other member and leaves each of them through its modulation output.

    The network's Manager keeps the ids in use, the last value of the first 64 ids, and keeps
    the parameter ranges of a group equal. Membership follows id changes on the message
    thread.

    Threads: values travel on the thread that sets "Value" (the audio thread included: the
    value path takes only read sides of spin locks and allocates nothing); the groups are
    rebuilt by Manager::refresh() off that path.
*/
class local_cable_base : public mothernode,
                         public control::pimpl::parameter_node_base<parameter::dynamic_base_holder>,
                         public control::pimpl::no_processing
{
public:
    //==============================================================================
    /** The local cables of one network. */
    class Manager : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Manager>;
        static constexpr int numValueSlots = 64;

        explicit Manager (DspNetwork* network);
        ~Manager() override;

        /** The manager of the network, made on first use and kept by the network. */
        static Manager* getOrCreate (DspNetwork& network);

        /** Rebuilds names, every member's slot index, colours and peer lists, and sends each
            group's stored value into it.
        */
        void refresh (const juce::String& changedId);

        void registerCable (local_cable_base& cable);
        void unregisterCable (local_cable_base& cable);

        double getStoredValue (int slot) const noexcept
        {
            return juce::isPositiveAndBelow (slot, numValueSlots) ? values[(size_t) slot].load() : 0.0;
        }

        void storeValue (int slot, double v) noexcept
        {
            if (juce::isPositiveAndBelow (slot, numValueSlots))
                values[(size_t) slot].store (v);
        }

        const juce::StringArray& getNames() const noexcept  { return names; }

        /** Told the slot index of every value update (asynchronously). */
        kobu::LambdaBroadcaster<int> slotBroadcaster;

    private:
        struct Item
        {
            Item (Manager& m, local_cable_base& c, juce::ValueTree idTree, juce::ValueTree parameterTree);

            void idChanged (const juce::Identifier& id, const juce::var& value);
            void rangeChanged (const juce::Identifier& id, const juce::var& value);

            Manager& manager;
            juce::WeakReference<local_cable_base> cable;
            juce::ValueTree idPropertyTree, parameterTree;
            kobu::valuetree::PropertyListener idListener, rangeListener;
            int index = -1;
        };

        juce::WeakReference<DspNetwork> network;
        juce::StringArray names;
        std::array<std::atomic<double>, numValueSlots> values {};
        juce::CriticalSection lock;
        juce::OwnedArray<Item> items;
    };

    //==============================================================================
    explicit local_cable_base (const juce::Identifier& typeId);
    ~local_cable_base() override;

    void initialise (void* ownerNode) override;

    virtual void createParameters (juce::Array<parameter::Definition>& list) = 0;

    template <int P>
    void setParameter (double v)                            { setValue (v); }

    /** Shares the value with the group, stores it for the id and sends it to own targets. */
    void setValue (double value);

    /** Calls "Value" of every other member of the group. */
    void sendToConnectedNodes (double value);

    juce::String getLocalId() const                         { return localId.getValue(); }

    /** The node's editor in the graph (defined with the editors). */
    class editor;
    int getSlotIndex() const noexcept                       { return slotIndex.load(); }
    NodeBase* getNode() const                               { return node.get(); }
    int getNumConnectedNodes() const;

protected:
    void addValueParameter (juce::Array<parameter::Definition>& list);

private:
    friend class Manager;
    Manager* findManager() const;

    Manager::Ptr manager;
    std::atomic<int> slotIndex { -1 };
    NodePropertyT<juce::String> localId { "LocalId", juce::String() };
    juce::WeakReference<NodeBase> node;
    kobu::ReadWriteSpinLock connectionLock;
    juce::Array<juce::WeakReference<NodeBase>> connectedNodes;
    bool busy = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (local_cable_base)
};

//==============================================================================
/** "local_cable": a local cable whose output is normalised. */
class local_cable : public local_cable_base
{
public:
    local_cable() : local_cable_base ("local_cable") {}

    static juce::String getDescription()                    { return {}; }
    void createParameters (juce::Array<parameter::Definition>& list) override { addValueParameter (list); }
};

/** "local_cable_unscaled": a local cable whose output and "Value" are not normalised. */
class local_cable_unscaled : public local_cable_base,
                             public control::pimpl::no_mod_normalisation
{
public:
    local_cable_unscaled()
        : local_cable_base ("local_cable_unscaled"),
          no_mod_normalisation ("local_cable_unscaled", { "Value" })
    {}

    static juce::String getDescription()                    { return {}; }
    void createParameters (juce::Array<parameter::Definition>& list) override { addValueParameter (list); }
};

} // namespace vantra::routing
