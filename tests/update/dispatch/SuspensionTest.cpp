// Suspending, resuming and shutting down dispatch queues by path.

#include "DispatchTestHelpers.h"

namespace kobu::dispatch::suspensionTests
{

using namespace kobu::dispatch::testing;
using library::Processor;
using library::ProcessorHandler;

// The processors need an owner to be built with. The tests ask nothing of it, so it adds nothing
// to its base.
struct TestModule : public SourceOwner {};

/** Two modules under a "modules" manager, each with a synchronous and an asynchronous
    attribute listener that log "<module>:sync" and "<module>:async".
*/
class SuspensionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto name : { "A", "B" })
        {
            auto p = std::make_unique<Processor> (root, handler, name, module);
            // Done before listeners are added and changes are sent: a slot at or above the count
            // is ignored. 8 covers the attributes used here, the highest of which is 5.
            p->setNumAttributes (8);

            for (auto type : { dispatchSync, dispatchAsync })
            {
                auto tag = juce::String (name) + (type == dispatchSync ? ":sync" : ":async");
                // The tag is captured by value because the callback outlives this pass of the
                // loop. A call for attribute 1 of module A adds "A:sync:1" or "A:async:1".
                auto l = std::make_unique<ProcessorHandler::AttributeListener> (root, handler,
                    [this, tag] (Processor*, uint16_t index) { calls.push_back ((tag + ":" + juce::String (index)).toStdString()); });

                // Attributes 0 to 3 only. A change of attribute 5 leaves `calls` alone, which the
                // last test makes use of.
                p->addAttributeListener (*l, { 0, 1, 2, 3 }, type);
                listeners.push_back (std::move (l));
            }

            modules.push_back (std::move (p));
        }
    }

    void TearDown() override
    {
        // The listeners are registered with the modules' queues, so they go while the modules
        // still exist.
        listeners.clear();
        modules.clear();
    }

    Processor& a()                                { return *modules[0]; }
    Processor& b()                                { return *modules[1]; }

    static HashedPath moduleNamed (const char* name)
    {
        // The four parts stand for manager, module, sender and slot. With wildcards in the last
        // two, the path takes in all queues of the named module.
        return HashedPath (HashedId::fromLiteral ("modules"), HashedId::fromLiteral (name), HashedId::wildcard(), HashedId::wildcard());
    }

    // Empties the log as it hands it over, so that a check sees just the calls made since the one
    // before.
    std::vector<std::string> takeCalls()
    {
        auto result = calls;
        calls.clear();
        return result;
    }

    // Declaration order matters: root takes the updater's address and handler takes root, so each
    // must be built before what uses it and destroyed after it.
    PooledUIUpdater updater;
    RootObject root { &updater };
    ProcessorHandler handler { root };
    TestModule module;
    std::vector<std::unique_ptr<Processor>> modules;
    std::vector<std::unique_ptr<ProcessorHandler::AttributeListener>> listeners;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F (SuspensionTest, SuspendedQueuesKeepTheirChangesUntilResumed)
{
    root.setState (HashedPath::all(), suspended);

    // On a suspended queue even a synchronous send only marks its slot. Nothing is lost: both bits
    // are still pending after the tick below.
    a().sendAttributeChange (1, dispatchSync);
    a().sendAttributeChange (3, dispatchSync);
    handler.timerCallback();

    EXPECT_TRUE (takeCalls().empty());
    EXPECT_EQ (a().getAttributeSender().getPendingSlots (QueueIndex::synchronous).toBits(), bitsOf ({ 1, 3 }));

    // Resuming delivers the synchronous queue inside the call, with everything marked meanwhile.
    root.setState (HashedPath::all(), running);
    EXPECT_EQ (takeCalls(), (Calls { "A:sync:1", "A:sync:3" }));

    // Resuming delivered nothing to the asynchronous listener. Its queue kept the same two bits
    // and waits for the timer.
    handler.timerCallback();
    EXPECT_EQ (takeCalls(), (Calls { "A:async:1", "A:async:3" }));
}

TEST_F (SuspensionTest, PathWithoutWildcardSlotChangesSourceStatesButNoQueue)
{
    // The last part is a name and not a wildcard. That is enough to change the state of the
    // sources but does not reach their queues.
    root.setState (HashedPath (HashedId::wildcard(), HashedId::wildcard(), HashedId::wildcard(), HashedId::fromLiteral ("x")), suspended);

    EXPECT_EQ (a().getState(), suspended);

    for (auto q : { QueueIndex::synchronous, QueueIndex::priority, QueueIndex::asynchronous })
        EXPECT_EQ (a().getAttributeSender().getListenerQueue (q).getState(), running);

    // Synchronous queues still deliver; the timer skips the suspended sources.
    a().sendAttributeChange (2, dispatchSync);
    EXPECT_EQ (takeCalls(), Calls { "A:sync:2" });

    handler.timerCallback();
    EXPECT_TRUE (takeCalls().empty());
}

TEST_F (SuspensionTest, PathNamingOneModuleSuspendsOnlyThatModule)
{
    root.setState (moduleNamed ("A"), suspended);

    // Both modules get the same change. At the tick B's synchronous listener is called as well,
    // since an asynchronous send marks that queue too, while A keeps its bits for later.
    a().sendAttributeChange (0, dispatchAsync);
    b().sendAttributeChange (0, dispatchAsync);
    handler.timerCallback();

    EXPECT_EQ (takeCalls(), (Calls { "B:sync:0", "B:async:0" }));

    // Read after both the resume and the tick, so the check covers what is delivered in either of
    // them: the synchronous leftover first, then the asynchronous one.
    root.setState (moduleNamed ("A"), running);
    handler.timerCallback();
    EXPECT_EQ (takeCalls(), (Calls { "A:sync:0", "A:async:0" }));
}

TEST_F (SuspensionTest, PathNamingOneSenderSuspendsOnlyItsQueues)
{
    ProcessorHandler::BypassListener bypass (root, handler, [this] (Processor*, bool) { calls.push_back ("bypass"); });
    a().addBypassListener (bypass, dispatchSync);

    // Here the third part names one sender, so the attribute queues of the same module keep
    // running.
    root.setState (HashedPath (HashedId::fromLiteral ("modules"), HashedId::fromLiteral ("A"),
                               HashedId::fromLiteral ("bypassed"), HashedId::wildcard()), suspended);

    // The bypass change is marked but held back, while the attribute change right after it goes
    // through at once.
    a().setBypassed (true, dispatchSync);
    a().sendAttributeChange (1, dispatchSync);
    EXPECT_EQ (takeCalls(), Calls { "A:sync:1" });

    // Delivers the held bypass change. The attribute change is not repeated, because its bit was
    // cleared when it was delivered.
    root.setState (HashedPath::all(), running);
    EXPECT_EQ (takeCalls(), Calls { "bypass" });
}

TEST_F (SuspensionTest, PathsThatNameNothingChangeNothing)
{
    // In turn: a default id in the manager's place, a manager of another name, a module that does
    // not exist, and a default id in the module's place. A default id is no wildcard, so it
    // matches neither.
    const HashedPath paths[] = {
        HashedPath (HashedId(), HashedId::wildcard(), HashedId::wildcard(), HashedId::wildcard()),
        HashedPath (HashedId::fromLiteral ("automation"), HashedId::wildcard(), HashedId::wildcard(), HashedId::wildcard()),
        HashedPath (HashedId::wildcard(), HashedId::fromLiteral ("C"), HashedId::wildcard(), HashedId::wildcard()),
        HashedPath (HashedId::wildcard(), HashedId(), HashedId::wildcard(), HashedId::wildcard()),
    };

    for (auto& p : paths)
    {
        // The states are not reset between the paths, so one that did match would also fail the
        // checks after it. The path in the message tells which one it was.
        root.setState (p, suspended);
        EXPECT_EQ (a().getState(), running) << p.toString();
        EXPECT_EQ (b().getState(), running) << p.toString();
    }

    // The checks above look at the sources. This send shows that the queues kept running too.
    a().sendAttributeChange (1, dispatchAsync);
    handler.timerCallback();
    EXPECT_EQ (takeCalls(), (Calls { "A:sync:1", "A:async:1" }));
}

TEST_F (SuspensionTest, NestedSuspendersRestoreTheOuterState)
{
    {
        RootObject::ScopedGlobalSuspender outer (root, "processor added / removed");
        EXPECT_EQ (root.getState(), suspended);

        {
            RootObject::ScopedGlobalSuspender inner (root, "compile script");
            EXPECT_EQ (root.getState(), suspended);
        }

        // The inner one ended but the outer one still holds everything.
        EXPECT_EQ (root.getState(), suspended);
        // Sent after the inner suspender has ended, and still held back by the outer one, through
        // the tick as well.
        a().sendAttributeChange (1, dispatchSync);
        handler.timerCallback();
        EXPECT_TRUE (takeCalls().empty());
    }

    EXPECT_EQ (root.getState(), running);
    // The end of the outer suspender delivers the held change by itself, with no further tick.
    EXPECT_EQ (takeCalls(), Calls { "A:sync:1" });
    EXPECT_EQ (a().getState(), running);
}

TEST_F (SuspensionTest, OverlappingSuspendersOnTwoThreadsResumeWhenTheLastEnds)
{
    // Held by pointers so that the two can end in the order they began, which nested scopes could
    // not do.
    auto first = std::make_unique<RootObject::ScopedGlobalSuspender> (root, "processor added / removed");
    std::unique_ptr<RootObject::ScopedGlobalSuspender> second;

    // Joined at once: the other thread matters as the place where the suspender is made, not for
    // running at the same time.
    std::thread other ([&] { second = std::make_unique<RootObject::ScopedGlobalSuspender> (root, "compile script"); });
    other.join();

    // The first one ends while the second one (made on another thread) is still alive.
    first.reset();
    EXPECT_EQ (root.getState(), suspended);

    a().sendAttributeChange (2, dispatchSync);
    EXPECT_TRUE (takeCalls().empty());

    // The last suspender ends on this thread, so the held change is delivered there and writes
    // into `calls`. The join must come before takeCalls() reads it.
    std::thread ender ([&] { second.reset(); });
    ender.join();

    EXPECT_EQ (root.getState(), running);
    EXPECT_EQ (takeCalls(), Calls { "A:sync:2" });
}

TEST_F (SuspensionTest, ShutdownStopsTheTimerButNotSynchronousSends)
{
    root.setState (HashedPath::all(), shutdown);
    EXPECT_EQ (root.getState(), shutdown);

    // Marks slot 1 for all queues of the sender. The timer passes over the source, so the bit is
    // still there when the synchronous send below delivers it together with 2.
    a().sendAttributeChange (1, dispatchAsync);
    handler.timerCallback();
    EXPECT_TRUE (takeCalls().empty());

    // The synchronous queue is not blocked; it delivers, and its bits are no longer cleared.
    a().sendAttributeChange (2, dispatchSync);
    EXPECT_EQ (takeCalls(), (Calls { "A:sync:1", "A:sync:2" }));
    EXPECT_EQ (a().getAttributeSender().getPendingSlots (QueueIndex::synchronous).toBits(), bitsOf ({ 1, 2 }));
}

TEST_F (SuspensionTest, ShutdownDuringASuspenderIsKept)
{
    {
        RootObject::ScopedGlobalSuspender suspender (root, "reset main controller");
        // Changes the state while the suspender is alive. When that one ends it must leave
        // shutdown in place and not go back to running, as it would after a plain suspension.
        root.setState (HashedPath::all(), shutdown);
    }

    EXPECT_EQ (root.getState(), shutdown);
    EXPECT_EQ (a().getState(), shutdown);

    a().sendAttributeChange (1, dispatchAsync);
    handler.timerCallback();
    EXPECT_TRUE (takeCalls().empty());
}

TEST_F (SuspensionTest, ListenerThatSuspendsWhileBeingResumedDoesNotDeadlock)
{
    // A synchronous listener that wraps its work in a suspender is called from inside the
    // resume of an outer suspender.
    bool ran = false;
    // Registered for attribute 5, which the fixture's own listeners do not take, so this is the
    // one callback to run for it.
    ProcessorHandler::AttributeListener listener (root, handler, [&] (Processor*, uint16_t)
    {
        // Begins and ends a suspension while the outer resume is still delivering. A lock held
        // across that delivery and taken again here would hang the test.
        RootObject::ScopedGlobalSuspender inner (root, "rebuild scripting UI");
        ran = true;
    });

    b().addAttributeListener (listener, { 5 }, dispatchSync);

    {
        RootObject::ScopedGlobalSuspender outer (root, "delete scripting UI");
        // Held back by the outer suspender. The listener runs when the scope closes, from inside
        // that suspender's destructor.
        b().sendAttributeChange (5, dispatchSync);
    }

    EXPECT_TRUE (ran);
    EXPECT_EQ (root.getState(), running);
}

} // namespace kobu::dispatch::suspensionTests
