/*
 * Keeps a button and a tree property in step: a click writes the property, and a property change
 * sets the button's state and text.
 */
#include "nodegraph/ui/ToggleButtonPropertyComponent.h"

namespace vantra
{

ToggleButtonPropertyComponent::ToggleButtonPropertyComponent (juce::ValueTree data, const juce::Identifier& id,
                                                              juce::UndoManager* um)
    : juce::PropertyComponent (id.toString())
{
    value.referTo (data.getPropertyAsValue (id, um, true));

    addAndMakeVisible (button);
    button.setLookAndFeel (&laf);
    button.setClickingTogglesState (true);
    button.addListener (this);
    value.addListener (this);
    // Adding a listener triggers no first call, so the present value is applied by hand.
    valueChanged (value);
}

ToggleButtonPropertyComponent::~ToggleButtonPropertyComponent()
{
    value.removeListener (this);
    button.removeListener (this);
    button.setLookAndFeel (nullptr);
}

void ToggleButtonPropertyComponent::buttonClicked (juce::Button* b)
{
    value.setValue (b->getToggleState());
}

void ToggleButtonPropertyComponent::valueChanged (juce::Value&)
{
    const auto on = (bool) value.getValue();
    // With a notification the button would report back to its listener and write the property
    // again.
    button.setToggleState (on, juce::dontSendNotification);

    const juce::String text (on ? "Enabled" : "Disabled");

    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
}

} // namespace vantra
