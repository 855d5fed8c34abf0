#pragma once

// A sampler module on the test controller of the sound tests, and makers of sample-map trees
// whose samples are files in the project's sample folder.

#include "SamplerTestHelpers.h"

#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::test::sampler
{

/** Records what a sample map tells its listeners. */
struct RecordingMapListener : public SampleMap::Listener
{
    void sampleMapChanged (PoolHelpers::Reference r) override      { mapChanges.add (r.getReferenceString()); }
    void sampleAmountChanged() override                             { ++amountChanges; }

    void samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& value) override
    {
        propertyChanges.push_back ({ sound, id, value });
    }

    struct PropertyChange
    {
        ModulatorSamplerSound* sound;
        juce::Identifier id;
        juce::var value;
    };

    juce::StringArray mapChanges;
    int amountChanges = 0;
    std::vector<PropertyChange> propertyChanges;
};

/** A sampler on the controller of the sound fixture, with makers of maps. */
class SamplerModuleFixture : public SamplerSoundFixture
{
protected:
    void SetUp() override
    {
        SamplerSoundFixture::SetUp();
        sampler = std::make_unique<ModulatorSampler> (&mc, "Sampler", 8);
    }

    void TearDown() override
    {
        sampler.reset();
        runMessageLoopFor (50);
        SamplerSoundFixture::TearDown();
    }

    SampleMap& getMap()                                 { return *sampler->getSampleMap(); }

    /** A "sample" tree of a new file in the sample folder, with a group. */
    juce::ValueTree makeGroupSample (const juce::String& fileName, int group, int loKey = 0, int hiKey = 127)
    {
        auto s = makeSample (addSampleFile (fileName), loKey, hiKey);
        s.setProperty ("RRGroup", group, nullptr);
        return s;
    }

    /** A map of single files, with the given "RRGroupAmount". */
    static juce::ValueTree makeMap (const juce::String& id, std::initializer_list<juce::ValueTree> samples, int groupAmount = 1)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);
        map.setProperty ("SaveMode", 0, nullptr);
        map.setProperty ("RRGroupAmount", groupAmount, nullptr);

        for (auto s : samples)
            map.appendChild (s, nullptr);

        return map;
    }

    /** Writes the map as a sample-map file outside the project and returns its reference. */
    PoolHelpers::Reference writePoolMap (const juce::String& name, const juce::ValueTree& map)
    {
        const auto file = mapFolder.getChildFile (name + ".xml");
        EXPECT_TRUE (file.replaceWithText (map.toXmlString()));
        return { &mc, file.getFullPathName(), FileHandlerBase::SampleMaps };
    }

    /** Waits until the sample map has delivered all its news. */
    void waitForMapNews()
    {
        ASSERT_TRUE (runMessageLoopUntil ("the sample map's news to be delivered",
                                          [this] { return ! getMap().getNotifier().hasPendingChanges(); }));
        dispatchPendingMessages();
    }

    /** Restores a sampler's state on a thread of its own that holds the message manager's
        lock, as some plug-in wrappers call in, optionally holding the deferred calls back for
        the call as the front end does. Waits until that thread is done and then for the
        sampler's deferred work; returns what the restore threw (empty when nothing).
    */
    ::testing::AssertionResult restoreOnAHostThread (ModulatorSampler& target, const juce::ValueTree& state,
                                                     bool holdDeferredCalls, juce::String& thrown)
    {
        std::atomic<bool> done { false };

        std::thread host ([&]
        {
            try
            {
                const juce::MessageManagerLock lock;
                const SampleManager::ScopedDeferredCallHold hold (mc.getSampleManager(), holdDeferredCalls);
                target.restoreFromValueTree (state);
            }
            catch (const LockHelpers::BadLockException& e)
            {
                thrown = e.getErrorMessage();
            }
            catch (...)
            {
                thrown = "an exception";
            }

            done = true;
        });

        const auto finished = runMessageLoopUntil ("the host thread's restore", [&done] { return done.load(); });
        host.join();

        if (! finished)
            return ::testing::AssertionFailure() << "the host thread did not finish";

        if (! runMessageLoopUntil ("the loading thread's jobs", [&] { return ! mc.getSampleManager().hasPendingFunction (&target); }))
            return ::testing::AssertionFailure() << "the deferred work did not run";

        return ::testing::AssertionSuccess();
    }

    TemporaryFolder mapFolder;
    std::unique_ptr<ModulatorSampler> sampler;
};

} // namespace kobu::test::sampler
