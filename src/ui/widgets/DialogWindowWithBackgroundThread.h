#pragma once

#include "ui/widgets/QuasiModalComponent.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kobu
{

class MainController;

/** The base of dialogs that run one long task on a worker thread while the user watches: an
    alert window with the subclass's controls, a read-only status line, a progress bar, an
    optional "OK" that starts the task and a "Cancel" that stops it.

    The subclass supplies runTask() (the task, on the worker) and taskFinished() (on the
    message thread after runTask() returned). The dialog is shown with showOnModalBaseWindow().

    The task polls juce::Thread::threadShouldExit(). Whenever the dialog closes while its
    worker runs ("Cancel", a click on the backdrop, another dialog in its place, the editor
    closing), the worker is asked to exit and waited for up to the stop time-out (6000 ms); a
    worker that ended in that time is deleted with the dialog (without taskFinished()). A
    task that ignores the request longer is not killed (a thread cancelled on Linux unwinds
    through JUCE's catch-all and aborts the process) and nothing it uses is freed: the dialog
    leaves the screen at once and deletes itself once runTask() has returned, so the message
    thread waits no longer than the time-out. Status texts reach the status line through the
    message loop (the latest one, however many a worker sends), so a worker never blocks on
    the message thread; texts sent after the worker was asked to exit are dropped. A dialog
    deleted directly while its worker runs (not through its window) asks the worker to exit
    and waits for runTask() to return, as runTask() uses the dialog: a subclass whose
    runTask() uses members of its own calls stopWorker() in its destructor.

    A dialog of an instance (made with its main controller) never outlives the instance: the
    task may use it (its module tree, pools, sample folders, documentation), and the thread
    runs the plug-in's code, which the host may unload once the last instance is gone. When
    the instance shuts down, the worker of a dialog that outlived its window is asked again to
    exit and waited for however long it takes, and the dialog is deleted there, while
    everything its task may use still exists. A dialog closed while its instance is already
    going waits for its task at once.
*/
namespace dialogDetail
{
    /** Owns a dialog's look-and-feel; a first base, so that it goes after the window (whose
        custom components, members of a subclass, are gone by then).
    */
    struct LookAndFeelOwner
    {
        std::unique_ptr<juce::LookAndFeel> ownedLookAndFeel;
    };
}

class DialogWindowWithBackgroundThread : private dialogDetail::LookAndFeelOwner,
                                         public juce::AlertWindow,
                                         public juce::Button::Listener,
                                         public QuasiModalComponent,
                                         public juce::AsyncUpdater,
                                         private juce::Timer
{
public:
    /** The worker: named after the dialog, it runs the dialog's task and then hands the end
        of the task to the message thread.
    */
    class LoadingThread : public juce::Thread
    {
    public:
        explicit LoadingThread (DialogWindowWithBackgroundThread& d);
        ~LoadingThread() override;

        void run() override;

    private:
        DialogWindowWithBackgroundThread& dialog;
    };

    /** A dialog of the instance of that main controller (null: none), drawn with its look. */
    explicit DialogWindowWithBackgroundThread (const juce::String& title, MainController* mainController = nullptr);
    ~DialogWindowWithBackgroundThread() override;

    /** The task. Worker thread (the message thread in synchronous mode). */
    virtual void runTask() = 0;

    /** Called on the message thread after runTask() returned, unless the dialog was cancelled or
        a reset was requested.
    */
    virtual void taskFinished() = 0;

    void buttonClicked (juce::Button* b) override;

    /** A button other than "OK" and "Cancel"; the dialog stays open. */
    virtual void onExtraButton (const juce::String& name)   { juce::ignoreUnused (name); }

    /** False refuses a start (inputs incomplete); the subclass says why. */
    virtual bool canStartTask()                                   { return true; }

    void handleAsyncUpdate() override;

    /** Asks a running worker to exit and deletes the dialog once it has ended, waiting for it
        here no longer than the stop time-out (see the class).
    */
    void deleteWhenClosed() override;

    /** Adds the status line ("state"), the progress bar, "OK" (when asked) and "Cancel", and
        gives every child the framework's five widget colours. Call it once, after the
        subclass added its own controls.
    */
    void addStatusAndButtons (bool addOkButton = true);

    /** Starts a new worker (a finished one is deleted first; a running one is left alone). */
    void startWorker();

    /** Asks a running worker to exit, waits until runTask() has returned and deletes it. */
    void stopWorker();

    /** How long closing the dialog waits for a worker asked to exit before it leaves the
        deletion to the end of the task; -1 waits without limit. 6000 ms unless a subclass
        says so.
    */
    void setStopTimeout (int milliseconds) noexcept                 { stopTimeoutMs = milliseconds; }
    int getStopTimeout() const noexcept                             { return stopTimeoutMs; }

    /** For the task: when it ends (its thread, or runTask() in synchronous mode), the dialog
        stays open (without taskFinished()) and the next "OK" starts the task again.
    */
    void setKeepOpen (bool shouldKeepOpen) noexcept                 { keepOpen = shouldKeepOpen; }

    /** For the task: it failed and the dialog stays open for another try. Keeps the dialog
        open, asks the worker to exit and sets the progress to 0.
    */
    void requestReset();

    /** Shows the text in the status line and passes it to the status callback. Any thread. */
    void showStatusMessage (const juce::String& text);

    void setProgress (double newProgress) noexcept                  { progress.store (newProgress); }
    double getProgress() const noexcept                             { return progress.load(); }

    /** The value the progress bar shows, for workers that report into it directly. */
    std::atomic<double>& getProgressValue() noexcept                { return progress; }

    void setDestroyWhenFinished (bool shouldDestroy) noexcept       { destroyWhenFinished = shouldDestroy; }
    void setFinishCallback (std::function<void()> f)                { finishCallback = std::move (f); }
    void setStatusCallback (std::function<void (const juce::String&)> f) { statusCallback = std::move (f); }

    /** Runs the task on the message thread when "OK" is pressed, then the finish step. */
    void setSynchronous (bool shouldBeSynchronous) noexcept         { synchronous = shouldBeSynchronous; }

    /** The status callback; a copy may be called after the dialog is gone and does nothing. */
    std::function<void (const juce::String&)> getStatusCallback() const { return statusCallback; }

    LoadingThread* getWorker() const noexcept                       { return worker.get(); }
    bool isCancelled() const noexcept                               { return cancelled; }

    /** The text of the status line. */
    juce::String getStatusText() const;

private:
    struct InstanceGuard;

    void timerCallback() override;
    void deleteFinishedWorker();

    /** runTask() has returned (and its worker is gone): the dialog stays open after a reset,
        else it runs taskFinished() and the finish callback and closes.
    */
    void endTask();

    /** The instance shuts down: ends the task of a dialog that outlived its window, waiting
        without limit, and deletes the dialog.
    */
    void endTaskWithInstance();

    std::function<void (const juce::String&)> statusCallback;
    std::atomic<double> progress { 0.0 };
    double displayedProgress = 0.0;
    bool destroyWhenFinished = true;
    std::function<void()> finishCallback;
    std::atomic<bool> statusRecursionGuard { false };
    juce::Component::SafePointer<DialogWindowWithBackgroundThread> selfReference;
    juce::SpinLock pendingStatusLock;
    juce::String pendingStatus;
    std::atomic<bool> statusPosted { false };
    std::atomic<bool> keepOpen { false };
    bool synchronous = false;
    bool cancelled = false;
    bool closedWhileRunning = false;
    int stopTimeoutMs = 6000;
    std::unique_ptr<LoadingThread> worker;

    juce::WeakReference<MainController> instance;
    std::unique_ptr<InstanceGuard> instanceGuard;   // while the dialog outlives its window

    JUCE_DECLARE_NON_COPYABLE (DialogWindowWithBackgroundThread)
};

} // namespace kobu
