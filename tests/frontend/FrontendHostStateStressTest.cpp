// Host state restores under threads: the host renders on an audio thread while restores of
// states that differ in what every block reads arrive; no restore may overlap a block. Runs
// again under ThreadSanitizer.

#include "FrontendHostStateTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (FrontendHostStateStress, RestoresWhileTheHostRendersNeverOverlapABlock)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    fp->prepareToPlay (44100.0, 256);

    // The states differ in what the audio thread reads on every block (the channel filter).
    std::vector<juce::MemoryBlock> states;

    for (int channel = 1; channel <= 4; ++channel)
    {
        auto tree = decode (save (*fp));
        tree.setProperty ("MidiChannelFilterData", 1 << channel, nullptr);

        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        states.emplace_back (out.getData(), out.getDataSize());
    }

    std::atomic<bool> stop { false };
    std::atomic<int> numBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int note = 0;

        while (! stop.load())
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1 + note % 4, 60 + note % 12, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1 + (note + 3) % 4, 60 + (note + 3) % 12), 100);
            ++note;

            fp->processBlock (buffer, midi);
            numBlocks.fetch_add (1);
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        const auto& state = states[(size_t) i % states.size()];
        fp->setStateInformation (state.getData(), (int) state.getSize());
        dispatchPendingMessages();
    }

    EXPECT_TRUE (runMessageLoopUntil ("the host to render more blocks", [&] { return numBlocks.load() > 20; }));

    stop = true;
    audio.join();

    // The instance writes its channel setting into the settings file when it goes.
    fp->getRootChain()->getChannelFilter().channelFlagsFromBitMask (1);

    EXPECT_GT (numBlocks.load(), 0);
    EXPECT_EQ (fp->getNumActiveHostCallbacks(), 0);
    EXPECT_FALSE (fp->getKillStateHandler().isRestoringState());
}

} // namespace kobu::test
