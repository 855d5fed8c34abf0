#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/BlackTextButtonLookAndFeel.h"

namespace kobu
{

/**
    A column of check boxes, one per name (the MIDI channel and MIDI source panels use it).

    The list draws its toggles with a check-box look-and-feel of its own (buttonLaf) unless
    its owner gives it another one (a script's look-and-feel); the owner sets the text's font
    and colour on it. Each toggle is 26 pixels high, as wide as the list, with 2 pixels
    between toggles; the list's height follows the number of toggles, and its width starts at
    250 (a list without toggles is 250 by 0). The list's timer, when its owner starts it,
    asks the listener for a periodic check.
*/
class ToggleButtonList : public juce::Component,
                         public juce::Button::Listener,
                         public juce::Timer
{
public:
    /** Told when the user switches a toggle, and on every tick of the list's timer. */
    class Listener
    {
    public:
        virtual ~Listener()                                             { masterReference.clear(); }

        /** The index of the clicked toggle in the list (-1 for a button that is none of
            its toggles) and its new state.
        */
        virtual void toggleClicked (ToggleButtonList* list, int index, bool value) = 0;

        virtual void periodicCheck (ToggleButtonList*)                  {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit ToggleButtonList (const juce::StringArray& names = {}, Listener* l = nullptr);
    ~ToggleButtonList() override;

    /** Replaces the toggles by one per name. */
    void rebuildList (const juce::StringArray& names);

    /** Sets a toggle's state without telling the listener. */
    void setValue (int index, bool value, juce::NotificationType n = juce::dontSendNotification);

    /** The font of the toggles' texts in the list's own look (the owning panel's). */
    void setButtonFont (const juce::Font& f);

    /** The colour of the toggles' texts (and of the lines between them) in the list's own
        look; also given to each toggle, for a look-and-feel that reads the toggle's colour.
    */
    void setButtonTextColour (juce::Colour c);

    /** The list's own check-box look-and-feel. */
    BlackTextButtonLookAndFeel& getButtonLookAndFeel() noexcept         { return buttonLaf; }

    int getNumButtons() const noexcept                                  { return toggles.size(); }
    juce::ToggleButton* getButton (int index) const                     { return toggles[index]; }

    void buttonClicked (juce::Button* b) override;
    void resized() override;
    void timerCallback() override;

private:
    BlackTextButtonLookAndFeel buttonLaf;
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::WeakReference<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (ToggleButtonList)
};

} // namespace kobu
