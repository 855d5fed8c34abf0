// The modulation a network's root parameters take from the hosting module, kept in step with
// the network tree: when it switches on or off, what block size the network is prepared
// with, which parameters get slots, and what the module's targets are told.

#include "NetworkTestNodes.h"

#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vantra
{

namespace modpropertiestest
{
    /** A module that offers modulation targets and records what it was handed. */
    struct TargetModule : public DspNetwork::Holder
    {
        bool offersModulationTargets() const override   { return offers; }
        int getHostBlockSize() const override           { return hostBlockSize; }

        void updateModulationProperties (const modulation::ParameterProperties& p,
                                         const std::function<modulation::ParameterInitData (int)>& getInitData) override
        {
            ++numUpdates;
            lockedDuringUpdate = getNetworkLock().isWriteLockedByCurrentThread();
            last = p;

            if (p.numSlots > 0)
                firstInitData = getInitData (p.getParameter (0));

            outOfRangeInitData = getInitData (99);
        }

        void setModulationStartValue (int slot, const juce::NormalisableRange<double>&, double value) override
        {
            lastStartSlot = slot;
            lastStartValue = value;
            ++numStartValues;
        }

        bool offers = true;
        int hostBlockSize = 512;
        std::atomic<int> numStartValues { 0 };
        int lastStartSlot = -1;
        double lastStartValue = 0.0;
        int numUpdates = 0;
        bool lockedDuringUpdate = false;
        modulation::ParameterProperties last;
        modulation::ParameterInitData firstInitData, outOfRangeInitData;
    };

    juce::ValueTree makeParameter (const juce::String& id, const juce::String& mode = {})
    {
        juce::ValueTree p ("Parameter", { { "ID", id }, { "Value", 0.25 }, { "MinValue", 0.0 }, { "MaxValue", 2.0 } });

        if (mode.isNotEmpty())
            p.setProperty ("ExternalModulation", mode, nullptr);

        p.appendChild (juce::ValueTree ("Connections"), nullptr);
        return p;
    }

    void connect (juce::ValueTree p)
    {
        p.getChildWithName ("Connections").appendChild (juce::ValueTree ("Connection", { { "NodeId", "x" } }), nullptr);
    }
} // namespace modpropertiestest

using namespace modpropertiestest;

struct NetworkModulation : public ::testing::Test
{
    NetworkModulation()
    {
        auto root = networkTree.getOrCreateChildWithName ("Node", nullptr);
        auto parameters = root.getOrCreateChildWithName ("Parameters", nullptr);

        for (int i = 0; i < 17; ++i)
            parameters.appendChild (makeParameter ("P" + juce::String (i)), nullptr);

        network = std::make_unique<DspNetwork> (networkTree, &module);
        network->setNumChannels (2);
        network->prepareToPlay (48000.0, 512);
        baseline = network->getNumPrepareCalls();
    }

    juce::ValueTree param (int i) { return networkTree.getChildWithName ("Node").getChildWithName ("Parameters").getChild (i); }
    const modulation::ParameterProperties& properties() { return network->getModulationProperties().getProperties(); }
    int preparesSinceSetUp() { return network->getNumPrepareCalls() - baseline; }

    juce::ValueTree networkTree { "Network" };
    TargetModule module;
    std::unique_ptr<DspNetwork> network;
    int baseline = 0;
};

TEST_F (NetworkModulation, ConnectionSwitchesModulationOnAndPreparesOnce)
{
    param (0).setProperty ("ExternalModulation", "Gain", nullptr);
    EXPECT_FALSE (properties().anyConnected);
    EXPECT_EQ (properties().numSlots, 1);
    EXPECT_EQ (preparesSinceSetUp(), 0);

    connect (param (0));
    EXPECT_TRUE (properties().anyConnected);
    EXPECT_EQ (preparesSinceSetUp(), 1);

    // A second connection changes nothing active: no prepare.
    connect (param (0));
    EXPECT_EQ (preparesSinceSetUp(), 1);

    // Removing both switches it off again.
    auto connections = param (0).getChildWithName ("Connections");
    connections.removeAllChildren (nullptr);
    EXPECT_FALSE (properties().anyConnected);
    EXPECT_EQ (preparesSinceSetUp(), 2);

    // The module heard of each rebuild, with the network's lock held.
    EXPECT_TRUE (module.lockedDuringUpdate);
    EXPECT_FALSE (module.getNetworkLock().isWriteLockedByCurrentThread());
}

TEST_F (NetworkModulation, BlockSizePropertyIsRoundedAndLimited)
{
    struct Case { int stored; int expected; };
    // Sizes past 2^30 have no power of two in an int: they still give the largest size.
    const Case cases[] = { { 100, 128 }, { 3, 8 }, { 5000, 1024 }, { 0, 0 }, { 8, 8 }, { 1024, 1024 },
                           { -3, 8 }, { 1073741825, 1024 }, { 2147483647, 1024 } };

    for (const auto& c : cases)
    {
        const int before = network->getNumPrepareCalls();
        networkTree.setProperty ("ModulationBlockSize", c.stored, nullptr);
        EXPECT_EQ (properties().modulationBlockSize, c.expected) << c.stored;

        // Each change re-prepares the prepared network, active or not.
        EXPECT_EQ (network->getNumPrepareCalls() - before, 1) << c.stored;
    }
}

TEST_F (NetworkModulation, ActiveModulationPreparesWithTheSmallerBlockSize)
{
    struct Case { int hostBlockSize; int expected; };
    const Case cases[] = { { 512, 128 }, { 64, 64 }, { 128, 128 } };

    param (1).setProperty ("ExternalModulation", "Offset", nullptr);
    connect (param (1));

    for (const auto& c : cases)
    {
        module.hostBlockSize = c.hostBlockSize;
        networkTree.setProperty ("ModulationBlockSize", 0, nullptr);
        networkTree.setProperty ("ModulationBlockSize", 128, nullptr);
        EXPECT_EQ (network->getCurrentSpecs().blockSize, c.expected) << c.hostBlockSize;
    }

    // Inactive: the host's block size whatever the modulation block size.
    param (1).getChildWithName ("Connections").removeAllChildren (nullptr);
    module.hostBlockSize = 512;
    networkTree.setProperty ("ModulationBlockSize", 64, nullptr);
    EXPECT_EQ (network->getCurrentSpecs().blockSize, 512);
}

TEST_F (NetworkModulation, SlotsGoToTheFirstSixteenParametersWithAKnownMode)
{
    param (2).setProperty ("ExternalModulation", "Pitch", nullptr);     // unknown: disabled
    param (3).setProperty ("ExternalModulation", "Pan", nullptr);
    param (16).setProperty ("ExternalModulation", "Gain", nullptr);     // the seventeenth
    param (5).setProperty ("ExternalModulation", "Combined", nullptr);

    EXPECT_EQ (properties().numSlots, 2);
    EXPECT_EQ (properties().getSlot (2), -1);
    EXPECT_EQ (properties().getSlot (3), 0);
    EXPECT_EQ (properties().getSlot (5), 1);
    EXPECT_EQ (properties().getSlot (16), -1);

    // The module's targets get each parameter's value and range; an index without a
    // parameter gets the defaults.
    EXPECT_EQ (module.last.numSlots, 2);
    EXPECT_DOUBLE_EQ (module.firstInitData.value, 0.25);
    EXPECT_DOUBLE_EQ (module.firstInitData.range.end, 2.0);
    EXPECT_DOUBLE_EQ (module.outOfRangeInitData.value, 0.0);
    EXPECT_DOUBLE_EQ (module.outOfRangeInitData.range.end, 1.0);
}

TEST_F (NetworkModulation, ColourChangesAndSuspendedRefreshesRebuildNothing)
{
    param (0).setProperty ("ExternalModulation", "Gain", nullptr);
    const int updates = module.numUpdates;

    param (0).setProperty ("ModColour", 3, nullptr);
    EXPECT_EQ (module.numUpdates, updates);
    EXPECT_EQ (preparesSinceSetUp(), 0);

    network->getModulationProperties().setRefreshSuspended (true);
    connect (param (0));
    EXPECT_FALSE (properties().anyConnected);
    EXPECT_EQ (preparesSinceSetUp(), 0);

    network->getModulationProperties().setRefreshSuspended (false);
    network->getModulationProperties().refreshConnections();
    EXPECT_TRUE (properties().anyConnected);
    EXPECT_EQ (preparesSinceSetUp(), 1);
}

TEST (NetworkModulationStartValues, AValueSetWhileAnotherThreadWritesReachesItsSlotWithoutWaiting)
{
    NodePropertyRegistry::ScopedReference registry;
    TargetModule module;
    juce::ValueTree tree ("Network", { { "ID", "m" } });
    auto root = juce::ValueTree ("Node", { { "ID", "m" }, { "FactoryPath", "container.chain" } });
    tree.appendChild (root, nullptr);
    root.getOrCreateChildWithName ("Parameters", nullptr).appendChild (makeParameter ("P0", "Gain"), nullptr);

    DspNetwork network (tree, &module);
    network.setNumChannels (2);
    network.prepareToPlay (48000.0, 512);
    ASSERT_EQ (network.getModulationProperties().getProperties().getSlot (0), 0);

    // A preparation on another thread holds the write side until it is told to end.
    juce::WaitableEvent writing, release;

    std::thread writer ([&]
    {
        const kobu::ReadWriteSpinLock::ScopedWriteLock sl (module.getNetworkLock());
        writing.signal();
        release.wait (kobu::test::defaultTimeoutMilliseconds);
    });

    ASSERT_TRUE (writing.wait (kobu::test::defaultTimeoutMilliseconds));

    // A MIDI-learned controller moves the knob on the audio thread: the call does not wait.
    std::atomic<bool> returned { false };

    std::thread audio ([&]
    {
        network.getParameterHandler().setParameter (0, 1.5f);
        returned = true;
    });

    const auto returnedWhileWriting = kobu::test::waitUntil ("the call to return while the writer holds the lock",
                                                             [&] { return returned.load(); });
    release.signal();
    writer.join();
    audio.join();

    ASSERT_TRUE (returnedWhileWriting);
    EXPECT_EQ (module.numStartValues.load(), 0) << "nothing reached the target while the writer held the lock";

    // The slot's value waited and reaches the target from the message thread.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the value to reach the slot", [&] { return module.numStartValues.load() > 0; }));
    EXPECT_EQ (module.numStartValues.load(), 1);
    EXPECT_EQ (module.lastStartSlot, 0);
    EXPECT_DOUBLE_EQ (module.lastStartValue, 1.5);

    // Without a writer the value goes at once.
    network.getParameterHandler().setParameter (0, 0.5f);
    EXPECT_EQ (module.numStartValues.load(), 2);
    EXPECT_DOUBLE_EQ (module.lastStartValue, 0.5);
}

TEST (NetworkModulationUnprepared, ChangesBeforeTheFirstPrepareNeitherLockNorPrepare)
{
    TargetModule module;
    juce::ValueTree tree ("Network");
    DspNetwork network (tree, &module);

    // "Parameters" exists once the module offers targets.
    EXPECT_TRUE (tree.getChildWithName ("Node").getChildWithName ("Parameters").isValid());

    auto p = makeParameter ("A", "Gain");
    tree.getChildWithName ("Node").getChildWithName ("Parameters").appendChild (p, nullptr);
    connect (p);

    EXPECT_TRUE (network.getModulationProperties().getProperties().anyConnected);
    EXPECT_EQ (network.getNumPrepareCalls(), 0);
    EXPECT_FALSE (module.lockedDuringUpdate);
}

} // namespace vantra
