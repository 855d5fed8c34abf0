// Single-value sources (custom automation slots) and their listeners.

#include "DispatchTestHelpers.h"

namespace kobu::dispatch::singleValueTests
{

using FloatSource = SingleValueSource<float>;

// Holds what a slot needs: an updater, a root and the automation manager. Members are built in
// declaration order, which matters because root takes the updater's address and automation takes
// root. Slots and listeners are locals of the tests, so they are gone before any of these.
class SingleValueSourceTest : public ::testing::Test
{
protected:
    PooledUIUpdater updater;
    RootObject root { &updater };
    library::CustomAutomationSourceManager automation { root };
    std::vector<std::pair<int, float>> received;

    // Shared by the listeners of a test, so `received` holds their deliveries mixed, in the order
    // of the calls.
    FloatSource::Listener::Callback record = [this] (int index, float value) { received.emplace_back (index, value); };
};

TEST_F (SingleValueSourceTest, ListenersReceiveIndexAndCurrentValue)
{
    FloatSource slot (root, automation, "Volume", 3);
    FloatSource::Listener sync (root, testing::getTestListenerOwner(), record);
    FloatSource::Listener async (root, testing::getTestListenerOwner(), record);

    sync.attachToSource (slot, dispatchSync);
    async.attachToSource (slot, dispatchAsync);

    // Calls the synchronous listener before it returns. The asynchronous one stays pending, and
    // its mark merges with the two changes below into a single call at the tick.
    slot.setValue (0.25f, dispatchSync);
    EXPECT_EQ (received, (std::vector<std::pair<int, float>> { { 3, 0.25f } }));

    // Two asynchronous changes before a tick: the asynchronous listener reads the last value
    // once (the synchronous one also gets its leftover delivery at the tick).
    received.clear();
    slot.setValue (0.5f, dispatchAsync);
    slot.setValue (0.75f, dispatchAsync);
    automation.timerCallback();

    EXPECT_EQ (received, (std::vector<std::pair<int, float>> { { 3, 0.75f }, { 3, 0.75f } }));
    EXPECT_EQ (slot.getValue(), 0.75f);
}

TEST_F (SingleValueSourceTest, SlotsAreSelectedByTheirKey)
{
    // Pins the hash of the manager's id, so that a change to the hashing shows up here.
    EXPECT_EQ ((uint32_t) automation.getDispatchId().hash, 0x14841517u);
    EXPECT_EQ (automation.getDispatchId().kind, HashedId::Kind::literal);

    FloatSource volume (root, automation, "Volume", 0), pan (root, automation, "Pan", 1);
    FloatSource::Listener listener (root, testing::getTestListenerOwner(), record);
    listener.attachToSource (volume, dispatchAsync);
    listener.attachToSource (pan, dispatchAsync);

    // The first part names the manager and the second the slot by its key; the wildcards take in
    // everything below it. Volume's change is then held back and the tick delivers Pan alone.
    root.setState (HashedPath (HashedId::fromLiteral ("automation"), HashedId::fromLiteral ("Volume"),
                               HashedId::wildcard(), HashedId::wildcard()), suspended);

    volume.setValue (1.0f, dispatchAsync);
    pan.setValue (-1.0f, dispatchAsync);
    automation.timerCallback();

    EXPECT_EQ (received, (std::vector<std::pair<int, float>> { { 1, -1.0f } }));
    EXPECT_EQ (volume.getState(), suspended);
    EXPECT_EQ (pan.getState(), running);
}

TEST_F (SingleValueSourceTest, KeepsItsOwnCopyOfTheKey)
{
    // On the heap so that it can be destroyed while the slot lives on. A slot that kept a
    // reference would read freed memory in getKey().
    auto key = std::make_unique<juce::String> ("Cutoff");
    FloatSource slot (root, automation, *key, 0);
    key.reset();

    EXPECT_EQ (slot.getKey(), "Cutoff");
    EXPECT_EQ (slot.getDispatchId().toString(), "Cutoff");
    // A slot has one sender whatever index is asked for, so 7 and 0 give the same one.
    EXPECT_EQ (slot.getSlotSender (7), slot.getSlotSender (0));
    EXPECT_EQ (automation.getNumSources(), 1);
}

} // namespace kobu::dispatch::singleValueTests
