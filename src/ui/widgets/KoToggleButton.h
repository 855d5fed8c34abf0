#pragma once

#include "update/ui/DummyProfiledComponent.h"
#include "ui/widgets/MacroControlledObject.h"
#include "ui/widgets/MomentaryToggleButton.h"
#include "ui/widgets/TilePopupToggle.h"
#include "ui/widgets/TouchAndHoldComponent.h"

namespace kobu
{

/**
    The framework toggle button bound to a module attribute: on for a value of 0.5 or more.
    A click writes 1 or 0 with one undo step (and moves a macro that drives the attribute to
    127 or 0); a right click or a long press opens the automation menu. With popup data (a
    floating-tile layout) a left click also opens or closes a popup (setPopupData()).
*/
class KoToggleButton : public MomentaryToggleButton,
                       public juce::Button::Listener,
                       public MacroControlledObject,
                       public TouchAndHoldComponent,
                       public dummy::DummyProfiledComponent
{
public:
    explicit KoToggleButton (const juce::String& name = {});
    ~KoToggleButton() override;

    void setup (Processor* p, int attributeIndex, const juce::String& parameterName) override;
    void updateValue (juce::NotificationType n) override;
    juce::NormalisableRange<double> getRange() const override     { return { 0.0, 1.0, 1.0 }; }
    ValueToTextConverter getValueToTextConverter() const override;

    /** The notification that updateValue() sends when it changes the state. */
    void setNotificationType (juce::NotificationType n) noexcept  { notificationType = n; }

    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override             {}
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void touchAndHold (juce::Point<int>) override                 { showAutomationPopup(); }

    //==============================================================================
    /** A floating-tile layout that a left click opens in a popup of the root tile, of the
        size of the area, at its position relative to the button; the next click closes it.
        Data that is not an object opens nothing, nor does a button inside a popup.
    */
    void setPopupData (const juce::var& layoutData, juce::Rectangle<int> area);

    /** Opens the popup, or closes it when it is open; false when none could open. */
    bool togglePopup();

    /** The popup the button opened, while it is open. */
    juce::Component* getOpenPopup() const noexcept                { return popup.getOpenPopup(); }

private:
    TilePopupToggle popup;

    juce::NotificationType notificationType = juce::dontSendNotification;

    JUCE_DECLARE_NON_COPYABLE (KoToggleButton)
};

} // namespace kobu
