#pragma once

#include <functional>

namespace kobu::test
{

/** Delivers the message thread's pending messages (timers, async updates, callAsync) on the
    calling thread, which must be the message thread of the test executable.
*/
void dispatchPendingMessages();

/** Runs the message loop for the given time. */
void runMessageLoopFor (int milliseconds);

/** Runs the message loop until the condition holds or the time-out passes; returns the last
    value of the condition.
*/
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

} // namespace kobu::test
