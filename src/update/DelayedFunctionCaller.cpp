/*
 * Runs one stored function from a one-shot timer, then frees itself.
 */
#include "update/DelayedFunctionCaller.h"

namespace kobu
{

DelayedFunctionCaller::DelayedFunctionCaller (std::function<void()> functionToCall, int delayInMilliseconds)
    : function (std::move (functionToCall))
{
    startTimer (delayInMilliseconds);
}

DelayedFunctionCaller::~DelayedFunctionCaller()
{
    stopTimer();
}

void DelayedFunctionCaller::timerCallback()
{
    // Stopped first, so a function that runs its own message loop cannot bring this callback in
    // again.
    stopTimer();

    if (function)
        function();

    delete this;
}

} // namespace kobu
