// The product's file handler: its folders on this machine and the node networks that it
// stores or has compiled in.

#include "PoolTestHelpers.h"

#include "nodegraph/dll/StaticLibraryHostFactory.h"

#include <thread>

namespace kobu::test
{

/** A factory of compiled networks with the product's nine ids, counting its instances. */
struct NineNetworkFactory : public vantra::dll::StaticLibraryHostFactory
{
    // The ids have an initialiser at their declaration, so they are filled before this body runs,
    // although they are declared below it.
    NineNetworkFactory()
    {
        ++numLive;

        for (const auto& id : ids)
        {
            Item item;
            item.id = id;
            addItem (std::move (item));
        }
    }

    ~NineNetworkFactory() override  { --numLive; }

    const juce::StringArray ids { "Chorus", "Delay", "Filter", "Gate", "Reverb", "Saturation", "Tone", "Width", "Wobble" };

    // Shared by all instances. A lookup that kept its factory, or leaked it, would leave this
    // above zero.
    static inline int numLive = 0;
};

class FrontendHandlerTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        // The creator is static state of FrontendHandler and outlives a test, which is why
        // TearDown puts the product's own one back.
        FrontendHandler::setNetworkFactoryCreator ([] { return std::make_unique<NineNetworkFactory>(); });
    }

    void TearDown() override
    {
        FrontendHandler::setNetworkFactoryCreator (FrontendHandler::getProductNetworkFactoryCreator());
        ProductFolderTest::TearDown();
    }

    // The marker tells which tree a lookup returned. An empty id leaves the property out
    // altogether; reading it then gives an empty text, so a lookup for "" can match such a tree.
    static juce::ValueTree network (const juce::String& id, const juce::String& marker)
    {
        juce::ValueTree n ("Network");

        if (id.isNotEmpty())
            n.setProperty ("ID", id, nullptr);

        n.setProperty ("Marker", marker, nullptr);
        return n;
    }

    // A plain member, so it is built before SetUp runs and destroyed only after TearDown.
    PoolTestController mc;
};

TEST_F (FrontendHandlerTest, TheProductsFoldersLiveInTheApplicationDataFolder)
{
    auto appData = FrontendHandler::getAppDataDirectory();

    EXPECT_TRUE (appData.isDirectory());
    EXPECT_EQ (appData.getFileName(), KOBU_PRODUCT_NAME);
    EXPECT_EQ (appData.getParentDirectory(), getCompanyDataFolder());
    EXPECT_EQ (appData.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

    auto& handler = mc.getProject();
    EXPECT_EQ (handler.getRootFolder(), appData);
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::UserPresets), appData.getChildFile ("User Presets"));
    // The product keeps no image folder on disk, so the answer is empty, whereas AudioFiles is a
    // real folder and exists already.
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Images), juce::File());
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::AudioFiles), appData.getChildFile ("AudioFiles"));
    EXPECT_TRUE (appData.getChildFile ("AudioFiles").isDirectory());
    EXPECT_EQ (handler.getSubDirectoryIds().size(), 13);
    // The product's default user-preset text, which tells the default-preset manager that the
    // product may have a default preset.
    EXPECT_EQ (handler.getDefaultPresetText(), juce::String ("Choose A Preset"));
}

TEST_F (FrontendHandlerTest, TheUserPresetFolderFollowsItsRedirectOnlyToAnExistingFolder)
{
    TemporaryFolder temp;
    auto presets = FrontendHandler::getAppDataDirectory().getChildFile ("User Presets");
    presets.createDirectory();
    auto link = presets.getChildFile ("LinkOSX");

    struct Case { juce::String linkText; juce::File expected; };

    // Only the absolute path to an existing folder is followed. A missing folder and a relative
    // path both fall back to the preset folder itself, without an error.
    const Case cases[] =
    {
        { temp.getFolder().getFullPathName(),                          temp.getFolder() },
        { temp.getChildFile ("missing").getFullPathName(),             presets },
        { "relative/folder",                                           presets },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.linkText);
        // The link is rewritten for each case and the next call must see it, so this folder may
        // not be remembered between calls.
        link.replaceWithText (c.linkText);
        EXPECT_EQ (FrontendHandler::getUserPresetDirectory(), c.expected);
    }

    link.deleteFile();
    EXPECT_EQ (FrontendHandler::getUserPresetDirectory(), presets);
}

TEST_F (FrontendHandlerTest, ASampleFolderScopeReadsTheRedirectOnceAndOnlyOnItsOwnThread)
{
    TemporaryFolder first, second;
    auto link = FrontendHandler::getAppDataDirectory().getChildFile (FileHandlerBase::linkFileName);
    // The link cannot be written before its folder exists.
    FrontendHandler::getAppDataDirectory().createDirectory();

    link.replaceWithText (first.getFolder().getFullPathName());
    EXPECT_EQ (FrontendHandler::getSampleFolder(), first.getFolder());

    {
        const FrontendHandler::ScopedSampleFolder scope;
        EXPECT_EQ (FrontendHandler::getSampleFolder(), first.getFolder());

        // Written by someone else meanwhile: the scope keeps the folder it found.
        link.replaceWithText (second.getFolder().getFullPathName());

        {
            // An inner scope must neither read the link again nor, when it ends, drop the folder
            // that the outer one holds.
            const FrontendHandler::ScopedSampleFolder nested;
            EXPECT_EQ (FrontendHandler::getSampleFolder(), first.getFolder());
        }

        EXPECT_EQ (FrontendHandler::getSampleFolder(), first.getFolder());

        // Another thread reads the file.
        juce::File seenElsewhere;
        // Joined at once, so the result is complete before it is compared. The new thread has no
        // scope of its own and sees the second folder, while this thread still gets the first.
        std::thread ([&seenElsewhere] { seenElsewhere = FrontendHandler::getSampleFolder(); }).join();
        EXPECT_EQ (seenElsewhere, second.getFolder());

        // A folder set on this thread is read at the next question.
        FrontendHandler::setSampleFolder (first.getFolder());
        EXPECT_EQ (FrontendHandler::getSampleFolder(), first.getFolder());
        // Changes the file behind the scope's back once more. The first folder is still returned,
        // so the scope holds on to what it read after setSampleFolder.
        link.replaceWithText (second.getFolder().getFullPathName());
        EXPECT_EQ (FrontendHandler::getSampleFolder(), first.getFolder());
    }

    // After the scope the file is read again.
    EXPECT_EQ (FrontendHandler::getSampleFolder(), second.getFolder());

    {
        // A new scope starts from the file and not from what the earlier scope held.
        const FrontendHandler::ScopedSampleFolder scope;
        EXPECT_EQ (FrontendHandler::getSampleFolder(), second.getFolder());
    }
}

TEST_F (FrontendHandlerTest, StoredNetworksComeFirstCompiledOnesGetAChainTree)
{
    juce::ValueTree networks ("Networks");
    // "Delay" is also one of the factory's nine ids, so this entry decides which source wins,
    // while "Custom" exists only here.
    networks.appendChild (network ("Delay", "stored"), nullptr);
    networks.appendChild (network ("Custom", "stored"), nullptr);
    networks.appendChild (network ("", "first without id"), nullptr);
    networks.appendChild (network ("", "second without id"), nullptr);
    mc.getProject().setNetworks (networks);

    auto& handler = mc.getProject();

    // Stored, also when a compiled network has the same id: the stored tree itself.
    EXPECT_EQ (handler.getEmbeddedNetwork ("Delay"), networks.getChild (0));
    EXPECT_EQ (handler.getEmbeddedNetwork ("Custom")["Marker"].toString(), "stored");
    EXPECT_EQ (handler.getEmbeddedNetwork ("")["Marker"].toString(), "first without id");

    // Compiled only: a new network whose one node is a chain with the network's id.
    auto reverb = handler.getEmbeddedNetwork ("Reverb");
    EXPECT_EQ (reverb.getType().toString(), "Network");
    EXPECT_EQ (reverb["ID"].toString(), "Reverb");
    ASSERT_EQ (reverb.getNumChildren(), 1);
    EXPECT_EQ (reverb.getChild (0).getType().toString(), "Node");
    EXPECT_EQ (reverb.getChild (0)["FactoryPath"].toString(), "container.chain");
    EXPECT_EQ (reverb.getChild (0)["ID"].toString(), "Reverb");
    // The order of the properties counts too: FactoryPath comes before the ID.
    EXPECT_EQ (reverb.getChild (0).getPropertyName (0).toString(), "FactoryPath");

    // Neither: nothing. Every factory made for a lookup is gone again.
    EXPECT_FALSE (handler.getEmbeddedNetwork ("reverb").isValid());
    EXPECT_FALSE (handler.getEmbeddedNetwork ("Unknown").isValid());
    EXPECT_EQ (NineNetworkFactory::numLive, 0);

    // Without a factory only the stored networks are known.
    FrontendHandler::setNetworkFactoryCreator (nullptr);
    EXPECT_FALSE (handler.getEmbeddedNetwork ("Reverb").isValid());
}

TEST_F (FrontendHandlerTest, ExpansionsAskTheProjectForNetworks)
{
    TemporaryFolder temp;
    juce::ValueTree networks ("Networks");
    networks.appendChild (network ("Custom", "stored"), nullptr);
    mc.getProject().setNetworks (networks);

    // Never initialised and without an info file: the lookup needs nothing from the expansion's
    // own folder.
    Expansion e (&mc, temp.getFolder());
    EXPECT_EQ (e.getEmbeddedNetwork ("Custom"), networks.getChild (0));
    // "Gate" is not stored, so this answer can only come from the compiled networks, reached
    // through the project.
    EXPECT_EQ (e.getEmbeddedNetwork ("Gate")["ID"].toString(), "Gate");
}

TEST_F (FrontendHandlerTest, TheProductsOwnFactoryKnowsItsNetworks)
{
    FrontendHandler::setNetworkFactoryCreator (FrontendHandler::getProductNetworkFactoryCreator());
    // An empty list of stored networks, so that whatever is found below comes from the factory.
    mc.getProject().setNetworks (juce::ValueTree ("Networks"));
    auto& handler = mc.getProject();

    for (const char* id : { "Chorus", "Wobble" })
    {
        const auto tree = handler.getEmbeddedNetwork (id);
        EXPECT_EQ (tree["ID"].toString(), id);
        EXPECT_EQ (tree.getChildWithName ("Node")["FactoryPath"].toString(), "container.chain");
    }

    EXPECT_FALSE (handler.getEmbeddedNetwork ("Unknown").isValid());
}

} // namespace kobu::test
