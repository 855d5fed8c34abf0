#include "nodegraph/NodeProperty.h"

namespace vantra
{

namespace NodePropertyIds
{
    static const juce::Identifier properties ("Properties");
    static const juce::Identifier property ("Property");
    static const juce::Identifier id ("ID");
    static const juce::Identifier value ("Value");
}

NodeProperty::NodeProperty (const juce::Identifier& propertyId, const juce::var& defaultValueToUse)
    : id (propertyId), defaultValue (defaultValueToUse)
{
}

NodeProperty::~NodeProperty() = default;

void NodeProperty::initialise (ObjectWithValueTree* node)
{
    namespace ids = NodePropertyIds;

    juce::ValueTree tree;

    if (node != nullptr)
    {
        tree = node->getValueTree();
        undoManager = node->getUndoManager();
    }
    else
    {
        undoManager = nullptr;
    }

    idText = id.toString();

    auto properties = tree.getChildWithName (ids::properties);

    if (tree.isValid() && ! properties.isValid())
    {
        properties = juce::ValueTree (ids::properties);
        tree.appendChild (properties, undoManager);
    }

    propertyTree = properties.getChildWithProperty (ids::id, idText);

    if (! propertyTree.isValid())
    {
        propertyTree = juce::ValueTree (ids::property);
        propertyTree.setProperty (ids::id, idText, nullptr);
        propertyTree.setProperty (ids::value, defaultValue, nullptr);

        if (properties.isValid())
            properties.appendChild (propertyTree, undoManager);
    }

    postInit();
}

//==============================================================================
template <typename T>
NodePropertyT<T>::NodePropertyT (const juce::Identifier& propertyId, const T& defaultValueToUse)
    : NodeProperty (propertyId, toVar (defaultValueToUse)), value (defaultValueToUse)
{
}

template <typename T>
NodePropertyT<T>::~NodePropertyT()
{
    listenedTree.removeListener (&listener);
}

template <typename T>
void NodePropertyT<T>::setCallback (const Callback& newCallback, bool sendNow)
{
    callback = newCallback;

    if (sendNow && callback)
        callback (NodePropertyIds::value, toVar (value));
}

template <typename T>
void NodePropertyT<T>::storeValue (const T& newValue, juce::UndoManager* um)
{
    if (propertyTree.isValid())
        propertyTree.setPropertyExcludingListener (&listener, NodePropertyIds::value, toVar (newValue), um);

    value = newValue;
}

template <typename T>
void NodePropertyT<T>::postInit()
{
    listenedTree.removeListener (&listener);
    listenedTree = propertyTree;
    listenedTree.addListener (&listener);

    value = fromVar (propertyTree.getProperty (NodePropertyIds::value, getDefaultValue()));
}

template <typename T>
void NodePropertyT<T>::takeValue (const juce::var& v)
{
    value = fromVar (v);

    if (callback)
        callback (NodePropertyIds::value, v);
}

template <typename T>
void NodePropertyT<T>::EntryListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == NodePropertyIds::value && tree == owner.listenedTree)
        owner.takeValue (tree.getProperty (property));
}

template <>
juce::String NodePropertyT<juce::String>::fromVar (const juce::var& v)  { return v.toString(); }

template <>
int NodePropertyT<int>::fromVar (const juce::var& v)                    { return (int) v; }

template class NodePropertyT<juce::String>;
template class NodePropertyT<int>;

} // namespace vantra
