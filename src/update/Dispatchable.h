#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu
{

/** The base of every object that can be the target of a job that the main controller runs on
    another thread (modules, the console, ...).

    Jobs hold their target by weak reference, so a job whose target has been deleted in the
    meantime is dropped without running.

    @see MainController::LockFreeDispatcher
*/
class Dispatchable
{
public:
    /** The result of a job function. */
    enum class Status : int
    {
        done = 0,           ///< the job finished
        notRun = 1,         ///< a job that has not run yet (every job starts so)
        abortDispatch = 2,  ///< stop the current pass over the queue
        cancelled = 3       ///< the job is discarded without running
    };

    /** A job: a function of its target that reports how it went. */
    using Function = std::function<Status (Dispatchable*)>;

    Dispatchable();
    virtual ~Dispatchable();

protected:
    /** Makes every weak reference to this object read null from now on. Owners call it early
        in their destructors, so that no job reaches an object that is being taken apart.
    */
    void clearDispatchableReferences() noexcept     { masterReference.clear(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Dispatchable)
    JUCE_DECLARE_NON_COPYABLE (Dispatchable)
};

} // namespace kobu
