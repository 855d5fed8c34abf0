// Creation of plug-in instances from the product's embedded data: the user presets written on
// the first run only, a preset folder that cannot be made, a damaged module tree and settings
// that fail to load.

#include "support/DemoSetInstall.h"

#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/zstd/ZCompressor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace kobu::test
{

/** Points HOME to a fresh folder for the lifetime of the fixture, so that the product's data
    folder (below HOME's ".config") starts out missing.
*/
class PluginCreationFromData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
        source = PluginCreationSource::fromEmbeddedData();
    }

    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    std::unique_ptr<FrontendProcessor> create()
    {
        std::unique_ptr<juce::AudioProcessor> p (createPluginFromSource (source));
        auto* fp = dynamic_cast<FrontendProcessor*> (p.get());
        EXPECT_NE (fp, nullptr);
        p.release();
        return std::unique_ptr<FrontendProcessor> (fp);
    }

    /** Gives the item these bytes instead of the embedded ones. */
    void replaceItem (EmbeddedData::Item item, const juce::MemoryBlock& bytes)
    {
        auto kept = std::make_shared<juce::MemoryBlock> (bytes);
        auto previous = source.getItem;

        source.getItem = [item, kept, previous] (EmbeddedData::Item i)
        {
            if (i == item)
                return EmbeddedData::Blob { kept->getData(), kept->getSize() };

            return previous (i);
        };
    }

    /** Embeds a user preset tree with one preset and one folder holding another preset. */
    void embedUserPresets()
    {
        auto makePreset = [] (const juce::String& name)
        {
            juce::ValueTree entry ("PresetFile");
            entry.setProperty ("FileName", name, nullptr);
            juce::ValueTree preset ("Preset");
            preset.setProperty ("Version", "1.0.0", nullptr);
            preset.addChild (juce::ValueTree ("Content"), -1, nullptr);
            entry.addChild (preset, -1, nullptr);
            return entry;
        };

        juce::ValueTree presets ("UserPresets");
        presets.addChild (makePreset ("Init"), -1, nullptr);

        juce::ValueTree bank ("DirectoryEntry");
        bank.setProperty ("FileName", "Bank", nullptr);
        bank.setProperty ("isDirectory", true, nullptr);
        bank.addChild (makePreset ("Pad"), -1, nullptr);
        presets.addChild (bank, -1, nullptr);

        juce::MemoryBlock bytes;
        zstd::ZCompressor<UserPresetDictionaryProvider> compressor;
        ASSERT_TRUE (compressor.compress (presets, bytes).wasOk());
        replaceItem (EmbeddedData::Item::userPresets, bytes);
    }

    juce::File getPresetFolder() const
    {
        return FrontendHandler::getAppDataDirectory().getChildFile ("User Presets");
    }

    TemporaryFolder home;
    juce::String previousHome;
    PluginCreationSource source;
};

TEST_F (PluginCreationFromData, DataFolderLiesBelowHome)
{
    EXPECT_TRUE (FrontendHandler::getAppDataDirectory().isAChildOf (home.getFolder()));
    EXPECT_TRUE (FrontendHandler::getUserPresetDirectory().isAChildOf (home.getFolder()));
}

TEST_F (PluginCreationFromData, FirstInstanceWritesTheEmbeddedPresetsAndLaterOnesWriteNothing)
{
    embedUserPresets();
    const auto folder = getPresetFolder();
    ASSERT_FALSE (folder.exists());

    {
        auto first = create();
        ASSERT_NE (first, nullptr);
    }

    ASSERT_TRUE (folder.isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Init.preset").existsAsFile());
    ASSERT_TRUE (folder.getChildFile ("Bank/Pad.preset").existsAsFile());

    auto xml = juce::XmlDocument::parse (folder.getChildFile ("Bank/Pad.preset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Preset"));

    // The user deletes and edits presets: a later instance must not bring them back.
    folder.getChildFile ("Init.preset").deleteFile();
    folder.getChildFile ("Bank/Pad.preset").replaceWithText ("edited");

    {
        auto second = create();
        ASSERT_NE (second, nullptr);
    }

    EXPECT_FALSE (folder.getChildFile ("Init.preset").exists());
    EXPECT_EQ (folder.getChildFile ("Bank/Pad.preset").loadFileAsString(), "edited");
}

TEST_F (PluginCreationFromData, AnExistingEmptyFolderIsLeftEmpty)
{
    embedUserPresets();
    const auto folder = getPresetFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PluginCreationFromData, APlainFileNamedLikeThePresetFolderDoesNotStopCreation)
{
    embedUserPresets();
    const auto file = getPresetFolder();
    ASSERT_TRUE (file.replaceWithText ("not a folder"));

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_NE (instance->getRootChain(), nullptr);

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString(), "not a folder");
}

TEST_F (PluginCreationFromData, LaterInstancesGetTheModuleTreeAndFilesTheEmbeddedBytesExpandTo)
{
    struct Case
    {
        const char* name;
        std::function<juce::ValueTree()> expandNow;
        std::function<juce::ValueTree (const PluginCreationSource&)> expandForCreation;
    };

    const std::vector<Case> cases {
        { "module tree", []
          {
              juce::ValueTree tree;
              zstd::ZCompressor<PresetDictionaryProvider> compressor;
              compressor.expand (EmbeddedData::get (EmbeddedData::Item::presetTree).toMemoryBlock(), tree);
              return tree;
          }, expandModuleTree },
        { "external files", []
          {
              juce::ValueTree tree;
              zstd::ZCompressor<JavascriptDictionaryProvider> compressor;
              compressor.expand (EmbeddedData::get (EmbeddedData::Item::externalFiles).toMemoryBlock(), tree);
              return tree;
          }, expandExternalFiles },
    };

    // Two instances made and gone before, each restoring, compiling and changing its own tree.
    for (int i = 0; i < 2; ++i)
    {
        auto instance = create();
        ASSERT_NE (instance, nullptr);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = c.expandNow();
        ASSERT_TRUE (expected.isValid());

        auto first = c.expandForCreation (source);
        auto second = c.expandForCreation (source);
        EXPECT_TRUE (first.isEquivalentTo (expected));
        EXPECT_EQ (second.toXmlString(), expected.toXmlString());

        // Each is a tree of its own.
        first.removeAllChildren (nullptr);
        first.removeAllProperties (nullptr);
        EXPECT_EQ (c.expandForCreation (source).toXmlString(), expected.toXmlString());
    }
}

TEST_F (PluginCreationFromData, DamagedEmbeddedItemsStillGiveAnInstance)
{
    struct Case { const char* name; EmbeddedData::Item item; juce::MemoryBlock bytes; };

    juce::MemoryBlock garbage;
    juce::Random random (42);

    for (int i = 0; i < 500; ++i)
    {
        const auto byte = (uint8_t) random.nextInt (256);
        garbage.append (&byte, 1);
    }

    // A valid frame header cut off after its first bytes.
    auto cutOff = juce::MemoryBlock (EmbeddedData::get (EmbeddedData::Item::presetTree).toMemoryBlock());
    cutOff.setSize (juce::jmin ((size_t) 12, cutOff.getSize()));

    const std::vector<Case> cases {
        { "garbage module tree",     EmbeddedData::Item::presetTree,    garbage },
        { "cut-off module tree",     EmbeddedData::Item::presetTree,    cutOff },
        { "empty module tree",       EmbeddedData::Item::presetTree,    {} },
        { "garbage external files",  EmbeddedData::Item::externalFiles, garbage },
        { "garbage user presets",    EmbeddedData::Item::userPresets,   garbage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        source = PluginCreationSource::fromEmbeddedData();
        replaceItem (c.item, c.bytes);

        // Each case starts without a preset folder (an instance with readable presets writes
        // the product's presets into a new one).
        getPresetFolder().deleteRecursively();

        auto instance = create();
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (instance->getRootChain(), nullptr);

        // The instance renders a block without harm.
        instance->prepareToPlay (44100.0, 512);
        juce::AudioSampleBuffer buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        instance->releaseResources();

        // Damaged user presets create the folder but write nothing into it.
        if (c.item == EmbeddedData::Item::userPresets)
        {
            EXPECT_TRUE (getPresetFolder().isDirectory());
            EXPECT_EQ (getPresetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        }
    }
}

TEST_F (PluginCreationFromData, ATextThrownWhileLoadingTheSettingsIsShownAsCriticalOverlay)
{
    source.restoreSettings = [] (MainController*, bool) { throw juce::String ("The settings file is damaged"); };

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getCurrentOverlayState(), (int) OverlayMessageBroadcaster::CriticalCustomErrorMessage);
    EXPECT_EQ (instance->getCurrentOverlayMessage(), "The settings file is damaged");
}

TEST_F (PluginCreationFromData, TheSamplesAreCheckedFromTheFirstStartAndPreloadingWaitsForThem)
{
    // The skip-preloading flag as the constructor leaves it, read when creation goes on with
    // the settings.
    std::vector<bool> skippingAfterConstruction;
    const auto restoreSettings = source.restoreSettings;

    source.restoreSettings = [&skippingAfterConstruction, restoreSettings] (MainController* mc, bool check)
    {
        skippingAfterConstruction.push_back (mc->getSampleManager().isPreloadPending());
        restoreSettings (mc, check);
    };

    const auto settingsFile = FrontendHandler::getAppDataDirectory().getChildFile ("GeneralSettings.xml");

    // The product's sample map plays from the demo set's monolith: missing until it is
    // installed in the sample folder (processing suspended, the overlay naming what is
    // missing, preloading held back), found then. The first start has no settings file and
    // checks the samples as well; the settings file that the instance leaves says what the
    // check found. The sampler's own look-up makes the sample folder, so the monolith is what
    // is missing.
    const auto folder = quillmere::test::getSampleFolderInHome (home.getFolder());
    const auto monolith = folder.getChildFile (quillmere::demo::DemoSet::monolithFileName);

    const struct { const char* name; bool withSettings, makeFolder, install; } cases[] = {
        { "first start",          false, false, false },
        { "no sample folder",     true,  false, false },
        { "empty sample folder",  true,  true,  false },
        { "installed",            true,  true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.makeFolder)
        {
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        if (c.install)
        {
            ASSERT_TRUE (quillmere::test::installDemoSet (home.getFolder()));
        }

        if (c.withSettings)
        {
            ASSERT_TRUE (settingsFile.replaceWithText ("<GLOBAL_SETTINGS DISK_MODE=\"0\" SCALE_FACTOR=\"1.0\" VOICE_AMOUNT_MULTIPLIER=\"2\" "
                                                       "MIDI_CHANNELS=\"1\" SAMPLES_FOUND=\"0\" OPEN_GL=\"0\"/>"));
        }
        else
        {
            ASSERT_FALSE (settingsFile.exists());
        }

        skippingAfterConstruction.clear();

        {
            auto instance = create();
            ASSERT_NE (instance, nullptr);
            EXPECT_EQ (skippingAfterConstruction, std::vector<bool> { true }) << "the constructor leaves preloading held back";
            EXPECT_EQ (instance->isSuspended(), ! c.install);
            EXPECT_EQ (instance->getSampleManager().isPreloadPending(), ! c.install) << "preloading waits until the samples are found";

            if (c.install)
            {
                EXPECT_NE (instance->getCurrentOverlayState(), (int) OverlayMessageBroadcaster::SamplesNotFound);
            }
            else
            {
                EXPECT_EQ (instance->getCurrentOverlayState(), (int) OverlayMessageBroadcaster::SamplesNotFound);
                EXPECT_TRUE (instance->getCurrentOverlayMessage().contains (monolith.getFullPathName())) << instance->getCurrentOverlayMessage();
            }
        }

        const auto written = juce::XmlDocument::parse (settingsFile);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getStringAttribute ("SAMPLES_FOUND"), c.install ? "1" : "0");
    }
}

//==============================================================================
TEST_F (PluginCreationFromData, ADamagedModuleTreeRestoresTheRootChainFromAnEmptyTree)
{
    juce::MemoryBlock garbage;
    juce::Random random (7);

    for (int i = 0; i < 200; ++i)
    {
        const auto byte = (uint8_t) random.nextInt (256);
        garbage.append (&byte, 1);
    }

    replaceItem (EmbeddedData::Item::presetTree, garbage);
    auto instance = create();
    ASSERT_NE (instance, nullptr);

    // An empty tree holds no gain: the root chain's reads 0, where a chain as it is made has
    // a gain of 0.25.
    auto* root = instance->getRootChain();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getAttribute (ModulatorSynth::Gain), 0.0f);
    EXPECT_EQ (root->getHandler()->getNumProcessors(), 0);
}

} // namespace kobu::test
