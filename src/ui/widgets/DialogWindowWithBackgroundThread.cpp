#include "ui/widgets/DialogWindowWithBackgroundThread.h"

#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"
#include "ui/laf/AlertWindowLookAndFeel.h"
#include "update/DelayedFunctionCaller.h"

namespace kobu
{

namespace dialogHelpers
{
    /** The framework's five widget colours, as the dialog's controls carry them. */
    static void setWidgetColours (juce::Component& c)
    {
        c.setColour (KobuColourIds::bgColour, juce::Colour (0x00000000));
        c.setColour (KobuColourIds::itemColour1, juce::Colour (0x66333333));
        c.setColour (KobuColourIds::itemColour2, juce::Colour (0xfb111111));
        c.setColour (KobuColourIds::outlineColour, juce::Colour (0x4cffffff));
        c.setColour (KobuColourIds::textColour, juce::Colour (0xffffffff));
    }

    static void setWidgetColoursRecursively (juce::Component& c)
    {
        setWidgetColours (c);

        for (auto* child : c.getChildren())
            setWidgetColoursRecursively (*child);
    }

    static juce::TextButton* findButton (juce::Component& window, const juce::String& name)
    {
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                if (b->getName() == name)
                    return b;

        return nullptr;
    }
}

//==============================================================================
DialogWindowWithBackgroundThread::LoadingThread::LoadingThread (DialogWindowWithBackgroundThread& d)
    : juce::Thread (d.getName()),
      dialog (d)
{
}

DialogWindowWithBackgroundThread::LoadingThread::~LoadingThread()
{
    // Deleted once runTask() has returned (or, from a dialog deleted directly, after it was
    // asked to exit): this waits for the thread to end, it kills nothing.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void DialogWindowWithBackgroundThread::LoadingThread::run()
{
    dialog.runTask();
    dialog.triggerAsyncUpdate();
}

//==============================================================================
/** Registered with the instance while its dialog outlives the window: the instance's shutdown
    ends the task and deletes the dialog.
*/
struct DialogWindowWithBackgroundThread::InstanceGuard : public ControlledObject
{
    InstanceGuard (MainController& mc, DialogWindowWithBackgroundThread& d)
        : ControlledObject (&mc, true),
          dialog (d)
    {
    }

    // Deletes the dialog, and this guard with it.
    void controllerClosing() override    { dialog.endTaskWithInstance(); }

    DialogWindowWithBackgroundThread& dialog;
};

//==============================================================================
DialogWindowWithBackgroundThread::DialogWindowWithBackgroundThread (const juce::String& title, MainController* mainController)
    : juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon),
      instance (mainController)
{
    ownedLookAndFeel = AlertWindowLookAndFeel::createForDialog (mainController);
    setLookAndFeel (ownedLookAndFeel.get());

    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::AlertWindow::textColourId, juce::Colours::white);

    // Made here, on the message thread: workers copy it.
    selfReference = this;
    auto safe = selfReference;

    new DelayedFunctionCaller ([]
    {
        juce::Component::unfocusAllComponents();
    }, 200);

    statusCallback = [safe] (const juce::String& text)
    {
        if (auto* d = safe.getComponent())
            if (! d->statusRecursionGuard)
                d->showStatusMessage (text);
    };
}

DialogWindowWithBackgroundThread::~DialogWindowWithBackgroundThread()
{
    stopTimer();

    // runTask() uses this object: a worker that still runs is asked to exit and ended here.
    stopWorker();

    cancelPendingUpdate();
    finishCallback = {};
    statusCallback = {};

    // The look-and-feel stays set: it outlives the window (see LookAndFeelOwner).
}

void DialogWindowWithBackgroundThread::addStatusAndButtons (bool addOkButton)
{
    using namespace dialogHelpers;

    for (auto* child : getChildren())
        setWidgetColours (*child);

    addTextEditor ("state", {}, "Status");

    if (auto* state = getTextEditor ("state"))
        state->setReadOnly (true);

    addProgressBarComponent (displayedProgress);

    if (addOkButton)
    {
        addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

        if (auto* ok = findButton (*this, "OK"))
            ok->addListener (this);
    }

    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (auto* cancel = findButton (*this, "Cancel"))
        cancel->addListener (this);

    for (auto* child : getChildren())
        setWidgetColoursRecursively (*child);

    startTimer (30);
}

void DialogWindowWithBackgroundThread::timerCallback()
{
    // The progress bar reads a plain double on the message thread; the task writes the atomic.
    displayedProgress = progress.load();
}

void DialogWindowWithBackgroundThread::buttonClicked (juce::Button* b)
{
    const auto name = b->getName();

    if (name == "OK")
    {
        if (cancelled || ! canStartTask())
            return;

        if (synchronous)
        {
            keepOpen = false;
            runTask();
            endTask();
            return;
        }

        if (worker == nullptr)
            startWorker();

        return;
    }

    if (name == "Cancel")
    {
        // The worker is asked to exit and waited for when the window lets go of the dialog
        // (deleteWhenClosed).
        if (worker != nullptr)
            cancelled = true;

        destroy();
        return;
    }

    onExtraButton (name);
}

void DialogWindowWithBackgroundThread::startWorker()
{
    if (worker != nullptr)
    {
        if (worker->isThreadRunning())
            return;

        worker.reset();
    }

    keepOpen = false;
    worker = std::make_unique<LoadingThread> (*this);
    worker->startThread();
}

void DialogWindowWithBackgroundThread::stopWorker()
{
    if (auto* w = worker.get())
    {
        w->signalThreadShouldExit();
        w->notify();
    }

    worker.reset();
}

void DialogWindowWithBackgroundThread::requestReset()
{
    setKeepOpen (true);

    if (auto* w = worker.get())
        w->signalThreadShouldExit();

    progress.store (0.0);
}

void DialogWindowWithBackgroundThread::deleteFinishedWorker()
{
    // runTask() has returned: deleting the thread waits only for its last instructions.
    worker.reset();
}

void DialogWindowWithBackgroundThread::deleteWhenClosed()
{
    if (worker != nullptr && worker->isThreadRunning())
    {
        worker->signalThreadShouldExit();
        worker->notify();

        // An instance that is already going has no later moment to wait for the task.
        auto* mc = instance.get();
        const auto timeout = mc != nullptr && mc->isBeingDeleted() ? -1 : stopTimeoutMs;

        if (! worker->waitForThreadToExit (timeout))
        {
            // runTask() still uses this object, and a thread killed on Linux unwinds through JUCE's
            // catch-all and aborts the process: the dialog leaves the screen now and is
            // deleted once runTask() has returned (handleAsyncUpdate), or when its instance
            // shuts down, whichever comes first.
            cancelled = true;
            closedWhileRunning = true;
            setVisible (false);

            if (auto* parent = getParentComponent())
                parent->removeChildComponent (this);

            if (mc != nullptr)
                instanceGuard = std::make_unique<InstanceGuard> (*mc, *this);

            return;
        }
    }

    delete this;
}

void DialogWindowWithBackgroundThread::endTaskWithInstance()
{
    // What the task may use goes once this returns, and the message thread (or the thread
    // that holds it while the instance goes) may wait here: nothing else is safe.
    if (auto* w = worker.get())
    {
        w->signalThreadShouldExit();
        w->notify();
        w->waitForThreadToExit (-1);
    }

    delete this;
}

void DialogWindowWithBackgroundThread::handleAsyncUpdate()
{
    if (closedWhileRunning)
    {
        // Nothing holds the dialog any more; runTask() has returned.
        delete this;
        return;
    }

    if (cancelled)
    {
        deleteFinishedWorker();
        destroy();
        return;
    }

    deleteFinishedWorker();
    endTask();
}

void DialogWindowWithBackgroundThread::endTask()
{
    // A task that failed (requestReset) leaves the dialog open for another try.
    if (keepOpen.exchange (false))
    {
        displayedProgress = progress.load();
        return;
    }

    taskFinished();

    if (finishCallback)
        finishCallback();

    if (destroyWhenFinished)
        destroy();
}

void DialogWindowWithBackgroundThread::showStatusMessage (const juce::String& text)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;

    if (mm->isThisTheMessageThread())
    {
        if (auto* state = getTextEditor ("state"))
            state->setText (text, juce::dontSendNotification);
    }
    else
    {
        // A worker that was asked to exit reports nothing more.
        if (juce::Thread::currentThreadShouldExit())
            return;

        // Only the latest text is shown: a chatty worker posts one message at a time, not
        // one per text.
        {
            const juce::SpinLock::ScopedLockType sl (pendingStatusLock);
            pendingStatus = text;
        }

        if (! statusPosted.exchange (true))
        {
            juce::MessageManager::callAsync ([safe = selfReference]
            {
                auto* d = safe.getComponent();

                if (d == nullptr)
                    return;

                d->statusPosted = false;
                juce::String latest;

                {
                    const juce::SpinLock::ScopedLockType sl (d->pendingStatusLock);
                    latest = d->pendingStatus;
                }

                if (! d->cancelled)
                    if (auto* state = d->getTextEditor ("state"))
                        state->setText (latest, juce::dontSendNotification);
            });
        }
    }

    const auto wasGuarded = statusRecursionGuard.exchange (true);

    if (statusCallback)
        statusCallback (text);

    statusRecursionGuard = wasGuarded;
}

juce::String DialogWindowWithBackgroundThread::getStatusText() const
{
    if (auto* state = getTextEditor ("state"))
        return state->getText();

    return {};
}

} // namespace kobu
