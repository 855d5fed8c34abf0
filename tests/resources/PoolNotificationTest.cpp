// The change messages of a pool: coalesced asynchronous delivery, synchronous reloads, holds
// for bulk operations, and listeners that come and go.

#include "PoolTestHelpers.h"

#include <thread>

namespace kobu::test
{

// Sends change messages to an image pool by hand and compares the texts a recording listener
// collects. No entry is loaded, so what is tested is the delivery alone. Asynchronous messages
// wait until dispatchPendingMessages() runs, and where that call stands decides which of them
// merge. Synchronous reloads reach the listener without it.
class PoolNotificationTest : public ProductFolderTest
{
protected:
    // As an image, a {PROJECT_FOLDER} text is an embedded item, so no file has to exist behind it.
    PoolHelpers::Reference ref (const juce::String& text)
    {
        return PoolHelpers::Reference (&mc, text, FileHandlerBase::Images);
    }

    PoolTestController mc;
    // Declared after the controller, which it is built from, so it is also destroyed before it.
    ImagePool pool { &mc, &mc.getProject() };
    RecordingPoolListener listener;
};

TEST_F (PoolNotificationTest, MessagesBeforeOneDeliveryCoalesceIntoTheLast)
{
    pool.addListener (&listener);

    pool.sendPoolChangeMessage (PoolBase::Added);
    pool.sendPoolChangeMessage (PoolBase::Added);
    pool.sendPoolChangeMessage (PoolBase::Changed, juce::sendNotificationAsync, ref ("{PROJECT_FOLDER}b.png"));

    EXPECT_TRUE (listener.events.isEmpty());
    dispatchPendingMessages();

    // Three messages went out and one arrives. The two Added are lost, so a listener can't count
    // entries by counting messages.
    EXPECT_EQ (listener.events, juce::StringArray ({ "Changed {PROJECT_FOLDER}b.png" }));
}

TEST_F (PoolNotificationTest, AListenerIsListedOnceAndOneRemovalRemovesIt)
{
    pool.addListener (&listener);
    pool.addListener (&listener);

    pool.sendPoolChangeMessage (PoolBase::Added);
    dispatchPendingMessages();
    // Had the second addListener() made a second listing, one message would be recorded twice
    // here.
    EXPECT_EQ (listener.events.size(), 1);

    pool.removeListener (&listener);
    pool.sendPoolChangeMessage (PoolBase::Added);
    dispatchPendingMessages();
    EXPECT_EQ (listener.events.size(), 1);
}

TEST_F (PoolNotificationTest, DestroyedListenersAreSkipped)
{
    auto shortLived = std::make_unique<RecordingPoolListener>();
    pool.addListener (shortLived.get());
    pool.addListener (&listener);
    shortLived.reset();

    pool.sendPoolChangeMessage (PoolBase::Removed);
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "Removed" }));

    // Null is accepted and does not disturb the listener that is still registered, as the next
    // message shows.
    pool.removeListener (nullptr);
    pool.sendPoolChangeMessage (PoolBase::Added);
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "Removed", "Added" }));
}

TEST_F (PoolNotificationTest, AHoldSwallowsAsynchronousMessagesButNotReloads)
{
    pool.addListener (&listener);

    {
        // The kind given here is not sent now; it is the message that goes out when the hold ends.
        PoolBase::ScopedNotificationHold hold (pool, PoolBase::Added);

        pool.sendPoolChangeMessage (PoolBase::Removed);
        pool.sendPoolChangeMessage (PoolBase::Changed, juce::sendNotificationAsync, ref ("{PROJECT_FOLDER}a.png"));

        // A reload is delivered at once, on the sending thread, hold or not.
        std::thread worker ([this]
        {
            pool.sendPoolChangeMessage (PoolBase::Reloaded, juce::sendNotificationSync, ref ("{PROJECT_FOLDER}a.png"));
        });

        worker.join();

        EXPECT_EQ (listener.events, juce::StringArray ({ "Reloaded {PROJECT_FOLDER}a.png" }));
        EXPECT_NE (listener.reloadedOnThread, juce::Thread::getCurrentThreadId());

        // Dispatches while the hold is still active, to show that the two messages above are not
        // merely waiting in the queue. The count stays at 1.
        dispatchPendingMessages();
        EXPECT_EQ (listener.events.size(), 1);
    }

    // The end of the hold sends one message of its own kind.
    dispatchPendingMessages();
    EXPECT_EQ (listener.events, juce::StringArray ({ "Reloaded {PROJECT_FOLDER}a.png", "Added" }));
}

TEST_F (PoolNotificationTest, ADeliveryWalksTheListenersItBeganWith)
{
    RecordingPoolListener second, late;

    struct Changer : public PoolBase::Listener
    {
        void poolEntryAdded() override
        {
            // Changes the listener list from within a callback, which must neither break the
            // running delivery nor alter whom it reaches. The changes count from the next message
            // on.
            pool->removeListener (toRemove);
            pool->addListener (toAdd);
            ++calls;
        }

        PoolBase* pool = nullptr;
        PoolBase::Listener* toRemove = nullptr;
        PoolBase::Listener* toAdd = nullptr;
        int calls = 0;
    } changer;

    changer.pool = &pool;
    changer.toRemove = &second;
    changer.toAdd = &late;

    pool.addListener (&changer);
    // Added after the changer, so it is removed before its own turn has come.
    pool.addListener (&second);

    pool.sendPoolChangeMessage (PoolBase::Added);
    dispatchPendingMessages();

    EXPECT_EQ (changer.calls, 1);
    EXPECT_EQ (second.events.size(), 1);   // removed during the delivery, still reached by it
    EXPECT_EQ (late.events.size(), 0);     // added during the delivery, not reached by it

    pool.sendPoolChangeMessage (PoolBase::Added);
    dispatchPendingMessages();

    EXPECT_EQ (second.events.size(), 1);
    EXPECT_EQ (late.events.size(), 1);
}

TEST_F (PoolNotificationTest, APoolDestroyedWithAPendingMessageCallsNoListener)
{
    auto shortPool = std::make_unique<ImagePool> (&mc, &mc.getProject());
    shortPool->addListener (&listener);
    shortPool->sendPoolChangeMessage (PoolBase::Added);
    // Destroyed between sending and dispatching, so the queued message finds no pool when its turn
    // comes.
    shortPool.reset();

    dispatchPendingMessages();
    EXPECT_TRUE (listener.events.isEmpty());
}

} // namespace kobu::test
