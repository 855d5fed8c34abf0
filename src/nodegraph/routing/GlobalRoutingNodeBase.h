#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeProperty.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <juce_graphics/juce_graphics.h>

namespace vantra::routing
{

/** The common part of "global_send" and "global_receive": a node that joins a signal slot of
    the instance's global routing manager, named by its node property "Connection".

    The slot is made when its id is first used and kept while the node holds it, whatever the
    connection result says; the result text ("Unconnected", "Slot already has a send node", a
    mismatch of the specs, or empty when all is sound) is recomputed at every connection
    change and every prepare. Nodes on one slot share a colour made from the slot id.

    Threads: connection changes run where "Connection" changes (the message thread) and hold
    the connection lock for writing; prepare and the editors hold it for reading; the audio
    operations read beside them, never wait for a writer and skip the block while it is
    written.
*/
class GlobalRoutingNodeBase : public NodeBase,
                              public GlobalRoutingManager::SelectableTargetBase
{
public:
    GlobalRoutingNodeBase (DspNetwork* network, juce::ValueTree nodeTree);
    ~GlobalRoutingNodeBase() override;

    /** Refuses frame processing (block size 1) and connects again with the new specs. */
    void prepare (PrepareSpecs specs) override;
    void processFrame (float*, int) override                    {}

    /** The graph shows the node in a box of 256 x 250: its editor above its "Value" knob. */
    juce::Point<int> getEditorAreaSize() const override         { return { 256, 250 }; }

    /** "<network id>.<node id> (Node)". */
    juce::String getTargetId() const override;

    /** The gain the node's level meter applies to the slot's peaks. */
    virtual double getGainValue() const = 0;

    /** True for the node that writes the slot. */
    virtual bool isSource() const = 0;

    juce::String getConnectionResult() const                    { return connectionResult; }
    GlobalRoutingManager::Signal* getCurrentSlot() const noexcept { return currentSlot.get(); }
    GlobalRoutingManager* getManager() const noexcept           { return manager.get(); }
    kobu::ReadWriteSpinLock& getConnectionLock() noexcept       { return connectionLock; }

    /** The node's editor in the graph (defined with the editors). */
    class Editor;

    /** The ARGB colour (as stored in "NodeColour") of the nodes that use the id; 0 for none. */
    static juce::int64 getColourForId (const juce::String& id);

    /** "<network id>.<node id> (Node)" of a node. */
    static juce::String makeTargetId (const NodeBase& node);

    /** Writes the colour of the id into the node's "NodeColour" with the node's undo manager. */
    static void storeColourForId (NodeBase& node, const juce::String& id);

protected:
    /** Installs the connection handler (runs it at once with the stored id). */
    void initConnection();

    /** Joins the slot with the last specs; the answer is the connection result. */
    virtual juce::String connectTo (GlobalRoutingManager::Signal& slot) = 0;

    /** Leaves the slot. */
    virtual void disconnectFrom (GlobalRoutingManager::Signal& slot) = 0;

    kobu::ReadWriteSpinLock connectionLock;
    GlobalRoutingManager::Signal::Ptr currentSlot;
    GlobalRoutingManager::Ptr manager;
    NodePropertyT<juce::String> connection { "Connection", juce::String() };
    juce::String connectionResult;

private:
    void connectionChanged (const juce::var& newId);

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalRoutingNodeBase)
};

} // namespace vantra::routing
