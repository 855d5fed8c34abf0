#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

#include <memory>
#include <vector>

namespace kobu::multipage::factory
{

/** A background task that runs the actions of its "Children" one after the other in a single
    job with one progress bar (i / n while child i runs).

    Children that are background tasks run their work on the job thread; plain actions are
    performed by the job while it holds the message-thread lock. A child whose
    "ID" holds a value in the state runs only when that value differs from its "SkipIfTrue"
    (a missing value runs it). The first failing child task ends the job with its failure.
    Children that are no actions are left out; the children's own triggers never fire.

    The job does not read the element: what it runs is taken from the children on the message
    thread before the job is queued.
*/
class CoallascatedTask : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "CoallascatedTask"; }

    CoallascatedTask (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~CoallascatedTask() override;

    juce::String getDescription() const override        { return "CoallascatedTask"; }
    void postInit() override;

    juce::OwnedArray<Action> childActions;

private:
    /** What the job runs for one child. */
    struct Step
    {
        juce::var info;
        juce::Identifier id;
        bool skipIfTrue = false;
        WaitJob::JobFunction taskFunction;
        juce::WeakReference<Action> plainAction;
    };

    static juce::Result runSteps (WaitJob& job, const std::vector<Step>& steps);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoallascatedTask)
};

} // namespace kobu::multipage::factory
