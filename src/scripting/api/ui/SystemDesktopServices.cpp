/*
 * Clipboard, dark mode and display questions are answered here from JUCE on its message thread,
 * and file dialogs open there. The questions go through askDesktopMessageThread(); when it brings
 * no answer, each caller uses its own fallback: the last copied text, false or a zero size.
 * Setting the clipboard and opening a dialog do not wait for the message thread.
 */
#include "scripting/api/ui/SystemDesktopServices.h"
#include "ui/widgets/ScreenCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace kobu
{

namespace
{
    /** Runs the function on the message thread and waits for its value at most the time-out;
        nothing when it did not run in time (it may still run later, harmlessly).
    */
    template <typename ValueType>
    std::optional<ValueType> askDesktopMessageThread (std::function<ValueType()> f)
    {
        // A manager created here would take the calling thread for the message thread, so a
        // missing one counts as no answer.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm == nullptr)
            return {};

        // Posting and waiting on the message thread itself would block the one thread that can run
        // the function.
        if (mm->isThisTheMessageThread())
            return f();

        struct Answer
        {
            juce::WaitableEvent done;
            ValueType value {};
        };

        // Shared with the posted function, which may run after this call has timed out and
        // returned: its own copy keeps the event and the value alive.
        auto answer = std::make_shared<Answer>();

        if (! juce::MessageManager::callAsync ([answer, f = std::move (f)]
                                               {
                                                   answer->value = f();
                                                   answer->done.signal();
                                               }))
            return {};

        if (! answer->done.wait (SystemDesktopServices::waitTimeoutMs))
            return {};

        return answer->value;
    }

    int getDesktopChooserFlags (const DesktopServices::DialogOptions& o)
    {
        using F = juce::FileBrowserComponent;

        // Folder mode is tested first and wins over save mode. For files, save mode wins over
        // multiple selection: both together give the save flags for a single file.
        if (o.folderMode && o.multipleSelection)
            return F::openMode | F::canSelectDirectories | F::canSelectMultipleItems;

        if (o.folderMode)
            return F::openMode | F::canSelectDirectories;

        if (o.multipleSelection && ! o.saveMode)
            return F::openMode | F::canSelectFiles | F::canSelectMultipleItems;

        if (o.saveMode)
            return F::saveMode | F::canSelectFiles | F::warnAboutOverwriting;

        return F::openMode | F::canSelectFiles;
    }
} // namespace

SystemDesktopServices::SystemDesktopServices() = default;
SystemDesktopServices::~SystemDesktopServices() = default;

void SystemDesktopServices::install()
{
    static SystemDesktopServices instance;
    DesktopServices::setHandler (&instance);
}

juce::String SystemDesktopServices::getClipboardText()
{
    if (auto text = askDesktopMessageThread<juce::String> ([] { return juce::SystemClipboard::getTextFromClipboard(); }))
        return *text;

    const juce::ScopedLock sl (lastTextLock);
    return lastCopiedText;
}

void SystemDesktopServices::setClipboardText (const juce::String& text)
{
    {
        // The text is kept before the clipboard is written, so that a question timing out while
        // the write is still queued already answers with it.
        const juce::ScopedLock sl (lastTextLock);
        lastCopiedText = text;
    }

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
        juce::SystemClipboard::copyTextToClipboard (text);
    else
        juce::MessageManager::callAsync ([text] { juce::SystemClipboard::copyTextToClipboard (text); });
}

void SystemDesktopServices::showFileDialog (const DesktopServices::DialogOptions& options, DesktopServices::DialogCallback onClose)
{
    juce::MessageManager::callAsync ([options, onClose = std::move (onClose)]
    {
        // Without a screen the dialog ends as a cancelled one: no file.
        if (! ScreenCheck::canShowWindow (nullptr, "The file dialog \"" + options.getTitle() + "\""))
        {
            if (onClose)
                onClose ({});

            return;
        }

        // The callback needs a slot it can empty: it shares this pointer, while the chooser inside
        // owns the callback. That cycle holds until reset() breaks it.
        auto chooser = std::make_shared<std::unique_ptr<juce::FileChooser>>();
        *chooser = std::make_unique<juce::FileChooser> (options.getTitle(), options.startFolder, options.wildcard);

        // The chooser keeps itself alive through its own callback until the dialog closes.
        (*chooser)->launchAsync (getDesktopChooserFlags (options), [chooser, onClose] (const juce::FileChooser& fc)
        {
            if (onClose)
                onClose (fc.getResults());

            // The reset is posted because destroying the chooser here would destroy the callback
            // that is still running.
            juce::MessageManager::callAsync ([chooser] { chooser->reset(); });
        });
    });
}

bool SystemDesktopServices::isDarkModeActive()
{
    return askDesktopMessageThread<bool> ([] { return juce::Desktop::getInstance().isDarkModeActive(); }).value_or (false);
}

juce::Point<int> SystemDesktopServices::getMainDisplaySize()
{
    return askDesktopMessageThread<juce::Point<int>> ([]
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        auto* main = displays.getPrimaryDisplay();

        if (main == nullptr && ! displays.displays.isEmpty())
            main = &displays.displays.getReference (0);

        // The size is that of the user area, without task bars or menu bars: an area from (0, 25)
        // to (1440, 900) gives (1440, 875).
        return main != nullptr ? main->userArea.getBottomRight() - main->userArea.getTopLeft()
                               : juce::Point<int>();
    }).value_or (juce::Point<int>());
}

} // namespace kobu
