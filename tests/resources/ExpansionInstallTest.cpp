// Installing an expansion from a package: a sample archive whose metadata block names the
// expansion's folder. The folder name comes from a downloaded file, so only a plain name of a
// direct child of the expansion folder is accepted, and a damaged archive installs nothing.

#include "PoolTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "streaming/codec/ArchiveTestHelpers.h"

namespace kobu::test
{

namespace expansionInstallTest
{
    // Puts every callback into one list in the order it arrives, so a test can check what was
    // reported and also what came first and last.
    struct InstallRecordingListener : public ExpansionHandler::Listener
    {
        void installStarted (const juce::File& target, const juce::File&, const juce::File& sampleFolder) override
        {
            events.add ("started " + target.getFileName() + " " + sampleFolder.getFileName());
        }

        void installFinished (Expansion* e) override
        {
            // A failed install hands over a null expansion. It becomes "finished none", so the
            // list tells failure from success.
            events.add ("finished " + (e != nullptr ? e->getRootFolder().getFileName() : juce::String ("none")));
            // Null both before the first finish and after a failed one. A test that expects null
            // therefore needs the "finished none" entry as well to know that the install ended.
            installed = e;
        }

        void expansionMessage (const juce::String& m, bool critical) override
        {
            // The flag becomes the entry's first word, so searching the joined list for "critical"
            // is enough to find a serious message wherever it stands.
            events.add ((critical ? "critical " : "message ") + m);
        }

        juce::StringArray events;
        Expansion* installed = nullptr;
    };

    /** Writes a package: the metadata block, then the given archive body. */
    juce::File writeInstallPackage (const juce::File& file, const juce::String& metadata, const juce::String& header,
                                    bool withMonolith = true)
    {
        mavo::test::ArchiveBuilder builder (file);
        // The metadata goes first because the target folder is read from it, before anything is
        // unpacked.
        builder.metadata (metadata);
        // The header block is a begin flag, a 64-bit length, exactly that many bytes and an end
        // flag. The length counts UTF-8 bytes without the terminating null, so "packed info" is
        // written as 11.
        builder.flag (mavo::MavoArchiver::HeaderFileStart)
               .int64 ((juce::int64) header.getNumBytesAsUTF8())
               .bytes (header.toRawUTF8(), header.getNumBytesAsUTF8())
               .flag (mavo::MavoArchiver::HeaderFileEnd);

        // The name stored here is the file name that the tests look for in the sample folder after
        // an install.
        if (withMonolith)
            builder.monolith ("MyPack.ch1", mavo::test::PcmSignal::make (2, 3000, 3).toFlac());

        return builder.end().write();
    }
} // namespace expansionInstallTest

using namespace expansionInstallTest;

class ExpansionInstallTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();

        // The install runs as work on the module tree, as in the product, which always has one.
        root = std::make_unique<ModulatorSynthChain> (mc.get(), "Master Chain", 8);
        // The controller gets a plain pointer while the fixture keeps the ownership, which is why
        // TearDown has to take it back first.
        mc->setMainSynthChain (root.get());

        handler().setExpansionType<Expansion>();
        // The listener is a fixture member and outlives the controller that TearDown destroys, so
        // it is not removed by hand.
        handler().addListener (&listener);

        // Both folders lie apart from the expansion folder, so anything new in there comes from
        // the install itself.
        downloads = createUniqueFolder (temporary.getFolder(), "downloads");
        sampleFolder = createUniqueFolder (temporary.getFolder(), "ChosenSamples");
    }

    void TearDown() override
    {
        // The order matters: the controller must let go of the chain before the chain is deleted,
        // and the chain was built with a pointer to the controller, so it goes before the
        // controller does.
        mc->setMainSynthChain (nullptr);
        root.reset();
        mc.reset();
        ProductFolderTest::TearDown();
    }

    ExpansionHandler& handler()     { return mc->getExpansions(); }

    // Looks at direct children only, files as well as folders, because an accepted package can
    // only create a direct child here.
    juce::StringArray childrenOfExpansionFolder()
    {
        juce::StringArray names;

        for (const auto& f : handler().getExpansionFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());

        return names;
    }

    TemporaryFolder temporary;
    std::unique_ptr<PoolTestController> mc;
    std::unique_ptr<ModulatorSynthChain> root;
    InstallRecordingListener listener;
    juce::File downloads, sampleFolder;
};

TEST_F (ExpansionInstallTest, APackageInstallsIntoTheFolderItNamesWithItsSamplesWhereTheUserChose)
{
    const auto package = writeInstallPackage (downloads.getChildFile ("MyPack.kr1"), "{\"KxiName\":\"MyPack\"}", "packed info");
    const auto target = handler().getExpansionFolder().getChildFile ("MyPack");

    EXPECT_EQ (handler().getExpansionTargetFolder (package), target);
    ASSERT_TRUE (handler().installFromResourceFile (package, sampleFolder));

    // No audio runs, so the install has run at once.
    EXPECT_EQ (target.getChildFile ("info.kxi").loadFileAsString(), "packed info");
    // The header's bytes belong in info.kxi, so no header.dat may be left lying beside the
    // samples.
    EXPECT_FALSE (sampleFolder.getChildFile ("header.dat").exists());
    EXPECT_TRUE (sampleFolder.getChildFile ("MyPack.ch1").existsAsFile());
    // The samples lie outside the expansion, so the link file in its own Samples folder has to
    // lead to the chosen one. The text goes through getLinkTarget, so the test compares folders
    // and not the way the link is written.
    EXPECT_EQ (FileHandlerBase::getLinkTarget (target.getChildFile ("Samples/LinkOSX").loadFileAsString()), sampleFolder);

    // Only the first and the last entry are fixed. Messages may come between them as long as none
    // is critical.
    ASSERT_GE (listener.events.size(), 2);
    EXPECT_EQ (listener.events[0], "started MyPack " + sampleFolder.getFileName());
    EXPECT_EQ (listener.events.strings.getLast(), "finished MyPack");
    EXPECT_FALSE (listener.events.joinIntoString ("\n").contains ("critical"));

    ASSERT_NE (listener.installed, nullptr);
    // The reported pointer must be the one the handler lists, not a temporary object made for the
    // install.
    EXPECT_TRUE (handler().getExpansionList().contains (listener.installed));
}

TEST_F (ExpansionInstallTest, TheProductSampleFolderAsTargetNeedsNoRedirectAndAnOldOneIsRemoved)
{
    const auto productSamples = mc->getProject().getSubDirectory (FileHandlerBase::Samples);
    // The redirect is planted in the folder that the package is going to name, as an earlier
    // install to another place would have left it.
    const auto oldLink = handler().getExpansionFolder().getChildFile ("MyPack/Samples/LinkOSX");
    ASSERT_TRUE (oldLink.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (oldLink.replaceWithText (sampleFolder.getFullPathName()));

    const auto package = writeInstallPackage (downloads.getChildFile ("MyPack.kr1"), "{\"KxiName\":\"MyPack\"}", "h");
    ASSERT_TRUE (handler().installFromResourceFile (package, productSamples));

    // A leftover link would keep sending the expansion to the earlier folder, while its new
    // samples lie in the product's own one.
    EXPECT_FALSE (oldLink.exists());
    EXPECT_TRUE (productSamples.getChildFile ("MyPack.ch1").existsAsFile());
}

TEST_F (ExpansionInstallTest, AnInstallOverAnExistingExpansionReplacesItsInfoFile)
{
    const auto target = handler().getExpansionFolder().getChildFile ("MyPack");
    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("info.kxi").replaceWithText ("old info"));
    // The scan makes the handler load the folder, so the install below meets an expansion that is
    // already in the list and not just files on disk.
    handler().scanForNewExpansions();
    ASSERT_EQ (handler().getNumExpansions(), 1);

    const auto package = writeInstallPackage (downloads.getChildFile ("MyPack.kr1"), "{\"KxiName\":\"MyPack\"}", "new info");
    ASSERT_TRUE (handler().installFromResourceFile (package, sampleFolder));

    EXPECT_EQ (target.getChildFile ("info.kxi").loadFileAsString(), "new info");
    // Installing over a loaded expansion must not list the same folder twice, so the count stays
    // at 1.
    EXPECT_EQ (handler().getNumExpansions(), 1);
    EXPECT_EQ (listener.events.strings.getLast(), "finished MyPack");
}

TEST_F (ExpansionInstallTest, ADamagedArchiveInstallsNothingAndKeepsTheInstalledExpansion)
{
    const auto target = handler().getExpansionFolder().getChildFile ("MyPack");
    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("info.kxi").replaceWithText ("installed info"));

    // The header claims more bytes than the file holds.
    const auto package = downloads.getChildFile ("MyPack.kr1");
    // The length promises 1000000 bytes but only 3 follow, and the file stops there without an end
    // flag or a monolith.
    mavo::test::ArchiveBuilder (package).metadata ("{\"KxiName\":\"MyPack\"}")
                                        .flag (mavo::MavoArchiver::HeaderFileStart).int64 (1000000).bytes ("abc", 3)
                                        .write();

    // True although the archive is damaged: the metadata block is intact, so the install can
    // start. The failure is reported only through the listener.
    ASSERT_TRUE (handler().installFromResourceFile (package, sampleFolder));

    EXPECT_EQ (target.getChildFile ("info.kxi").loadFileAsString(), "installed info");
    EXPECT_FALSE (sampleFolder.getChildFile ("header.dat").exists());
    EXPECT_TRUE (listener.events.joinIntoString ("\n").contains ("critical"));
    // This message would mean that the install had gone on to the info file although unpacking had
    // failed.
    EXPECT_FALSE (listener.events.joinIntoString ("\n").contains ("Can't override expansion metadata file"));
    EXPECT_EQ (listener.events.strings.getLast(), "finished none");
    EXPECT_EQ (listener.installed, nullptr);
}

TEST_F (ExpansionInstallTest, APackageWithoutAValidFolderNameIsRefusedAndCreatesNothing)
{
    // Each case gets the bare builder, not writeInstallPackage, so that it can break the block's
    // flags and length as well as its text.
    struct Case { const char* what; std::function<void (mavo::test::ArchiveBuilder&)> write; };

    // The first nine cases keep the block intact and vary its JSON; the backslash case reaches the
    // parser as "..\\x" and names "..\x". The two flag cases change one flag each. The cut-off
    // case writes all 20 characters of the JSON and then stops, so the text is complete but
    // nothing closes the block.
    const std::vector<Case> cases = {
        { "a name that climbs out",     [] (auto& b) { b.metadata ("{\"KxiName\":\"../x\"}"); } },
        { "a nested name",              [] (auto& b) { b.metadata ("{\"KxiName\":\"a/b\"}"); } },
        { "an absolute path",           [this] (auto& b) { b.metadata ("{\"KxiName\":\"" + sampleFolder.getFullPathName() + "\"}"); } },
        { "the parent folder",          [] (auto& b) { b.metadata ("{\"KxiName\":\"..\"}"); } },
        { "a backslash path",           [] (auto& b) { b.metadata ("{\"KxiName\":\"..\\\\x\"}"); } },
        { "an empty name",              [] (auto& b) { b.metadata ("{\"KxiName\":\"\"}"); } },
        { "no name",                    [] (auto& b) { b.metadata ("{\"Name\":\"MyPack\"}"); } },
        { "a name that is no text",     [] (auto& b) { b.metadata ("{\"KxiName\":12}"); } },
        { "metadata that is no object", [] (auto& b) { b.metadata ("[\"MyPack\"]"); } },
        { "a wrong end flag",           [] (auto& b) { b.flag (0).text ("{\"KxiName\":\"MyPack\"}").flag (2); } },
        { "a wrong begin flag",         [] (auto& b) { b.flag (2).text ("{\"KxiName\":\"MyPack\"}").flag (1); } },
        { "a cut-off text",             [] (auto& b) { b.flag (0).bytes ("{\"KxiName\":\"MyPack\"}", 20); } },
        { "an empty file",              [] (auto&) {} },
    };

    // Taken once before the loop, so something left behind by one case would also show in all
    // later ones.
    const auto before = childrenOfExpansionFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto package = downloads.getChildFile ("bad.kr1");
        mavo::test::ArchiveBuilder builder (package);
        c.write (builder);
        builder.write();

        // An empty File is the answer for a package without a usable target.
        EXPECT_EQ (handler().getExpansionTargetFolder (package), juce::File());
        EXPECT_FALSE (handler().installFromResourceFile (package, sampleFolder));
        EXPECT_EQ (childrenOfExpansionFolder(), before);
        // A refusal comes before installStarted, so the listener hears nothing at all, unlike with
        // the damaged archive, which starts and then finishes with none.
        EXPECT_TRUE (listener.events.isEmpty());
        EXPECT_TRUE (sampleFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());
    }

    EXPECT_FALSE (handler().installFromResourceFile (downloads.getChildFile ("missing.kr1"), sampleFolder));
    EXPECT_TRUE (listener.events.isEmpty());
}

} // namespace kobu::test
