// Broadcaster deliveries: unchanged messages skipped unless queued or resent, single values
// for every argument, void values never delivered, bypass, the three kinds of delivery, a
// failing target that stops the rest and is published, asynchronous sends from the audio
// thread merged into one delivery of the newest values, and a send during a queued delivery
// queued after it.

#include "ScriptTestHelpers.h"
#include "ScriptTestProcessor.h"
#include "ScriptThreadTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "tools/debug/DebugInformationBase.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/AudioThreadValues.h"
#include "scripting/api/broadcaster/ContextMenuListener.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

namespace broadcasterTest
{
    /** A target that records the messages it gets (from any thread) and may fail. */
    struct RecordingTarget : public ScriptBroadcaster::TargetBase
    {
        explicit RecordingTarget (juce::String failure = {}) : failureText (std::move (failure)) {}

        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            juce::StringArray texts;

            for (auto& a : arguments)
                texts.add (a.toString());

            {
                const std::lock_guard<std::mutex> sl (lock);
                messages.push_back (texts.joinIntoString (","));
            }

            return failureText.isEmpty() ? juce::Result::ok() : juce::Result::fail (failureText);
        }

        std::vector<juce::String> get()
        {
            const std::lock_guard<std::mutex> sl (lock);
            return messages;
        }

        juce::String failureText;
        std::mutex lock;
        std::vector<juce::String> messages;
    };

    juce::var list (std::initializer_list<juce::var> values)
    {
        return juce::var (juce::Array<juce::var> (values));
    }

    juce::var names (std::initializer_list<const char*> argumentNames)
    {
        juce::Array<juce::var> a;

        for (auto* n : argumentNames)
            a.add (n);

        return a;
    }

    juce::var namedBroadcaster (const char* id, std::initializer_list<const char*> argumentNames)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("id", id);
        o->setProperty ("args", names (argumentNames));
        return juce::var (o);
    }
} // namespace broadcasterTest

using namespace broadcasterTest;

/** A broadcaster "watcher" with the arguments a and b and one recording target, without a
    main controller (asynchronous sends queue nothing).
*/
class ScriptBroadcasterTest : public ::testing::Test
{
protected:
    ScriptBroadcasterTest()
    {
        broadcaster->addTarget (target);
    }

    ScriptTestProcessor processor;
    ScriptBroadcaster::Ptr broadcaster { new ScriptBroadcaster (&processor, namedBroadcaster ("watcher", { "a", "b" })) };
    RecordingTarget* target = new RecordingTarget();
};

TEST_F (ScriptBroadcasterTest, SynchronousSendsDeliverChangedDefinedValues)
{
    const struct
    {
        const char* name;
        bool queue;
        std::vector<juce::var> sends;
        std::vector<juce::String> delivered;
    } cases[] = {
        { "an unchanged message is skipped",         false, { list ({ 1, 2 }), list ({ 1, 2 }) },  { "1,2" } },
        { "with the queue both are delivered",       true,  { list ({ 1, 2 }), list ({ 1, 2 }) },  { "1,2", "1,2" } },
        { "a single value stands for every argument", false, { juce::var (7) },                    { "7,7" } },
        { "an undefined value is not delivered",     false, { list ({ 1, juce::var::undefined() }) }, {} },
        { "a text equal to a number is no change",   false, { list ({ 1, 2 }), list ({ "1", 2 }) }, { "1,2" } },
        { "extra elements are ignored",              false, { list ({ 1, 2, 3 }) },                { "1,2" } },
        { "false and 0 after void values are new",   false, { list ({ false, 0 }), list ({ false, 0 }) }, { "0,0" } },
    };

    for (const auto& c : cases)
    {
        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, names ({ "a", "b" })));
        auto* t = new RecordingTarget();
        b->addTarget (t);
        b->setEnableQueue (c.queue);

        for (auto& send : c.sends)
            b->sendMessageInternal (send, true);

        EXPECT_EQ (t->get(), c.delivered) << c.name;
    }
}

TEST_F (ScriptBroadcasterTest, ABypassedBroadcasterStoresAndAResendDeliversLater)
{
    broadcaster->setBypassed (true);
    broadcaster->sendMessageInternal (list ({ 3, 4 }), true);
    EXPECT_TRUE (target->get().empty());
    EXPECT_EQ (broadcaster->getLastValues(), (juce::Array<juce::var> { 3, 4 }));

    broadcaster->setBypassed (false);
    broadcaster->resendLastMessage (KobuJavascriptEngine::SyncNotification);
    EXPECT_EQ (target->get(), std::vector<juce::String> { "3,4" });
}

TEST_F (ScriptBroadcasterTest, AScopedBypassHoldsMessagesForTheBlockAndRestoresTheState)
{
    const struct
    {
        const char* name;
        bool bypassedBefore;
        const char* block;
        bool fails;
        std::vector<juce::String> delivered;
    } cases[] = {
        { "resent after the block",            false, "{ .bypass(bc, true); bc.sendMessage([5, 6], true); }",  false, { "5,6" } },
        { "no resend asked",                   false, "{ .bypass(bc, false); bc.sendMessage([5, 6], true); }", false, {} },
        { "resent also when the block fails",  false, "{ .bypass(bc, true); bc.sendMessage([5, 6], true); undefinedCall(); }", true, { "5,6" } },
        { "bypassed before stays silent",      true,  "{ .bypass(bc, true); bc.sendMessage([5, 6], true); }",  false, {} },
    };

    for (const auto& c : cases)
    {
        ScriptTestProcessor p;
        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&p, namedBroadcaster ("watcher", { "a", "b" })));
        auto* t = new RecordingTarget();
        b->addTarget (t);
        b->setForceSynchronousExecution (true); // no main controller here: the resend is delivered at once
        b->setBypassed (c.bypassedBefore);

        auto& e = p.compile ("");
        e.getRootObject()->setProperty ("bc", juce::var (b.get()));
        const auto result = e.execute (c.block);

        EXPECT_EQ (result.failed(), c.fails) << c.name << ": " << result.getErrorMessage();
        EXPECT_EQ (t->get(), c.delivered) << c.name;
        EXPECT_EQ (b->isBypassed(), c.bypassedBefore) << c.name;
        EXPECT_EQ (b->getLastValues(), (juce::Array<juce::var> { 5, 6 })) << c.name;
    }
}

TEST_F (ScriptBroadcasterTest, AScopedCallSendsTheArgumentsAtTheStartAndAgainAtTheEndOfTheBlock)
{
    const struct
    {
        const char* name;
        const char* program;
        bool fails;
        std::vector<juce::String> delivered;
    } cases[] = {
        { "fresh values at the exit",  "var v = 1; { .call(bc, v, 2); v = 3; }",                  false, { "1,2", "3,2" } },
        { "the exit of a failed block", "var v = 1; { .call(bc, v, 2); v = 4; undefinedCall(); }", true,  { "1,2", "4,2" } },
    };

    for (const auto& c : cases)
    {
        ScriptTestProcessor p;
        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&p, namedBroadcaster ("watcher", { "a", "b" })));
        auto* t = new RecordingTarget();
        b->addTarget (t);
        b->setForceSynchronousExecution (true);

        auto& e = p.compile ("");
        e.getRootObject()->setProperty ("bc", juce::var (b.get()));
        const auto result = e.execute (c.program);

        EXPECT_EQ (result.failed(), c.fails) << c.name << ": " << result.getErrorMessage();
        EXPECT_EQ (t->get(), c.delivered) << c.name;
    }
}

TEST_F (ScriptBroadcasterTest, AFailingTargetStopsTheOthersAndIsPublished)
{
    struct ErrorView
    {
        std::vector<std::pair<ScriptBroadcaster::ItemBase*, juce::String>> errors;
        JUCE_DECLARE_WEAK_REFERENCEABLE (ErrorView)
    };

    for (auto realtime : { false, true })
    {
        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, namedBroadcaster ("watcher", { "a" })));
        auto* first = new RecordingTarget();
        auto* failing = new RecordingTarget ("it broke");
        auto* third = new RecordingTarget();

        // One priority: each target after the first goes right behind it, so this gives the
        // order first, failing, third.
        for (auto* t : { first, third, failing })
            b->addTarget (t);

        ErrorView view;
        b->getErrorBroadcaster().addListener (view, [] (ErrorView& v, ScriptBroadcaster::ItemBase* t, juce::String text)
        {
            v.errors.push_back ({ t, text });
        }, false);

        b->setRealtimeMode (realtime);
        b->sendMessageInternal (5, true);

        const juce::String expectedText = realtime ? "it broke" : "watcher: it broke";

        EXPECT_EQ (first->get().size(), 1u);
        EXPECT_EQ (failing->get().size(), 1u);
        EXPECT_TRUE (third->get().empty()) << "the target after the failing one gets nothing";
        EXPECT_EQ (b->getLastResult().getErrorMessage(), "it broke");
        EXPECT_EQ (b->getLastErrorItem(), failing);
        EXPECT_EQ (b->getLastErrorMessage(), expectedText);

        EXPECT_TRUE (view.errors.empty()) << "errors are not published on the sending thread";
        ASSERT_TRUE (runMessageLoopUntil ("the error to be published", [&] { return ! view.errors.empty(); }));
        EXPECT_EQ (view.errors.front().first, failing);
        EXPECT_EQ (view.errors.front().second, expectedText);
    }
}

TEST_F (ScriptBroadcasterTest, ARealtimeSendOnTheAudioThreadNeverWaitsForAnotherSenderAndIsDeliveredAfterIt)
{
    /** Holds the first delivery until released. */
    struct HoldingTarget : public ScriptBroadcaster::TargetBase
    {
        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            values.add ((int) arguments[0]);

            if (values.size() == 1)
            {
                inside.signal();
                release.wait (30000);
            }

            return juce::Result::ok();
        }

        juce::Array<int, juce::CriticalSection> values;
        juce::WaitableEvent inside, release;
    };

    MainController mc;
    ScriptTestProcessor p (&mc);
    ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&p, names ({ "a" })));
    auto* holding = new HoldingTarget();
    b->addTarget (holding);
    b->setRealtimeMode (true);

    std::thread other ([&] { b->sendMessageInternal (1, true); });
    ASSERT_TRUE (holding->inside.wait (30000)) << "the first delivery never started";

    // The audio thread finds the values in use: it returns at once, and its message waits.
    HostAudioThread audioThread;
    const auto returned = audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        b->sendMessageInternal (2, true);
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    });

    EXPECT_TRUE (returned) << "the audio thread waited for the other sender";
    EXPECT_EQ (holding->values.size(), 1) << "delivered beside the other sender";

    holding->release.signal();
    other.join();

    // The script thread delivers it once the other sender is done.
    ASSERT_TRUE (runMessageLoopUntil ("the audio thread's message to arrive", [&] { return holding->values.size() == 2; }));
    EXPECT_EQ (holding->values[1], 2);
    EXPECT_EQ ((int) b->getLastValues()[0], 2);

    // With nobody inside, the audio thread delivers in place again.
    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
        b->sendMessageInternal (3, true);
        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    }));

    EXPECT_EQ (holding->values.size(), 3);
    EXPECT_EQ (holding->values[2], 3);
    ASSERT_TRUE (waitForTheScriptThread (mc));
}

TEST_F (ScriptBroadcasterTest, TheDebugEntriesNameTheArgumentsAndHoldTheBroadcasterWeakly)
{
    broadcaster->sendMessageInternal (list ({ 1, 2 }), true);
    ASSERT_EQ (broadcaster->getNumChildElements(), 2);

    const auto first = broadcaster->getChildElement (0);
    const auto second = broadcaster->getChildElement (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getTextForName(), "%PARENT%.a");
    EXPECT_EQ (second->getValue(), juce::var (2));

    // One unnamed argument is numbered; the entry does not keep its broadcaster alive.
    ScriptBroadcaster::Ptr single (new ScriptBroadcaster (&processor, juce::var (5)));
    const auto unnamed = single->getChildElement (0);
    ASSERT_NE (unnamed, nullptr);
    EXPECT_EQ (unnamed->getTextForName(), "%PARENT%.arg0");
    EXPECT_EQ (unnamed->getValue(), juce::var (5));

    const juce::WeakReference<ScriptBroadcaster> watched (single.get());
    single = nullptr;
    EXPECT_EQ (watched.get(), nullptr);
}

TEST_F (ScriptBroadcasterTest, CalledLikeAFunctionItSendsItsArguments)
{
    const juce::var args[] = { 8, 9 };
    EXPECT_TRUE (broadcaster->performCall (nullptr, juce::var::NativeFunctionArgs ({}, args, 2), nullptr).wasOk());
    EXPECT_EQ (target->get(), std::vector<juce::String> { "8,9" });

    const auto wrong = broadcaster->performCall (nullptr, juce::var::NativeFunctionArgs ({}, args, 1), nullptr);
    EXPECT_EQ (wrong.getErrorMessage(), "watcher - argument amount mismatch for connected callback. Expected: 2");
}

TEST_F (ScriptBroadcasterTest, AContextMenuFollowsADeliveryThroughItsStateFunction)
{
    processor.compile ("var state = function(property, index) {"
                       "  if (property == 'text') return 'item ' + index;"
                       "  if (property == 'active') return index == 1;"
                       "  return index != 2; };");

    WeakCallbackHolder stateFunction (&processor, nullptr, processor.evaluate ("state"), 2);
    auto* menu = new ScriptBroadcaster::ContextMenuListener (std::move (stateFunction), 3);
    broadcaster->addSource (menu);

    broadcaster->sendMessageInternal (list ({ 1, 2 }), true);

    EXPECT_EQ (menu->active, (juce::Array<bool> { false, true, false }));
    EXPECT_EQ (menu->enabled, (juce::Array<bool> { true, true, false }));
    EXPECT_EQ (menu->text, (juce::StringArray { "item 0", "item 1", "item 2" }));

    // A failing target stops the delivery before the sources follow it.
    menu->text.clear();
    broadcaster->addTarget (new RecordingTarget ("refused"));
    broadcaster->sendMessageInternal (list ({ 3, 4 }), true);
    EXPECT_TRUE (menu->text.isEmpty());
}

TEST (ScriptBroadcasterMetadata, TextsAndObjectsGiveTheIdItsHashAndTheDescription)
{
    auto object = [] (const char* json) { return juce::JSON::parse (json); };

    const struct
    {
        const char* name;
        juce::var value;
        const char* error;
        const char* id;
        int priority;
        juce::uint32 colour;
    } cases[] = {
        { "a text",                      juce::var ("first"),                               "",                                        "first", 0,  0xFF808080 },
        { "an empty text",               juce::var (""),                                    "metadata string must not be empty",        "",      0,  0xFF808080 },
        { "a number",                    juce::var (3),                                     "metadata must be a JSON object with `id`, [`commment` and `colour`]", "", 0, 0xFFD3D3D3 },
        { "an object without an id",     object ("{\"priority\": 4}"),                    "metadata must have at least a id property", "",     4,  0xFFD3D3D3 },
        { "an object with a colour",     object ("{\"id\": \"x\", \"colour\": \"0xFF112233\", \"priority\": -2}"), "", "x", -2, 0xFF112233 },
    };

    for (const auto& c : cases)
    {
        const ScriptBroadcaster::Metadata m (c.value, true);
        EXPECT_EQ (m.result.getErrorMessage(), juce::String (c.error)) << c.name;
        EXPECT_EQ (m.id.toString(), juce::String (c.id)) << c.name;
        EXPECT_EQ (m.priority, c.priority) << c.name;
        EXPECT_EQ (m.colour.getARGB(), c.colour) << c.name;
        EXPECT_TRUE (ScriptBroadcaster::Metadata (c.value, false).result.wasOk()) << c.name << ": no validation, no error";
    }

    // The hash of the id is the identity: a text and an object with the same id match.
    const ScriptBroadcaster::Metadata text ("same", true), full (object ("{\"id\": \"same\", \"tags\": [\"a\", \"b\"], \"visible\": false}"), true);
    EXPECT_EQ (text.hash, juce::String ("same").hashCode64());
    EXPECT_TRUE (text == full);
    EXPECT_FALSE (text == ScriptBroadcaster::Metadata ("other", true));
    EXPECT_EQ (full.tags, (juce::Array<juce::Identifier> { "a", "b" }));
    EXPECT_FALSE (full.visible);

    // A colour of -1 is made from the hash, and so the same for the same id.
    const ScriptBroadcaster::Metadata hashed (object ("{\"id\": \"same\", \"colour\": -1}"), true);
    EXPECT_EQ (hashed.colour, ScriptBroadcaster::Metadata (object ("{\"id\": \"same\", \"colour\": -1}"), true).colour);
    EXPECT_NE (hashed.colour, ScriptBroadcaster::Metadata (object ("{\"id\": \"another\", \"colour\": -1}"), true).colour);
}

//==============================================================================
/** A broadcaster of a processor with a main controller, whose sends queue tasks. */
class ScriptBroadcasterAsyncTest : public ::testing::Test
{
protected:
    /** Holds the script thread in a task of its own until release(). Queued from a thread
        of its own: without audio the message thread would run the task at once.
    */
    void holdScriptThread()
    {
        onOtherThread ([this]
        {
            mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                                  [this] (Processor*)
            {
                held.signal();
                release.wait (10000);
                return juce::Result::ok();
            });
        });

        ASSERT_TRUE (held.wait (10000)) << "the script thread never took the gate";
    }

    /** Queues a task and waits until the script thread has run it, and so every task queued
        before it: a wrong extra delivery shows up before what follows. False after ten seconds.
    */
    [[nodiscard]] bool runATaskAfterTheQueuedOnes()
    {
        held.reset();
        onOtherThread ([this]
        {
            mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                                  [this] (Processor*) { held.signal(); return juce::Result::ok(); });
        });

        return held.wait (10000);
    }

    /** Runs the function on a thread that the engine does not know, which queues its tasks. */
    static void onOtherThread (const std::function<void()>& f)
    {
        std::thread t (f);
        t.join();
    }

    MainController mc;
    ScriptTestProcessor processor { &mc };
    ScriptBroadcaster::Ptr broadcaster { new ScriptBroadcaster (&processor, names ({ "a", "b" })) };
    juce::WaitableEvent held, release;
};

TEST_F (ScriptBroadcasterAsyncTest, AsyncSendsFromTheAudioThreadMergeIntoOneDeliveryOfTheNewestValues)
{
    for (auto queue : { false, true })
    {
        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, names ({ "a", "b" })));
        auto* t = new RecordingTarget();
        b->addTarget (t);
        b->setEnableQueue (queue);

        held.reset();
        release.reset();
        holdScriptThread();

        HostAudioThread audioThread;
        ASSERT_TRUE (audioThread.call ([&]
        {
            for (int i = 1; i <= 3; ++i)
                b->sendMessageInternal (list ({ i, i * 10 }), false);
        }));

        EXPECT_TRUE (t->get().empty()) << "nothing runs while the script thread is held";
        release.signal();

        const std::vector<juce::String> expected = queue ? std::vector<juce::String> { "1,10", "2,20", "3,30" }
                                                         : std::vector<juce::String> { "3,30" };

        ASSERT_TRUE (waitUntil ("the deliveries", [&] { return t->get().size() >= expected.size(); }));

        // A task queued after the deliveries runs after them: a wrong extra delivery would
        // show up before the comparison.
        ASSERT_TRUE (runATaskAfterTheQueuedOnes()) << "the script thread never ran the last task";

        EXPECT_EQ (t->get(), expected) << "queue " << (int) queue;
    }
}

TEST_F (ScriptBroadcasterAsyncTest, ASendWhileAQueuedDeliveryRunsIsDeliveredAfterIt)
{
    /** Records its messages; inside the first one another thread sends the next. */
    struct SendingTarget : public RecordingTarget
    {
        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            const auto r = RecordingTarget::callSync (arguments);

            if (get().size() == 1)
                ScriptBroadcasterAsyncTest::onOtherThread ([this] { owner->sendMessageInternal (list ({ 2, 20 }), false); });

            return r;
        }

        ScriptBroadcaster* owner = nullptr;
    };

    auto* t = new SendingTarget();
    t->owner = broadcaster.get();
    broadcaster->addTarget (t);

    // Sent from a thread that queues it, so that the script thread delivers it.
    onOtherThread ([this] { broadcaster->sendMessageInternal (list ({ 1, 10 }), false); });

    ASSERT_TRUE (waitUntil ("the send made during the first delivery", [&] { return t->get().size() == 2; }))
        << "it was merged into the delivery that ran, which had taken its values already";
    EXPECT_EQ (t->get(), (std::vector<juce::String> { "1,10", "2,20" }));
    ASSERT_TRUE (waitForTheScriptThread (mc));
}

TEST_F (ScriptBroadcasterAsyncTest, AResendDeliversAtOnceOrQueuesAsItsSelectorSays)
{
    auto* t = new RecordingTarget();
    broadcaster->addTarget (t);
    broadcaster->sendMessageInternal (list ({ 1, 2 }), true);

    broadcaster->resendLastMessage (KobuJavascriptEngine::SyncNotification);
    EXPECT_EQ (t->get().size(), 2u) << "a synchronous resend delivers at once";

    for (auto selector : { KobuJavascriptEngine::AsyncNotification, KobuJavascriptEngine::AsyncHiPriorityNotification })
    {
        held.reset();
        release.reset();
        holdScriptThread();

        const auto before = t->get().size();
        onOtherThread ([&] { broadcaster->resendLastMessage (selector); });
        EXPECT_EQ (t->get().size(), before) << "queued while the script thread is held, " << (int) selector;

        release.signal();
        ASSERT_TRUE (waitUntil ("the queued resend", [&] { return t->get().size() == before + 1; }));
    }

    // A broadcaster that forces synchronous execution never queues.
    broadcaster->setForceSynchronousExecution (true);
    broadcaster->resendLastMessage (KobuJavascriptEngine::AsyncNotification);
    EXPECT_EQ (t->get().size(), 5u);
}

} // namespace kobu::test

namespace kobu::test
{

namespace broadcasterTest
{
    /** A target that runs a function inside its delivery, and tells when it is deleted. */
    struct InterruptingTarget : public ScriptBroadcaster::TargetBase
    {
        InterruptingTarget (const char* id, std::function<void()> f, std::atomic<int>& deletions)
            : TargetBase ({}, {}, id), inside (std::move (f)), deleted (deletions) {}

        ~InterruptingTarget() override          { ++deleted; }

        juce::Result callSync (const juce::Array<juce::var>&) override
        {
            ++calls;

            if (inside)
                inside();

            return juce::Result::ok();
        }

        std::function<void()> inside;
        std::atomic<int>& deleted;
        std::atomic<int> calls { 0 };
    };
} // namespace broadcasterTest

TEST_F (ScriptBroadcasterTest, ATargetRemovedDuringADeliveryIsNotCalledAndLivesUntilItEnds)
{
    const struct
    {
        const char* name;
        const char* removed;       // removed by the first target, inside the delivery
        int secondCalls;
    } cases[] = {
        { "the next target",        "second", 0 },
        { "the running target",     "first",  1 },
    };

    for (const auto& c : cases)
    {
        std::atomic<int> deletions { 0 };
        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, names ({ "a" })));
        const juce::String removed (c.removed);
        bool deletedInside = true;

        auto* second = new InterruptingTarget ("second", {}, deletions);
        auto* first = new InterruptingTarget ("first", [&]
        {
            EXPECT_TRUE (b->removeTarget (removed));
            deletedInside = deletions.load() > 0;
        }, deletions);

        first->metadata.priority = 1;
        b->addTarget (second);
        b->addTarget (first);

        const juce::WeakReference<ScriptBroadcaster::TargetBase> watched (removed == "first" ? (ScriptBroadcaster::TargetBase*) first : second);
        const auto secondCallsBefore = second->calls.load();
        b->sendMessageInternal (list ({ 1 }), true);

        EXPECT_FALSE (deletedInside) << c.name << ": deleted while the delivery held it";
        EXPECT_EQ (b->getNumTargets(), 1) << c.name;

        if (removed == "first")
        {
            EXPECT_EQ (second->calls.load() - secondCallsBefore, c.secondCalls) << c.name;
        }
        else
        {
            EXPECT_EQ (b->getTarget (0), first) << c.name;
        }

        // The next change of the list frees it.
        b->addTarget (new RecordingTarget());
        EXPECT_EQ (watched.get(), nullptr) << c.name;
        EXPECT_EQ (deletions.load(), 1) << c.name;
    }
}

TEST_F (ScriptBroadcasterTest, ATargetRemovedOnAnotherThreadWaitsForTheDeliveryThatHoldsIt)
{
    std::atomic<int> deletions { 0 };
    juce::WaitableEvent entered, mayGoOn;

    auto* holding = new InterruptingTarget ("holding", [&] { entered.signal(); mayGoOn.wait (30000); }, deletions);
    auto* removed = new InterruptingTarget ("removed", {}, deletions);
    holding->metadata.priority = 2;

    ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, names ({ "a" })));
    b->addTarget (removed);
    b->addTarget (holding);

    std::thread delivering ([&] { b->sendMessageInternal (list ({ 5 }), true); });

    ASSERT_TRUE (entered.wait (30000));
    EXPECT_TRUE (b->removeTarget ("removed")) << "the removal does not wait for the delivery";
    EXPECT_EQ (deletions.load(), 0) << "the delivery still holds it";
    mayGoOn.signal();
    delivering.join();

    EXPECT_EQ (removed->calls.load(), 0) << "removed before its turn";
    EXPECT_TRUE (b->removeTarget ("holding"));
    EXPECT_EQ (deletions.load(), 2);
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptBroadcasterAsyncTest, AsyncSendsOnTheAudioThreadAllocateNothingAndMergeOnlyWithoutTheQueue)
{
    for (auto queue : { false, true })
    {
        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, names ({ "a", "b" })));
        auto* t = new RecordingTarget();
        b->addTarget (t);
        b->setEnableQueue (queue);

        held.reset();
        release.reset();
        holdScriptThread();

        const juce::var messages[] = { list ({ 1, 10 }), list ({ 2, 20 }), list ({ 3, 30 }) };
        int numHeapCalls = -1;

        HostAudioThread audioThread;
        ASSERT_TRUE (audioThread.call ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
            ScopedAllocationCounter heapCalls;

            for (auto& m : messages)
                b->sendMessageInternal (m, false);

            numHeapCalls = heapCalls.getCount();
            mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
        }));

        EXPECT_EQ (numHeapCalls, 0) << "queue " << (int) queue;
        release.signal();

        // A task from another thread wakes the script thread and runs after the delivery.
        ASSERT_TRUE (runATaskAfterTheQueuedOnes()) << "the script thread never ran the last task";
        ASSERT_TRUE (waitUntil ("the delivery", [&] { return ! t->get().empty(); }));

        const std::vector<juce::String> expected = queue ? std::vector<juce::String> { "1,10", "2,20", "3,30" }
                                                         : std::vector<juce::String> { "3,30" };

        ASSERT_TRUE (waitUntil ("every delivery", [&] { return t->get().size() >= expected.size(); }));
        EXPECT_EQ (t->get(), expected) << "queue " << (int) queue;
    }
}

TEST_F (ScriptBroadcasterAsyncTest, QueuedSendsOfTheAudioThreadBeyondTheQueuesRoomMergeIntoTheNewest)
{
    ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, names ({ "a", "b" })));
    auto* t = new RecordingTarget();
    b->addTarget (t);
    b->setEnableQueue (true);

    held.reset();
    release.reset();
    holdScriptThread();

    const int numSends = ScriptBroadcaster::AudioThreadValues::queueCapacity + 5;

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&]
    {
        mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

        for (int i = 1; i <= numSends; ++i)
            b->sendMessageInternal (list ({ i, i * 10 }), false);

        mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
    }));

    release.signal();

    // Every message that found room, in order, then the newest of the rest.
    std::vector<juce::String> expected;

    for (int i = 1; i <= ScriptBroadcaster::AudioThreadValues::queueCapacity; ++i)
        expected.push_back (juce::String (i) + "," + juce::String (i * 10));

    expected.push_back (juce::String (numSends) + "," + juce::String (numSends * 10));

    ASSERT_TRUE (waitUntil ("every delivery", [&] { return t->get().size() >= expected.size(); }));

    ASSERT_TRUE (runATaskAfterTheQueuedOnes()) << "the script thread never ran the last task";

    EXPECT_EQ (t->get(), expected);
    EXPECT_EQ (b->getLastValues(), juce::Array<juce::var> ({ numSends, numSends * 10 }));
}


TEST_F (ScriptBroadcasterAsyncTest, AnAudioThreadSendWhoseDeliveryThePoolDropsIsDeliveredAfterTheDrop)
{
    // The pool drops the delivery that an audio-thread send queues: while it sleeps at a
    // breakpoint, or when the audio threads' lane is full. The message waits in the
    // broadcaster, and is delivered once the drop is over, without another send. A send that
    // comes first delivers it instead: a later one of the audio thread (which supersedes it),
    // or one of the same values from another thread (which delivers it, once).
    enum class Drop { whileThePoolSleeps, whenTheLaneIsFull };
    enum class Next { nothing, theAudioThreadSendsAnother, anotherThreadSendsTheSame };

    struct Case
    {
        Drop drop;
        bool queue;
        Next next;
    };

    std::vector<Case> cases;

    for (auto drop : { Drop::whileThePoolSleeps, Drop::whenTheLaneIsFull })
    {
        for (auto queue : { false, true })
            cases.push_back ({ drop, queue, Next::nothing });

        cases.push_back ({ drop, false, Next::theAudioThreadSendsAnother });
        cases.push_back ({ drop, false, Next::anotherThreadSendsTheSame });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.drop == Drop::whileThePoolSleeps ? "sleeping" : "full lane")
                      + (c.queue ? ", queued" : "")
                      + (c.next == Next::nothing ? ", no further send"
                                                 : (c.next == Next::theAudioThreadSendsAnother ? ", another audio send" : ", the same from another thread")));

        ScriptBroadcaster::Ptr b (new ScriptBroadcaster (&processor, names ({ "a", "b" })));
        auto* t = new RecordingTarget();
        b->addTarget (t);
        b->setEnableQueue (c.queue);

        auto& pool = mc.getJavascriptThreadPool();
        std::optional<JavascriptThreadPool::ScopedSleeper> sleeper;
        std::atomic<int> numFillersRun { 0 };
        HostAudioThread audioThread;

        const auto sendFromTheAudioThread = [&] (const juce::var& message, bool fillTheLaneFirst)
        {
            return audioThread.call ([&]
            {
                mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

                if (fillTheLaneFirst)
                    for (int i = 0; i < JavascriptThreadPool::audioThreadLaneCapacity; ++i)
                        pool.addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                      [&numFillersRun] (Processor*) { numFillersRun.fetch_add (1); return juce::Result::ok(); });

                b->sendMessageInternal (message, false);
                mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
            });
        };

        held.reset();
        release.reset();

        if (c.drop == Drop::whileThePoolSleeps)
            sleeper.emplace (pool);
        else
            holdScriptThread();

        ASSERT_TRUE (sendFromTheAudioThread (list ({ 1, 10 }), c.drop == Drop::whenTheLaneIsFull));

        // With the script thread held, no pass has taken it yet (a sleeping pool's passes
        // take it and drop it again).
        if (c.drop == Drop::whenTheLaneIsFull)
        {
            EXPECT_EQ (pool.getNumWaitingRetries(), 1) << "its delivery was dropped and waits for another try";
        }

        EXPECT_TRUE (t->get().empty()) << "delivered while the pool could not take it";

        if (c.drop == Drop::whileThePoolSleeps)
            sleeper.reset();
        else
            release.signal();

        if (c.next == Next::theAudioThreadSendsAnother)
        {
            ASSERT_TRUE (sendFromTheAudioThread (list ({ 2, 20 }), false));
        }
        else if (c.next == Next::anotherThreadSendsTheSame)
        {
            onOtherThread ([&] { b->sendMessageInternal (list ({ 1, 10 }), false); });
        }

        const auto last = c.next == Next::theAudioThreadSendsAnother ? juce::String ("2,20") : juce::String ("1,10");
        ASSERT_TRUE (waitUntil ("the delivery of " + last.toStdString(), [&] { return ! t->get().empty() && t->get().back() == last; }));

        if (c.drop == Drop::whenTheLaneIsFull)
        {
            ASSERT_TRUE (waitUntil ("the lane to be emptied", [&] { return numFillersRun.load() == JavascriptThreadPool::audioThreadLaneCapacity; }));
        }

        // A task queued after the delivery runs after it: a second one would show up first.
        ASSERT_TRUE (runATaskAfterTheQueuedOnes()) << "the script thread never ran the last task";
        ASSERT_TRUE (waitUntil ("the retry to be taken", [&] { return pool.getNumWaitingRetries() == 0; }));
        ASSERT_TRUE (runATaskAfterTheQueuedOnes()) << "the script thread never ran the last task";

        // The dropped message comes once; a later audio send may come before it was retried,
        // and then supersedes it.
        const auto got = t->get();

        if (c.next == Next::theAudioThreadSendsAnother)
        {
            EXPECT_TRUE (got == std::vector<juce::String> ({ "2,20" }) || got == std::vector<juce::String> ({ "1,10", "2,20" }))
                << juce::StringArray (got.data(), (int) got.size()).joinIntoString (" ");
        }
        else
        {
            EXPECT_EQ (got, std::vector<juce::String> { "1,10" });
        }
    }
}

} // namespace kobu::test
