// A module tree loaded while the host renders: the load compiles its scripts on the script
// thread, and a network of the new tree joins the cable that the new interface script makes
// in its onInit only after that script ran, so that the script's values reach it. Runs again
// under ThreadSanitizer.

#include "ProductCableTreeTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace kobu::test
{

TEST (ProductRuntimeTargetsStress, ATreeLoadedWhileTheHostRendersJoinsTheCableItsInterfaceMakes)
{
    using namespace productCableTree;
    const ScopedTestNetworks networks;

    // The instance starts without the cable and without the network.
    auto fp = makeProductProcessor (makeTree ({}, makeScript (false)));
    fp->prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<float> lastSample { 0.0f };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            buffer.clear();
            fp->processBlock (buffer, midi);
            lastSample.store (buffer.getSample (0, 511));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    const juce::ScopeGuard stopAudio { [&]
    {
        stop.store (true);
        audio.join();
    } };

    ASSERT_TRUE (runMessageLoopUntil ("the audio to run", [&] { return fp->getKillStateHandler().isAudioRunning(); }));

    fp->loadPresetInternal (makeTree ("Cable", makeScript (true)));

    // The new interface script makes the cable in its onInit, on the script thread; what
    // that thread's job does after the compile is done once a task queued now has run.
    using GlobalRoutingManager = vantra::routing::GlobalRoutingManager;
    auto manager = GlobalRoutingManager::getOrCreate (*fp);

    ASSERT_TRUE (runMessageLoopUntil ("the new interface script to make the cable", [&]
    {
        return manager->findSlotBase (runtimenets::cableId, GlobalRoutingManager::SlotType::Cable) != nullptr;
    }));

    auto jobDone = std::make_shared<std::atomic<bool>> (false);
    fp->getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                           [jobDone] (Processor*) { jobDone->store (true); return juce::Result::ok(); });
    ASSERT_TRUE (runMessageLoopUntil ("the script thread's job to end", [&] { return jobDone->load(); }));

    auto* interface = findInterface (*fp);
    ASSERT_NE (interface, nullptr);

    setDepth (*fp, *interface, 0.25f);
    ASSERT_TRUE (runMessageLoopUntil ("the network to play the script's first value", [&] { return lastSample.load() > 0.01f; }));
    const auto quarter = lastSample.load();

    setDepth (*fp, *interface, 0.5f);
    EXPECT_TRUE (runMessageLoopUntil ("the network to play the script's second value", [&]
    {
        return std::abs (lastSample.load() / quarter - 2.0f) < 1.0e-3f;
    }));
}

} // namespace kobu::test
