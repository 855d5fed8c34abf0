// The global routing manager: one per main controller, slots of two kinds with separate
// names, the slot list it announces, cable values and data with their targets, signal slots
// sized by their send node and the checks of receiving nodes, and the event data table.

#include "frontend/controller/MainController.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "RoutingTestNetwork.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::routing_tests::manager
{

using Manager = routing::GlobalRoutingManager;
using SlotType = Manager::SlotType;

// Drives a GlobalRoutingManager directly, mostly without real routing nodes. Slots are fetched by
// id and kind through cableOf and signalOf, which also create them, and recording targets note
// what a cable delivers to them. A cable clamps what it is sent, stores it and passes it on, while
// a signal slot takes its size from its send node and compares each receiver with it. Slots stay
// as long as something is connected, so the tests remove their targets before expecting a cleanup
// to succeed.
struct RecordingTarget : public Manager::CableTargetBase
{
    juce::String getTargetId() const override       { return "recorder"; }
    void sendValue (double v) override              { values.push_back (v); }

    void sendData (const void* data, size_t numBytes) override
    {
        // The bytes are copied, as the pointer belongs to the caller of sendData.
        lastData = juce::MemoryBlock (data, numBytes);
        ++numDataCalls;
    }

    std::vector<double> values;
    juce::MemoryBlock lastData;
    int numDataCalls = 0;
};

struct SlotListRecorder
{
    std::vector<std::pair<SlotType, juce::String>> announced;
    JUCE_DECLARE_WEAK_REFERENCEABLE (SlotListRecorder)
};

Manager::Cable* cableOf (Manager& m, const juce::String& id)
{
    // An unknown id creates the slot, so even a look-up can change and announce the list. The raw
    // pointer holds no reference and is usable only while the slot exists.
    return dynamic_cast<Manager::Cable*> (m.getSlotBase (id, SlotType::Cable).get());
}

Manager::Signal* signalOf (Manager& m, const juce::String& id)
{
    return dynamic_cast<Manager::Signal*> (m.getSlotBase (id, SlotType::Signal).get());
}

TEST (GlobalRoutingManager, OneManagerPerMainControllerKeptForItsLife)
{
    kobu::MainController mc;
    EXPECT_EQ (mc.getGlobalRoutingManager(), nullptr);

    // A weak reference does not keep the manager alive, so after the block a non-null result means
    // that something else holds it.
    juce::WeakReference<Manager> weak;

    {
        auto first = Manager::getOrCreate (mc);
        auto second = Manager::getOrCreate (mc);
        EXPECT_EQ (first.get(), second.get());
        EXPECT_EQ (mc.getGlobalRoutingManager(), first.get());
        weak = first.get();
    }

    EXPECT_NE (weak.get(), nullptr) << "the controller keeps its reference";
}

TEST (GlobalRoutingManager, SlotsAreFoundByIdWithinTheirKindAndAnnounced)
{
    Manager m;
    SlotListRecorder recorder;
    auto& announced = recorder.announced;
    // With false as the last argument nothing is announced at registration, which is why the count
    // below equals the number of new slots.
    m.slotListBroadcaster.addListener (recorder, [] (SlotListRecorder& r, SlotType t, const juce::StringArray& ids)
    {
        r.announced.push_back ({ t, ids.joinIntoString (" ") });
    }, false);

    auto* a = cableOf (m, "a");
    EXPECT_EQ (cableOf (m, "a"), a);
    EXPECT_EQ (cableOf (m, "A") == a, false) << "ids are case-sensitive";
    // Cable and Signal are different types, so the addresses are compared as untyped pointers.
    EXPECT_NE ((void*) signalOf (m, "a"), (void*) a) << "signal slots have their own names";
    cableOf (m, "b");

    // Each new slot announced its whole list.
    ASSERT_EQ (announced.size(), 4u);
    // The repeated look-up of "a" announced nothing. The entries are cable a, cable A, signal a
    // and cable b, in that order.
    EXPECT_EQ (announced[1].second, "a A");
    EXPECT_EQ (announced[2].first, SlotType::Signal);
    EXPECT_EQ (announced[3].second, "a A b");

    // Unused cables go in one pass, announced once; a used one stays.
    RecordingTarget target;
    cableOf (m, "b")->addTarget (&target);
    announced.clear();
    // This removes the slot behind the pointer a, which must not be used from here on.
    m.removeUnconnectedSlots (SlotType::Cable);

    ASSERT_EQ (announced.size(), 1u);
    EXPECT_EQ (announced[0].second, "b");
    // The signal slot "a" has no nodes either, but it stays because the call names the cable kind.
    EXPECT_EQ (m.getIdList (SlotType::Signal).joinIntoString (" "), "a");
    cableOf (m, "b")->removeTarget (&target);
}

TEST (GlobalRoutingManager, CableValuesAreClampedAndReachEveryTargetButTheSender)
{
    Manager m;
    auto* c = cableOf (m, "c");
    RecordingTarget sender, listener;
    c->addTarget (&sender);
    c->addTarget (&listener);

    const struct { double sent, delivered; } cases[] = { { 1.7, 1.0 }, { -3.0, 0.0 }, { 0.25, 0.25 } };

    for (const auto& v : cases)
    {
        // Both targets were told the cable's value when they were added, so the lists are emptied
        // before each send.
        listener.values.clear();
        sender.values.clear();
        c->sendValue (&sender, v.sent);
        EXPECT_EQ (c->getValue(), v.delivered);
        EXPECT_EQ (listener.values, std::vector<double> { v.delivered });
        EXPECT_TRUE (sender.values.empty());
    }

    // A target added later starts from the present value and data; adding it again keeps
    // one entry but tells it again.
    const char bytes[] = "abc";
    c->sendData (bytes, 3);
    RecordingTarget late;
    c->addTarget (&late);
    c->addTarget (&late);
    // 0.25 is what the last case left in the cable, delivered once for each addTarget call.
    EXPECT_EQ (late.values, (std::vector<double> { 0.25, 0.25 }));
    EXPECT_EQ (late.lastData, juce::MemoryBlock (bytes, 3));
    EXPECT_EQ (c->getNumTargets(), 3);

    // A target that dies without unregistering is skipped, then dropped by the cleanup.
    {
        RecordingTarget shortLived;
        c->addTarget (&shortLived);
    }

    c->sendValue (nullptr, 0.5);
    EXPECT_EQ (listener.values.back(), 0.5);
    // The result tells whether the slot may go: false while the three live targets remain, true
    // once they are removed below.
    EXPECT_FALSE (c->cleanup());
    EXPECT_EQ (c->getNumTargets(), 3);

    for (auto* t : { &sender, &listener, &late })
        c->removeTarget (t);

    EXPECT_TRUE (c->cleanup());
}

TEST (GlobalRoutingManager, SignalSlotsAreSizedByTheirSenderAndCheckTheirReceivers)
{
    // Any nodes of a network stand in for the global send and receive nodes here.
    RoutingTestNetwork n;
    auto* sender = n.add ("routing.ms_encode", "tx");
    auto* secondSender = n.add ("routing.ms_decode", "tx2");
    auto* receiver = n.add ("routing.ms_encode", "rx");

    Manager m;
    auto* s = signalOf (m, "bus");
    EXPECT_EQ (s->connectReceiveNode (receiver, { 48000.0, 512, 2 }), "Unconnected");

    EXPECT_EQ (s->connectSendNode (sender, { 48000.0, 512, 2 }), "");
    // Two channels of 512 samples give 1024 values. The channels lie one after the other, so
    // channel 1 starts 512 values after channel 0.
    EXPECT_EQ (s->getCapacity(), 1024);
    EXPECT_EQ (s->getChannel (1), s->getChannel (0) + 512);
    // The refused node leaves the slot as it was, including the specs that receivers are compared
    // with.
    EXPECT_EQ (s->connectSendNode (secondSender, { 44100.0, 64, 1 }), "Slot already has a send node");
    EXPECT_EQ (s->getSpecs().sampleRate, 48000.0) << "the first sender's specs stay";
    EXPECT_TRUE (s->isConnected());

    // The checks run in the order block size, channels, sample rate, and the first difference is
    // reported. The larger block differs in all three and yields the block size message, while the
    // channels case also has another rate. Rates lose their fraction in the message, so 44100.9
    // appears as 44100.
    const struct { const char* name; PrepareSpecs specs; juce::String expected; } cases[] = {
        { "agreeing", { 48000.0, 512, 2 }, {} },
        { "a smaller block is fine", { 48000.0, 256, 2 }, {} },
        { "a larger block first", { 44100.0, 1024, 1 }, Error::describe (Error::BlockSizeDiffers, 512, 1024) },
        { "channels", { 44100.0, 512, 1 }, Error::describe (Error::ChannelCountDiffers, 2, 1) },
        { "rates as whole numbers", { 44100.9, 512, 2 }, Error::describe (Error::SampleRateDiffers, 48000, 44100) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (s->connectReceiveNode (receiver, c.specs), c.expected) << c.name;

    // Frame processing carries no audio through the slot.
    EXPECT_EQ (s->connectSendNode (sender, { 48000.0, 1, 2 }), "");
    // The node that already owns the slot may connect again, and its new specs replace the old
    // ones. A block size of 1 leaves no buffer, hence the null pointers.
    EXPECT_EQ (s->getCapacity(), 0);
    EXPECT_EQ (s->getBuffer(), nullptr);
    EXPECT_EQ (s->getChannel (0), nullptr);
    // The slot has no buffer but still has its send node, so it is not ready to be removed.
    EXPECT_FALSE (s->cleanup());
}

TEST (GlobalRoutingManager, EventDataIsKeptPerEventAndSlotWithinTheFoldedTable)
{
    Manager m;

    m.setEventData (1025, 3, 0.5);
    // Events 1025 and 1 share a row, being 1024 apart. The stored id is compared on reading, so
    // event 1 finds nothing instead of the other event's value.
    EXPECT_FALSE (m.getEventData (1, 3).has_value()) << "the same row, another event";
    // There are 16 slots before the index repeats: 19 - 16 = 3.
    EXPECT_EQ (m.getEventData (1025, 19).value_or (-1.0), 0.5) << "slot 19 folds to 3";

    m.setEventData (1, 3, 0.75);
    EXPECT_FALSE (m.getEventData (1025, 3).has_value()) << "the later writer took the entry";
    EXPECT_EQ (m.getEventData (1, 3).value_or (-1.0), 0.75);

    m.setEventData (0, 0, 1.0);
    EXPECT_FALSE (m.getEventData (0, 0).has_value()) << "event 0 never has a value";
}

} // namespace vantra::routing_tests::manager
