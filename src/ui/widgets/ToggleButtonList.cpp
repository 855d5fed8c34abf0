/*
 * Builds a column of toggles from a list of names and passes their clicks, and the list's own
 * timer ticks, on to one weakly held listener. The toggles are replaced as a whole, the list's
 * height follows from their number, and resized() stacks them from the top.
 */
#include "ui/widgets/ToggleButtonList.h"

namespace kobu
{

ToggleButtonList::ToggleButtonList (const juce::StringArray& names, Listener* l)
    : listener (l)
{
    setLookAndFeel (&buttonLaf);

    // As wide as a toggle from the start: a list without names is 250 by 0 once built.
    setSize (250, 20);
    rebuildList (names);
}

ToggleButtonList::~ToggleButtonList()
{
    stopTimer();
    removeAllChildren();
    toggles.clear();
    // buttonLaf is a member and is destroyed before the Component base class, so the list must let
    // go of it here.
    setLookAndFeel (nullptr);
}

void ToggleButtonList::rebuildList (const juce::StringArray& names)
{
    removeAllChildren();
    toggles.clear();

    for (const auto& name : names)
    {
        auto* b = new juce::ToggleButton (name);
        addAndMakeVisible (b);
        b->setColour (juce::ToggleButton::textColourId, buttonLaf.textColour);
        b->setSize (250, 26);
        b->addListener (this);
        toggles.add (b);
    }

    setSize (getWidth(), 28 * toggles.size());
    // setSize() calls resized() only when the size really changes; a rebuild with the same number
    // of names still needs its new toggles placed.
    resized();
}

void ToggleButtonList::setButtonFont (const juce::Font& f)
{
    buttonLaf.buttonFont = f;

    for (auto* b : toggles)
        b->repaint();
}

void ToggleButtonList::setButtonTextColour (juce::Colour c)
{
    buttonLaf.textColour = c;

    for (auto* b : toggles)
    {
        b->setColour (juce::ToggleButton::textColourId, c);
        b->repaint();
    }
}

void ToggleButtonList::setValue (int index, bool value, juce::NotificationType n)
{
    // The array yields null for an index out of range, so such a call does nothing.
    if (auto* b = toggles[index])
        b->setToggleState (value, n);
}

void ToggleButtonList::buttonClicked (juce::Button* b)
{
    const auto index = toggles.indexOf (dynamic_cast<juce::ToggleButton*> (b));

    if (auto* l = listener.get())
        l->toggleClicked (this, index, b != nullptr && b->getToggleState());
}

void ToggleButtonList::resized()
{
    int y = 0;

    for (auto* t : toggles)
    {
        t->setBounds (0, y, getWidth(), t->getHeight());
        y += t->getHeight() + 2;
    }
}

void ToggleButtonList::timerCallback()
{
    if (auto* l = listener.get())
        l->periodicCheck (this);
}

} // namespace kobu
