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
        auto* b = new Button (name);
        b->font = buttonFont;
        addAndMakeVisible (b);
        b->setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
        b->setSize (250, 26);
        b->addListener (this);
        buttons.add (b);
    }

    setSize (getWidth(), 28 * buttons.size());
    resized();
}

void ToggleButtonList::setButtonFont (const juce::Font& f)
{
    buttonFont = f;

    for (auto* b : buttons)
    {
        static_cast<Button*> (b)->font = f;
        b->repaint();
    }
}

void ToggleButtonList::Button::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    if (! font.has_value())
    {
        juce::ToggleButton::paintButton (g, isHighlighted, isDown);
        return;
    }

    // The tick box as JUCE's toggles size it, the text in the list's font.
    const auto tickWidth = juce::jmin (15.0f, (float) getHeight() * 0.75f) * 1.1f;
    getLookAndFeel().drawTickBox (g, *this, 4.0f, ((float) getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                                  getToggleState(), isEnabled(), isHighlighted, isDown);

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.setFont (*font);

    if (! isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (getButtonText(), getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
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
