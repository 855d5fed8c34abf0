#pragma once

#include "frontend/controller/threading/ReadWriteSpinLock.h"
#include "nodegraph/NodeFactory.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/modulation/ParameterInitData.h"
#include "nodegraph/modulation/ParameterProperties.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace brel { class ExternalDataHolder; }
namespace kobu { class MainController; }

namespace vantra
{

class NodeBase;
class OpaqueNode;

/** A network of nodes built from a network tree: it owns its node factories and every node
    it created, keeps the errors its nodes raise while they are prepared, and follows which of
    its root parameters take modulation from the module that hosts it.

    The network tree holds the root "Node" (with its "Parameters"); every node tree names its
    type by "FactoryPath". A new network knows the "core", "math" and "control" families;
    further families are added with addFactory().

    The network owns the tempo source of its timing nodes (registered with the main controller
    of its holder, when there is one) and hands it to every node in the prepare specs.

    Threads: built, edited and prepared on the message thread; the hosting module processes
    it under the read side of the holder's network lock, edits that change what processing
    reads take the write side.
*/
class DspNetwork
{
public:
    /** The module that hosts a network: its complex data, its main controller, the runtime
        targets of its script processor and the modulation targets it offers the network's
        root parameters.
    */
    class Holder
    {
    public:
        virtual ~Holder();

        /** The module's own complex data, or none. */
        virtual brel::ExternalDataHolder* getNetworkDataHolder()       { return nullptr; }

        virtual kobu::MainController* getMainController() const        { return nullptr; }

        /** Registers a compiled node with the script processor's runtime targets (or takes
            it off again). A holder without a script processor does nothing.
        */
        virtual void connectToRuntimeTargets (OpaqueNode& node, bool shouldAdd)
        {
            juce::ignoreUnused (node, shouldAdd);
        }

        /** True when the module offers modulation targets to the root parameters. */
        virtual bool offersModulationTargets() const                   { return false; }

        /** Hands the modulation properties over to the module's targets. */
        virtual void updateModulationProperties (const modulation::ParameterProperties& properties,
                                                 const std::function<modulation::ParameterInitData (int)>& getInitData)
        {
            juce::ignoreUnused (properties, getInitData);
        }

        /** The block size the module processes with (0 before it is prepared). */
        virtual int getHostBlockSize() const                            { return 0; }

        /** Processing holds the read side; edits of what it reads hold the write side. */
        kobu::ReadWriteSpinLock& getNetworkLock() noexcept              { return networkLock; }

    private:
        kobu::ReadWriteSpinLock networkLock;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    class DynamicParameterModulationProperties;

    /** An error a node raised, kept until the node is prepared again. */
    struct NodeError
    {
        juce::WeakReference<NodeBase> node;
        Error error;
    };

    //==============================================================================
    /** A network over the tree (a "Node" child is added when missing), hosted by the holder
        (may be null), polyphonic or not.
    */
    DspNetwork (juce::ValueTree networkTree, Holder* holder, bool polyphonic = false);
    ~DspNetwork();

    //==============================================================================
    /** Takes ownership of a factory; factories are asked in the order they were added. */
    void addFactory (NodeFactory* factory);

    /** Creates the node of a node tree through the factories (the polyphonic variant when the
        network is polyphonic and it is asked for) and keeps it; prepared at once when the
        network has been prepared. None, and the error text set, for an unknown path.
    */
    NodeBase* createFromValueTree (bool polyphonicVariant, const juce::ValueTree& nodeTree);

    /** The text of the last failed creation, empty after a successful one. */
    const juce::String& getLastCreationError() const noexcept   { return lastCreationError; }

    int getNumNodes() const noexcept                            { return nodes.size(); }

    /** The nodes whose "FactoryPath" is the path ("family.id"), in the order of the node list.
        Without includeAll, only the root node and nodes whose tree lies inside the root
        node's tree are taken (nodes that exist but are not part of the graph are skipped).
    */
    juce::Array<juce::WeakReference<NodeBase>> findNodesByPath (const juce::String& path, bool includeAll) const;
    NodeBase* getNode (int index) const noexcept                { return nodes[index]; }

    //==============================================================================
    /** Stores the specs and prepares every node; errors go to the error list. */
    void prepareToPlay (double sampleRate, int blockSize);

    /** The channel count the network processes (taken by the next prepare). */
    void setNumChannels (int numChannels) noexcept              { currentSpecs.numChannels = numChannels; }

    const PrepareSpecs& getCurrentSpecs() const noexcept        { return currentSpecs; }

    /** True once prepareToPlay ran with a channel count, sample rate and block size. */
    bool isPrepared() const noexcept                            { return prepared; }

    /** How often prepareToPlay ran. */
    int getNumPrepareCalls() const noexcept                     { return numPrepareCalls; }

    //==============================================================================
    /** Records an error of a node. */
    void addError (NodeBase* node, const Error& e);

    /** Drops the errors of a node: one code, or all of them with Error::numErrorCodes. */
    void clearErrors (NodeBase* node, int code);

    /** The errors a node raised (all nodes for null). */
    juce::Array<Error> getErrors (const NodeBase* node) const;

    //==============================================================================
    juce::ValueTree getValueTree() const                        { return networkTree; }
    juce::ValueTree getRootTree() const                         { return networkTree.getChildWithName ("Node"); }
    juce::UndoManager* getUndoManager() noexcept                { return &undoManager; }
    bool isPolyphonic() const noexcept                          { return polyphonic; }
    Holder* getHolder() const noexcept                          { return holder.get(); }

    DynamicParameterModulationProperties& getModulationProperties() noexcept { return *modulationProperties; }

    //==============================================================================
    /** Appends a callback that runPendingCallbacks() calls until it returns true (work that
        must wait for other nodes, such as connections to nodes that are not created yet).
    */
    void addPendingCallback (std::function<bool()> callback)   { pendingCallbacks.add (std::move (callback)); }

    /** Calls the pending callbacks in order and drops each one that returns true. Runs when
        the network is prepared, before and after its nodes are.
    */
    void runPendingCallbacks();

    int getNumPendingCallbacks() const noexcept                 { return pendingCallbacks.size(); }

    /** The tempo source that the network's timing nodes register with. */
    brel::Types::DllBoundaryTempoSyncer& getTempoSyncer() noexcept { return tempoSyncer; }

    /** The modulation slot that the network's "public_mod" node writes (through the tempo
        source in the specs); whoever offers the network's modulation reads and clears it.
    */
    routing::PublicModSlot& getPublicModSlot() noexcept         { return publicModSlot; }

private:
    juce::ValueTree networkTree;
    juce::UndoManager undoManager;
    juce::WeakReference<Holder> holder;
    const bool polyphonic;
    brel::Types::DllBoundaryTempoSyncer tempoSyncer;
    routing::PublicModSlot publicModSlot;

    juce::OwnedArray<NodeFactory> factories;
    juce::OwnedArray<NodeBase> nodes;
    juce::String lastCreationError;

    PrepareSpecs currentSpecs;
    bool prepared = false;
    int numPrepareCalls = 0;
    juce::Array<NodeError> errors;
    juce::Array<std::function<bool()>> pendingCallbacks;

    std::unique_ptr<DynamicParameterModulationProperties> modulationProperties;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetwork)
    JUCE_DECLARE_NON_COPYABLE (DspNetwork)
};

} // namespace vantra
