// Reloading a sampler's map from its pool reference, and jobs that run behind the sampler's
// pending loading jobs.

#include "SamplerModuleTestHelpers.h"

#include "identifiers/SamplerIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace kobu::test::sampler
{

class SampleMapReloadTest : public SamplerModuleFixture
{
};

TEST_F (SampleMapReloadTest, APoolMapIsLoadedAgainWithNewSounds)
{
    const auto ref = writePoolMap ("Reload", makeMap ("Reload", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 2) }, 2));

    sampler->loadSampleMap (ref);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    ModulatorSamplerSound::Ptr before = sampler->getSamplerSound (0);

    sampler->reloadSampleMap();

    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    EXPECT_NE (sampler->getSamplerSound (0), before.get());
    EXPECT_TRUE (before->isRemoved());
    EXPECT_EQ (getMap().getReference(), ref);
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::RRGroupAmount), 2.0f);
}

TEST_F (SampleMapReloadTest, AMapWithoutAUsableReferenceIsLeftAsItIs)
{
    struct Case
    {
        const char* name;
        std::function<void()> load;
        int expectedSounds;
    };

    const Case cases[] =
    {
        { "a map loaded from a tree",
          [this] { getMap().loadFromTree (makeMap ("Tree", { makeGroupSample ("a.wav", 1) })); }, 1 },
        { "a map whose file was deleted",
          [this]
          {
              const auto ref = writePoolMap ("Gone", makeMap ("Gone", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 1) }));
              sampler->loadSampleMap (ref);
              ASSERT_TRUE (ref.getFile().deleteFile());
          }, 2 },
        { "no map at all", [] {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        getMap().clear (juce::dontSendNotification);
        c.load();
        ASSERT_EQ (sampler->getNumSamplerSounds(), c.expectedSounds);

        ModulatorSamplerSound::Ptr before = c.expectedSounds > 0 ? sampler->getSamplerSound (0) : nullptr;
        sampler->reloadSampleMap();

        EXPECT_EQ (sampler->getNumSamplerSounds(), c.expectedSounds);

        if (before != nullptr)
        {
            EXPECT_EQ (sampler->getSamplerSound (0), before.get());
            EXPECT_FALSE (before->isRemoved());
        }
    }
}

TEST_F (SampleMapReloadTest, SwitchingDuplicateSamplesReloadsTheMapsOfThePoolOnlyWhenTheSwitchChanges)
{
    // Two samples of one file: they share one streaming sound only while duplicates are allowed.
    const auto file = addSampleFile ("shared.wav");
    auto first = makeSample (file, 0, 63);
    auto second = makeSample (file, 64, 127);
    const auto ref = writePoolMap ("Shared", makeMap ("Shared", { first, second }));

    // The sampler is the module tree that the pool walks.
    struct RootGuard
    {
        MainController& c;
        ~RootGuard() { c.setMainSynthChain (nullptr); }
    } root { mc };

    mc.setMainSynthChain (sampler.get());
    sampler->loadSampleMap (ref);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);

    auto sharesOneSound = [this]
    {
        return sampler->getSamplerSound (0)->getReferenceToSound() == sampler->getSamplerSound (1)->getReferenceToSound();
    };

    ASSERT_TRUE (sharesOneSound());

    // Each switch in turn: whether the map loads again, and whether its sounds share then.
    struct Case { bool allow; bool reloads; };
    const Case cases[] = { { false, true }, { false, false }, { true, true }, { true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("allow ") + (c.allow ? "true" : "false"));
        ModulatorSamplerSound::Ptr before = sampler->getSamplerSound (0);

        getPool().setAllowDuplicateSamples (c.allow);
        waitForMapNews();

        ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
        EXPECT_EQ (sampler->getSamplerSound (0) != before.get(), c.reloads);
        EXPECT_EQ (sharesOneSound(), c.allow);
    }
}

TEST_F (SampleMapReloadTest, WithoutPendingJobsAJobRunsAtOnceOnTheCallingThread)
{
    ASSERT_FALSE (mc.getSampleManager().hasPendingFunction (sampler.get()));

    std::thread::id ranOn;
    Processor* ranWith = nullptr;

    sampler->callAfterPendingJobs ([&] (Processor* p)
    {
        ranOn = std::this_thread::get_id();
        ranWith = p;
        return SafeFunctionCall::succeeded;
    });

    EXPECT_EQ (ranOn, std::this_thread::get_id());
    EXPECT_EQ (ranWith, sampler.get());
}

TEST_F (SampleMapReloadTest, BehindAWaitingJobAJobRunsAfterItOnTheLoadingThreadAlsoWithoutAudio)
{
    // A job waits on the loading thread (a host thread deferred a load there): without audio
    // running, a later job for the same sampler must still run behind it, not at once on the
    // calling thread.
    std::mutex orderLock;
    std::vector<juce::String> order;
    std::thread::id laterRanOn;

    auto record = [&] (const juce::String& name)
    {
        const std::lock_guard<std::mutex> sl (orderLock);
        order.push_back (name);
    };

    auto recorded = [&]
    {
        const std::lock_guard<std::mutex> sl (orderLock);
        return order;
    };

    {
        // The loading thread starts no deferred call while the hold lives.
        const SampleManager::ScopedDeferredCallHold hold (mc.getSampleManager(), true);

        mc.getSampleManager().addDeferredFunction (sampler.get(), [&] (Processor*)
        {
            record ("waiting");
            return SafeFunctionCall::succeeded;
        });

        ASSERT_TRUE (mc.getSampleManager().hasPendingFunction (sampler.get()));

        sampler->callAfterPendingJobs ([&] (Processor*)
        {
            laterRanOn = std::this_thread::get_id();
            record ("later");
            return SafeFunctionCall::succeeded;
        });

        EXPECT_TRUE (recorded().empty()) << "the later job overtook the waiting one";
    }

    ASSERT_TRUE (runMessageLoopUntil ("both jobs to run", [&] { return recorded().size() == 2; }));
    EXPECT_EQ (recorded(), std::vector<juce::String> ({ "waiting", "later" }));
    EXPECT_NE (laterRanOn, std::this_thread::get_id());
}

} // namespace kobu::test::sampler

namespace kobu::test::sampler
{

TEST_F (SampleMapReloadTest, AnEditOfEverySoundBehindAWaitingLoadReachesTheLoadedSounds)
{
    // A script sets a property of every sound while a map still waits on the loading thread
    // (no audio runs): the edit runs behind the load, on the sounds it brings, instead of on
    // the old ones that the load then throws away.
    sampler->loadSampleMap (writePoolMap ("Old", makeMap ("Old", { makeGroupSample ("old.wav", 1) })));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
    const auto next = writePoolMap ("New", makeMap ("New", { makeGroupSample ("a.wav", 1), makeGroupSample ("b.wav", 1) }));

    {
        const SampleManager::ScopedDeferredCallHold hold (mc.getSampleManager(), true);

        mc.getSampleManager().addDeferredFunction (sampler.get(), [next] (Processor* p)
        {
            static_cast<ModulatorSampler*> (p)->loadSampleMap (next);
            return SafeFunctionCall::succeeded;
        });

        ASSERT_TRUE (mc.getSampleManager().hasPendingFunction (sampler.get()));
        sampler->setSoundPropertyForAllSounds (SamplePropertyIds::Volume, -6);
    }

    ASSERT_TRUE (runMessageLoopUntil ("the load and the edit to run",
                                      [&] { return ! mc.getSampleManager().hasPendingFunction (sampler.get()); }));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);

    for (int i = 0; i < sampler->getNumSamplerSounds(); ++i)
        EXPECT_EQ ((int) sampler->getSamplerSound (i)->getSampleProperty (SamplePropertyIds::Volume), -6) << "sound " << i;
}

} // namespace kobu::test::sampler
