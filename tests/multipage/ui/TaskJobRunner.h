#pragma once

#include "multipage/factory/ui/BackgroundTask.h"
#include "support/MessageLoop.h"

#include <atomic>

namespace kobu::multipage::test
{

/** Queues a task function as a background job of the state, runs the message loop until the
    state's thread has run it and returns what the function returned (or threw). The job runs
    on the state's own thread, so stopping the state (signalThreadShouldExit) reaches it as it
    reaches a dialog's jobs. Call it on the message thread.
*/
inline juce::Result runTaskJob (State& state, factory::BackgroundTask::WaitJob::JobFunction f, const juce::var& info)
{
    using WaitJob = factory::BackgroundTask::WaitJob;

    struct Outcome
    {
        std::atomic<bool> done { false };
        juce::Result result = juce::Result::ok();
    };

    auto outcome = std::make_shared<Outcome>();
    auto* job = new WaitJob (state, info);
    State::Job::Ptr jobPtr (job);

    job->jobFunction = [f, outcome] (WaitJob& j)
    {
        auto r = juce::Result::ok();

        try
        {
            r = f (j);
        }
        catch (const juce::Result& thrown)
        {
            r = thrown;
        }

        outcome->result = r;
        outcome->done = true;
        return r;
    };

    state.addJob (jobPtr);

    if (! kobu::test::runMessageLoopUntil ("the job to end", [&] { return outcome->done.load() && ! state.isThreadRunning(); }, 30000))
        return juce::Result::fail ("the job did not end");

    kobu::test::dispatchPendingMessages();
    return outcome->result;
}

} // namespace kobu::multipage::test
