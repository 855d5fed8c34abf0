#include "nodegraph/ui/FixBlockXComponent.h"

#include "nodegraph/NodeBase.h"

namespace vantra
{

FixBlockXComponent::FixBlockXComponent (NodeBase* n)
    : node (n),
      comboBox ("BlockSize")
{
    int id = 1;

    for (const auto* text : { "8", "16", "32", "64", "128", "256" })
        comboBox.addItem (text, id++);

    comboBox.setEditableText (false);
    comboBox.setLookAndFeel (&comboLookAndFeel);
    addAndMakeVisible (comboBox);

    if (n != nullptr)
    {
        propertyTree = n->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "BlockSize");
        propertyTree.addListener (this);
    }

    showPropertyText();

    comboBox.onChange = [this]
    {
        auto* target = node.get();
        const auto text = comboBox.getText();

        if (target == nullptr || ! propertyTree.isValid() || text.isEmpty() || propertyTree["Value"].toString() == text)
            return;

        propertyTree.setProperty ("Value", text, target->getUndoManager());
    };

    setSize (148, 32);
}

FixBlockXComponent::~FixBlockXComponent()
{
    propertyTree.removeListener (this);
}

void FixBlockXComponent::resized()
{
    comboBox.setBounds ((getWidth() - 128) / 2, (getHeight() - 32) / 2, 128, 32);
}

void FixBlockXComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree == propertyTree && id == juce::Identifier ("Value"))
        showPropertyText();
}

void FixBlockXComponent::showPropertyText()
{
    const auto text = propertyTree.isValid() ? propertyTree["Value"].toString() : juce::String ("64");
    comboBox.setText (text, juce::dontSendNotification);
}

} // namespace vantra
