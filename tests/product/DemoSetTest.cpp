// The demo sample set that the build synthesizes: its layout over keys, velocities and groups,
// the tones in its monolith, the same bytes on every build, and the product's embedded map
// loading into a sampler from the installed monolith. The whole test program runs with the set
// installed in its home, as scripts/run.sh installs it for a user.

#include "support/DemoSetInstall.h"
#include "support/SourceTree.h"

#include "core/modules/ProcessorHelpers.h"
#include "plugin/FrontendProcessor.h"
#include "identifiers/SharedIdentifiers.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "plugin/PluginCreation.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/SampleMap.h"
#include "resources/pools/PoolCollection.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/loader/MonolithFileLocator.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace quillmere::test
{

namespace
{

using demo::DemoSet;

/** Installs the set in the test program's own home before the first test. */
struct DemoSetEnvironment : public ::testing::Environment
{
    // A fatal failure here keeps googletest from running any of the tests, so a set that cannot be
    // installed shows up as one error and not as many failing tests.
    void SetUp() override
    {
        ASSERT_TRUE (installDemoSet (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    }
};

// The variable exists only for its initialiser, which registers the environment before main starts
// the tests. Googletest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const demoSetEnvironment = ::testing::AddGlobalTestEnvironment (new DemoSetEnvironment());

/** The largest difference between a stored tone and the synthesized one, over every channel. */
float largestDifference (juce::AudioFormatReader& reader, const DemoSet::Sample& sample)
{
    // Renders the tone afresh and compares sample by sample. The reader has to begin at the tone's
    // first sample, because reading starts at its position 0.
    const auto expected = DemoSet::renderSample (sample);
    juce::AudioBuffer<float> stored ((int) reader.numChannels, DemoSet::sampleLength);
    // An AudioBuffer is not zeroed on construction. Clearing it makes samples that the reader does
    // not deliver count as silence and not as random memory.
    stored.clear();
    reader.read (&stored, 0, DemoSet::sampleLength, 0, true, true);

    float largest = 0.0f;

    // Loops over the channels of the synthesized tone. If the reader has fewer, its last channel
    // is compared again, so a mono reader is held against every expected channel.
    for (int c = 0; c < DemoSet::numChannels; ++c)
        for (int i = 0; i < DemoSet::sampleLength; ++i)
            largest = juce::jmax (largest, std::abs (stored.getSample (juce::jmin (c, stored.getNumChannels() - 1), i)
                                                     - expected.getSample (c, i)));

    return largest;
}

/** The correlation of two tones: 1 for the same shape, near 0 for unrelated ones. */
double correlation (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Compares the first channels only. Dividing by both energies removes the loudness: doubling b
    // doubles ab and also the root, so the result stays the same. A quieter copy of a tone thus
    // still gives 1 and an inverted one -1. b must be at least as long as a, and neither may be
    // silent, since 0 / 0 is not a number.
    double ab = 0.0, aa = 0.0, bb = 0.0;

    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        const double x = a.getSample (0, i), y = b.getSample (0, i);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }

    return ab / std::sqrt (aa * bb);
}

/** Half a step of the codec's 16-bit storage, and a little rounding. */
constexpr float storageTolerance = 1.0f / 32767.0f;

} // namespace

//==============================================================================
TEST (DemoSet, EveryKeyAndVelocityHasOneSamplePerGroup)
{
    const auto map = DemoSet::createSampleMap();
    ASSERT_EQ (map.getNumChildren(), DemoSet::numSamples);
    EXPECT_EQ ((int) map["RRGroupAmount"], DemoSet::numGroups);
    EXPECT_EQ ((int) map["SaveMode"], 2);

    // Walks through every note that can be played. Velocity starts at 1 because a MIDI note-on
    // with velocity 0 means note-off.
    for (int key = 0; key < 128; ++key)
    {
        for (int velocity = 1; velocity < 128; ++velocity)
        {
            for (int group = 1; group <= DemoSet::numGroups; ++group)
            {
                // Counts the matches instead of stopping at the first, so that overlapping zones
                // fail as well as gaps.
                int matches = 0, root = -1;

                for (const auto& s : map)
                {
                    if (key >= (int) s["LoKey"] && key <= (int) s["HiKey"] && velocity >= (int) s["LoVel"]
                        && velocity <= (int) s["HiVel"] && (int) s["RRGroup"] == group)
                    {
                        ++matches;
                        root = s["Root"];
                    }
                }

                // An ASSERT, as a single wrong zone would otherwise report a failure for each of
                // its keys and velocities.
                ASSERT_EQ (matches, 1) << "key " << key << ", velocity " << velocity << ", group " << group;
                // The set's own lookup has to agree with the zones written to the map, which are
                // two separate ways to the same sample.
                EXPECT_EQ (DemoSet::findSample (key, velocity, group).root, root);

                // Between the lowest and the highest root every key plays its nearest root.
                if (key >= 36 - 6 && key <= 72 + 5)
                {
                    // Keys outside 30 to 77 are left out because they play a root however far away
                    // it is: key 127 is at least 55 semitones above the highest one.
                    EXPECT_LE (std::abs (key - root), 6) << "key " << key;
                }
            }
        }
    }
}

TEST (DemoSet, TonesTellTheirLayerAndGroupApart)
{
    // The samples of one root share the pitch and differ in timbre: none looks like another.
    for (int first = 0; first < DemoSet::numSamples; ++first)
    {
        // Starting after the first index visits each pair once and never compares a sample with
        // itself, which would give 1.
        for (int second = first + 1; second < DemoSet::numSamples; ++second)
        {
            const auto& a = DemoSet::getSamples()[(size_t) first];
            const auto& b = DemoSet::getSamples()[(size_t) second];

            // Tones of different roots already differ in pitch, so only those sharing a root have
            // to be told apart by timbre.
            if (a.root != b.root)
                continue;

            // The correlation ignores level, so two layers that differ only in loudness would give
            // 1 and fail here.
            const auto c = correlation (DemoSet::renderSample (a), DemoSet::renderSample (b));
            EXPECT_LT (c, 0.85) << a.fileName << " and " << b.fileName;
        }
    }

    // Each tone stays within its layer's peak and fades out to silence at its end.
    for (const auto& s : DemoSet::getSamples())
    {
        const auto tone = DemoSet::renderSample (s);
        EXPECT_NEAR (tone.getMagnitude (0, 0, DemoSet::sampleLength), s.layer == 0 ? 0.4f : 0.8f, 1.0e-5f) << s.fileName;
        // Exactly 0, not just quiet, so that a tone played to its end stops without a step.
        EXPECT_EQ (tone.getSample (0, DemoSet::sampleLength - 1), 0.0f) << s.fileName;
        EXPECT_LT (DemoSet::sampleLength / DemoSet::sampleRate, 1.0);
    }
}

TEST (DemoSet, TheBuiltMonolithHoldsEveryToneAtItsOffset)
{
    const juce::File monolith (QUILLMERE_DEMOSET_MONOLITH);
    ASSERT_TRUE (monolith.existsAsFile()) << monolith.getFullPathName();

    mavo::KobuLosslessAudioFormat format;
    // The stream is released because the reader takes it over; the true asks the format to delete
    // it also when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (monolith.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, DemoSet::sampleRate);
    EXPECT_EQ ((int) reader->numChannels, DemoSet::numChannels);
    // The cast comes before the multiplication, so the product is computed in 64 bits. Only a file
    // that is too short fails, since each tone is found by its offset.
    EXPECT_GE (reader->lengthInSamples, (juce::int64) DemoSet::numSamples * DemoSet::sampleLength);

    for (const auto& s : DemoSet::getSamples())
    {
        // Presents one tone as a reader that starts at 0, as largestDifference needs it. The false
        // leaves the underlying reader with its unique_ptr, because the next round uses it again.
        juce::AudioSubsectionReader section (reader.get(), s.getMonolithOffset(), DemoSet::sampleLength, false);
        EXPECT_LE (largestDifference (section, s), storageTolerance) << s.fileName;
    }
}

TEST (DemoSet, EveryBuildWritesTheSameBytes)
{
    kobu::test::TemporaryFolder folder;
    const auto first = folder.getChildFile ("first.ch1");
    const auto second = folder.getChildFile ("second.ch1");

    // Two files written in one run could still share something that changes from run to run, so
    // the first is also compared with the monolith written during the build.
    ASSERT_TRUE (DemoSet::writeMonolith (first).wasOk());
    ASSERT_TRUE (DemoSet::writeMonolith (second).wasOk());
    EXPECT_TRUE (first.hasIdenticalContentTo (second));
    EXPECT_TRUE (first.hasIdenticalContentTo (juce::File (QUILLMERE_DEMOSET_MONOLITH)));

    // The pool is built twice in memory; anything that varies between two calls, such as a time
    // stamp, would make the blocks differ.
    juce::MemoryBlock poolA, poolB;
    ASSERT_TRUE (DemoSet::createSampleMapPool (poolA).wasOk());
    ASSERT_TRUE (DemoSet::createSampleMapPool (poolB).wasOk());
    EXPECT_EQ (poolA, poolB);
}

TEST (DemoSet, InstallingReplacesOnlyADifferentCopy)
{
    kobu::test::TemporaryFolder folder;
    const auto samples = folder.getChildFile ("a/b/Samples");
    const juce::File monolith (QUILLMERE_DEMOSET_MONOLITH);
    const auto installed = samples.getChildFile (DemoSet::monolithFileName);

    // Into a folder that does not exist yet.
    ASSERT_TRUE (DemoSet::installMonolith (monolith, samples).wasOk());
    EXPECT_TRUE (installed.hasIdenticalContentTo (monolith));

    // A damaged copy is replaced; nothing else is left behind.
    ASSERT_TRUE (installed.replaceWithText ("damaged"));
    ASSERT_TRUE (DemoSet::installMonolith (monolith, samples).wasOk());
    EXPECT_TRUE (installed.hasIdenticalContentTo (monolith));
    // The search counts files and folders alike, so a temporary or backup file beside the monolith
    // would make it 2.
    EXPECT_EQ (samples.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A missing source is an error that names it.
    const auto missing = folder.getChildFile ("none.ch1");
    // The copy installed above is still in place, so this also shows that an existing copy does
    // not hide a missing source.
    const auto r = DemoSet::installMonolith (missing, samples);
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains (missing.getFullPathName())) << r.getErrorMessage();
}

//==============================================================================
/** An instance of the product made from its embedded data, in the test program's home (where
    the demo set is installed), with a sampler of its own beside the module tree.
*/
class DemoSetInProduct : public ::testing::Test
{
protected:
    // Between the reset and the release, p and instance both point at the same object. The check
    // stands between them on purpose: if the cast fails, instance is null and p still deletes the
    // processor. After it, p must let go, or the object would be deleted twice.
    void SetUp() override
    {
        std::unique_ptr<juce::AudioProcessor> p (kobu::createPluginFromEmbeddedData());
        instance.reset (dynamic_cast<kobu::FrontendProcessor*> (p.get()));
        ASSERT_NE (instance, nullptr);
        p.release();
    }

    // The order matters: the sampler was built on the instance and has to go first. The message
    // loop then runs while the instance still exists, so that calls queued until then can finish
    // before it is deleted.
    void TearDown() override
    {
        sampler.reset();
        kobu::test::runMessageLoopFor (50);
        instance.reset();
    }

    // The pool belongs to the instance, so the reference is valid only until TearDown.
    kobu::SampleMapPool& getPool()
    {
        return instance->getSampleManager().getProjectHandler()->getPoolCollection()->getSampleMapPool();
    }

    kobu::PoolHelpers::Reference getReference()
    {
        return { instance.get(), DemoSet::poolReference, kobu::FileHandlerBase::SampleMaps };
    }

    std::unique_ptr<kobu::FrontendProcessor> instance;
    // Declared after the instance and therefore destroyed before it, even without TearDown.
    std::unique_ptr<kobu::ModulatorSampler> sampler;
};

TEST_F (DemoSetInProduct, TheEmbeddedPoolHoldsTheSetsMap)
{
    const auto ref = getReference();
    // The reference must resolve to the data embedded in the product, not to a file on disk, or
    // the next check would say nothing about the embedded pool.
    EXPECT_EQ (ref.getMode(), kobu::PoolHelpers::Reference::EmbeddedItem);

    auto handle = getPool().loadFromReference (ref, kobu::CacheWeak);
    ASSERT_NE (handle.getData(), nullptr);
    // Compares the trees by content; the two are separate objects.
    EXPECT_TRUE (handle.getData()->isEquivalentTo (DemoSet::createSampleMap()));
}

TEST_F (DemoSetInProduct, ASamplerPlaysTheEmbeddedMapFromTheInstalledMonolith)
{
    // The product found its samples: it processes audio and shows no overlay about them.
    EXPECT_FALSE (instance->isSuspended());

    // Kept in the fixture and not in a local variable, so that TearDown destroys it before the
    // instance even when an ASSERT leaves the test early.
    sampler = std::make_unique<kobu::ModulatorSampler> (instance.get(), "Demo", 8);
    sampler->loadSampleMap (getReference());

    // The sample map tells its listeners about a load through the message loop, so the sounds are
    // examined only once nothing is pending.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the sample map's news to be delivered",
                                                  [this] { return ! sampler->getSampleMap()->getNotifier().hasPendingChanges(); }));

    const int overlay = instance->getCurrentOverlayState();
    EXPECT_NE (overlay, (int) kobu::OverlayMessageBroadcaster::SamplesNotFound) << instance->getCurrentOverlayMessage();
    EXPECT_NE (overlay, (int) kobu::OverlayMessageBroadcaster::CustomErrorMessage) << instance->getCurrentOverlayMessage();

    // An ASSERT, because the loop below fetches sounds by the index of each expected sample.
    ASSERT_EQ (sampler->getNumSamplerSounds(), DemoSet::numSamples);
    EXPECT_EQ (sampler->getRRGroupAmount(), DemoSet::numGroups);
    ASSERT_NE (sampler->getSampleMap()->getMonolith(), nullptr);

    using namespace kobu::SamplePropertyIds;

    for (const auto& expected : DemoSet::getSamples())
    {
        auto* sound = sampler->getSamplerSound (expected.index);
        ASSERT_NE (sound, nullptr);
        SCOPED_TRACE (expected.fileName);

        EXPECT_EQ (sound->getRootNote(), expected.root);
        // The end of a juce::Range is exclusive, hence the + 1: a zone from key 36 to 41 is the
        // range 36 to 42.
        EXPECT_EQ (sound->getNoteRange(), juce::Range<int> (expected.loKey, expected.hiKey + 1));
        EXPECT_EQ ((int) sound->getSampleProperty (LoVel), expected.loVel);
        EXPECT_EQ ((int) sound->getSampleProperty (HiVel), expected.hiVel);
        EXPECT_EQ ((int) sound->getSampleProperty (RRGroup), expected.group);
        EXPECT_TRUE (sound->appliesToNote (expected.root));
        EXPECT_TRUE (sound->appliesToVelocity (expected.hiVel));
        // The opposite extreme must not sound: the lower layer is tried with 127, the other with
        // 1.
        EXPECT_FALSE (sound->appliesToVelocity (expected.layer == 0 ? 127 : 1));
        EXPECT_TRUE (sound->allFilesExist());

        // The sound reads its own tone out of the installed monolith.
        auto* streaming = sound->getReferenceToSound();
        ASSERT_NE (streaming, nullptr);
        EXPECT_FALSE (streaming->isMissing());
        EXPECT_EQ (streaming->getSampleLength(), DemoSet::sampleLength);

        ASSERT_NE (sound->getMonolith(), nullptr);
        // Reads through the product's own locator by sample index, so a wrong offset in the loaded
        // map shows up as another tone's audio.
        auto reader = kobu::MonolithFileLocator::createMonolithSubsectionReader ({}, *sound->getMonolith(), expected.index, 0, 0x7fffffff);
        ASSERT_NE (reader, nullptr);
        EXPECT_LE (largestDifference (*reader, expected), storageTolerance);
    }
}

TEST_F (DemoSetInProduct, TwoOpenInstancesShareEachTonesPreloadAndEachToneHasItsOwn)
{
    // p keeps the ownership and second only borrows it. The fixture's instance stays open, so two
    // exist at the same time.
    std::unique_ptr<juce::AudioProcessor> p (kobu::createPluginFromEmbeddedData());
    auto* second = dynamic_cast<kobu::FrontendProcessor*> (p.get());
    ASSERT_NE (second, nullptr);

    // Looks for the sampler in the product's own module tree, unlike the previous test, which adds
    // one. The result is null if the id is missing or belongs to another type.
    const auto findSampler = [] (kobu::FrontendProcessor& fp)
    {
        return dynamic_cast<kobu::ModulatorSampler*> (kobu::ProcessorHelpers::getFirstProcessorWithId (fp.getMainSynthChain(), "Sampler"));
    };

    auto* a = findSampler (*instance);
    auto* b = findSampler (*second);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // Both instances load their maps on their own, and the loop below uses the sounds without
    // checking them for null, so both counts have to be complete first.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("both maps to be loaded", [a, b]
    {
        return a->getNumSamplerSounds() == DemoSet::numSamples && b->getNumSamplerSounds() == DemoSet::numSamples;
    }));

    // Collects addresses, not contents: two tones with equal audio in separate buffers count as
    // different.
    std::set<const mavo::MavoSampleBuffer*> preloads;

    for (int i = 0; i < DemoSet::numSamples; ++i)
    {
        SCOPED_TRACE (i);
        auto* mine = a->getSamplerSound (i)->getReferenceToSound();
        auto* theirs = b->getSamplerSound (i)->getReferenceToSound();
        ASSERT_NE (mine, nullptr);
        ASSERT_NE (theirs, nullptr);
        ASSERT_GT (mine->getPreloadBuffer().getNumSamples(), 0);

        EXPECT_TRUE (mine->isPreloadShared());
        // The same address in both instances means one buffer in memory, not two equal copies.
        EXPECT_EQ (&mine->getPreloadBuffer(), &theirs->getPreloadBuffer());
        // insert reports false in second when the address is already there, which means that an
        // earlier tone uses the same buffer.
        EXPECT_TRUE (preloads.insert (&mine->getPreloadBuffer()).second) << "a tone got another tone's preload";
    }

    // The second instance goes while the first is still open, and b with its sounds must not be
    // used after this. The message loop then handles what the removal has queued before TearDown
    // begins.
    p.reset();
    kobu::test::runMessageLoopFor (50);
}

} // namespace quillmere::test
