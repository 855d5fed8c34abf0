/*
 * Builds the editor control for one property row and ties it to the entry's "Value" in the tree.
 * Edits go from the control into a shared juce::Value and on through the undo manager; changes
 * from elsewhere, such as an undo, come back through the value listener or, for toggles, through a
 * shared value source.
 */
#include "nodegraph/ui/NodePropertyComponent.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/ui/PropertyHelpers.h"


namespace vantra
{

NodePropertyComponent::Comp::Comp (juce::ValueTree propertyTree, juce::UndoManager* um, const juce::StringArray& callbackNames)
{
    // Must come before the controls are made: the toggle below takes over this value's source, and
    // would stay on the old one if the value were redirected later.
    value.referTo (propertyTree.getPropertyAsValue ("Value", um, true));

    const auto shortId = PropertyHelpers::getShortId (propertyTree["ID"].toString());

    if (shortId == "FillMode" || shortId == "UseResetValue" || shortId == "UseFreqDomain")
    {
        auto b = std::make_unique<juce::TextButton> ("Enabled");
        b->setClickingTogglesState (true);
        // Sharing the source keeps button and property in step both ways, so this branch needs no
        // listener.
        b->getToggleStateValue().referTo (value);
        b->setLookAndFeel (&laf);
        editor = std::move (b);
    }
    else if (shortId == "Callback")
    {
        auto c = std::make_unique<juce::ComboBox>();
        // Item ids start at 1 because a combo box uses 0 for no selection.
        c->addItemList (callbackNames, 1);
        c->addListener (this);
        value.addListener (this);
        c->setText (value.toString(), juce::dontSendNotification);
        editor = std::move (c);
    }
    else
    {
        auto t = std::make_unique<juce::TextEditor>();
        t->setLookAndFeel (&laf);
        t->setFont (laf.labelFont);   // the rows' own face: a text editor keeps the system's otherwise
        t->addListener (this);
        value.addListener (this);
        t->setText (value.toString(), juce::dontSendNotification);
        editor = std::move (t);
    }

    addAndMakeVisible (*editor);
}

NodePropertyComponent::Comp::~Comp()
{
    value.removeListener (this);

    // laf is declared after editor and so would be destroyed first. The editor is detached from it
    // and deleted here, while laf still exists.
    if (editor != nullptr)
        editor->setLookAndFeel (nullptr);

    editor.reset();
}

void NodePropertyComponent::Comp::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void NodePropertyComponent::Comp::textEditorReturnKeyPressed (juce::TextEditor& e)
{
    value.setValue (e.getText());
}

void NodePropertyComponent::Comp::textEditorEscapeKeyPressed (juce::TextEditor& e)
{
    // Restoring the stored text also means that the later loss of focus writes the old value back,
    // not the abandoned input.
    e.setText (value.toString(), juce::dontSendNotification);
}

void NodePropertyComponent::Comp::textEditorFocusLost (juce::TextEditor& e)
{
    value.setValue (e.getText());
}

void NodePropertyComponent::Comp::valueChanged (juce::Value&)
{
    // The controls are updated without notification, so an incoming change is not written back to
    // the value.
    if (auto* c = dynamic_cast<juce::ComboBox*> (editor.get()))
        c->setText (value.toString(), juce::dontSendNotification);
    else if (auto* t = dynamic_cast<juce::TextEditor*> (editor.get()))
        t->setText (value.toString(), juce::dontSendNotification);
}

void NodePropertyComponent::Comp::comboBoxChanged (juce::ComboBox* b)
{
    // Stores the function's name and not its position, so the choice does not depend on the list's
    // order.
    value.setValue (b->getText());
}

//==============================================================================
NodePropertyComponent::NodePropertyComponent (NodeBase* node, juce::ValueTree propertyTree)
    : juce::PropertyComponent (propertyTree["ID"].toString()),
      comp (propertyTree, node != nullptr ? node->getUndoManager() : nullptr,
            PropertyHelpers::getShortId (propertyTree["ID"].toString()) == "Callback" ? getCallbackNames (node) : juce::StringArray())
{
    addAndMakeVisible (comp);
}

juce::StringArray NodePropertyComponent::getCallbackNames (NodeBase* node)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    auto* holder = network != nullptr ? network->getHolder() : nullptr;
    return holder != nullptr ? holder->getNodeCallbackNames() : juce::StringArray();
}

} // namespace vantra
