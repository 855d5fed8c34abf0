#include "scripting/processors/ScriptLayerHelpers.h"

#include "resources/pools/ScriptObjectConversion.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace kobu
{

void collectInlineFunctionNames (int wantedNumParameters, const KobuJavascriptEngine::RootObject::JavascriptNamespace& ns,
                                 juce::StringArray& names)
{
    const auto prefix = ns.id == juce::Identifier ("root") ? juce::String() : ns.id.toString() + ".";

    for (auto* f : ns.inlineFunctions)
        if (f != nullptr && (wantedNumParameters == -1 || wantedNumParameters == f->getNumParameters()))
            names.add (prefix + f->name.toString());
}

} // namespace kobu

namespace vantra
{

juce::var nodeTreeToJsonObject (const juce::ValueTree& nodeTree)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    for (int i = 0; i < nodeTree.getNumProperties(); ++i)
        object->setProperty (nodeTree.getPropertyName (i), nodeTree.getProperty (nodeTree.getPropertyName (i)));

    juce::Array<juce::var> parameters, nodes;

    for (const auto& p : nodeTree.getChildWithName ("Parameters"))
    {
        juce::var parameter;
        kobu::valueTreeToScriptObject (parameter, p, false);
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
