#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

class MainController;

/** A long job that reports its progress in an alert window, queued with others in a Holder
    and shown one after another in the editor's Overlay, with one progress bar that counts
    the finished jobs.

    The job owns its window, which holds at least one text button (its cancel button), and a
    status message that its thread sets and its timer shows. Its run() watches
    threadShouldExit(): a job type ends its thread in its own destructor (ask it to exit, wake
    it, wait), before its own members go; nothing kills it.
*/
class ThreadWithQuasiModalProgressWindow : public juce::Thread,
                                           public juce::Timer
{
public:
    /** The layer of the editor in which the current job's window is shown, with the shared
        progress bar 20 pixels below it. It paints nothing itself.
    */
    class Overlay : public juce::Component
    {
    public:
        /** The overlay of the instance of that main controller (null: none), drawn with its
            look.
        */
        explicit Overlay (MainController* mainController = nullptr);
        ~Overlay() override;

        /** Shows the window (brought to the front, the overlay visible) or, given none, hides
            the overlay.
        */
        void showWindow (juce::AlertWindow* window);

        juce::AlertWindow* getWindow() const noexcept           { return window.getComponent(); }

        void resized() override;

        /** The shared bar: the share of the queue's jobs that were shown before this one. */
        double progress = 0.0;
        int jobsShown = 0, jobsTotal = 0;

        juce::ProgressBar& getProgressBar() noexcept            { return *progressBar; }

    private:
        std::unique_ptr<juce::LookAndFeel> lookAndFeel;
        juce::Component::SafePointer<juce::AlertWindow> window;
        std::unique_ptr<juce::ProgressBar> progressBar;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Overlay)
        JUCE_DECLARE_NON_COPYABLE (Overlay)
    };

    /** The queue of jobs. The editor owns it and registers its overlay. */
    class Holder : public juce::Button::Listener,
                   public juce::AsyncUpdater
    {
    public:
        /** Told when the queue is cancelled. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void progressWindowsCancelled() = 0;

            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        Holder();
        ~Holder() override;

        void setOverlay (Overlay* newOverlay)                   { overlay = newOverlay; }

        /** Queues the job (owned); the first one is shown and started. */
        void addJob (ThreadWithQuasiModalProgressWindow* job);

        /** The job is done: it leaves the queue and the next one is shown a little later. */
        void jobFinished (ThreadWithQuasiModalProgressWindow* job);

        /** Shows the first job's window in the overlay and advances the shared bar; nothing
            without a job or an overlay.
        */
        void showNextWindow();

        /** Tells the listeners, hides the overlay and deletes every job, the last first. */
        void cancelAll();

        void addListener (Listener* l)                          { listeners.addIfNotAlreadyThere (l); }
        void removeListener (Listener* l)                       { listeners.removeAllInstancesOf (l); }

        int getNumJobs() const noexcept                         { return jobs.size(); }

        void buttonClicked (juce::Button*) override             { cancelAll(); }
        void handleAsyncUpdate() override;

    private:
        struct WindowDelayer : public juce::Timer
        {
            explicit WindowDelayer (Holder& h) : holder (h) {}

            void timerCallback() override
            {
                stopTimer();
                holder.showNextWindow();
            }

            Holder& holder;
        };

        juce::OwnedArray<ThreadWithQuasiModalProgressWindow> jobs;
        WindowDelayer windowDelayer { *this };
        juce::WeakReference<Overlay> overlay;
        juce::Array<juce::WeakReference<Listener>> listeners;

        JUCE_DECLARE_NON_COPYABLE (Holder)
    };

    explicit ThreadWithQuasiModalProgressWindow (const juce::String& title);
    ~ThreadWithQuasiModalProgressWindow() override;

    juce::AlertWindow& getAlertWindow() noexcept                { return *alertWindow; }

    /** Any thread; the window shows it at the next tick of the job's timer. */
    void setStatusMessage (const juce::String& message);
    juce::String getStatusMessage() const;

    /** Shows the status message in the window. */
    void timerCallback() override;

private:
    std::unique_ptr<juce::AlertWindow> alertWindow;
    juce::String statusMessage;
    juce::CriticalSection messageLock;

    JUCE_DECLARE_NON_COPYABLE (ThreadWithQuasiModalProgressWindow)
};

} // namespace kobu
