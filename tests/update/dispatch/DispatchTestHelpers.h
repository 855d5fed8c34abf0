#pragma once

// Small sources and listeners for the dispatch tests.

#include "update/dispatch/Dispatch.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kobu::dispatch::testing
{

inline ListenerOwner& getTestListenerOwner()
{
    static ListenerOwner owner;
    return owner;
}

//==============================================================================
/** A source with a chosen number of senders named "s0", "s1", ... */
class TestSource : public Source
{
public:
    TestSource (RootObject& root, SourceManager& manager, const char* name, int numSenders = 1, uint8_t numSlots = 32)
        : Source (root, manager, HashedId::fromLiteral (name))
    {
        static const char* senderNames[] = { "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7" };

        for (int i = 0; i < numSenders; ++i)
        {
            senders.push_back (std::make_unique<SlotSender> (*this, (uint8_t) i, HashedId::fromLiteral (senderNames[i])));
            senders.back()->setNumSlots (numSlots);
        }

        registerWithManager();
    }

    ~TestSource() override
    {
        unregisterFromManager();

        for (auto& s : senders)
            s->shutdown();
    }

    int getNumSlotSenders() const override                { return (int) senders.size(); }

    SlotSender* getSlotSender (uint8_t index) override
    {
        return index < senders.size() ? senders[index].get() : nullptr;
    }

    SlotSender& sender (int index = 0)                    { return *senders[(size_t) index]; }

private:
    std::vector<std::unique_ptr<SlotSender>> senders;
};

//==============================================================================
/** What a listener received, with the queue tag of the listener and the calling thread. */
struct ReceivedEvent
{
    std::string tag;
    Source* source = nullptr;
    uint8_t kind = 0;
    uint8_t senderIndex = 0;
    uint8_t slotIndex = 0;
    uint32_t bits = 0;
    bool empty = true;
    std::thread::id thread;
};

/** A shared, ordered log of events, so that several listeners show their relative order. */
class EventLog
{
public:
    void add (const ReceivedEvent& e)
    {
        const std::lock_guard<std::mutex> sl (lock);
        events.push_back (e);
    }

    std::vector<ReceivedEvent> get() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return events;
    }

    std::vector<std::string> tags() const
    {
        std::vector<std::string> result;

        for (auto& e : get())
            result.push_back (e.tag);

        return result;
    }

    size_t size() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return events.size();
    }

    void clear()
    {
        const std::lock_guard<std::mutex> sl (lock);
        events.clear();
    }

private:
    mutable std::mutex lock;
    std::vector<ReceivedEvent> events;
};

/** A listener that writes every event it receives into a log. */
class RecordingListener : public Listener
{
public:
    RecordingListener (RootObject& root, EventLog& l, std::string t = {})
        : Listener (root, getTestListenerOwner()), log (l), tag (std::move (t))
    {
    }

    ~RecordingListener() override
    {
        disconnectFromAllQueues();
    }

    void slotChanged (const EventData& e) override
    {
        ReceivedEvent r;
        r.tag = tag;
        r.source = e.source;
        r.kind = e.kind;
        r.senderIndex = e.senderIndex;
        r.slotIndex = e.slotIndex;
        r.bits = e.changedSlots.toBits();
        r.empty = e.changedSlots.isEmpty();
        r.thread = std::this_thread::get_id();
        log.add (r);

        if (onEvent)
            onEvent (e);
    }

    std::function<void (const EventData&)> onEvent;

private:
    EventLog& log;
    std::string tag;
};

inline uint32_t bitsOf (std::initializer_list<int> slots)
{
    uint32_t bits = 0;

    for (auto s : slots)
        bits |= 1u << s;

    return bits;
}

//==============================================================================
/** A root with one manager named "tests" on a pooled updater that is not started: the tests
    tick the manager by hand (the test's thread is the message thread).
*/
class DispatchTest : public ::testing::Test
{
protected:
    PooledUIUpdater updater;
    RootObject root { &updater };
    SourceManager manager { root, HashedId::fromLiteral ("tests") };
};

} // namespace kobu::dispatch::testing
