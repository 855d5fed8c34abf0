// Audio-file data objects loading through the pools: the right handler's pool, the loop and
// rate of the file, and the folder a file browser opens in.

#include "PoolTestHelpers.h"

#include "core/modulation/AudioSampleProcessor.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "resources/pools/PooledAudioFileDataProvider.h"

namespace kobu::test
{

class PooledAudioFileTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();
        provider = new PooledAudioFileDataProvider (mc.get());
    }

    void TearDown() override
    {
        provider = nullptr;
        mc.reset();
        ProductFolderTest::TearDown();
    }

    TemporaryFolder temp;
    std::unique_ptr<PoolTestController> mc;
    juce::ReferenceCountedObjectPtr<PooledAudioFileDataProvider> provider;
};

TEST_F (PooledAudioFileTest, AWavLoopBecomesTheLoopRangeOfTheData)
{
    struct Case
    {
        const char* name;
        juce::StringPairArray metadata;
        juce::Range<int> loop;
    };

    const Case cases[] =
    {
        { "loop from 100 to 199", createWavLoopMetadata (100, 199), { 100, 200 } },
        { "no loop",              {},                               {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto f = temp.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + ".wav");
        writeWavFile (f, 2, 1000, 48000.0, c.metadata);

        auto result = provider->loadFile (f.getFullPathName());

        ASSERT_TRUE (result.ok);
        EXPECT_EQ (result.reference, f.getFullPathName());
        EXPECT_EQ (result.sampleRate, 48000.0);
        EXPECT_EQ (result.loopRange, c.loop);
        EXPECT_EQ (result.buffer.getNumChannels(), 2);
        EXPECT_EQ (result.buffer.getNumSamples(), 1000);
    }

    // Weakly cached: nothing stays in the pool once the data was copied out.
    EXPECT_EQ (mc->getProjectPools().getAudioSampleBufferPool().getNumLoadedFiles(), 0);

    EXPECT_FALSE (provider->loadFile (temp.getChildFile ("missing.wav").getFullPathName()).ok);
}

TEST_F (PooledAudioFileTest, ExpansionReferencesLoadFromTheExpansionAndSetTheBrowserFolder)
{
    auto root = mc->getExpansionHandler()->getExpansionFolder().getChildFile ("Drums");
    root.createDirectory();
    root.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Drums\"/>");

    mc->getExpansions().setExpansionType<Expansion>();
    ASSERT_TRUE (mc->getExpansions().scanForNewExpansions());

    // Before any load: the project's audio-files folder.
    EXPECT_EQ (provider->getRootDirectory(), FrontendHandler::getAudioFilesFolder());

    writeWavFile (root.getChildFile ("AudioFiles/kick.wav"), 1, 200, 44100.0);
    auto result = provider->loadFile ("{EXP::Drums}kick.wav");

    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.buffer.getNumSamples(), 200);
    EXPECT_EQ (provider->parseFileReference ("{EXP::Drums}kick.wav"), root.getChildFile ("AudioFiles/kick.wav"));
    EXPECT_EQ (provider->getRootDirectory(), root.getChildFile ("AudioFiles"));

    // An empty text loads nothing and changes nothing.
    EXPECT_FALSE (provider->loadFile ({}).ok);
    EXPECT_EQ (provider->getRootDirectory(), root.getChildFile ("AudioFiles"));
    EXPECT_EQ (provider->parseFileReference ({}), juce::File());

    // A folder of the user's choice wins while it exists.
    provider->setRootDirectory (temp.getFolder());
    EXPECT_EQ (provider->getRootDirectory(), temp.getFolder());
    provider->setRootDirectory (temp.getChildFile ("gone"));
    EXPECT_EQ (provider->getRootDirectory(), root.getChildFile ("AudioFiles"));
}

TEST_F (PooledAudioFileTest, AModuleLoadsItsFileAgainWhenThePoolReloadsItAndKeepsItsRange)
{
    auto& pool = mc->getProjectPools().getAudioSampleBufferPool();
    auto module = std::make_unique<AudioSampleProcessor> (mc.get());
    EXPECT_EQ (module->getAudioFilePool(), &pool) << "the project's pool without expansions";

    auto f = temp.getChildFile ("loop.wav");
    writeWavFile (f, 2, 1000, 44100.0);

    auto& file = *module->getAudioFileSlot();
    ASSERT_TRUE (file.fromBase64String (f.getFullPathName()));
    file.setRange ({ 100, 600 });
    file.setLoopRange ({ 200, 400 });
    EXPECT_EQ (file.getBuffer().getNumSamples(), 1000);

    // Someone holds the entry and reloads it after the file grew.
    const PoolHelpers::Reference ref (mc.get(), f.getFullPathName(), FileHandlerBase::AudioFiles);
    auto held = pool.loadFromReference (ref, CacheStrong);
    writeWavFile (f, 2, 3000, 44100.0);
    pool.loadFromReference (ref, ReloadStrong);

    EXPECT_EQ (file.getBuffer().getNumSamples(), 3000) << "loaded again";
    EXPECT_EQ (file.getCurrentRange(), juce::Range<int> (100, 600));
    EXPECT_EQ (file.getLoopRange(), juce::Range<int> (200, 400));

    // Another file's reload leaves the module alone.
    auto other = temp.getChildFile ("other.wav");
    writeWavFile (other, 1, 500, 44100.0);
    const PoolHelpers::Reference otherRef (mc.get(), other.getFullPathName(), FileHandlerBase::AudioFiles);
    auto heldOther = pool.loadFromReference (otherRef, CacheStrong);
    pool.loadFromReference (otherRef, ReloadStrong);
    EXPECT_EQ (file.getBuffer().getNumSamples(), 3000);

    // The module leaves the pool's listeners when it goes; the pool may go first as well.
    module.reset();
    pool.loadFromReference (ref, ReloadStrong);
}

TEST_F (PooledAudioFileTest, AModuleLoadsAFileOnceAndKeepsTheReferenceOfOneThatIsMissing)
{
    struct Events : public ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
        {
            if (type == ComplexDataUIUpdaterBase::EventType::ContentReplaced)
                ++replaced;
        }

        int replaced = 0;
    } events;

    auto module = std::make_unique<AudioSampleProcessor> (mc.get());
    auto& file = *module->getAudioFileSlot();
    file.addEventListener (&events);

    auto f = temp.getChildFile ("hit.wav");
    writeWavFile (f, 2, 1000, 44100.0);

    ASSERT_TRUE (file.fromBase64String (f.getFullPathName()));
    EXPECT_EQ (events.replaced, 1);

    // The same file again: not loaded again, nobody told.
    EXPECT_FALSE (file.fromBase64String (f.getFullPathName()));
    EXPECT_EQ (events.replaced, 1);

    // A file that is gone: the module plays nothing and keeps its name in its state.
    const auto missing = temp.getChildFile ("gone.wav").getFullPathName();
    EXPECT_FALSE (file.fromBase64String (missing));
    EXPECT_EQ (events.replaced, 2);
    EXPECT_EQ (file.getBuffer().getNumSamples(), 0);

    juce::ValueTree stored ("AudioFile");
    module->saveAudioFileState (stored);
    EXPECT_EQ (stored["FileName"].toString(), missing);

    // Once the file is there, a new module restored from that state loads it.
    writeWavFile (temp.getChildFile ("gone.wav"), 1, 300, 44100.0);
    file.removeEventListener (&events);
    module = std::make_unique<AudioSampleProcessor> (mc.get());
    module->restoreAudioFileState (stored);
    EXPECT_EQ (module->getAudioFileSlot()->getBuffer().getNumSamples(), 300);
}

} // namespace kobu::test
