// Progress updaters made and dropped on a worker thread, as an archive extraction does for each
// large entry, while the message thread calls them: a function is never called after its
// updater's destructor returned, and a timer the message thread is about to call is never freed
// beneath it. Run under ThreadSanitizer in the stress leg.

#include "scripting/objects/PartUpdater.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kobu
{

TEST (PartUpdaterStress, UpdatersDroppedOnAWorkerAreNeverCalledAfterwards)
{
    std::atomic<int> calls { 0 }, lateCalls { 0 };
    std::atomic<bool> finished { false };

    std::thread worker ([&]
    {
        for (int round = 0; round < 300; ++round)
        {
            auto ended = std::make_shared<std::atomic<bool>> (false);

            {
                PartUpdater updater ([&, ended]
                {
                    if (ended->load())
                        lateCalls.fetch_add (1);

                    calls.fetch_add (1);
                }, 1);

                juce::Thread::sleep (round % 3);
            }

            ended->store (true);
        }

        finished.store (true);
    });

    const auto ran = test::runMessageLoopUntil ("the worker's updaters", [&] { return finished.load(); }, 60000);
    worker.join();

    // The timers let go on the message thread go with its next messages.
    ASSERT_TRUE (test::runMessageLoopUntil ("the released timers", [] { return true; }));
    ASSERT_TRUE (ran);
    EXPECT_EQ (lateCalls.load(), 0) << "of " << calls.load() << " calls";
}

} // namespace kobu
