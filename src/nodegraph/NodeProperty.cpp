#include "nodegraph/NodeProperty.h"

namespace vantra
{

NodeProperty::NodeProperty (const juce::Identifier& propertyId, const juce::var& defaultValueToUse)
    : id (propertyId),
      defaultValue (defaultValueToUse)
{
}

NodeProperty::~NodeProperty()
{
    if (propertyTree.isValid())
        propertyTree.removeListener (&valueListener);
}

void NodeProperty::initialise (ObjectWithValueTree* node)
{
    if (propertyTree.isValid())
        propertyTree.removeListener (&valueListener);

    auto tree = node != nullptr ? node->getValueTree() : juce::ValueTree();
    idText = id.toString();
    undoManager = node != nullptr ? node->getUndoManager() : nullptr;

    juce::ValueTree properties;

    if (tree.isValid())
    {
        properties = tree.getChildWithName ("Properties");

        if (! properties.isValid())
        {
            properties = juce::ValueTree ("Properties");
            tree.appendChild (properties, undoManager);
        }
    }

    propertyTree = properties.getChildWithProperty ("ID", idText);

    if (! propertyTree.isValid())
    {
        propertyTree = juce::ValueTree ("Property");
        propertyTree.setProperty ("ID", idText, nullptr);
        propertyTree.setProperty ("Value", defaultValue, nullptr);

        if (properties.isValid())
            properties.appendChild (propertyTree, undoManager);
    }

    propertyTree.addListener (&valueListener);
    postInit();
}

void NodeProperty::writeValueSilently (const juce::var& v, juce::UndoManager* um)
{
    // The listener stays attached and ignores this one write (the tree tells its listeners
    // synchronously). Leaving it out of the change instead would record that in the undo
    // step, and a redo of the write would then pass the property by.
    const juce::ScopedValueSetter<bool> svs (isWritingSilently, true);
    propertyTree.setProperty ("Value", v, um);
}

void NodeProperty::ValueListener::valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& property)
{
    if (t == owner.propertyTree && property == juce::Identifier ("Value") && ! owner.isWritingSilently)
        owner.valueChanged (t.getProperty (property));
}

} // namespace vantra
