#include "multipage/factory/ui/CoallascatedTask.h"

#include "multipage/ui/DialogPageInfo.h"
#include "multipage/ui/Factory.h"

namespace kobu::multipage::factory
{

CoallascatedTask::CoallascatedTask (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* obj = info.getDynamicObject(); obj != nullptr && ! info["Children"].isArray())
        obj->setProperty ("Children", juce::Array<juce::var>());

    if (auto* list = info["Children"].getArray())
    {
        const Factory factory;

        for (const auto& childDescription : *list)
        {
            auto pageInfo = factory.create (childDescription);

            if (pageInfo == nullptr)
                continue;

            std::unique_ptr<Dialog::PageBase> element (pageInfo->create (d, width));

            if (auto* a = dynamic_cast<Action*> (element.get()))
            {
                element.release();
                childActions.add (a);
                addFlexItem (*a);
                childInfo[a] = { false, true, false };
            }
        }
    }

    rebuildLayout();
}

CoallascatedTask::~CoallascatedTask()
{
    for (auto* a : childActions)
        removeFlexItem (*a);
}

void CoallascatedTask::postInit()
{
    // The job function is only replaced while the job does not run it.
    if (rootDialog.getState().getCurrentJob() != job)
    {
        std::vector<Step> steps;

        for (auto* a : childActions)
        {
            Step s;
            // The job thread reads its own copy of the child's description.
            s.info = a->infoObject.clone();
            s.id = a->id;
            s.skipIfTrue = (bool) a->infoObject["SkipIfTrue"];

            if (auto* task = dynamic_cast<BackgroundTask*> (a))
                s.taskFunction = task->getJob().jobFunction;
            else
                s.plainAction = a;

            steps.push_back (std::move (s));
        }

        getJob().jobFunction = [steps = std::move (steps)] (WaitJob& j) { return runSteps (j, steps); };
    }

    BackgroundTask::postInit();
}

juce::Result CoallascatedTask::runSteps (WaitJob& job, const std::vector<Step>& steps)
{
    auto& state = job.state;
    const auto n = (int) steps.size();

    for (int i = 0; i < n; ++i)
    {
        if (state.threadShouldExit())
            return juce::Result::fail ("aborted");

        const auto& step = steps[(size_t) i];
        job.progressSlot() = (double) i / (double) n;
        job.setStatusMessage (step.info["Text"].toString());

        if (! step.id.isNull())
        {
            const auto value = state.getGlobalProperty (step.id);

            if (! value.isVoid() && (bool) value == step.skipIfTrue)
            {
                state.log (MessageType::ActionEvent, "Skip child action " + step.id.toString());
                continue;
            }
        }

        state.log (MessageType::ActionEvent, "Perform child action " + step.id.toString());

        if (step.taskFunction)
        {
            // The child reports nothing of its own: the bar shows the steps.
            WaitJob childJob (state, step.info);
            childJob.reportsToState = false;
            const auto r = step.taskFunction (childJob);

            if (r.failed())
            {
                // The children are hidden: the failure shows on this task's element. A child
                // that aborted has logged it already.
                if (childJob.failed.load())
                    job.showFailure (r.getErrorMessage());

                return r;
            }
        }
        else
        {
            // Stopping the job ends the wait for the lock.
            const juce::MessageManagerLock mml (juce::Thread::getCurrentThread());

            if (! mml.lockWasGained())
                return juce::Result::fail ("aborted");

            if (auto* a = step.plainAction.get())
                a->perform();
        }
    }

    job.setStatusMessage ("Done");
    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
