#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

/** The process-wide registry of facts about node types, which node classes enter from their
    constructors and factories, the connection builder and the editors look up by node id
    without creating a node:

    - node properties: for each property ("IsPolyphonic", "IsControlNode", ...) the ids of the
      node types that have it; under "ModeNamespaces" an object that maps a node id to the
      namespace of its mode template argument;
    - unscaled parameters: for each node id, the names of the parameters whose values bypass
      range conversion;
    - output names: for each multi-output control node, the names of its outputs in order.

    The registry lives while somebody holds a reference: the first acquire() creates it, the
    last release() deletes it. Every operation takes a reference for its duration, and each main
    controller holds one for its lifetime (ScopedReference), which keeps the entries of a
    plug-in instance alive. Any thread: a spin lock guards the reference count and the entries.
*/
class NodePropertyRegistry
{
public:
    /** Holds a reference to the registry for its lifetime. */
    struct ScopedReference
    {
        ScopedReference()                   { acquire(); }
        ~ScopedReference()                  { release(); }

        JUCE_DECLARE_NON_COPYABLE (ScopedReference)
    };

    /** Counts a reference up; the first one creates an empty registry. */
    static void acquire();

    /** Counts a reference down; the last one deletes the registry with its entries. */
    static void release();

    /** The number of references held now. */
    static int getNumReferences();

    //==============================================================================
    /** Enters the node id under the property, unless it is there already. */
    static void addNodeWithProperty (const juce::Identifier& nodeId, const juce::Identifier& property);

    /** Replaces the node ids stored under the property. */
    static void setNodeListForProperty (const juce::Identifier& property, const juce::StringArray& nodeIds);

    /** True when the node id is entered under the property. */
    static bool hasProperty (const juce::Identifier& nodeId, const juce::Identifier& property);

    /** Stores the namespace of a node's mode template argument (under "ModeNamespaces"). */
    static void setModeNamespace (const juce::Identifier& nodeId, const juce::String& modeNamespace);

    /** The namespace of a node's mode template argument, or an empty text. */
    static juce::String getModeNamespace (const juce::Identifier& nodeId);

    //==============================================================================
    /** Appends a parameter name to the node's unscaled parameters, unless it is there already. */
    static void addUnscaledParameter (const juce::Identifier& nodeId, const juce::String& parameterName);

    /** The node's unscaled parameter names, in the order they were entered. */
    static juce::StringArray getUnscaledParameters (const juce::Identifier& nodeId);

    /** True when the parameter tree's "ID" is an unscaled parameter of its node: the node is
        the tree's grandparent, and its id is the part of its "FactoryPath" after the first ".".
    */
    static bool isUnscaledParameter (const juce::ValueTree& parameterTree);

    //==============================================================================
    /** Replaces the output names of a multi-output node. */
    static void setOutputNames (const juce::Identifier& nodeId, const juce::StringArray& names);

    /** The output name at the index, or an empty text when there is none. */
    static juce::String getOutputName (const juce::Identifier& nodeId, int index);

private:
    NodePropertyRegistry() = default;

    struct Access;

    juce::NamedValueSet properties, unscaledParameters, outputNames;
};

} // namespace vantra
