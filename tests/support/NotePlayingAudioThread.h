#pragma once

// A host's audio thread that plays notes through the controller's audio callback, block after
// block, for stress tests that change the module tree beside it.

#include "frontend/controller/MainController.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace kobu::test
{

/** Renders 64-sample stereo blocks through MainController::processAudioBlock() on a thread of
    its own until it is stopped (at the latest when it is destroyed): a note-on every
    notePeriod blocks, released two blocks later. Each rendered block goes to the block
    function, when there is one.
*/
class NotePlayingAudioThread
{
public:
    using BlockFunction = std::function<void (const juce::AudioBuffer<float>&)>;

    NotePlayingAudioThread (MainController& mc, int notePeriod, BlockFunction afterEachBlock = {})
        : onBlock (std::move (afterEachBlock))
    {
        audio = std::thread ([this, &mc, notePeriod]
        {
            juce::AudioBuffer<float> out (2, 64);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            for (int note = 0; ! stop.load(); ++note)
            {
                midi.clear();

                if (note % notePeriod == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + note % 24, (juce::uint8) 100), 8);

                if (note % notePeriod == 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (note - 2) % 24), 16);

                out.clear();
                mc.processAudioBlock (out, midi);

                if (onBlock)
                    onBlock (out);

                blocks.fetch_add (1);

                // The gap between two callbacks that an audio thread has: the other threads'
                // locks get their turn also on cores that other work keeps busy.
                std::this_thread::yield();
            }
        });
    }

    ~NotePlayingAudioThread()                                   { stopPlaying(); }

    /** Waits until n more blocks have been rendered, whole blocks that begin after the call. */
    [[nodiscard]] ::testing::AssertionResult waitForBlocks (int n)
    {
        const auto target = blocks.load() + n + 1;
        return waitUntil ("the audio thread to render " + std::to_string (n) + " more blocks", [this, target] { return blocks.load() >= target; });
    }

    int getNumBlocks() const noexcept                           { return blocks.load(); }

    void stopPlaying()
    {
        stop.store (true);

        if (audio.joinable())
            audio.join();
    }

private:
    BlockFunction onBlock;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio;
};

} // namespace kobu::test
