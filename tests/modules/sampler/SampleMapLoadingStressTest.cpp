// Sample maps loaded into a sampler that renders as the root of a running instance: every load
// is a job with the voices killed, so no load overlaps a block, and no block sees the sound list
// being rewritten. Two threads ask for loads while the message thread delivers the map's news.
// Run under ThreadSanitizer in CI.

#include "SamplerModuleTestHelpers.h"

#include "frontend/controller/ControllerTestHelpers.h"
#include "frontend/controller/KillStateHandler.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using namespace sampler;

namespace loadingStress
{
    /** A sampler that records whether a block is being rendered, and whether a block met a
        load under way.
    */
    class ObservedSampler : public ModulatorSampler
    {
    public:
        using ModulatorSampler::ModulatorSampler;

        // Raises inBlock before it reads loading, while a load job raises loading before it reads
        // inBlock. With these sequentially consistent atomics, a block and a load that overlap
        // cannot both miss each other. One block may count twice, so blocksDuringLoads is only
        // meaningful as zero or not zero.
        void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& events) override
        {
            inBlock.store (true);

            if (loading.load())
                blocksDuringLoads.fetch_add (1);

            // Nobody may be rewriting the sound list while a block renders.
            SoundIterator it (*this);

            if (! it.canIterate())
                blocksDuringLoads.fetch_add (1);

            ModulatorSampler::renderWithModulators (output, events);
            renderedBlocks.fetch_add (1);
            // Lowered last, after the whole render, so a job that starts in the tail of a block
            // still sees it.
            inBlock.store (false);
        }

        // Atomic because the audio thread, the thread that runs a load job and the test thread all
        // touch them.
        std::atomic<bool> inBlock { false }, loading { false };
        std::atomic<int> blocksDuringLoads { 0 }, renderedBlocks { 0 };
    };

    /** An observed sampler that plays: every fourth block it strikes the keys of the maps
        and releases them two blocks later.
    */
    class PlayingSampler : public ObservedSampler
    {
    public:
        using ObservedSampler::ObservedSampler;

        // Adds its key events before the base class renders, so they take effect in the same
        // block. Blocks 0, 4, 8 strike the keys, blocks 2, 6, 10 release them, and odd blocks add
        // nothing.
        void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& events) override
        {
            const int block = blockCounter++;

            for (int key = 40; key <= 42; ++key)
            {
                if (block % 4 == 0 || block % 4 == 2)
                {
                    KobuEvent e (block % 4 == 0 ? KobuEvent::Type::NoteOn : KobuEvent::Type::NoteOff, 1, (uint8_t) key, 100);
                    // A release must carry the id of its strike. Blocks 0 and 2 both give block /
                    // 4 = 0, so keys 40 to 42 get ids 1 to 3 in both; blocks 4 and 6 give 4 to 6.
                    e.setEventId ((uint16_t) (1 + (block / 4) * 3 + key - 40));
                    events.addEvent (e);
                }
            }

            ObservedSampler::renderWithModulators (output, events);

            // Counted after the render, so voices started by this block's own events are included.
            if (getNumActiveVoices() > 0)
                blocksWithVoices.fetch_add (1);
        }

        std::atomic<int> blocksWithVoices { 0 };

    private:
        // Needs no atomic: only the render method touches it, one block after another.
        int blockCounter = 0;
    };
} // namespace loadingStress

class SampleMapLoadingStressTest : public SamplerSoundFixture
{
};

TEST_F (SampleMapLoadingStressTest, MapsLoadedDuringPlaybackNeverOverlapABlock)
{
    // Sample i sits alone on key 40 + i, and the groups alternate: two samples get groups 1 and 2,
    // three get 1, 2 and 1. Both maps therefore use two groups, which the check of the group
    // amount at the end relies on.
    auto makeMap = [this] (const juce::String& id, int numSamples)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);

        for (int i = 0; i < numSamples; ++i)
        {
            auto s = makeSample (addSampleFile (id + juce::String (i) + ".wav", 4000), 40 + i, 40 + i);
            s.setProperty ("RRGroup", 1 + i % 2, nullptr);
            map.appendChild (s, nullptr);
        }

        return map;
    };

    const juce::ValueTree maps[] = { makeMap ("Two", 2), makeMap ("Three", 3) };

    // The test owns the sampler and the controller gets a plain pointer, so the chain must be set
    // back to null before the sampler is destroyed.
    auto sampler = std::make_unique<loadingStress::ObservedSampler> (&mc, "Sampler", 8);
    mc.setMainSynthChain (sampler.get());
    // The controller's own preparation (the test controller's host-processor one does nothing).
    static_cast<MainController&> (mc).prepareToPlay (44100.0, 64);

    RecordingMapListener listener;
    sampler->getSampleMap()->addListener (&listener);

    auto& handler = mc.getKillStateHandler();
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));
    ASSERT_TRUE (waitUntil ("the sampler to render", [&] { return sampler->renderedBlocks.load() > 0; }));

    constexpr int loadsPerThread = 15;
    // The jobs hold references to these counters, so the test has to wait until done equals
    // requested before it leaves this scope.
    std::atomic<int> requested { 0 }, done { 0 }, ranWhileVoicesSounded { 0 };

    // The argument shifts the alternation: one thread asks for maps 0, 1, 0 and so on, the other
    // for 1, 0, 1, so both maps are requested side by side.
    auto requestLoads = [&] (int first)
    {
        for (int i = 0; i < loadsPerThread; ++i)
        {
            const auto& source = maps[(first + i) % 2];
            // Counted before the job is handed over, so done can never get ahead of requested,
            // whichever thread runs the job.
            requested.fetch_add (1);

            sampler->callWithVoicesKilled ([&, source] (Processor*)
            {
                sampler->loading.store (true);

                if (sampler->inBlock.load())
                    sampler->blocksDuringLoads.fetch_add (1);

                // The killed state is only demanded while audio runs; without it there is no block
                // that a load could disturb.
                if (handler.isAudioRunning() && handler.getState() != KillStateHandler::VoicesKilled)
                    ranWhileVoicesSounded.fetch_add (1);

                // The captured tree is a handle to the shared map, so each load gets a deep copy
                // and no two loads work on the same nodes.
                sampler->getSampleMap()->loadFromTree (source.createCopy());

                sampler->loading.store (false);
                done.fetch_add (1);
                return SafeFunctionCall::succeeded;
            }, false);

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    };

    std::thread other ([&] { requestLoads (1); });
    requestLoads (0);
    other.join();

    // Both requesting threads have finished here, so requested stays at 30 and equality means that
    // no job was dropped.
    ASSERT_TRUE (runMessageLoopUntil ("every load to run", [&] { return done.load() == requested.load(); }))
        << done.load() << " of " << requested.load();
    ASSERT_TRUE (runMessageLoopUntil ("the audio to run again",
                                      [&] { return handler.getNumPendingTasks() == 0 && handler.getState() == KillStateHandler::Running; }));

    // Taken after the last load, to show that blocks are rendered again afterwards and not only
    // before the loads.
    const int renderedBefore = sampler->renderedBlocks.load();
    ASSERT_TRUE (audio.waitForBlocks (5));
    audio.stop();

    EXPECT_EQ (sampler->blocksDuringLoads.load(), 0);
    EXPECT_EQ (ranWhileVoicesSounded.load(), 0);
    EXPECT_GT (sampler->renderedBlocks.load(), renderedBefore);

    // The last map loaded is the one that plays, whole.
    const auto live = sampler->getSampleMap()->getValueTree();
    // Which thread's load comes last is not fixed, so the sound count is compared with the live
    // tree: 2 for one map, 3 for the other.
    EXPECT_EQ (sampler->getNumSamplerSounds(), live.getNumChildren());
    EXPECT_TRUE (live["ID"].toString() == "Two" || live["ID"].toString() == "Three");
    EXPECT_EQ (sampler->getRRGroupAmount(), 2);

    ASSERT_TRUE (runMessageLoopUntil ("the map's news to be delivered",
                                      [&] { return ! sampler->getSampleMap()->getNotifier().hasPendingChanges(); }));
    EXPECT_GE (listener.mapChanges.size(), 1);

    // The listener leaves while the map still exists, then the controller lets go of the sampler,
    // and only then is it destroyed.
    sampler->getSampleMap()->removeListener (&listener);
    mc.setMainSynthChain (nullptr);
    sampler.reset();
    runMessageLoopFor (50);
}

TEST_F (SampleMapLoadingStressTest, MapsLoadedWhileVoicesPlayKillThemFirst)
{
    auto makeMap = [this] (const juce::String& id, int numSamples)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);

        for (int i = 0; i < numSamples; ++i)
        {
            auto s = makeSample (addSampleFile (id + juce::String (i) + ".wav", 30000), 40 + i, 40 + i);
            // One group for every sample, so a struck key does not depend on which group's turn it
            // is.
            s.setProperty ("RRGroup", 1, nullptr);
            map.appendChild (s, nullptr);
        }

        return map;
    };

    const juce::ValueTree maps[] = { makeMap ("PlayTwo", 2), makeMap ("PlayThree", 3) };

    auto sampler = std::make_unique<loadingStress::PlayingSampler> (&mc, "Sampler", 16);
    sampler->addDefaultEnvelope();
    // Loaded directly, without a job, because no audio thread exists yet. The three-sample map
    // covers all the keys that the sampler strikes, 40 to 42.
    sampler->getSampleMap()->loadFromTree (maps[1].createCopy());
    mc.setMainSynthChain (sampler.get());
    static_cast<MainController&> (mc).prepareToPlay (44100.0, 64);

    auto& handler = mc.getKillStateHandler();
    AudioThread audio (mc);
    // Without this wait the first loads could find a silent sampler, and the check for active
    // voices would prove nothing.
    ASSERT_TRUE (waitUntil ("the voices to play", [&] { return sampler->blocksWithVoices.load() > 0; }));

    constexpr int loadsPerThread = 12;
    std::atomic<int> requested { 0 }, done { 0 }, loadsMeetingVoices { 0 };

    // Each round waits until a further block has voices or no load is outstanding. The second
    // condition ends the wait early when every requested job has already run.
    auto requestLoads = [&] (int first)
    {
        for (int i = 0; i < loadsPerThread; ++i)
        {
            const auto& source = maps[(first + i) % 2];
            requested.fetch_add (1);

            sampler->callWithVoicesKilled ([&, source] (Processor*)
            {
                sampler->loading.store (true);

                // The voices were killed and ended before the job: none is left to stream.
                for (int v = 0; v < sampler->getNumVoices(); ++v)
                    if (sampler->getVoiceAt (v)->isActive())
                        loadsMeetingVoices.fetch_add (1);

                if (sampler->inBlock.load())
                    sampler->blocksDuringLoads.fetch_add (1);

                sampler->getSampleMap()->loadFromTree (source.createCopy());

                sampler->loading.store (false);
                done.fetch_add (1);
                return SafeFunctionCall::succeeded;
            }, false);

            // Between loads the voices get the time to start again.
            const int blocksBefore = sampler->blocksWithVoices.load();
            (void) waitUntil ("the voices to play again", [&] { return sampler->blocksWithVoices.load() > blocksBefore || done.load() == requested.load(); });
        }
    };

    std::thread other ([&] { requestLoads (1); });
    requestLoads (0);
    other.join();

    ASSERT_TRUE (runMessageLoopUntil ("every load to run", [&] { return done.load() == requested.load(); }))
        << done.load() << " of " << requested.load();
    ASSERT_TRUE (runMessageLoopUntil ("the audio to run again",
                                      [&] { return handler.getNumPendingTasks() == 0 && handler.getState() == KillStateHandler::Running; }));

    // Voices must sound in a block after this point, which shows that the sampler still plays once
    // the last map has replaced the others.
    const int playedBefore = sampler->blocksWithVoices.load();
    ASSERT_TRUE (waitUntil ("the voices of the last map to play", [&] { return sampler->blocksWithVoices.load() > playedBefore; }));
    audio.stop();

    EXPECT_EQ (loadsMeetingVoices.load(), 0);
    EXPECT_EQ (sampler->blocksDuringLoads.load(), 0);

    mc.setMainSynthChain (nullptr);
    sampler.reset();
    runMessageLoopFor (50);
}

} // namespace kobu::test
