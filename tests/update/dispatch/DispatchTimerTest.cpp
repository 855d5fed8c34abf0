// Delivery by the pooled UI updater's 30 ms tick on the message thread: changes sent on a
// worker, and a suspended module held back until it is resumed.

#include "DispatchTimerTestHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>

namespace kobu::dispatch::timerTests
{

using namespace kobu::dispatch::testing;
using library::Processor;
using library::ProcessorHandler;

/** A started updater (30 ms), a root and the modules manager, as an instance builds them. */
class DispatchTimerTest : public ::testing::Test
{
protected:
    DispatchTimerTest()
    {
        updater.startTimer (PooledUIUpdater::defaultIntervalMilliseconds);
    }

    ~DispatchTimerTest() override
    {
        updater.stopTimer();
    }

    PooledUIUpdater updater;
    RootObject root { &updater };
    ProcessorHandler handler { root };
    TestModule module;
};

TEST_F (DispatchTimerTest, ChangesSentOnAWorkerArriveOnTheMessageThread)
{
    Processor p (root, handler, "Gain", module);
    p.setNumAttributes (4);

    const auto messageThread = std::this_thread::get_id();
    std::atomic<int> calls { 0 };
    std::atomic<bool> onMessageThread { true };
    std::vector<std::string> order;

    ProcessorHandler::AttributeListener priority (root, handler, [&] (Processor*, uint16_t)
    {
        onMessageThread = onMessageThread && std::this_thread::get_id() == messageThread;
        order.push_back ("priority");
        ++calls;
    });

    ProcessorHandler::AttributeListener async (root, handler, [&] (Processor*, uint16_t)
    {
        onMessageThread = onMessageThread && std::this_thread::get_id() == messageThread;
        order.push_back ("async");
        ++calls;
    });

    // Connected in the "wrong" order: the tick still serves priority listeners first.
    p.addAttributeListener (async, { 3 }, dispatchAsync);
    p.addAttributeListener (priority, { 3 }, dispatchAsyncPriority);

    std::thread worker ([&]
    {
        for (int i = 0; i < 50; ++i)
            p.sendAttributeChange (3, dispatchAsync);
    });

    worker.join();

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("both listeners to be called", [&] { return calls.load() >= 2; }));
    kobu::test::runMessageLoopFor (100);

    // Fifty sends before a tick coalesce into one delivery per listener.
    EXPECT_EQ (calls.load(), 2);
    EXPECT_TRUE (onMessageThread.load());
    EXPECT_EQ (order, (std::vector<std::string> { "priority", "async" }));
}

TEST_F (DispatchTimerTest, SuspendedModuleIsHeldBackUntilResumed)
{
    Processor a (root, handler, "A", module), b (root, handler, "B", module);
    a.setNumAttributes (1);
    b.setNumAttributes (1);

    std::atomic<int> aCalls { 0 }, bCalls { 0 };
    ProcessorHandler::AttributeListener la (root, handler, [&] (Processor*, uint16_t) { ++aCalls; });
    ProcessorHandler::AttributeListener lb (root, handler, [&] (Processor*, uint16_t) { ++bCalls; });
    a.addAttributeListener (la, { 0 }, dispatchAsync);
    b.addAttributeListener (lb, { 0 }, dispatchAsync);

    const HashedPath pathToA (HashedId::fromLiteral ("modules"), HashedId::fromLiteral ("A"), HashedId::wildcard(), HashedId::wildcard());
    root.setState (pathToA, suspended);

    a.sendAttributeChange (0, dispatchAsync);
    b.sendAttributeChange (0, dispatchAsync);

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the running module's change", [&] { return bCalls.load() == 1; }));
    kobu::test::runMessageLoopFor (100);
    EXPECT_EQ (aCalls.load(), 0);

    root.setState (pathToA, running);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the resumed module's change", [&] { return aCalls.load() == 1; }));
}

} // namespace kobu::dispatch::timerTests
