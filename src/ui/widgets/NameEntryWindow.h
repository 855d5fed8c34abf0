#pragma once

#include "ui/widgets/MessageWithIcon.h"
#include "ui/widgets/QuasiModalComponent.h"

#include <functional>
#include <memory>

namespace kobu
{

class MainController;

/** Asks the user for a name, without a modal loop: an alert window with the question icon
    and an explanation, the text field "Name" and "OK" (Return) and "Cancel" (Escape).

    The title reads "Enter name for " and the type name, or "Enter " and the type name with a
    custom message. The field starts with the proposal (the type name by default), all of it
    selected, so that typing replaces it. The callback gets the text as entered (not trimmed)
    for OK, the empty text for Cancel, Escape and a window that went away; so an empty field
    confirmed answers as Cancel does.

    The editors' text questions (vantra::TextQuestion) go through it.
*/
class NameEntryWindow : public juce::AlertWindow,
                        public QuasiModalComponent,
                        private juce::Button::Listener
{
public:
    using Answer = std::function<void (juce::String name)>;

    /** A name entry of the instance of that main controller (null: none), drawn with its look. */
    NameEntryWindow (const juce::String& typeName, const juce::String& customMessage,
                     const juce::String& proposal, Answer onAnswer, MainController* mainController = nullptr);
    ~NameEntryWindow() override;

    /** Asks for a name: quasi-modally on the ModalBaseWindow that the component lies in (over
        the editor), else in a window of its own on the desktop.
    */
    static void askForName (const juce::String& typeName, const juce::String& customMessage,
                            juce::Component* componentInWindow, Answer onAnswer,
                            const juce::String& proposal = {});

    /** "Enter the unique Name for the " + type name + ".\nCamelCase is recommended." */
    static juce::String getStandardExplanation (const juce::String& typeName);

    bool keyPressed (const juce::KeyPress& key) override;

    /** Answers (once) with the field's text for OK, the empty text otherwise, and closes the
        window, which deletes it.
    */
    void answer (bool ok);

    juce::TextEditor* getNameEditor() const                     { return getTextEditor ("Name"); }
    MessageWithIcon& getMessageComponent() noexcept             { return *content; }

private:
    void buttonClicked (juce::Button* b) override;

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::unique_ptr<MessageWithIcon> content;
    Answer onAnswer;
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE (NameEntryWindow)
};

} // namespace kobu
