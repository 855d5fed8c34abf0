#pragma once

#include "multipage/factory/ui/Action.h"
#include "ui/laf/KobuShapeButton.h"

#include <atomic>

namespace kobu::multipage::factory
{

/** An action whose work runs as a job on the state's "Tasks" thread.

    The element shows a label ("Text"), a progress bar bound to the job's progress
    ("EmptyText" before the job reports), a retry button (after a failure) and a stop button
    (while it runs). Performing the action only queues the job. The job outlives the element:
    a rebuilt element finds it again in the state by the description's "ID".

    An "OnSubmit" task holds the dialog on its page until its job has run.

    Threads: the element lives on the message thread. The job never touches it: the condition
    is taken when the job is queued, and every change of the element that the job causes is
    posted to the message thread with a weak reference to the element's dialog.
*/
class BackgroundTask : public Action,
                       private juce::Timer
{
public:
    /** The job of a background task: runs the task's job function on the job thread. */
    class WaitJob : public State::Job
    {
    public:
        using JobFunction = std::function<juce::Result (WaitJob&)>;

        WaitJob (State& state, const juce::var& infoObject);

        juce::Result run() override;

        /** Ends the job with an error: logs it and shows it on the task's element. */
        juce::Result abort (const juce::String& message);

        /** Marks the job as failed and shows the message on the task's element (through the
            message thread), without logging it.
        */
        void showFailure (const juce::String& message);

        /** What a task without work does: shows the message, moves the progress from 0 to 1
            in 30 steps of 50 ms and succeeds.
        */
        juce::Result simulateProgress (const juce::String& message);

        /** Sends a line to the state's network log (asynchronously). */
        void logNetwork (const juce::String& text);

        std::atomic<bool> failed { false };
        JobFunction jobFunction;

        /** Whether the element's condition let the job run, taken when it was queued. */
        std::atomic<bool> conditionHolds { true };
        juce::String description;

        /** " (ID == false)": what a skip names as the reason. */
        juce::String conditionText;

    private:
        /** Calls the function on the message thread for the task element of every dialog that
            shows this job's description.
        */
        void forEachElementAsync (std::function<void (BackgroundTask&)> f);
    };

    BackgroundTask (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~BackgroundTask() override;

    void paint (juce::Graphics& g) override;

    /** The retry and the stop button take their colours from the "background" of their
        sheets (plain, hover and checked), then the flex layout runs.
    */
    void resized() override;

    void postInit() override;
    bool blocksNavigation() override;
    void setActive (bool isActive) override;

    /** Whether the job has run to its end without error. */
    bool isFinished() const;

    /** Shows the retry and the stop button as the job's state says. */
    void updateButtons (bool showRetry, bool showStop);

    WaitJob& getJob()                                   { return dynamic_cast<WaitJob&> (*job); }

    State::Job::Ptr job;
    bool active = true;
    juce::String labelText;

    KobuShapeButton retryButton, stopButton;
    std::unique_ptr<juce::ProgressBar> progressBar;

private:
    /** Copies the job's progress for the bar, which reads a plain number of its own. */
    void timerCallback() override;

    /** Colours a button by its sheet; a state its sheet gives no background keeps the
        button's own colour.
    */
    void applySheetColours (juce::ShapeButton& b);

    /** The buttons' colours where no sheet gives one: normal, under the mouse, pressed. */
    static const juce::Colour defaultColours[3];

    SimpleTextDisplay* label = nullptr;
    double shownProgress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundTask)
};

} // namespace kobu::multipage::factory
