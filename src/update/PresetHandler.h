#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kobu
{

/** The message and question boxes of the framework.

    Engine code asks the user through these static functions without knowing who shows the
    boxes: the plug-in editor installs a DialogHandler that shows them over its interface.
    There are no modal loops in a plug-in, so a question is asked in an asynchronous form:
    the answer arrives later, on the message thread, through a callback.

    While no handler is installed (no editor, command-line tools, tests), nothing is shown:
    messages go to JUCE's logger, a question is answered with OK (the caller goes on as it
    would where it cannot ask), and a folder choice is cancelled.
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

    using Answer = std::function<void (bool ok)>;
    using ChosenFolder = std::function<void (juce::File folder)>;

    /** Shows the boxes; installed by whoever owns a user interface. Its functions are called
        on the message thread.
    */
    class DialogHandler
    {
    public:
        virtual ~DialogHandler() = default;

        /** A box with a text (markdown) and an OK button. */
        virtual void showMessage (const juce::String& title, const juce::String& text, int iconType) = 0;

        /** A question with OK and Cancel. The handler calls onAnswer exactly once, on the
            message thread, at once or when the user answered: true for OK; false for Cancel
            and for a box that went away unanswered.
        */
        virtual void askYesNo (const juce::String& title, const juce::String& text, int iconType, Answer onAnswer) = 0;

        /** Lets the user choose a folder, starting in the initial folder (in the home folder
            when that is no existing folder); onChosen gets an empty file when the choice was
            cancelled. Called exactly once, on the message thread.
        */
        virtual void chooseDirectory (const juce::String& title, const juce::File& initialFolder, ChosenFolder onChosen) = 0;
    };

    /** Adds a handler (not owned) that shows the boxes from now on. The handler added last and
        not yet removed shows them: with the editors of two instances open the boxes go to the
        newer one and, once it closes, to the other again. The owner removes its handler before
        it is deleted.
    */
    static void addDialogHandler (DialogHandler* handler)
    {
        if (handler == nullptr)
            return;

        auto& list = getHandlerList();
        const juce::SpinLock::ScopedLockType sl (list.lock);
        list.handlers.erase (std::remove (list.handlers.begin(), list.handlers.end(), handler), list.handlers.end());
        list.handlers.push_back (handler);
    }

    /** Removes a handler added before; the one added before it shows the boxes again. */
    static void removeDialogHandler (DialogHandler* handler) noexcept
    {
        auto& list = getHandlerList();
        const juce::SpinLock::ScopedLockType sl (list.lock);
        list.handlers.erase (std::remove (list.handlers.begin(), list.handlers.end(), handler), list.handlers.end());
    }

    /** Replaces every handler by this one (null: none). */
    static void setDialogHandler (DialogHandler* newHandler)
    {
        {
            auto& list = getHandlerList();
            const juce::SpinLock::ScopedLockType sl (list.lock);
            list.handlers.clear();
        }

        addDialogHandler (newHandler);
    }

    /** The handler that shows the boxes now, or null. */
    static DialogHandler* getDialogHandler() noexcept
    {
        auto& list = getHandlerList();
        const juce::SpinLock::ScopedLockType sl (list.lock);
        return list.handlers.empty() ? nullptr : list.handlers.back();
    }

    /** Shows a message box from any thread; returns at once (off the message thread the box
        is shown later). Without a handler the text goes to the log.
    */
    static void showMessageWindow (const juce::String& title, const juce::String& text, int iconType = Info)
    {
        onMessageThread ([title, text, iconType]
        {
            if (auto* h = getDialogHandler())
                h->showMessage (title, text, iconType);
            else
                juce::Logger::writeToLog (title + ": " + text);
        });
    }

    /** Asks a question from any thread and returns at once. onAnswer is called on the
        message thread with true for OK: at once on the message thread when the handler
        answers at once (and without a handler, which answers OK), else later.
    */
    static void showYesNoWindowAsync (const juce::String& title, const juce::String& text, int iconType, Answer onAnswer)
    {
        onMessageThread ([title, text, iconType, onAnswer = std::move (onAnswer)]() mutable
        {
            if (auto* h = getDialogHandler())
                h->askYesNo (title, text, iconType, std::move (onAnswer));
            else if (onAnswer)
                onAnswer (true);
        });
    }

    /** Asks a question and waits for the answer; for worker threads.

        The question is shown on the message thread while the calling thread waits without
        holding the message-manager lock, so the message thread goes on. A juce::Thread that
        is asked to exit while it waits stops waiting, with the answer Cancel (false). Without
        a handler the answer is OK at once.

        The message thread cannot wait for the user: asked there, it answers at once as where
        nobody can be asked (OK), and shows nothing. Questions asked on the message thread use
        showYesNoWindowAsync().
    */
    static bool showYesNoWindow (const juce::String& title, const juce::String& text, int iconType = Question)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (getDialogHandler() == nullptr || mm == nullptr)
            return true;

        if (mm->isThisTheMessageThread())
        {
            jassertfalse; // ask with showYesNoWindowAsync() on the message thread
            return true;
        }

        auto pending = std::make_shared<PendingAnswer>();
        ExitWatcher watcher (pending);

        showYesNoWindowAsync (title, text, iconType, [pending] (bool ok)
        {
            pending->answer (ok ? 1 : 0);
        });

        pending->done.wait (-1);
        return pending->result.load() == 1;
    }

    /** Lets the user choose a folder, starting in the initial folder (the home folder when it
        is none); onChosen is called on the message thread, with an empty file when the choice
        was cancelled (and without a handler).
    */
    static void chooseDirectory (const juce::String& title, const juce::File& initialFolder, ChosenFolder onChosen)
    {
        onMessageThread ([title, initialFolder, onChosen = std::move (onChosen)]() mutable
        {
            if (auto* h = getDialogHandler())
                h->chooseDirectory (title, initialFolder, std::move (onChosen));
            else if (onChosen)
                onChosen ({});
        });
    }

    /** As above, starting in the home folder. */
    static void chooseDirectory (const juce::String& title, ChosenFolder onChosen)
    {
        chooseDirectory (title, juce::File(), std::move (onChosen));
    }

private:
    struct PendingAnswer
    {
        /** The first of the answer and the exit request wins. */
        void answer (int value)
        {
            int expected = -1;

            if (result.compare_exchange_strong (expected, value))
                done.signal();
        }

        juce::WaitableEvent done { true };
        std::atomic<int> result { -1 };
    };

    /** Ends the wait of a juce::Thread that is asked to exit. */
    struct ExitWatcher : private juce::Thread::Listener
    {
        explicit ExitWatcher (std::shared_ptr<PendingAnswer> p)
            : pending (std::move (p)),
              thread (juce::Thread::getCurrentThread())
        {
            if (thread != nullptr)
            {
                thread->addListener (this);

                if (thread->threadShouldExit())
                    exitSignalSent();
            }
        }

        ~ExitWatcher() override
        {
            if (thread != nullptr)
                thread->removeListener (this);
        }

        void exitSignalSent() override
        {
            pending->answer (0);
        }

        std::shared_ptr<PendingAnswer> pending;
        juce::Thread* thread;
    };

    /** Runs the function now on the message thread, else posts it there. */
    template <typename Fn>
    static void onMessageThread (Fn&& fn)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm == nullptr || mm->isThisTheMessageThread())
            fn();
        else
            juce::MessageManager::callAsync (std::forward<Fn> (fn));
    }

    struct HandlerList
    {
        juce::SpinLock lock;
        std::vector<DialogHandler*> handlers;
    };

    static HandlerList& getHandlerList() noexcept
    {
        static HandlerList list;
        return list;
    }
};

} // namespace kobu
