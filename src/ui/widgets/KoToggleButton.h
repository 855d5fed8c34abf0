#pragma once

#include "ui/widgets/MacroControlledObject.h"
#include "ui/widgets/MomentaryToggleButton.h"
#include "ui/widgets/TouchAndHoldComponent.h"

namespace kobu
{

/**
    The framework toggle button bound to a module attribute: on for a value of 0.5 or more.
    A click writes 1 or 0 with one undo step (and moves a macro that drives the attribute to
    127 or 0); a right click or a long press opens the automation menu.
*/
class KoToggleButton : public MomentaryToggleButton,
                       public juce::Button::Listener,
                       public MacroControlledObject,
                       public TouchAndHoldComponent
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

private:
    juce::NotificationType notificationType = juce::dontSendNotification;

    JUCE_DECLARE_NON_COPYABLE (KoToggleButton)
};

} // namespace kobu
