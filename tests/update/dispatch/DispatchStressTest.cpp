// The dispatch system under threads: senders on several threads while the message thread
// delivers, and modules that come and go while their manager flushes. Runs again under
// ThreadSanitizer.

#include "DispatchTimerTestHelpers.h"

#include "support/MessageLoop.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::dispatch::timerTests
{

using namespace kobu::dispatch::testing;
using library::Processor;
using library::ProcessorHandler;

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
