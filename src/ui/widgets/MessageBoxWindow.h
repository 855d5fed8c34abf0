#pragma once

#include "ui/widgets/MessageWithIcon.h"
#include "ui/widgets/QuasiModalComponent.h"

#include <functional>
#include <memory>

namespace kobu
{

class MainController;

/** The framework's message box and yes/no question, shown quasi-modally over a dark backdrop:
    an alert window with the title, the message with its icon, and "OK" (Return) or "OK" and
    "Cancel" (Escape).

    The callback gets the answer exactly once, on the message thread: true for OK and Return,
    false for Cancel and Escape, and false when the box is deleted unanswered (its window
    closed). The box closes itself after answering.
*/
class MessageBoxWindow : public juce::AlertWindow,
                         public QuasiModalComponent,
                         private juce::Button::Listener
{
public:
    using Answer = std::function<void (bool ok)>;

    /** A box of the instance of that main controller (null: none), drawn with its look
        (AlertWindowLookAndFeel::createForDialog()).
    */
    MessageBoxWindow (const juce::String& title, const juce::String& message, int iconType,
                      bool isQuestion, Answer onAnswer = {}, MainController* mainController = nullptr);
    ~MessageBoxWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;

    /** Answers (once) and closes the box, which deletes it. */
    void answer (bool ok);

    MessageWithIcon& getMessageComponent() noexcept             { return *content; }

    /** The box's button of that name ("OK", "Cancel"), or null. */
    juce::TextButton* getButton (const juce::String& name) const;

private:
    void buttonClicked (juce::Button* b) override;

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::unique_ptr<MessageWithIcon> content;
    Answer onAnswer;
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE (MessageBoxWindow)
};

} // namespace kobu
