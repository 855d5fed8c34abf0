#pragma once

// A host that renders, as far as the engine's threads can tell.

#include "frontend/controller/MainController.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kobu::test
{

/** A host that renders: a thread registered as the audio thread runs the kill-state
    handler's block step every 2 ms. While it runs, the message thread hands script tasks to
    the script thread instead of running them itself.
*/
class RunningAudio
{
public:
    explicit RunningAudio (MainController& m) : mc (m)
    {
        thread = std::thread ([this]
        {
            const auto id = juce::Thread::getCurrentThreadId();
            mc.getEngineLocks().addAudioThread (id);

            while (! stop.load())
            {
                mc.getKillStateHandler().handleKillState();
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            mc.getEngineLocks().removeAudioThread (id);
        });

        EXPECT_TRUE (waitUntil ("the audio to run", [this] { return mc.getKillStateHandler().isAudioRunning(); }));
    }

    ~RunningAudio()
    {
        stop.store (true);
        thread.join();
    }

private:
    MainController& mc;
    std::atomic<bool> stop { false };
    std::thread thread;
};

} // namespace kobu::test
