#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/parameter/Definition.h"
#include "ui/update/ValueTreePropertyListeners.h"

namespace brel
{
class ExternalDataHolder;
}

namespace kobu
{
class MainController;
class KobuEvent;
}

namespace vantra
{

class DspNetwork;

/** A node of a network: a view of one "Node" tree of the network's tree, which it keeps in
    step with through listeners.

    Containers and the network prepare, process and reset nodes through the virtual
    operations below; the node owns its parameters in index order. A node made by a factory
    knows its network; a node made without one (a test node, a data holder's owner) has none
    and answers through its own overrides.

    Threads: built, prepared and edited on the message thread; process(), the frame calls,
    handleKobuEvent() and reset() run on the audio thread and must not allocate or lock.
*/
class NodeBase : public ObjectWithValueTree
{
public:
    /** A node of the network over its node tree. A missing "Bypassed" is set to false and a
        missing "Name" to the "ID"; the node follows "Bypassed" from then on.
    */
    NodeBase (DspNetwork* network, juce::ValueTree nodeTree);
    ~NodeBase() override;

    //==============================================================================
    virtual void process (ProcessData& data) = 0;

    /** Stores the specs (on the first prepare it applies the stored bypass state first) and
        sends the stored value of every parameter that is not "Automated" to the node.
    */
    virtual void prepare (PrepareSpecs specs);

    /** Processes one frame of numChannels samples in place. */
    virtual void processFrame (float* frame, int numChannels) = 0;

    virtual void processMonoFrame (span<1>& frame)          { processFrame (frame.data(), 1); }

    /** Registers the node with (or takes it off) the runtime targets of the module's script
        processor; only compiled nodes that use them do anything.
    */
    virtual void connectToRuntimeTargets (bool shouldAdd)   { juce::ignoreUnused (shouldAdd); }

    virtual void processStereoFrame (span<2>& frame)        { processFrame (frame.data(), 2); }
    virtual bool isProcessingKobuEvent() const              { return false; }
    virtual void handleKobuEvent (kobu::KobuEvent& e)       { juce::ignoreUnused (e); }
    virtual void reset() = 0;

    virtual juce::String getNodeDescription() const         { return {}; }

    /** The built-in parameter descriptions of the node type. */
    virtual juce::Array<parameter::Definition> createInternalParameterList() const { return {}; }

    virtual void setBypassed (bool shouldBeBypassed)        { bypassed = shouldBeBypassed; }
    bool isBypassed() const noexcept                        { return bypassed; }

    virtual bool isPolyphonic() const                       { return false; }

    virtual PrepareSpecs getCurrentSpecs() const            { return lastSpecs; }
    virtual int getNumChannelsToProcess() const             { return lastSpecs.numChannels; }

    //==============================================================================
    /** Makes the node's parameters from descriptions: each finds its "Parameter" child of
        "Parameters" by "ID" (made from the description when missing) and takes its "Value"
        now and whenever it changes.
    */
    void createParameters (const juce::Array<parameter::Definition>& list);

    int getNumParameters() const noexcept                   { return parameters.size(); }

    /** The stored value of a parameter; 0 for an index without one. */
    virtual double getParameterValue (int index) const;

    /** The tree of a parameter (invalid for an index without one). */
    juce::ValueTree getParameterTree (int index) const;

    /** The description and setter of a parameter; null for an index without one. */
    const parameter::Definition* getParameterDefinition (int index) const;

    /** The index of the parameter with the "ID", or -1. */
    int getParameterIndex (const juce::String& parameterId) const;

    //==============================================================================
    juce::ValueTree getValueTree() const override           { return nodeTree; }

    /** The network's undo manager, or none without a network. */
    juce::UndoManager* getUndoManager() const override;

    /** The data holder of the module that hosts the node's network; null when there is none. */
    virtual brel::ExternalDataHolder* getExternalDataHolder() const;

    /** The main controller of that module; null outside a module. */
    virtual kobu::MainController* getMainController() const;

    /** The network that made the node; null for a node without one. */
    DspNetwork* getRootNetwork() const;

    juce::String getId() const                              { return nodeTree.getProperty ("ID").toString(); }

protected:
    /** A node without network whose subclass answers for its tree. */
    NodeBase();

    PrepareSpecs lastSpecs;

private:
    struct NodeParameter
    {
        parameter::Definition definition;
        juce::ValueTree tree;
    };

    struct ParameterValueListener : public juce::ValueTree::Listener
    {
        explicit ParameterValueListener (NodeBase& n) : node (n) {}
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
        NodeBase& node;
    };

    juce::ValueTree nodeTree;
    juce::WeakReference<DspNetwork> network;
    bool bypassed = false;
    kobu::valuetree::PropertyListener bypassListener;

    juce::Array<NodeParameter> parameters;
    juce::ValueTree parameterListTree;
    ParameterValueListener parameterValueListener { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeBase)
    JUCE_DECLARE_NON_COPYABLE (NodeBase)
};

} // namespace vantra
