// Runtime connections made and broken while audio runs: the host callback renders a slot whose
// network follows the instance's cable and its generator's pitch chain, while the message
// thread disconnects and reconnects the slot, makes new cables and exchanges the network, and a
// third thread sends values into the cable. The audio thread only ever meets a node whose
// connection is whole. Run under ThreadSanitizer in the stress leg.

#include "RuntimeTargetTree.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace kobu::test
{

TEST (HardcodedRuntimeTargetsStress, ConnectionsChangeWhileTheNetworkPlays)
{
    MainController mc;
    RuntimeTargetTree tree (mc, 64);
    tree.addPitchWheel();
    mc.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (tree.slot->setEffect ("Cable", false));

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        for (int i = 0; running.load(); ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (i * 512) % 16384), 0);
            buffer.clear();
            mc.processAudioBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    std::thread sender ([&]
    {
        for (int i = 0; running.load(); ++i)
        {
            tree.cable->sendValue (nullptr, (i % 100) * 0.01);
            std::this_thread::yield();
        }
    });

    auto waitForBlocks = [&blocks] (int n)
    {
        const auto target = blocks.load() + n;
        return waitUntil ("the audio thread to render " + std::to_string (n) + " more blocks",
                          [&blocks, target] { return blocks.load() >= target; });
    };

    const char* networks[] = { "Cable", "Pitch", "Plain" };

    for (int round = 0; round < 60; ++round)
    {
        switch (round % 4)
        {
            case 0:  tree.slot->disconnectRuntimeTargets (*tree.slot); break;
            case 1:  tree.slot->connectRuntimeTargets (*tree.slot); break;
            case 2:  tree.manager->getSlotBase ("Extra" + juce::String (round), RuntimeTargetTree::GlobalRoutingManager::SlotType::Cable);
                     tree.slot->connectRuntimeTargets (*tree.slot); break;
            default: tree.slot->setEffect (networks[(round / 4) % 3], false); break;
        }

        ASSERT_TRUE (waitForBlocks (2)) << round;
    }

    running.store (false);
    sender.join();
    audio.join();

    // The last network follows its sources, once each.
    tree.slot->setEffect ("Cable", false);
    EXPECT_EQ (tree.getNumCableNodes(), 1);
}

} // namespace kobu::test
