/*
 * Keeps one popup widget at a time above a dark veil and tells its owner through a close function,
 * which closePopup runs after a click on the veil or when showPopup makes room for another widget.
 */
#include "scripting/components/ui/ScriptModalOverlay.h"

namespace kobu
{

ScriptModalOverlay::ScriptModalOverlay()
    : juce::Component ("ModalOverlay")
{
    setVisible (false);
}

void ScriptModalOverlay::showPopup (juce::Component& popupWidget, std::function<void()> onClose)
{
    if (popupComponent != nullptr && popupComponent.getComponent() != &popupWidget)
        closePopup();

    popupComponent = &popupWidget;
    closeFunction = std::move (onClose);

    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    setVisible (true);
    toFront (false);

    // The popup sits above the veil in the same parent.
    if (popupWidget.getParentComponent() == getParentComponent())
        popupWidget.toFront (false);

    popupWidget.setVisible (true);
}

void ScriptModalOverlay::closePopup()
{
    // The function is taken out first and run last, when all state is cleared, so it may itself
    // call closePopup or showPopup without being run twice or wiping the popup it has just shown.
    auto f = std::move (closeFunction);
    closeFunction = nullptr;

    setVisible (false);

    if (auto* c = popupComponent.getComponent())
        c->setVisible (false);

    popupComponent = nullptr;

    if (f)
        f();
}

void ScriptModalOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x99000000));
}

} // namespace kobu
