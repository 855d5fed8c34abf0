#include "ui/widgets/ToggleButtonList.h"

namespace kobu
{

ToggleButtonList::ToggleButtonList (const juce::StringArray& names, Listener* l)
    : listener (l)
{
    // As wide as a toggle from the start: a list without names is 250 by 0 once built.
    setSize (250, 20);
    rebuildList (names);
}

ToggleButtonList::~ToggleButtonList()
{
    stopTimer();
    removeAllChildren();
    buttons.clear();
}

void ToggleButtonList::rebuildList (const juce::StringArray& names)
{
    removeAllChildren();
    buttons.clear();

    for (const auto& name : names)
    {
        auto* b = new juce::ToggleButton (name);
        addAndMakeVisible (b);
        b->setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
        b->setSize (250, 26);
        b->addListener (this);
        buttons.add (b);
    }

    setSize (getWidth(), 28 * buttons.size());
    resized();
}

void ToggleButtonList::setValue (int index, bool value, juce::NotificationType n)
{
    if (auto* b = buttons[index])
        b->setToggleState (value, n);
}

void ToggleButtonList::buttonClicked (juce::Button* b)
{
    const auto index = buttons.indexOf (dynamic_cast<juce::ToggleButton*> (b));

    if (index != -1)
        if (auto* l = listener.get())
            l->toggleButtonWasClicked (this, index, b->getToggleState());
}

void ToggleButtonList::resized()
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (0, 28 * i, juce::jmax (250, getWidth()), 26);
}

void ToggleButtonList::timerCallback()
{
    if (auto* l = listener.get())
        l->periodicCheckCallback (this);
}

} // namespace kobu
