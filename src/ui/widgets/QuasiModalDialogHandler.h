#pragma once

#include "update/PresetHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <memory>

namespace kobu
{

class ModalBaseWindow;

/** Shows the framework's message boxes and questions (PresetHandler) quasi-modally on a
    window, over its dark backdrop, one at a time: a box asked for while another is shown
    waits until that one is answered. The plug-in editor installs one while it is open.

    A question whose window goes away unanswered is answered with Cancel, and so are the
    waiting ones when the handler is deleted.
*/
class QuasiModalDialogHandler : public PresetHandler::DialogHandler
{
public:
    /** The window component must be a ModalBaseWindow. */
    explicit QuasiModalDialogHandler (juce::Component& windowComponent);
    ~QuasiModalDialogHandler() override;

    void showMessage (const juce::String& title, const juce::String& text, int iconType) override;
    void askYesNo (const juce::String& title, const juce::String& text, int iconType, PresetHandler::Answer onAnswer) override;
    void chooseDirectory (const juce::String& title, const juce::File& initialFolder, PresetHandler::ChosenFolder onChosen) override;

    /** The box that is shown, or null. */
    juce::Component* getCurrentBox() const;

    /** The boxes that wait for the shown one. */
    int getNumWaitingBoxes() const noexcept                     { return (int) waiting.size(); }

private:
    struct Request
    {
        juce::String title, text;
        int iconType = 0;
        bool isQuestion = false;
        PresetHandler::Answer onAnswer;
    };

    void enqueue (Request r);
    void showNext();

    juce::Component::SafePointer<juce::Component> window;
    juce::Component::SafePointer<juce::Component> currentBox;
    std::deque<Request> waiting;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuasiModalDialogHandler)
    JUCE_DECLARE_NON_COPYABLE (QuasiModalDialogHandler)
};

} // namespace kobu
