#pragma once

#include "nodegraph/ScriptMethodTable.h"
#include "nodegraph/parameter/dynamic_base.h"
#include "nodegraph/network/HandedParameterList.h"
#include "update/ValueTreePropertyListeners.h"

namespace vantra
{

class NodeBase;

/** A node parameter: the object behind one "Parameter" tree of a node.

    Every value that reaches the tree's "Value" (an editor, a script, undo, loading) is passed
    to the node's processing through the parameter's dynamic parameter, synchronously on the
    writing thread; a change of a range property ("MinValue", "MaxValue", "StepSize",
    "SkewFactor") makes the dynamic parameter read its range again. Until a node hands it a
    dynamic parameter, the parameter only keeps the tree.

    It is also the script object "Parameter" (getScriptMethods()): "getValue",
    "addConnectionFrom", "setValueAsync", "setValueSync", "setRangeProperty", "getId",
    "setRangeFromObject" and "getRangeObject", with the constants "MinValue", "MaxValue",
    "MidPoint" and "StepSize".

    Threads: made and edited on the thread that edits the network (message or script thread);
    the dynamic parameter is called on that thread, and swapped under the write side of the
    holder's network lock once the network is prepared. While the audio thread renders the
    network, a value that another thread sends (setValueAsync(), a "Value" written to the
    tree) waits for the audio thread, which gives it to the dynamic parameter at the start of
    its next block (DspNetwork::handParameterValue()); getValue() answers it at once.
*/
class Parameter : public juce::ReferenceCountedObject,
                  public ScriptMethodTable::Owner
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Parameter>;

    Parameter (NodeBase* parentNode, const juce::ValueTree& parameterTree);
    ~Parameter() override;

    //==============================================================================
    /** Replaces the dynamic parameter (null clears it). A new one reads its range from the
        tree and gets the stored "Value" at once. Once the node's network is prepared, and the
        node sits in the network tree, the swap holds the write side of the holder's network
        lock. Nothing happens when the node's network has a holder that is gone.
    */
    virtual void setDynamicParameter (parameter::dynamic_base::Ptr newParameter);

    parameter::dynamic_base* getDynamicParameter() const noexcept  { return dynamicParameter.get(); }

    //==============================================================================
    /** The dynamic parameter's last value when there is one, else the tree's "Value". */
    double getValue() const;

    /** Sends the value straight to the dynamic parameter; the tree is not written. In a
        polyphonic network the change reaches every voice, whichever voice the audio thread
        renders meanwhile (as with setValueSync()).
    */
    void setValueAsync (double newValue);

    /** Writes "Value" with the node's undo manager (which then sends it). A value that is not
        a finite number is not written: the network could not be loaded again.
    */
    void setValueSync (double newValue);

    /** Writes one of the four range properties without undo; other ids are ignored. */
    void setRangeProperty (const juce::Identifier& id, const juce::var& newValue);

    /** Writes the range of an object ("MinValue" 0, "MaxValue" 1, "SkewFactor" 1,
        "StepSize" 0, "Inverted" false when missing) with the node's undo manager.
    */
    void setRangeFromObject (const juce::var& object);

    /** A new object with "MinValue", "MaxValue", "SkewFactor", "StepSize" and "Inverted". */
    juce::var getRangeObject() const;

    juce::String getId() const;

    /** Connects the parameter to the source of a drag description (a node id, optionally
        followed by "." and a parameter id or switch-target index, or an object with "ID",
        "ParameterId", "SwitchTarget" and "Automated"); a description that is not an object
        disconnects the parameter. Returns the connection object, or void.

        "Automated" is set by the connection once it exists, never for a source that does
        not resolve.
    */
    juce::var addConnectionFrom (const juce::var& dragDescription);

    //==============================================================================
    /** True when c is a "Node" tree at or above the parameter's node, or a connection to
        this parameter ("NodeId" and "ParameterId").
    */
    bool matchesConnection (const juce::ValueTree& c) const;

    /** The "Connection" tree of the network that drives this parameter, or an invalid one. */
    juce::ValueTree findConnectionTree() const;

    /** The connection tree that drives this parameter, as the graph editor names its source:
        first the "Connections" of the parameters of the containers in the graph (a missing
        "Parameters" child of a container is added), then the "ModulationTargets" and the
        "Connections" of the "SwitchTargets" of the wrapper nodes; an invalid tree when none
        drives it. The result is kept in connectionSourceCache.
    */
    juce::ValueTree getConnectionSourceTree();

    /** The tree that the last getConnectionSourceTree() found. */
    juce::ValueTree connectionSourceCache;

    /** True when an ancestor of the tree (from its parent up) is a "Network" tree. */
    static bool isInNetworkTree (const juce::ValueTree& tree);

    NodeBase* getParentNode() const noexcept                { return parent; }
    juce::ValueTree getTreeWithValue() const                { return data; }

    /** Called by the node when the tree left its "Parameters": removes the cable into the
        parameter unless the node (or a parent) is being moved.
    */
    void treeRemoved();

    ScriptMethodTable& getScriptMethods() noexcept override { return scriptMethods; }

    /** Called when a range property of the tree changed: the dynamic parameter reads the
        range again.
    */
    virtual void rangeChanged();

    /** Names of the values of a discrete parameter (empty for a continuous one). */
    juce::StringArray valueNames;

    /** The parameter's mark: set when "setParameterDataFromJSON" of the network wrote the
        value, and toggled by a click on its knob while the graph view is in marking mode.
    */
    bool marked = false;

    /** The parameter's place among the values that wait for the audio thread. */
    HandedParameterList::Place handedPlace { *this };

private:
    void registerScriptMethods();
    void callWithThreadRecord (double v);

    NodeBase* parent;
    juce::ValueTree data;
    parameter::dynamic_base::Ptr dynamicParameter;
    juce::ValueTree connectionTree;

    kobu::valuetree::PropertyListener valueListener;
    kobu::valuetree::PropertyListener rangeListener;
    bool attaching = false;

    ScriptMethodTable scriptMethods { "Parameter", 4 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Parameter)
    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

} // namespace vantra
