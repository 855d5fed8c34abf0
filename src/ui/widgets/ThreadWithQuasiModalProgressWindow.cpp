#include "ui/widgets/ThreadWithQuasiModalProgressWindow.h"

#include "ui/laf/AlertWindowLookAndFeel.h"

namespace kobu
{

ThreadWithQuasiModalProgressWindow::ThreadWithQuasiModalProgressWindow (const juce::String& title)
    : juce::Thread (title),
      alertWindow (std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon))
{
    alertWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

ThreadWithQuasiModalProgressWindow::~ThreadWithQuasiModalProgressWindow()
{
    stopTimer();

    // A job's thread watches its exit flag; it is asked to exit and waited for, not killed.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ThreadWithQuasiModalProgressWindow::setStatusMessage (const juce::String& message)
{
    const juce::ScopedLock sl (messageLock);
    statusMessage = message;
}

juce::String ThreadWithQuasiModalProgressWindow::getStatusMessage() const
{
    const juce::ScopedLock sl (messageLock);
    return statusMessage;
}

void ThreadWithQuasiModalProgressWindow::timerCallback()
{
    alertWindow->setMessage (getStatusMessage());
}

//==============================================================================
ThreadWithQuasiModalProgressWindow::Overlay::Overlay (MainController* mainController)
    : lookAndFeel (AlertWindowLookAndFeel::createForDialog (mainController)),
      progressBar (std::make_unique<juce::ProgressBar> (progress))
{
    setLookAndFeel (lookAndFeel.get());
    progressBar->setOpaque (true);
    progressBar->setLookAndFeel (lookAndFeel.get());
}

ThreadWithQuasiModalProgressWindow::Overlay::~Overlay()
{
    removeAllChildren();
    progressBar->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void ThreadWithQuasiModalProgressWindow::Overlay::showWindow (juce::AlertWindow* newWindow)
{
    toFront (false);
    setVisible (newWindow != nullptr);
    window = newWindow;

    if (newWindow != nullptr)
    {
        newWindow->toFront (false);
        removeAllChildren();
        addAndMakeVisible (newWindow);
        addAndMakeVisible (*progressBar);
        resized();
    }
}

void ThreadWithQuasiModalProgressWindow::Overlay::resized()
{
    if (auto* w = window.getComponent())
    {
        w->setCentrePosition (getLocalBounds().getCentre());
        progressBar->setBounds (w->getX(), w->getBottom() + 20, w->getWidth(), 24);
    }
}

//==============================================================================
ThreadWithQuasiModalProgressWindow::Holder::Holder() = default;

ThreadWithQuasiModalProgressWindow::Holder::~Holder()
{
    cancelPendingUpdate();
    windowDelayer.stopTimer();
    cancelAll();
}

void ThreadWithQuasiModalProgressWindow::Holder::addJob (ThreadWithQuasiModalProgressWindow* job)
{
    jobs.add (job);
    triggerAsyncUpdate();
}

void ThreadWithQuasiModalProgressWindow::Holder::jobFinished (ThreadWithQuasiModalProgressWindow* job)
{
    jobs.removeObject (job);

    if (jobs.isEmpty())
    {
        if (auto* o = overlay.get())
        {
            o->showWindow (nullptr);
            o->progress = 0.0;
            o->jobsShown = o->jobsTotal = 0;
        }

        return;
    }

    windowDelayer.startTimer (300);
}

void ThreadWithQuasiModalProgressWindow::Holder::showNextWindow()
{
    auto* job = jobs.getFirst();
    auto* o = overlay.get();

    if (job == nullptr || o == nullptr)
        return;

    o->jobsTotal = juce::jmax (o->jobsTotal, jobs.size());
    o->progress = o->jobsTotal > 0 ? (double) o->jobsShown / (double) o->jobsTotal : 0.0;
    ++o->jobsShown;

    auto& window = job->getAlertWindow();

    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
        {
            b->addListener (this);
            break;
        }

    o->showWindow (&window);
}

void ThreadWithQuasiModalProgressWindow::Holder::handleAsyncUpdate()
{
    showNextWindow();

    if (auto* job = jobs.getFirst())
    {
        if (! job->isThreadRunning())
            job->startThread (juce::Thread::Priority::normal);

        job->startTimer (100);
        job->getAlertWindow().setMessage (job->getStatusMessage());
    }
}

void ThreadWithQuasiModalProgressWindow::Holder::cancelAll()
{
    const auto copy = listeners;

    for (auto& l : copy)
        if (auto* listener = l.get())
            listener->progressWindowsCancelled();

    if (auto* o = overlay.get())
    {
        o->showWindow (nullptr);
        o->progress = 0.0;
        o->jobsShown = o->jobsTotal = 0;
    }

    while (! jobs.isEmpty())
        jobs.removeLast();
}

} // namespace kobu
