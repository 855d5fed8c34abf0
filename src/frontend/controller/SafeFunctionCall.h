#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu
{

class Processor;

/** A call of a function on a module that may have gone away by the time it runs.

    Deferred module work (adding, removing, reloading) is described by a function of the module
    that reports how it went; the status is what the deferring service acts on. The call keeps
    the module by weak reference, so a module deleted in the meantime is not touched.
*/
struct SafeFunctionCall
{
    enum Status : int
    {
        succeeded = 0,   ///< the function ran and reported success
        aborted = 1,     ///< the function reported failure
        targetGone = 2,  ///< the module was deleted before the call ran; nothing was called
        skipped = 3      ///< no module was given, or it is pending deletion; nothing was called
    };

    using Function = std::function<Status (Processor*)>;

    SafeFunctionCall() = default;

    /** A call of the function for the module. A call made without a module never runs the
        function (it is skipped).
    */
    SafeFunctionCall (Processor* p, Function f);

    /** Runs the function when it was made for a module that still exists and is not pending
        deletion. A function that throws an error text counts as aborted.
    */
    Status call() const;

    /** True when the call was made for a module (which may be gone since). */
    bool hasProcessor() const noexcept      { return madeFor != nullptr; }

    juce::WeakReference<Processor> processor;
    Function function;

    /** The module the call was made for, as an identity to compare with: never dereferenced.
        Threads that only ask which module a call is for use it, not the weak reference, which
        the module's deletion on another thread clears.
    */
    const Processor* madeFor = nullptr;
};

} // namespace kobu
