#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kobu
{

//==============================================================================
/** The veil behind a modal popup panel: it darkens the interface (0x99000000) and a
    click on it closes the popup. Hidden while no popup shows; it always covers the whole
    content component, and the wrappers of popup panels show their panels on it.

    Message thread only.
*/
class ScriptModalOverlay : public juce::Component
{
public:
    ScriptModalOverlay();

    /** Shows the veil with the popup's widget on top of it; onClose runs when a click on
        the veil closes the popup (it tells the popup's owner that it is gone).
    */
    void showPopup (juce::Component& popupWidget, std::function<void()> onClose);

    /** Hides the veil and the popup's widget and calls the close function once. */
    void closePopup();

    juce::Component* getPopupComponent() const noexcept     { return popupComponent.getComponent(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override       { closePopup(); }

private:
    juce::Component::SafePointer<juce::Component> popupComponent;
    std::function<void()> closeFunction;

    JUCE_DECLARE_NON_COPYABLE (ScriptModalOverlay)
};

} // namespace kobu
