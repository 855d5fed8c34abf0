#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kobu::test
{

/** How long a test waits for something that it expects to happen before it gives up.

    It is long enough for a machine whose every core is busy with other work, so that only a
    fault runs into it; a test that passes never waits for it.
*/
constexpr int defaultTimeoutMilliseconds = 30000;

/** Delivers the message thread's pending messages (timers, async updates, callAsync) on the
    calling thread, which must be the message thread of the test executable.

    Everything that was posted before the call is delivered: a juce::AsyncUpdater triggered (or
    a message posted) earlier on any thread has been handled when it returns, and so has a
    PolledAsyncUpdater (a lambda broadcaster's deferred send from another thread), whose shared
    poll runs at once. A timer that is not due yet is not.
*/
void dispatchPendingMessages();

/** Runs the message loop for the given time.

    Use it to give something a chance to happen that must not happen, or to let leftover work
    run before a test ends; never to wait for something that a check depends on. Whatever the
    test expects to happen is waited for with runMessageLoopUntil().
*/
void runMessageLoopFor (int milliseconds);

/** Runs the message loop until the condition holds.

    When the time-out passes first, the result is a failure that says what was waited for;
    check it with ASSERT_TRUE or EXPECT_TRUE:

    @code
    ASSERT_TRUE (runMessageLoopUntil ("the listener to be called", [&] { return listener.calls > 0; }));
    @endcode

    Call it on the message thread only.
*/
[[nodiscard]] ::testing::AssertionResult runMessageLoopUntil (const std::string& what,
                                                              const std::function<bool()>& condition,
                                                              int timeoutMilliseconds = defaultTimeoutMilliseconds);

/** Runs the message loop as the application's own loop does until the condition holds:
    delivers what is posted one message at a time and checks the condition after each, and
    leaves the shared poll of PolledAsyncUpdater to its timer, unlike runMessageLoopUntil().

    For a test of the order in which posted work and polled deliveries reach the message
    thread. The result is that of runMessageLoopUntil(); call it on the message thread only.
*/
[[nodiscard]] ::testing::AssertionResult runPostedMessagesUntil (const std::string& what,
                                                                 const std::function<bool()>& condition,
                                                                 int timeoutMilliseconds = defaultTimeoutMilliseconds);

/** Waits on the calling thread, without delivering messages, until the condition holds.

    Any thread may call it. The result is the same as that of runMessageLoopUntil(): a failure
    that says what was waited for when the time-out passes first.
*/
[[nodiscard]] ::testing::AssertionResult waitUntil (const std::string& what,
                                                    const std::function<bool()>& condition,
                                                    int timeoutMilliseconds = defaultTimeoutMilliseconds);

} // namespace kobu::test
