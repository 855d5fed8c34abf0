// The dispatch source of modules: sender layout, attribute numbering, bypass and the
// module listeners.

#include "DispatchTestHelpers.h"

namespace kobu::dispatch::processorTests
{

using namespace kobu::dispatch::testing;
using library::Processor;
using library::ProcessorHandler;

struct TestModule : public SourceOwner {};

class ProcessorDispatchTest : public ::testing::Test
{
protected:
    std::unique_ptr<Processor> makeModule (const juce::String& id, uint16_t numAttributes)
    {
        auto p = std::make_unique<Processor> (root, handler, id, module);
        p->setNumAttributes (numAttributes);
        return p;
    }

    /** Registrations of a listener as (kind, sender index, slot index, slots). */
    static std::vector<std::tuple<int, int, int, uint32_t>> registrationsOf (const Listener& l)
    {
        std::vector<std::tuple<int, int, int, uint32_t>> result;

        for (int i = 0; i < l.getNumRegistrations(); ++i)
        {
            auto r = l.getRegistration (i);
            result.emplace_back (r.kind, r.senderIndex, r.slotIndex, r.slots.toBits());
        }

        return result;
    }

    PooledUIUpdater updater;
    RootObject root { &updater };
    ProcessorHandler handler { root };
    TestModule module;
    std::vector<std::pair<Processor*, uint16_t>> attributeCalls;
    std::vector<std::pair<Processor*, bool>> bypassCalls;

    ProcessorHandler::AttributeListener::Callback recordAttribute = [this] (Processor* p, uint16_t i) { attributeCalls.emplace_back (p, i); };
    ProcessorHandler::BypassListener::Callback recordBypass = [this] (Processor* p, bool b) { bypassCalls.emplace_back (p, b); };
};

TEST_F (ProcessorDispatchTest, FixedSendersAreLaidOutByIndex)
{
    auto p = makeModule ("Gain", 0);

    struct Expected { const char* id; int slots; };
    const Expected expected[] = { { "namecolour", 2 }, { "bypassed", 1 }, { "other", 5 }, { "attribute", 0 } };

    ASSERT_EQ (p->getNumSlotSenders(), 4);

    for (int i = 0; i < 4; ++i)
    {
        auto* s = p->getSlotSender ((uint8_t) i);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getIndex(), i);
        EXPECT_EQ (s->getId().kind, HashedId::Kind::identifier);
        EXPECT_EQ (s->getId().toString(), expected[i].id);
        EXPECT_EQ (s->getNumSlots(), expected[i].slots) << expected[i].id;
    }

    EXPECT_EQ (p->getSlotSender (4), nullptr);
    EXPECT_EQ (p->getDispatchId().kind, HashedId::Kind::string);
    EXPECT_EQ (handler.getNumSources(), 1);
    EXPECT_EQ (handler.getDispatchId().toString(), "modules");
}

struct AttributeCountCase
{
    std::vector<uint16_t> counts;           // passed to setNumAttributes in this order
    int attributeSlots;
    std::vector<int> extraSlots;            // slot counts of the extra senders, by position
};

TEST_F (ProcessorDispatchTest, AttributeCountsOnlyGrow)
{
    const AttributeCountCase cases[] = {
        { { 10 },       10, {} },
        { { 10, 5 },    10, {} },
        { { 31 },       31, {} },
        { { 32 },       32, { 0 } },
        { { 33 },       32, { 1 } },
        { { 40 },       32, { 8 } },
        { { 64 },       32, { 32, 0 } },
        { { 40, 70 },   32, { 32, 6 } },
        { { 70, 40 },   32, { 32, 6 } },
    };

    for (auto& c : cases)
    {
        auto p = makeModule ("m", 0);

        for (auto n : c.counts)
            p->setNumAttributes (n);

        SCOPED_TRACE (::testing::PrintToString (c.counts));
        EXPECT_EQ (p->getAttributeSender().getNumSlots(), c.attributeSlots);
        ASSERT_EQ (p->getNumSlotSenders(), 4 + (int) c.extraSlots.size());

        for (size_t i = 0; i < c.extraSlots.size(); ++i)
        {
            auto* s = p->getSlotSender ((uint8_t) (4 + i));
            EXPECT_EQ (s->getIndex(), 4 + i);
            EXPECT_EQ (s->getId().toString(), "attribute");
            EXPECT_EQ (s->getNumSlots(), c.extraSlots[i]);
        }
    }
}

TEST_F (ProcessorDispatchTest, AttributeCountsBeyondTheAddressableSendersAreCapped)
{
    auto p = makeModule ("m", 0);
    p->setNumAttributes (9000);

    // Sender indexes are one byte: the extra senders stop at index 255.
    EXPECT_EQ (p->getNumSlotSenders(), 256);
    EXPECT_EQ (p->getSlotSender (255)->getIndex(), 255);
    EXPECT_EQ (p->getSlotSender (255)->getNumSlots(), 32);
}

TEST_F (ProcessorDispatchTest, AttributeChangesReachTheirListenerWithTheirIndex)
{
    auto p = makeModule ("m", 40);
    ProcessorHandler::AttributeListener listener (root, handler, recordAttribute);
    p->addAttributeListener (listener, { 5, 35, 39 }, dispatchAsync);

    p->sendAttributeChange (35, dispatchAsync);
    p->sendAttributeChange (39, dispatchAsync);
    p->sendAttributeChange (5, dispatchAsync);

    // Attribute 40 would be slot 8 of the only extra sender, which has slots 0 to 7.
    p->sendAttributeChange (40, dispatchAsync);
    p->sendAttributeChange (100, dispatchAsync);
    p->sendAttributeChange (6, dontDispatch);

    handler.timerCallback();

    const std::vector<std::pair<Processor*, uint16_t>> expected { { p.get(), 5 }, { p.get(), 35 }, { p.get(), 39 } };
    EXPECT_EQ (attributeCalls, expected);
}

TEST_F (ProcessorDispatchTest, ListedAttributesAreGroupedBySender)
{
    struct Case
    {
        std::vector<uint16_t> indexes;
        std::vector<std::tuple<int, int, int, uint32_t>> registrations;
    };

    const Case cases[] = {
        { { 7 },            { { singleSlot, 3, 7, 0 } } },
        { { 3, 35, 1 },     { { slotSet, 3, 0, bitsOf ({ 1, 3 }) }, { singleSlot, 4, 3, 0 } } },
        { {},               {} },
        { { 1, 1 },         { { singleSlot, 3, 1, 0 } } },
        { { 100, 2 },       { { singleSlot, 3, 2, 0 } } },
        { { 33, 0x2000 | 34, 1 }, { { singleSlot, 3, 1, 0 }, { slotSet, 4, 0, bitsOf ({ 1, 2 }) } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.indexes));

        auto p = makeModule ("m", 40);
        ProcessorHandler::AttributeListener listener (root, handler, recordAttribute);
        p->addAttributeListener (listener, c.indexes.data(), (int) c.indexes.size(), dispatchSync);

        EXPECT_EQ (registrationsOf (listener), c.registrations);

        for (int i = 0; i < listener.getNumRegistrations(); ++i)
        {
            auto r = listener.getRegistration (i);
            EXPECT_EQ (r.dispatchType, dispatchSync);
            EXPECT_EQ (r.queue, &p->getSlotSender (r.senderIndex)->getListenerQueue (QueueIndex::synchronous));
        }
    }
}

TEST_F (ProcessorDispatchTest, SlotSetListenerPassesEveryChangedSlotOfItsSender)
{
    auto p = makeModule ("m", 20);
    ProcessorHandler::AttributeListener listener (root, handler, recordAttribute);
    p->addAttributeListener (listener, { 1, 3 }, dispatchAsync);

    p->sendAttributeChange (9, dispatchAsync);
    p->sendAttributeChange (3, dispatchAsync);
    handler.timerCallback();

    const std::vector<std::pair<Processor*, uint16_t>> expected { { p.get(), 3 }, { p.get(), 9 } };
    EXPECT_EQ (attributeCalls, expected);

    // A change of slot 9 alone shares nothing with {1, 3}.
    attributeCalls.clear();
    p->sendAttributeChange (9, dispatchAsync);
    handler.timerCallback();
    EXPECT_TRUE (attributeCalls.empty());
}

TEST_F (ProcessorDispatchTest, SynchronousAttributeListenerIsCalledOnTheSendingThread)
{
    auto p = makeModule ("m", 4);
    std::thread::id callingThread;
    std::vector<uint16_t> indexes;

    ProcessorHandler::AttributeListener listener (root, handler, [&] (Processor*, uint16_t i)
    {
        callingThread = std::this_thread::get_id();
        indexes.push_back (i);
    });

    p->addAttributeListener (listener, { 2 }, dispatchSync);

    std::thread sender ([&] { p->sendAttributeChange (2, dispatchSync); });
    const auto senderId = sender.get_id();
    sender.join();

    EXPECT_EQ (indexes, std::vector<uint16_t> { 2 });
    EXPECT_EQ (callingThread, senderId);
}

TEST_F (ProcessorDispatchTest, BypassChangesAreAnnouncedOnlyWhenTheStateChanges)
{
    auto p = makeModule ("m", 0);
    ProcessorHandler::BypassListener async (root, handler, recordBypass);
    p->addBypassListener (async, dispatchAsync);

    EXPECT_EQ (async.getRegistration (0).kind, wholeSender);

    p->setBypassed (false, dispatchAsync);
    handler.timerCallback();
    EXPECT_TRUE (bypassCalls.empty());

    // Two toggles before a tick: one event, which reads the final state.
    p->setBypassed (true, dispatchAsync);
    p->setBypassed (false, dispatchAsync);
    handler.timerCallback();

    const std::vector<std::pair<Processor*, bool>> expected { { p.get(), false } };
    EXPECT_EQ (bypassCalls, expected);

    // dontDispatch still marks the change for the next tick.
    bypassCalls.clear();
    p->setBypassed (true, dontDispatch);
    EXPECT_TRUE (bypassCalls.empty());
    handler.timerCallback();
    EXPECT_EQ (bypassCalls, (std::vector<std::pair<Processor*, bool>> { { p.get(), true } }));
}

TEST_F (ProcessorDispatchTest, SynchronousBypassListenerIsCalledAtOnce)
{
    auto p = makeModule ("m", 0);
    ProcessorHandler::BypassListener sync (root, handler, recordBypass);
    p->addBypassListener (sync, dispatchSync);

    p->setBypassed (true, dispatchSync);
    EXPECT_EQ (bypassCalls, (std::vector<std::pair<Processor*, bool>> { { p.get(), true } }));
    EXPECT_TRUE (p->isBypassed());
}

TEST_F (ProcessorDispatchTest, RenamingAnnouncesTheNewIdAndChangesWhatPathsSelect)
{
    auto p = makeModule ("Old Name", 0);
    EventLog log;
    RecordingListener listener (root, log);
    listener.addRegistration (p->getNameColourSender().getListenerQueue (dispatchSync), *p, singleSlot, 0, 0, dispatchSync);

    const auto pathTo = [] (const juce::String& name)
    {
        return HashedPath (HashedId::fromLiteral ("modules"), HashedId::fromString (name), HashedId::wildcard(), HashedId::wildcard());
    };

    EXPECT_TRUE (p->matchesPath (pathTo ("Old Name")));

    p->setId ("New Name");

    EXPECT_EQ (log.size(), 1u);
    EXPECT_EQ (p->getId(), "New Name");
    EXPECT_EQ (p->getDispatchId().toString(), "New Name");
    EXPECT_TRUE (p->matchesPath (pathTo ("New Name")));
    EXPECT_FALSE (p->matchesPath (pathTo ("Old Name")));
}

TEST_F (ProcessorDispatchTest, OtherChangeListenersFollowTheirSlot)
{
    auto p = makeModule ("m", 0);
    std::vector<int> calls;

    ProcessorHandler::OtherChangeListener slotTwo (root, handler, [&] (Processor*) { calls.push_back (2); }, 2);
    ProcessorHandler::OtherChangeListener any (root, handler, [&] (Processor*) { calls.push_back (0); });

    p->addOtherListener (slotTwo, 2);
    p->addOtherListener (any, 0);

    EXPECT_EQ (registrationsOf (slotTwo), (std::vector<std::tuple<int, int, int, uint32_t>> { { singleSlot, 2, 2, 0 } }));
    EXPECT_EQ (registrationsOf (any), (std::vector<std::tuple<int, int, int, uint32_t>> { { wholeSender, 0, 0, 0 } }));

    p->getOtherSender().sendChangeMessage (1, dispatchAsync);
    handler.timerCallback();
    EXPECT_EQ (calls, std::vector<int> { 0 });

    calls.clear();
    p->getOtherSender().sendChangeMessage (2, dispatchAsync);
    handler.timerCallback();
    EXPECT_EQ (calls, (std::vector<int> { 2, 0 }));
}

TEST_F (ProcessorDispatchTest, ListenersOutliveTheirModuleSafely)
{
    ProcessorHandler::AttributeListener listener (root, handler, recordAttribute);

    {
        auto p = makeModule ("m", 40);
        p->addAttributeListener (listener, { 1, 33 }, dispatchAsync);
        p->sendAttributeChange (1, dispatchAsync);
    }

    EXPECT_EQ (handler.getNumSources(), 0);
    EXPECT_EQ (listener.getNumSignalConnections(), 0);
    handler.timerCallback();
    EXPECT_TRUE (attributeCalls.empty());
}

TEST_F (ProcessorDispatchTest, ListenerWithoutCallbackIgnoresEventsAndTheOthersAreStillServed)
{
    auto p = makeModule ("m", 4);

    for (auto type : { dispatchSync, dispatchAsync })
    {
        attributeCalls.clear();
        bypassCalls.clear();

        // The listeners without a callback come first in their queues.
        ProcessorHandler::AttributeListener attributes (root, handler, {});
        ProcessorHandler::BypassListener bypass (root, handler, {});
        ProcessorHandler::AttributeListener recordingAttributes (root, handler, recordAttribute);
        ProcessorHandler::BypassListener recordingBypass (root, handler, recordBypass);

        p->addAttributeListener (attributes, { 1 }, type);
        p->addBypassListener (bypass, type);
        p->addAttributeListener (recordingAttributes, { 1 }, type);
        p->addBypassListener (recordingBypass, type);

        const auto bypassed = type == dispatchSync;
        p->sendAttributeChange (1, type);
        p->setBypassed (bypassed, type);
        handler.timerCallback();

        EXPECT_EQ (attributeCalls, (std::vector<std::pair<Processor*, uint16_t>> { { p.get(), 1 } })) << (int) type;
        EXPECT_EQ (bypassCalls, (std::vector<std::pair<Processor*, bool>> { { p.get(), bypassed } })) << (int) type;
    }
}

} // namespace kobu::dispatch::processorTests
