// A module tree loaded while the host renders: the load compiles its scripts on the script
// thread, and a network of the new tree joins the cable that the new interface script makes
// in its onInit only after that script ran, so that the script's values reach it, and starts from
// the value that the script sent before the join. Runs again under ThreadSanitizer.

#include "ProductCableTreeTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

namespace kobu::test
{

/** The product with the interface that has no cable and no network, rendered by a thread of
    its own as a host does while the test loads trees; lastSample is the last block's last
    left sample.
*/
struct RenderingProduct
{
    RenderingProduct()
        : fp (makeProductProcessor (productCableTree::makeTree ({}, productCableTree::makeScript (false))))
    {
        fp->prepareToPlay (48000.0, 512);

        audio = std::thread ([this]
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
    }

    ~RenderingProduct()
    {
        stop.store (true);
        audio.join();
    }

    /** Loads the tree while the audio runs and returns once the script thread's job of the
        load (the compiles, then the joins of the network hosts) has ended.
    */
    void load (const juce::ValueTree& tree)
    {
        ASSERT_TRUE (runMessageLoopUntil ("the audio to run", [this] { return fp->getKillStateHandler().isAudioRunning(); }));

        fp->loadPresetInternal (tree);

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
    }

    std::unique_ptr<FrontendProcessor> fp;
    std::atomic<bool> stop { false };
    std::atomic<float> lastSample { 0.0f };
    std::thread audio;
};

TEST (ProductRuntimeTargetsStress, ATreeLoadedWhileTheHostRendersJoinsTheCableItsInterfaceMakes)
{
    using namespace productCableTree;
    const ScopedTestNetworks networks;

    RenderingProduct product;
    ASSERT_NO_FATAL_FAILURE (product.load (makeTree ("Cable", makeScript (true))));

    auto* interface = findInterface (*product.fp);
    ASSERT_NE (interface, nullptr);

    setDepth (*product.fp, *interface, 0.25f);
    ASSERT_TRUE (runMessageLoopUntil ("the network to play the script's first value", [&] { return product.lastSample.load() > 0.01f; }));
    const auto quarter = product.lastSample.load();

    setDepth (*product.fp, *interface, 0.5f);
    EXPECT_TRUE (runMessageLoopUntil ("the network to play the script's second value", [&]
    {
        return std::abs (product.lastSample.load() / quarter - 2.0f) < 1.0e-3f;
    }));
}

TEST (ProductRuntimeTargetsStress, ATreeLoadedWhileTheHostRendersGivesItsNetworkTheValueSentBeforeTheJoin)
{
    using namespace productCableTree;
    const ScopedTestNetworks networks;

    // The new interface sends its first value while it compiles on the script thread, before
    // the network of the new tree joins the cable: in onInit, or from the onControl that the
    // knob's restored value runs. Nothing is sent after the join.
    const struct
    {
        const char* name;
        const char* onInitSend;
        std::optional<float> storedDepth;
    } cases[] = {
        // The knob is kept out of the restore, whose onControl would send its default.
        { "onInit sends it",          "Depth.set(\"saveInPreset\", false);\ncable.setValue(0.25);", std::nullopt },
        { "a restored knob sends it", "",                                                        0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        RenderingProduct product;
        ASSERT_NO_FATAL_FAILURE (product.load (makeTree ("Cable", makeScript (true, c.onInitSend), c.storedDepth)));

        EXPECT_TRUE (runMessageLoopUntil ("the network to play the value sent before it joined", [&]
        {
            return product.lastSample.load() > 0.01f;
        }));
    }
}

} // namespace kobu::test
