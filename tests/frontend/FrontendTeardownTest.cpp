// An instance deleted on the host's thread while the plug-in's own message thread runs, as the
// LV2 wrapper does it: it starts a message thread inside the plug-in and deletes the processor
// on whichever thread the host calls it from. Nothing of the instance may be called on the
// message thread while it comes apart.

#include "plugin/FrontendProcessor.h"
#include "frontend/controller/ControlledObject.h"
#include "update/PooledUIUpdater.h"

#include "FrontendTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>

// JUCE's message pump, as the plug-in wrappers' own message threads run it (public inside
// JUCE's library, not declared in a header).
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::test
{

namespace frontendTeardownHelpers
{
    /** A message thread of the plug-in's own: it takes the message manager over and delivers
        messages until it is stopped, while the test's thread plays the host's. The test's
        thread is the message thread again once it has stopped.
    */
    class PlugInMessageThread : private juce::Thread
    {
    public:
        PlugInMessageThread() : juce::Thread ("plug-in message thread")
        {
            startThread();
        }

        ~PlugInMessageThread() override
        {
            signalThreadShouldExit();
            stopThread (defaultTimeoutMilliseconds);
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }

        [[nodiscard]] ::testing::AssertionResult waitUntilRunning()
        {
            return waitUntil ("the plug-in's message thread to start", [this] { return running.load(); });
        }

    private:
        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            running.store (true);

            while (! threadShouldExit())
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
        }

        std::atomic<bool> running { false };
    };

    /** What the instance's pooled interface updater and its teardown did, seen from outside. */
    struct TeardownRecord
    {
        std::atomic<int> ticks { 0 };
        std::atomic<int> ticksDuringTeardown { 0 };
        std::atomic<bool> tearingDown { false };
        std::atomic<bool> shutdownSeen { false };
        std::atomic<bool> shutdownHeldMessageThread { false };
    };

    /** A timer of the instance's pooled updater, ticked by the plug-in's message thread. */
    struct TickProbe : public PooledUIUpdater::SimpleTimer
    {
        TickProbe (PooledUIUpdater* updater, TeardownRecord& r) : SimpleTimer (updater, true), record (r) {}

        void timerCallback() override
        {
            record.ticks.fetch_add (1);

            // A tick that was already running when the test started the deletion may finish
            // before the instance takes the message thread; one that starts after the
            // instance's shutdown began is the fault.
            if (record.tearingDown.load() && record.shutdownSeen.load())
                record.ticksDuringTeardown.fetch_add (1);
        }

        TeardownRecord& record;
    };

    /** Told by the main controller when its shutdown begins, on the deleting thread. */
    struct ShutdownProbe : public ControlledObject
    {
        ShutdownProbe (MainController* mc, TeardownRecord& r) : ControlledObject (mc, true), record (r) {}

        void controllerClosing() override
        {
            record.shutdownHeldMessageThread.store (juce::MessageManager::existsAndIsLockedByCurrentThread());
            record.shutdownSeen.store (true);
        }

        TeardownRecord& record;
    };

    std::unique_ptr<FrontendProcessor> makeLv2Processor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        auto processor = makeProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    struct HostThreadCase
    {
        const char* name;
        bool hostHoldsMessageManagerLock;   ///< as the VST3 wrapper deletes its processor

        friend std::ostream& operator<< (std::ostream& out, const HostThreadCase& c) { return out << c.name; }
    };
} // namespace frontendTeardownHelpers

using namespace frontendTeardownHelpers;

class FrontendTeardown : public ::testing::TestWithParam<HostThreadCase>
{
};

TEST_P (FrontendTeardown, Lv2InstanceDeletedOnTheHostsThreadHoldsThePlugInsMessageThreadStill)
{
    const auto& param = GetParam();

    PlugInMessageThread messageThread;
    ASSERT_TRUE (messageThread.waitUntilRunning());

    // The probes outlive the instance, whatever check stops the test.
    TeardownRecord record;
    std::optional<ShutdownProbe> shutdownProbe;
    std::optional<TickProbe> tickProbe;

    auto processor = makeLv2Processor();
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_LV2);

    // The interface timers run as with an open editor, so that the pooled updater keeps
    // ticking on the plug-in's message thread until the instance is deleted.
    auto editorOpened = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([p = processor.get(), editorOpened]
    {
        p->editorWasCreated();
        editorOpened->store (true);
    });
    ASSERT_TRUE (waitUntil ("the editor hook on the plug-in's message thread", [&] { return editorOpened->load(); }));

    shutdownProbe.emplace (processor.get(), record);
    tickProbe.emplace (processor->getGlobalUIUpdater(), record);

    ASSERT_TRUE (waitUntil ("the instance's pooled updater to tick on the plug-in's message thread",
                            [&] { return record.ticks.load() >= 2; }));

    record.tearingDown.store (true);

    if (param.hostHoldsMessageManagerLock)
    {
        const juce::MessageManagerLock hostLock;
        ASSERT_TRUE (hostLock.lockWasGained());
        processor.reset();
    }
    else
    {
        processor.reset();
    }

    record.tearingDown.store (false);

    EXPECT_TRUE (record.shutdownSeen.load());
    EXPECT_TRUE (record.shutdownHeldMessageThread.load())
        << "the instance was taken apart while its message thread could deliver to it";
    EXPECT_EQ (record.ticksDuringTeardown.load(), 0)
        << "the pooled updater ticked while the instance was being deleted";

    // The message thread is free again once the instance is gone.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    EXPECT_TRUE (waitUntil ("a message after the teardown to be delivered", [&] { return delivered->load(); }));
}

INSTANTIATE_TEST_SUITE_P (HostThreads, FrontendTeardown,
                          ::testing::Values (HostThreadCase { "OnItsOwn", false },
                                             HostThreadCase { "UnderTheHostsMessageManagerLock", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace kobu::test
