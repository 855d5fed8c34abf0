#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** Background tasks with a progress dialog shown over the interface.

    Only the overlay exists so far: the component that covers the interface while a task
    shows its dialog.
*/
struct ThreadWithQuasiModalProgressWindow
{
    /** The layer in which a background task shows its progress dialog. Given no dialog it
        moves to the front and hides.
    */
    class Overlay : public juce::Component
    {
    public:
        Overlay()
        {
            setInterceptsMouseClicks (true, true);
        }

        /** Shows the dialog over a dimmed interface, or hides the overlay when given none. */
        void setDialog (juce::Component* newDialog)
        {
            if (dialog != nullptr)
                removeChildComponent (dialog);

            dialog = newDialog;

            if (dialog != nullptr)
            {
                addAndMakeVisible (dialog);
                dialog->setCentrePosition (getLocalBounds().getCentre());
                setVisible (true);
            }
            else
            {
                toFront (false);
                setVisible (false);
            }
        }

        juce::Component* getDialog() const noexcept             { return dialog; }

        void paint (juce::Graphics& g) override                 { g.fillAll (juce::Colours::black.withAlpha (0.5f)); }

        void resized() override
        {
            if (dialog != nullptr)
                dialog->setCentrePosition (getLocalBounds().getCentre());
        }

    private:
        juce::Component::SafePointer<juce::Component> dialog;

        JUCE_DECLARE_NON_COPYABLE (Overlay)
    };
};

} // namespace kobu
