#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

/** The message and question boxes of the framework.

    Engine code asks the user through these static functions without knowing who shows the
    boxes. The editor installs a DialogHandler that shows them; modal loops are not available
    in a plug-in, so a handler answers a question either at once (a box that the user already
    answered, a remembered choice) or by its own means.

    While no handler is installed (no editor, command-line tools, tests), nothing is shown:
    messages go to JUCE's logger, a question is answered with OK (the caller goes on as it
    would when it runs where it cannot ask), and a folder choice is cancelled.
*/
class PresetHandler
{
public:
    /** The icon kinds of the boxes. */
    enum IconType
    {
        Info = 0,
        Warning,
        Question,
        Error
    };

    /** Shows the boxes; installed by whoever owns a user interface. */
    class DialogHandler
    {
    public:
        virtual ~DialogHandler() = default;

        /** A box with a text (markdown) and an OK button. May be called from any thread. */
        virtual void showMessage (const juce::String& title, const juce::String& text, int iconType) = 0;

        /** A question with OK and Cancel; true for OK. */
        virtual bool askYesNo (const juce::String& title, const juce::String& text, int iconType) = 0;

        /** Lets the user choose a folder; an empty file when the choice was cancelled. */
        virtual juce::File chooseDirectory (const juce::String& title) = 0;
    };

    /** Installs the handler (not owned; null to remove it). The owner removes it before it
        is deleted.
    */
    static void setDialogHandler (DialogHandler* newHandler) noexcept
    {
        getHandlerSlot().store (newHandler);
    }

    static DialogHandler* getDialogHandler() noexcept
    {
        return getHandlerSlot().load();
    }

    /** Shows a message box; without a handler the text goes to the log. */
    static void showMessageWindow (const juce::String& title, const juce::String& text, int iconType = Info)
    {
        if (auto* h = getDialogHandler())
            h->showMessage (title, text, iconType);
        else
            juce::Logger::writeToLog (title + ": " + text);
    }

    /** Asks a question; true for OK. Without a handler the answer is OK. */
    static bool showYesNoWindow (const juce::String& title, const juce::String& text, int iconType = Question)
    {
        if (auto* h = getDialogHandler())
            return h->askYesNo (title, text, iconType);

        return true;
    }

    /** Lets the user choose a folder; without a handler the choice is cancelled. */
    static juce::File chooseDirectory (const juce::String& title)
    {
        if (auto* h = getDialogHandler())
            return h->chooseDirectory (title);

        return {};
    }

private:
    static std::atomic<DialogHandler*>& getHandlerSlot() noexcept
    {
        static std::atomic<DialogHandler*> handler { nullptr };
        return handler;
    }
};

} // namespace kobu
