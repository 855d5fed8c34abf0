// The sound pool while a loading thread creates and drops sampler sounds (registering,
// sharing and releasing streaming sounds, adding monoliths) and the message thread cleans the
// pool up at the same time. Run under ThreadSanitizer in the stress leg.

#include "SamplerTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using namespace sampler;

class SamplerSoundPoolStressTest : public SamplerSoundFixture
{
};

TEST_F (SamplerSoundPoolStressTest, LoadingWhileTheCleanerRebuildsTheLists)
{
    auto& pool = getPool();
    std::atomic<bool> loaderDone { false };
    std::atomic<int> sharedCount { 0 };

    std::thread loader ([&]
    {
        juce::ValueTree map ("samplemap");

        for (int round = 0; round < 300; ++round)
        {
            // Two samples of one (missing) file share a streaming sound; both die at the end
            // of the round, so every entry of the round goes dead.
            ModulatorSamplerSound::Ptr first = makeSound (makeSample ("{PROJECT_FOLDER}f" + juce::String (round % 7) + ".wav"), map);
            ModulatorSamplerSound::Ptr second = makeSound (makeSample ("{PROJECT_FOLDER}f" + juce::String (round % 7) + ".wav"), map);

            if (first->getReferenceToSound() == second->getReferenceToSound())
                ++sharedCount;

            MavoMonolithInfo::Ptr monolith (new MavoMonolithInfo());
            monolith->setId ("Stress" + juce::String (round % 3));
            pool.addMonolith (monolith);
            pool.getMonolith ("Stress1");

            map.removeAllChildren (nullptr);
        }

        loaderDone = true;
    });

    while (! loaderDone.load())
    {
        pool.removeDeadEntries();
        pool.removeUnreferencedMonoliths();
        pool.getNumLoadedFiles();
        pool.getReference (0);
        pool.getTotalMemoryUsage();
        dispatchPendingMessages();
    }

    loader.join();
    pool.removeDeadEntries();
    pool.removeUnreferencedMonoliths();

    EXPECT_EQ (sharedCount.load(), 300) << "samples of one file share while the pool is cleaned";
    EXPECT_EQ (pool.getNumLoadedFiles(), 0) << "every sound of the loader has died";
    EXPECT_EQ (pool.getNumLoadedMonoliths(), 0);
}

} // namespace kobu::test
