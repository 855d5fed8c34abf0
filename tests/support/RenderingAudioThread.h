#pragma once

// A host's audio thread that renders round after round, as far as the engine can tell.

#include "frontend/controller/MainController.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace kobu::test
{

/** A thread registered as the audio thread that runs the kill-state handler's block step and
    then one round of rendering, again and again, until it is stopped (at the latest when it
    is destroyed). While it runs, audio counts as running.
*/
class RenderingAudioThread
{
public:
    RenderingAudioThread (MainController& m, std::function<void (int round)> r)
        : mc (m), audioRound (std::move (r))
    {
        audio = std::thread ([this]
        {
            const auto id = juce::Thread::getCurrentThreadId();
            mc.getEngineLocks().addAudioThread (id);

            for (int i = 0; ! stop.load(); ++i)
            {
                mc.getKillStateHandler().handleKillState();
                audioRound (i);
                rounds.fetch_add (1);
            }

            mc.getEngineLocks().removeAudioThread (id);
        });
    }

    ~RenderingAudioThread()                                     { stopRendering(); }

    /** Waits until the audio runs and has rendered a few rounds. */
    [[nodiscard]] ::testing::AssertionResult waitForAudio()
    {
        if (auto r = waitUntil ("the audio to run", [this] { return mc.getKillStateHandler().isAudioRunning(); }); ! r)
            return r;

        return waitForRounds (3);
    }

    /** Waits until n more rounds have been rendered. */
    [[nodiscard]] ::testing::AssertionResult waitForRounds (int n)
    {
        const auto target = rounds.load() + n;
        return waitUntil ("the audio thread to render " + std::to_string (n) + " rounds", [this, target] { return rounds.load() >= target; });
    }

    void stopRendering()
    {
        stop.store (true);

        if (audio.joinable())
            audio.join();
    }

private:
    MainController& mc;
    std::function<void (int)> audioRound;
    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    std::thread audio;
};

} // namespace kobu::test
