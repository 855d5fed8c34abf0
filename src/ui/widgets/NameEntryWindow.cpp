/*
 * Builds a name prompt and reports its result through a callback instead of a return value.
 * askForName() creates the window and shows it over the editor or on the desktop; keys and buttons
 * then meet in answer(), which reports and closes. The answered flag is shared with the
 * destructor, so a window deleted without an answer still reports the empty text, and no path
 * reports twice.
 */
#include "ui/widgets/NameEntryWindow.h"

#include "ui/laf/AlertWindowLookAndFeel.h"
#include "ui/widgets/ScreenCheck.h"
#include "ui/widgets/ModalBaseWindow.h"

namespace kobu
{

juce::String NameEntryWindow::getStandardExplanation (const juce::String& typeName)
{
    return "Enter the unique Name for the " + typeName + ".\nCamelCase is recommended.";
}

NameEntryWindow::NameEntryWindow (const juce::String& typeName, const juce::String& customMessage,
                                  const juce::String& proposal, Answer answerCallback, MainController* mainController)
    : juce::AlertWindow (customMessage.isNotEmpty() ? "Enter " + typeName : "Enter name for " + typeName,
                         {}, juce::MessageBoxIconType::NoIcon),
      lookAndFeel (AlertWindowLookAndFeel::createForDialog (mainController)),
      onAnswer (std::move (answerCallback))
{
    setLookAndFeel (lookAndFeel.get());

    const auto explanation = customMessage.isNotEmpty() ? customMessage : getStandardExplanation (typeName);
    content = std::make_unique<MessageWithIcon> (2, lookAndFeel.get(), explanation);
    // AlertWindow does not take ownership of custom components; the content member keeps this one
    // alive.
    addCustomComponent (content.get());

    addTextEditor ("Name", proposal.isNotEmpty() ? proposal : typeName, {});

    addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // addButton() makes its buttons children of the window, so they are found here and their
    // clicks reach buttonClicked().
    for (auto* child : getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            b->addListener (this);

    if (auto* editor = getNameEditor())
    {
        editor->setSelectAllWhenFocused (true);

        // Once the window is shown, so that the user can overwrite the proposal at once.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::TextEditor> (editor)]
        {
            // The window may be gone or hidden by the time this message runs; the safe pointer is
            // then null or the focus is left alone.
            if (auto* e = safe.getComponent(); e != nullptr && e->isShowing())
                e->grabKeyboardFocus();
        });
    }

    useDarkBackdrop = true;
    coversShownDialog = true;
}

NameEntryWindow::~NameEntryWindow()
{
    if (! answered && onAnswer)
    {
        answered = true;
        onAnswer ({});
    }

    // Detaches the look-and-feel before the member that owns it is destroyed.
    setLookAndFeel (nullptr);
}

void NameEntryWindow::askForName (const juce::String& typeName, const juce::String& customMessage,
                                  juce::Component* componentInWindow, Answer onAnswer, const juce::String& proposal)
{
    auto* mc = ModalBaseWindow::findMainControllerFor (componentInWindow);

    // Without a screen nothing is asked: the answer is the one of a cancelled window.
    if (! ScreenCheck::canShowWindow (mc, "The name entry for " + typeName))
    {
        if (onAnswer)
            onAnswer ({});

        return;
    }

    // The callback is moved from here on, so later code must not call it. The window is held by no
    // owner and lives until destroy().
    auto* window = new NameEntryWindow (typeName, customMessage, proposal, std::move (onAnswer), mc);

    if (ModalBaseWindow::findFor (componentInWindow) != nullptr)
    {
        window->showOnModalBaseWindow (componentInWindow);
        return;
    }

    // No editor to show it in: a window of its own, modal without a loop.
    window->setAlwaysOnTop (true);
    window->addToDesktop (window->getDesktopWindowStyleFlags());
    window->centreAroundComponent (componentInWindow, window->getWidth(), window->getHeight());
    window->setVisible (true);
    // The last argument keeps JUCE from deleting the window when its modal state ends.
    window->enterModalState (true, nullptr, false);
}

bool NameEntryWindow::keyPressed (const juce::KeyPress& key)
{
    // Both keys are taken before AlertWindow sees them, so they end in answer() as the buttons do.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        answer (false);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        answer (true);
        return true;
    }

    return juce::AlertWindow::keyPressed (key);
}

void NameEntryWindow::buttonClicked (juce::Button* b)
{
    answer (b->getName() == "OK");
}

void NameEntryWindow::answer (bool ok)
{
    if (! answered)
    {
        // Set before the callback runs, so that a nested answer() or the destructor finds the
        // question settled. With "Knob1" in the field, OK reports "Knob1" and Cancel the empty
        // text.
        answered = true;
        const auto text = ok && getNameEditor() != nullptr ? getNameEditor()->getText() : juce::String();

        if (onAnswer)
            onAnswer (text);
    }

    destroy();
}

} // namespace kobu
