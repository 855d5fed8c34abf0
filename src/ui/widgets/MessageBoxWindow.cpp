/*
 * Builds an alert window whose message is a custom component and routes Return, Escape and both
 * buttons into answer(), which passes the result to the callback and then closes the box. The
 * destructor shares the answered flag with answer(), so deleting an unanswered box reports false
 * and deleting an answered one reports nothing.
 */
#include "ui/widgets/MessageBoxWindow.h"

#include "ui/laf/AlertWindowLookAndFeel.h"

namespace kobu
{

// The base class gets an empty message and no icon, because MessageWithIcon draws both.
MessageBoxWindow::MessageBoxWindow (const juce::String& title, const juce::String& message, int iconType,
                                    bool isQuestion, Answer answerCallback, MainController* mainController)
    : juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon),
      lookAndFeel (AlertWindowLookAndFeel::createForDialog (mainController)),
      onAnswer (std::move (answerCallback))
{
    setLookAndFeel (lookAndFeel.get());

    content = std::make_unique<MessageWithIcon> (iconType, lookAndFeel.get(), message);
    // The alert window does not take ownership of a custom component; the content member keeps it.
    addCustomComponent (content.get());

    addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

    if (isQuestion)
        addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    for (auto* name : { "OK", "Cancel" })
        if (auto* b = getButton (name))
            b->addListener (this);

    useDarkBackdrop = true;
    coversShownDialog = true;
}

MessageBoxWindow::~MessageBoxWindow()
{
    if (! answered && onAnswer)
    {
        // Set before the call, so that a callback leading back into answer() cannot run it again.
        answered = true;
        onAnswer (false);
    }

    // Detached here because the lookAndFeel member is freed before the base class destructor runs.
    setLookAndFeel (nullptr);
}

juce::TextButton* MessageBoxWindow::getButton (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            if (b->getName() == name)
                return b;

    return nullptr;
}

bool MessageBoxWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) || key.isKeyCode (juce::KeyPress::returnKey))
    {
        answer (key.isKeyCode (juce::KeyPress::returnKey));
        return true;
    }

    return juce::AlertWindow::keyPressed (key);
}

void MessageBoxWindow::buttonClicked (juce::Button* b)
{
    answer (b->getName() == "OK");
}

void MessageBoxWindow::answer (bool ok)
{
    if (! answered)
    {
        answered = true;

        if (onAnswer)
            onAnswer (ok);
    }

    destroy();
}

} // namespace kobu
