#pragma once

#include "nodegraph/ParameterSourceObject.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/ScriptMethodTable.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/parameter/Definition.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ObjectWithJSONConverter.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>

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

    Everything that must survive saving lives in the tree: "ID", "FactoryPath", "Bypassed",
    "Name", "NodeColour", "Comment", the "Properties" and the "Parameters". The constructor
    adds the missing defaults ("Bypassed" false, "Name" the "ID", "NodeColour" 0, "Comment"
    empty, an empty "Properties") and follows "Bypassed" from then on.

    Containers and the network prepare, process and reset nodes through the virtual
    operations below; the node owns its parameters (Parameter objects) in the order of their
    trees. Nodes are counted: the network's node list and the containers hold them. A node
    made without a network (a test node, a data holder's owner) answers through its own
    overrides.

    It is also the script object "Node" (getScriptMethods()): "reset", "set", "get",
    "setBypassed", "isBypassed", "setParent", "getOrCreateParameter", "getParameter",
    "connectTo", "connectToBypass", "setComplexDataIndex", "getNumParameters" and
    "getChildNodes", with one constant per "Property" id (the first eight).

    Threads: built, prepared and edited on the thread that edits the network; process(), the
    frame calls, handleKobuEvent() and reset() run on the audio thread and must not allocate
    or lock.
*/
class NodeBase : public juce::ReferenceCountedObject,
                 public juce::ObjectWithJSONConverter,
                 public ParameterSourceObject,
                 public ScriptMethodTable::Owner
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NodeBase>;
    using List = juce::ReferenceCountedArray<NodeBase>;

    /** The owner of a network's nodes: its root and the list of every node it created. The
        network derives from it.
    */
    class Holder
    {
    public:
        virtual ~Holder();

        NodeBase* getRootNode() const noexcept              { return root.get(); }
        const List& getNodeList() const noexcept            { return nodes; }

        /** Keeps the node (once) in the list. */
        void addToNodeList (NodeBase* n)                    { nodes.addIfNotAlreadyThere (n); }

    protected:
        NodeBase::Ptr root;
        List nodes;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    /** The dynamic parameter of a connection to a node's bypass: values from start to end
        (0.5 to 1.0, both included) enable the node, any other value (NaN included) bypasses
        it.
    */
    class DynamicBypassParameter : public parameter::dynamic_base
    {
    public:
        explicit DynamicBypassParameter (NodeBase* node, double start = 0.5, double end = 1.0);
        ~DynamicBypassParameter() override;

        void call (double v) noexcept override;

        bool isBypassed() const noexcept                    { return bypassed; }

    private:
        bool bypassed = false;
        juce::WeakReference<NodeBase> node;
        const double start, end;
        juce::String savedBypassSource;
    };

    //==============================================================================
    /** A node of the network over its node tree (see the class comment for the defaults). */
    NodeBase (DspNetwork* network, juce::ValueTree nodeTree);
    ~NodeBase() override;

    //==============================================================================
    virtual void process (ProcessData& data) = 0;

    /** Stores the specs (on the first prepare it applies the stored bypass state first) and
        sends the current value of every parameter that is not "Automated" to the node.
    */
    virtual void prepare (PrepareSpecs specs);

    /** Processes one frame of numChannels samples in place. */
    virtual void processFrame (float* frame, int numChannels) = 0;

    /** Calls the function with this node and gives its answer; containers go on with their
        children, depth first, and stop at the first true.
    */
    virtual bool forEach (const std::function<bool (juce::WeakReference<NodeBase>)>& f);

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

    /** The size of the node's box in the graph when the node gives one (a node that is no
        wrapper and whose editor comes from the editor map for its path, or a wrapper whose box
        has a fixed size); none: the graph shows the plain box of a node that is no wrapper, and
        the grid of its parameters for a wrapper.
    */
    virtual juce::Point<int> getEditorAreaSize() const      { return {}; }

    /** The built-in parameter descriptions of the node type. */
    virtual juce::Array<parameter::Definition> createInternalParameterList() const { return {}; }

    /** Connects a source of this node (named by the description) to the target parameter;
        void for a node without sources.
    */
    virtual juce::var addModulationConnection (const juce::var& source, Parameter* target);

    /** The node's integer setting: a connection's "getUpdateRate" reports the one of the
        container that holds both of its ends. 0 until a node type sets it.
    */
    virtual void setIntSetting (int newValue)               { intSetting = newValue; }
    int getIntSetting() const noexcept                      { return intSetting; }

    /** The bypass flag is written on the thread that edits the tree and read by processing
        (an atomic, so that a block sees either state).
    */
    virtual void setBypassed (bool shouldBeBypassed)        { bypassed.store (shouldBeBypassed, std::memory_order_relaxed); }
    bool isBypassed() const noexcept                        { return bypassed.load (std::memory_order_relaxed); }

    /** Writes the node's stored description as a JSON object in its script form: its
        properties as members, a flat list "Parameters" of parameter objects and a list
        "Nodes" of child node objects, each only when it is not empty. A script that writes a
        node as JSON gets this text.

        The script form is made by the script layer (which includes the node graph, not the
        other way round): it installs its conversion with setScriptFormConverter(). Until then
        a node writes its properties only.
    */
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** The conversion of a node's tree into its script form. */
    using ScriptFormConverter = juce::var (*) (const juce::ValueTree& nodeTree);

    /** Installs the conversion that writeAsJSON() uses (any thread; null: none). */
    static void setScriptFormConverter (ScriptFormConverter converter) noexcept;

    virtual bool isPolyphonic() const                       { return false; }

    /** The time the node took for its last block, in milliseconds; measured by its container
        while the network shows CPU usage (DspNetwork::isCpuDisplayEnabled()), 0 after prepare().
    */
    double getLastProcessingTime() const noexcept           { return lastProcessingTime.load (std::memory_order_relaxed); }
    void setLastProcessingTime (double milliseconds) noexcept { lastProcessingTime.store (milliseconds, std::memory_order_relaxed); }

    //==============================================================================
    /** The number of channels whose signal levels a node keeps at its input and its output. */
    static constexpr int numLevelChannels = 16;

    /** The level (the peak of the last measured block: 0 silence, 1 full scale) of a channel
        at the node's input or output; 0 for a channel that was never measured. Any thread.
    */
    float getSignalLevel (bool output, int channel) const noexcept;

    /** Stores a channel's level (ignored outside the channels a node keeps). Any thread. */
    void setSignalLevel (bool output, int channel, float level) noexcept;

    /** Measures the peak of every channel of the data as the node's input or output levels
        (the channels past the data's count read as silent). Real-time safe.
    */
    void storeSignalLevels (bool output, const ProcessData& data) noexcept;

    PrepareSpecs getCurrentSpecs() const override           { return lastSpecs; }
    virtual int getNumChannelsToProcess() const             { return lastSpecs.numChannels; }

    //==============================================================================
    /** Builds the node's parameters from the definitions of its type: each finds its
        "Parameter" child by "ID" (made from the definition and appended when missing) and
        gets a dynamic parameter that calls the definition's setter. When the stored list is
        not empty and differs from the definitions, error 8 is reported for every index that
        differs (the loading goes on).
    */
    void createParameters (const juce::Array<parameter::Definition>& list);

    int getNumParameters() const noexcept                   { return parameters.size(); }

    /** The parameter at an index (in the order of the trees), or null. */
    Parameter* getParameter (int index) const noexcept      { return parameters[index].get(); }

    /** The first parameter whose "ID" is the text, or null. */
    Parameter* getParameter (const juce::String& parameterId) const;

    /** Inserts a parameter, ordered by the index of its tree within its parent. */
    void addParameter (Parameter::Ptr p, const parameter::Definition& definition = {});

    /** Removes the parameter whose tree this is; false when there is none. */
    bool removeParameter (const juce::ValueTree& parameterTree);

    /** The current value of a parameter: its dynamic parameter's last value, else its tree's
        "Value"; 0 for an index without one.
    */
    double getParameterValue (int index) const override;

    /** The range of a parameter's tree; 0 to 1 for an index without one. */
    ParameterRange getParameterRange (int index) const override;

    /** The tree of a parameter (invalid for an index without one). */
    juce::ValueTree getParameterTree (int index) const;

    /** The definition a parameter was made from; null for an index without one. */
    const parameter::Definition* getParameterDefinition (int index) const;

    /** The index of the parameter with the "ID", or -1. */
    int getParameterIndex (const juce::String& parameterId) const;

    //==============================================================================
    juce::ValueTree getValueTree() const override           { return nodeTree; }

    /** The network's undo manager when its undo is on and it is not undoing, else none. */
    juce::UndoManager* getUndoManager() const override;

    /** The data holder of the module that hosts the node's network; null when there is none. */
    virtual brel::ExternalDataHolder* getExternalDataHolder() const;

    /** The main controller of that module; null outside a module. */
    virtual kobu::MainController* getMainController() const;

    /** The network that made the node; null for a node without one. */
    DspNetwork* getRootNetwork() const;

    juce::String getId() const                              { return nodeTree.getProperty ("ID").toString(); }

    /** The name the editor shows: "Name", or "ID" when "Name" is empty. */
    juce::String getName() const
    {
        const auto name = nodeTree.getProperty ("Name").toString();
        return name.isNotEmpty() ? name : getId();
    }

    /** A node's factory path split into its namespaces and its id (as text: pathToString()). */
    struct Path
    {
        juce::StringArray namespaces;
        juce::String id;
    };

    /** The "FactoryPath" with "." read as "::", split at "::"; tokens that are empty or only
        whitespace are dropped, the last one is the id ("container.chain": namespace
        "container", id "chain"). Empty for a node without a path.
    */
    Path getPath() const;

    /** The "ID" as it was when the node was made (the node's name in error texts). */
    const juce::String& getConstructionId() const noexcept  { return constructionId; }

    //==============================================================================
    /** The container that holds the node: the one recorded by setParentNode(), else the
        node of the tree's grandparent.
    */
    NodeBase* getParentNode() const;

    /** Records the container of the node. Null also clears the stored errors of the node
        (and of every node below it) except codes 14 and 17.
    */
    void setParentNode (juce::WeakReference<NodeBase> newParent);

    /** Moves the node into the parent (a node, a node id, or the network for its root) at
        the index (-1 or past the end appends). A parent that is no container leaves the node
        detached. Cables from and to the node are kept while it moves.
    */
    void setParent (const juce::var& parent, int index);

    /** True while the node or a container above it is being moved by setParent(). */
    bool isBeingMoved (bool connections) const;

    /** Sets "Value" of the "Property" child of that id (when there is one), and the node
        tree's own property of that name (when it has one), with the undo manager.
    */
    void setNodeProperty (const juce::Identifier& id, const juce::var& value);

    /** The "Value" of the "Property" child of that id; void when there is none. */
    juce::var getNodeProperty (const juce::Identifier& id);

    /** Sets "Index" of a complex-data slot ("Table" slot 0 is "ComplexData"/"Tables"/child 0);
        false when the slot does not exist.
    */
    bool setComplexDataIndex (const juce::String& dataType, int slot, int index);

    /** The child nodes as script values, depth first when recursive (empty for a node that
        is no container).
    */
    juce::Array<juce::var> getChildNodes (bool recursive);

    /** Adds a connection of this node's bypass to the source the description names (a
        container parameter "node.parameter", a switch target, a modulation source); with a
        description that names none, removes the node's bypass connection.
    */
    void connectToBypass (const juce::var& dragDescription);

    /** The source of the node's bypass connection: "node.parameter", "node[index]" for a
        switch target, the node id of a modulation source, or empty.
    */
    juce::String getBypassSourcePath();

    //==============================================================================
    ScriptMethodTable& getScriptMethods() noexcept override { return scriptMethods; }

    /** A container's children by subscript in a script: `chain[0]` reads the first child,
        `chain[1] = node` moves a node there, `chain[1] = 0` removes the second child. Other
        nodes have no elements.
    */
    bool isIndexable() const noexcept override;
    int getElementIndex (const juce::var& subscript) const override;
    juce::var getElement (int index) const override;
    void setElement (int index, const juce::var& value) override;

    /** Cleared by bypass parameters for the duration of the change they make. */
    bool guardFlag = true;

protected:
    /** A node without network whose subclass answers for its tree. */
    NodeBase();

    PrepareSpecs lastSpecs;

private:
    void registerScriptMethods();
    void parameterTreeRemoved (juce::ValueTree& child, bool wasAdded);

    juce::ValueTree nodeTree;
    int intSetting = 0;
    bool parameterMoveFlag = false;
    bool connectionMoveFlag = false;
    juce::String bypassSourcePath;
    kobu::valuetree::PropertyListener bypassListener;
    std::atomic<bool> bypassed { false };
    std::atomic<double> lastProcessingTime { 0.0 };
    std::atomic<float> signalLevels[2 * numLevelChannels] = {};
    juce::WeakReference<DspNetwork> network;
    juce::String constructionId;

    juce::ReferenceCountedArray<Parameter> parameters;
    juce::Array<parameter::Definition> parameterDefinitions;
    juce::ValueTree parameterListTree;
    kobu::valuetree::ChildListener parameterListListener;

    juce::WeakReference<NodeBase> parentNode;

    ScriptMethodTable scriptMethods { "Node", 8 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeBase)
    JUCE_DECLARE_NON_COPYABLE (NodeBase)
};

/** A node's path as text: each namespace followed by "::", then the id ("container::chain"). */
juce::String pathToString (const NodeBase::Path& path);

} // namespace vantra
