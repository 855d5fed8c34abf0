/*
 * Keeps the icon and tint of a button in step with its toggle state. Both helpers read
 * getToggleState(), so the state has to be set before they run; in self-toggle mode the button is
 * its own listener and refreshes once JUCE has flipped the state.
 */
#include "ui/laf/KobuShapeButton.h"

namespace kobu
{

KobuShapeButton::KobuShapeButton (const juce::String& name, juce::Button::Listener* listener,
                                  const PathFactory& factory, const juce::String& offName)
    : juce::ShapeButton (name, juce::Colour (0x80ffffff), juce::Colour (0xccffffff), juce::Colours::white)
{
    onShape = factory.createPath (name);
    offShape = offName.isNotEmpty() ? factory.createPath (offName) : onShape;

    if (listener != nullptr)
        addListener (listener);

    showShapeOfState();
    refreshButtonColours();
}

KobuShapeButton::~KobuShapeButton()
{
    if (listensToItself)
        removeListener (this);
}

void KobuShapeButton::showShapeOfState()
{
    setShape (getToggleState() ? onShape : offShape, false, true, true);
}

void KobuShapeButton::refreshButtonColours()
{
    // The on colour's alpha is replaced, while the off colour's is multiplied, so a translucent
    // offColour stays translucent.
    if (getToggleState())
        setColours (onColour.withAlpha ((juce::uint8) 0xcc), onColour, onColour);
    else
        setColours (offColour.withMultipliedAlpha (0.5f), offColour.withMultipliedAlpha (0.8f), offColour);

    repaint();
}

void KobuShapeButton::refreshShape()
{
    showShapeOfState();
    refreshButtonColours();
}

void KobuShapeButton::setToggleStateAndRefreshShape (bool shouldBeOn, bool force)
{
    if (! force && getToggleState() == shouldBeOn)
        return;

    // Listeners stay silent, so one of them may call this without setting off another round.
    setToggleState (shouldBeOn, juce::dontSendNotification);
    refreshButtonColours();
    showShapeOfState();
}

void KobuShapeButton::enableSelfToggle()
{
    setClickingTogglesState (true);

    if (! listensToItself)
    {
        addListener (this);
        listensToItself = true;
    }
}

void KobuShapeButton::clicked (const juce::ModifierKeys& modifiers)
{
    // Stored before JUCE calls the listeners, which can therefore read the modifiers of the
    // current click.
    lastClickModifiers = modifiers;
    juce::ShapeButton::clicked();
}

} // namespace kobu
