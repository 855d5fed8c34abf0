#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>

namespace kobu
{

/** What the script API asks of the desktop: the system clipboard, file and folder dialogs,
    the dark-mode switch and the size of the main display.

    The engine includes no GUI module, so it asks through this interface without knowing who
    answers. The interface side installs a Handler at start-up (see SystemDesktopServices);
    while none is installed (command-line tools, tests without one) the clipboard is empty and
    takes nothing, every dialog is cancelled, the desktop is light and has no size.

    The functions may be called from any thread; a handler does what the desktop needs (the
    message thread, say) itself. A dialog never waits: its outcome arrives later through the
    function, on the message thread.
*/
class DesktopServices
{
public:
    /** The settings of a file or folder dialog. */
    struct DialogOptions
    {
        juce::File startFolder;
        juce::String wildcard;
        bool saveMode = false;
        bool folderMode = false;
        bool multipleSelection = false;

        /** "Browse for directory" (folder mode), "Save file" (save mode) or "Open file". */
        juce::String getTitle() const;
    };

    /** The files the user confirmed; an empty list for a cancelled dialog. */
    using DialogCallback = std::function<void (const juce::Array<juce::File>&)>;

    /** Answers for the desktop; installed by whoever owns a user interface. */
    class Handler
    {
    public:
        virtual ~Handler() = default;

        virtual juce::String getClipboardText() = 0;
        virtual void setClipboardText (const juce::String& text) = 0;

        /** Shows the dialog without waiting and calls the function once, on the message
            thread, when it closes.
        */
        virtual void showFileDialog (const DialogOptions& options, DialogCallback onClose) = 0;

        virtual bool isDarkModeActive() = 0;

        /** The width and height of the usable area of the main display (the first display
            when none is marked main).
        */
        virtual juce::Point<int> getMainDisplaySize() = 0;
    };

    /** Installs the handler (not owned; null removes it). */
    static void setHandler (Handler* newHandler) noexcept   { getSlot().store (newHandler); }
    static Handler* getHandler() noexcept                   { return getSlot().load(); }

    /** The text on the system clipboard; empty when there is none. */
    static juce::String getClipboardText();

    /** Puts the text on the system clipboard. */
    static void setClipboardText (const juce::String& text);

    /** Shows a dialog; without a handler the function is told of a cancelled one on the
        message thread.
    */
    static void showFileDialog (const DialogOptions& options, DialogCallback onClose);

    static bool isDarkModeActive();
    static juce::Point<int> getMainDisplaySize();

private:
    static std::atomic<Handler*>& getSlot() noexcept;
};

} // namespace kobu
