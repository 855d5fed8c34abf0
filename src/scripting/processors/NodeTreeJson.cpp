/*
 * Turns a node's tree into nested script objects, calling itself for each child node, so the
 * result is as deep as the tree.
 */
#include "scripting/processors/NodeTreeJson.h"

#include "resources/pools/ScriptObjectConversion.h"

namespace vantra
{

juce::var nodeTreeToJsonObject (const juce::ValueTree& nodeTree)
{
    auto* object = new juce::DynamicObject();
    // The object is reference-counted: this var holds it while it is filled.
    juce::var result (object);

    for (int i = 0; i < nodeTree.getNumProperties(); ++i)
        object->setProperty (nodeTree.getPropertyName (i), nodeTree.getProperty (nodeTree.getPropertyName (i)));

    juce::Array<juce::var> parameters, nodes;

    // Without such a child the tree is invalid and has no children, so the loop does nothing.
    for (const auto& p : nodeTree.getChildWithName ("Parameters"))
    {
        juce::var parameter (new juce::DynamicObject());
        kobu::valueTreeToScriptObject (parameter, p);
        parameters.add (parameter);
    }

    for (const auto& n : nodeTree.getChildWithName ("Nodes"))
        nodes.add (nodeTreeToJsonObject (n));

    if (! parameters.isEmpty())
        object->setProperty ("Parameters", parameters);

    if (! nodes.isEmpty())
        object->setProperty ("Nodes", nodes);

    return result;
}

} // namespace vantra
