#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace kobu
{

/**
    A column of plain toggle buttons, one per name (the MIDI channel and MIDI source panels
    use it). Each button is 26 pixels high in a row of 28; the list's height follows the
    number of buttons, and its width starts at 250 (a list without buttons is 250 by 0). The list's timer, when its owner starts it, asks the listener for a
    periodic check.
*/
class ToggleButtonList : public juce::Component,
                         public juce::Button::Listener,
                         public juce::Timer
{
public:
    /** Told when the user switches a button. */
    class Listener
    {
    public:
        virtual ~Listener()                                             { masterReference.clear(); }
        virtual void toggleButtonWasClicked (ToggleButtonList* list, int index, bool value) = 0;

        /** Called on every tick of the list's timer. */
        virtual void periodicCheckCallback (ToggleButtonList*)         {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit ToggleButtonList (const juce::StringArray& names = {}, Listener* l = nullptr);
    ~ToggleButtonList() override;

    /** Replaces the buttons by one per name. */
    void rebuildList (const juce::StringArray& names);

    /** Sets a button's state without telling the listener. */
    void setValue (int index, bool value, juce::NotificationType n = juce::dontSendNotification);

    /** The font of the buttons' texts (the owning panel's); until it is set they draw as
        their look-and-feel draws toggle buttons.
    */
    void setButtonFont (const juce::Font& f);

    int getNumButtons() const noexcept                                  { return buttons.size(); }
    juce::ToggleButton* getButton (int index) const                     { return buttons[index]; }

    void buttonClicked (juce::Button* b) override;
    void resized() override;
    void timerCallback() override;

private:
    /** A toggle whose text takes the list's font: the look-and-feel's tick box, then the
        text beside it.
    */
    struct Button : public juce::ToggleButton
    {
        using juce::ToggleButton::ToggleButton;
        void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

        std::optional<juce::Font> font;
    };

    juce::OwnedArray<juce::ToggleButton> buttons;
    std::optional<juce::Font> buttonFont;
    juce::WeakReference<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (ToggleButtonList)
};

} // namespace kobu
