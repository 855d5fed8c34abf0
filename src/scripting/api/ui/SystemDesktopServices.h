#pragma once

#include "scripting/api/DesktopServices.h"

namespace kobu
{

/** The desktop as JUCE shows it: the system clipboard, JUCE's file chooser, the desktop's
    dark mode and its displays. The product installs one at start-up (install()).

    JUCE's clipboard and displays belong to the message thread. A call from another thread is
    posted there; a question waits for the answer at most waitTimeoutMs, so that a script
    thread never hangs on a message thread that waits for it. A clipboard question that times
    out answers with the last text this process put on the clipboard.

    Dialogs open asynchronously (a plug-in may run no modal loop) and report on the message
    thread.
*/
class SystemDesktopServices : public DesktopServices::Handler
{
public:
    /** How long a question from another thread waits for the message thread. */
    static constexpr int waitTimeoutMs = 1000;

    SystemDesktopServices();
    ~SystemDesktopServices() override;

    /** Installs the process's instance as the handler of DesktopServices (once is enough). */
    static void install();

    juce::String getClipboardText() override;
    void setClipboardText (const juce::String& text) override;
    void showFileDialog (const DesktopServices::DialogOptions& options, DesktopServices::DialogCallback onClose) override;
    bool isDarkModeActive() override;
    juce::Point<int> getMainDisplaySize() override;

private:
    juce::CriticalSection lastTextLock;
    juce::String lastCopiedText;

    JUCE_DECLARE_NON_COPYABLE (SystemDesktopServices)
};

} // namespace kobu
