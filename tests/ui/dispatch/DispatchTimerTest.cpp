// Delivery by the pooled UI updater's 30 ms tick on the message thread, and the stress test
// of senders on several threads while the message thread delivers.

#include "DispatchTestHelpers.h"

#include "support/MessageLoop.h"

#include <array>
#include <atomic>

namespace kobu::dispatch::timerTests
{

using namespace kobu::dispatch::testing;
using library::Processor;
using library::ProcessorHandler;

struct TestModule : public SourceOwner {};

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

//==============================================================================
/** Several threads change attributes of several modules, synchronously and asynchronously,
    while the message thread delivers, listeners come and go and a worker suspends everything
    now and then. Every attribute's last change must arrive.
*/
TEST (DispatchStress, ManyThreadsSendWhileTheMessageThreadDelivers)
{
    constexpr int numModules = 3;
    constexpr int numThreads = 4;
    constexpr int numAttributes = 40;       // two attribute senders per module
    constexpr int runMilliseconds = 1000;
    constexpr int minSendsPerThread = 1000;    // however slow the machine: sync sends and bypass changes included

    PooledUIUpdater updater;
    updater.startTimer (PooledUIUpdater::defaultIntervalMilliseconds);

    RootObject root (&updater);
    ProcessorHandler handler (root);
    TestModule owner;

    std::vector<std::unique_ptr<Processor>> modules;

    for (int m = 0; m < numModules; ++m)
    {
        modules.push_back (std::make_unique<Processor> (root, handler, "Module " + juce::String (m), owner));
        modules.back()->setNumAttributes (numAttributes);
    }

    // The value each attribute was last set to, and the value its listener last read.
    std::array<std::array<std::atomic<int>, numAttributes>, numModules> written {}, seen {};
    std::atomic<int> syncCalls { 0 };

    auto moduleIndexOf = [&] (Processor* p)
    {
        for (int m = 0; m < numModules; ++m)
            if (modules[(size_t) m].get() == p)
                return m;

        return -1;
    };

    std::vector<uint16_t> allAttributes;

    for (int i = 0; i < numAttributes; ++i)
        allAttributes.push_back ((uint16_t) i);

    std::vector<std::unique_ptr<ProcessorHandler::AttributeListener>> listeners;

    for (auto& p : modules)
    {
        auto l = std::make_unique<ProcessorHandler::AttributeListener> (root, handler, [&] (Processor* source, uint16_t index)
        {
            const auto m = moduleIndexOf (source);
            seen[(size_t) m][index].store (written[(size_t) m][index].load());
        });

        p->addAttributeListener (*l, allAttributes.data(), numAttributes, dispatchAsync);
        listeners.push_back (std::move (l));

        auto s = std::make_unique<ProcessorHandler::AttributeListener> (root, handler, [&] (Processor*, uint16_t) { ++syncCalls; });
        p->addAttributeListener (*s, { 1, 33 }, dispatchSync);
        listeners.push_back (std::move (s));
    }

    std::atomic<int> finishedThreads { 0 };
    std::vector<std::thread> senders;

    for (int t = 0; t < numThreads; ++t)
    {
        senders.emplace_back ([&, t]
        {
            juce::Random random (t + 1);
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) runMilliseconds;

            for (int i = 1; i <= minSendsPerThread || juce::Time::getMillisecondCounter() < end; ++i)
            {
                // Each thread owns the attributes i with i % numThreads == t, so that their
                // last value is well defined.
                const int m = random.nextInt (numModules);
                const int index = t + numThreads * random.nextInt (numAttributes / numThreads);
                written[(size_t) m][(size_t) index].store (t * 100'000'000 + i);

                const auto type = (i % 7 == 0) ? dispatchSync : dispatchAsync;
                modules[(size_t) m]->sendAttributeChange ((uint16_t) index, type);

                if (i % 500 == 0)
                    modules[(size_t) m]->setBypassed ((i / 500) % 2 == 0, dispatchDefault);

                if (i % 64 == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
            }

            ++finishedThreads;
        });
    }

    std::thread suspender ([&]
    {
        while (finishedThreads.load() < numThreads)
        {
            RootObject::ScopedGlobalSuspender s (root, "compile script");
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    // Meanwhile the message thread delivers, and a listener is replaced at every turn of the
    // loop (each one lives across one turn, so ticks and synchronous sends reach some).
    int round = 0;
    std::unique_ptr<ProcessorHandler::AttributeListener> extra;
    Processor* extraModule = nullptr;

    const auto sendersFinished = kobu::test::runMessageLoopUntil ("the senders to finish", [&]
    {
        if (extra != nullptr)
            extra->removeListener (*extraModule);

        extra = std::make_unique<ProcessorHandler::AttributeListener> (root, handler, [] (Processor*, uint16_t) {});
        extraModule = modules[(size_t) (round % numModules)].get();
        extraModule->addAttributeListener (*extra, { 2, 3, 35 }, (round % 2) ? dispatchSync : dispatchAsync);
        ++round;

        return finishedThreads.load() == numThreads;
    }, 60000);

    EXPECT_TRUE (sendersFinished);
    extra.reset();

    for (auto& t : senders)
        t.join();

    suspender.join();

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every attribute's last change to arrive", [&]
    {
        for (int m = 0; m < numModules; ++m)
            for (int i = 0; i < numAttributes; ++i)
                if (seen[(size_t) m][(size_t) i].load() != written[(size_t) m][(size_t) i].load())
                    return false;

        return true;
    }));

    EXPECT_GT (syncCalls.load(), 0);
    EXPECT_EQ (root.getState(), running);

    listeners.clear();
    modules.clear();
    updater.stopTimer();
}

/** Modules (with their listeners) are built, changed and destroyed on a worker while the
    message thread flushes their manager without pause.
*/
TEST (DispatchStress, ModulesComeAndGoWhileTheManagerFlushes)
{
    PooledUIUpdater updater;
    RootObject root (&updater);
    ProcessorHandler handler (root);
    TestModule owner;

    std::atomic<bool> done { false };
    std::atomic<int> delivered { 0 };

    std::thread worker ([&]
    {
        const auto end = juce::Time::getMillisecondCounter() + 500;

        for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
        {
            auto p = std::make_unique<Processor> (root, handler, "Module " + juce::String (i), owner);
            p->setNumAttributes (40);

            ProcessorHandler::AttributeListener listener (root, handler, [&] (Processor*, uint16_t) { ++delivered; });
            p->addAttributeListener (listener, { 1, 35 }, dispatchAsync);

            for (uint16_t a = 0; a < 40; ++a)
                p->sendAttributeChange (a, dispatchAsync);

            std::this_thread::yield();
        }

        done = true;
    });

    while (! done)
        handler.timerCallback();

    worker.join();

    EXPECT_EQ (handler.getNumSources(), 0);
    EXPECT_EQ (root.getNumChildren(), 1);
}

} // namespace kobu::dispatch::timerTests
