/*
 * Queues message boxes and questions, shows them one after another on a window, and opens folder
 * choosers beside that queue. Requests for a box go through enqueue(), which turns them away when
 * the window or the screen is missing; showNext() takes the oldest one off the queue. The answer
 * callback of the shown box posts the next showNext() call. Both component pointers turn null when
 * their component is deleted, which the code reads as no window or no box shown.
 */
#include "ui/widgets/QuasiModalDialogHandler.h"

#include "ui/widgets/MessageBoxWindow.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/ScreenCheck.h"

namespace kobu
{

QuasiModalDialogHandler::QuasiModalDialogHandler (juce::Component& windowComponent)
    : window (&windowComponent)
{
    jassert (dynamic_cast<ModalBaseWindow*> (&windowComponent) != nullptr);
}

QuasiModalDialogHandler::~QuasiModalDialogHandler()
{
    // Moved to a local list first, so a callback that reaches back to this handler finds its queue
    // empty. The box on screen is not in the list: showNext() took it off.
    auto pending = std::move (waiting);

    for (auto& r : pending)
        if (r.onAnswer)
            r.onAnswer (false);
}

juce::Component* QuasiModalDialogHandler::getCurrentBox() const
{
    return currentBox.getComponent();
}

void QuasiModalDialogHandler::showMessage (const juce::String& title, const juce::String& text, int iconType)
{
    enqueue ({ title, text, iconType, false, {} });
}

void QuasiModalDialogHandler::askYesNo (const juce::String& title, const juce::String& text, int iconType,
                                        PresetHandler::Answer onAnswer)
{
    enqueue ({ title, text, iconType, true, std::move (onAnswer) });
}

void QuasiModalDialogHandler::enqueue (Request r)
{
    if (window == nullptr)
    {
        if (r.onAnswer)
            r.onAnswer (false);

        return;
    }

    // Without a screen the box cannot be shown: the console says so, and a question is
    // answered as a box that went away unanswered.
    if (! ScreenCheck::canShowWindow (ModalBaseWindow::findMainControllerFor (window.getComponent()),
                                      (r.isQuestion ? "The question \"" : "The message box \"") + r.title + "\"", r.text))
    {
        if (r.onAnswer)
            r.onAnswer (false);

        return;
    }

    waiting.push_back (std::move (r));

    if (currentBox == nullptr)
        showNext();
}

void QuasiModalDialogHandler::showNext()
{
    if (currentBox != nullptr || waiting.empty() || window == nullptr)
        return;

    auto r = std::move (waiting.front());
    waiting.pop_front();

    // The window owns the box, so it may be answered after this handler is gone; the weak
    // reference then skips the next showNext().
    juce::WeakReference<QuasiModalDialogHandler> weakThis (this);

    // Drawn with the look of the instance whose window shows it.
    auto* mc = ModalBaseWindow::findMainControllerFor (window.getComponent());

    auto* box = new MessageBoxWindow (r.title, r.text, r.iconType, r.isQuestion,
                                      [weakThis, onAnswer = std::move (r.onAnswer)] (bool ok)
    {
        if (onAnswer)
            onAnswer (ok);

        // The next box, once this one has gone.
        juce::MessageManager::callAsync ([weakThis]
        {
            // Posted, because the box still exists while it answers: called directly, showNext()
            // would find currentBox set and return.
            if (auto* h = weakThis.get())
                h->showNext();
        });
    }, mc);

    currentBox = box;
    box->showOnModalBaseWindow (window.getComponent());

    // The flag tells who owns the box: set, it belongs to the window; unset, nothing took it and
    // it is deleted here.
    if (! box->isShownQuasiModal)
    {
        currentBox = nullptr;
        delete box;
    }
}

void QuasiModalDialogHandler::chooseDirectory (const juce::String& title, const juce::File& initialFolder,
                                               PresetHandler::ChosenFolder onChosen)
{
    if (! ScreenCheck::canShowWindow (ModalBaseWindow::findMainControllerFor (window.getComponent()), "The folder chooser \"" + title + "\""))
    {
        if (onChosen)
            onChosen ({});

        return;
    }

    const auto start = initialFolder.isDirectory() ? initialFolder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Kept in a member because launchAsync() returns at once and the chooser must live until the
    // user answers.
    chooser = std::make_unique<juce::FileChooser> (title, start);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
    {
        if (onChosen)
            onChosen (fc.getResult());
    });
}

} // namespace kobu
