// The product's sample folder and its redirect file, the writer of redirect files, and the
// check that the samples of the product's sample maps are present.

#include "PoolTestHelpers.h"

#include <thread>

namespace kobu::test
{

// Checks where the product looks for its samples and whether it finds them. The plain fixture
// works on the redirect file, whose text is the path of the sample folder, and on the questions
// asked before one is replaced. The derived fixture points that redirect at a temporary folder,
// embeds sample maps in a controller's pool, puts sample files on disk and runs the project's
// check. Its outcome is then read from two places, the project's found flag and the controller's
// overlay. Maps have to be embedded before the check runs, and the found state is applied after
// it.
class SampleFolderTest : public ProductFolderTest
{
protected:
    // The tests compare the whole text of this file with a path, so it has to hold the full path
    // and nothing else, not even a line break.
    juce::File linkFile() const
    {
        return FrontendHandler::getAppDataDirectory().getChildFile ("LinkOSX");
    }

    // googletest builds a fixture object per test, so each test starts with its own folder. As a
    // member it is still there during TearDown and goes with the fixture afterwards.
    TemporaryFolder temp;
};

TEST_F (SampleFolderTest, TheFirstQueryRecordsTheDefaultFolderWithoutCreatingIt)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                              .getChildFile (KOBU_COMPANY_NAME).getChildFile (KOBU_PRODUCT_NAME).getChildFile ("Samples");

    // Without this the test could pass on a redirect left by an earlier run, as the first query
    // would then read a path instead of recording one.
    ASSERT_FALSE (linkFile().exists());

    EXPECT_EQ (FrontendHandler::getSampleFolder(), expected);
    EXPECT_EQ (linkFile().loadFileAsString(), expected.getFullPathName());
    // Has to be checked before the next query, because that one creates the folder.
    EXPECT_FALSE (expected.exists());

    // From now on the recorded folder is created when it is missing.
    EXPECT_EQ (FrontendHandler::getSampleFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());

    // The parent "moved" isn't created here either, so the query below has to create the whole
    // path and not just its last folder.
    auto elsewhere = temp.getChildFile ("moved/Samples");
    FrontendHandler::setSampleFolder (elsewhere);
    EXPECT_EQ (linkFile().loadFileAsString(), elsewhere.getFullPathName());
    EXPECT_EQ (FrontendHandler::getSampleFolder(), elsewhere);
    EXPECT_TRUE (elsewhere.isDirectory());
}

TEST_F (SampleFolderTest, RedirectFilesAreWrittenReplacedOrDeletedAsTheTargetSays)
{
    RecordingDialogs dialogs;

    auto folder = temp.getChildFile ("Redirected");
    folder.createDirectory();
    auto link = folder.getChildFile ("LinkOSX");

    auto target = temp.getChildFile ("Target");
    auto otherTarget = temp.getChildFile ("Other");
    target.createDirectory();
    otherTarget.createDirectory();

    // No redirect yet, existing target: written without a question.
    FileHandlerBase::writeLinkFile (folder, target);
    EXPECT_EQ (link.loadFileAsString(), target.getFullPathName());
    EXPECT_TRUE (dialogs.questions.isEmpty());

    // The same target again: nothing to ask, nothing to change.
    FileHandlerBase::writeLinkFile (folder, target);
    EXPECT_TRUE (dialogs.questions.isEmpty());

    // Another target on the message thread: asked first.
    dialogs.answer = false;
    FileHandlerBase::writeLinkFile (folder, otherTarget);
    // The list holds one entry after three calls, so the first two writes added none and the third
    // asked once. Answered with no, the redirect keeps the old target.
    EXPECT_EQ (dialogs.questions, juce::StringArray ({ "Already there" }));
    EXPECT_EQ (link.loadFileAsString(), target.getFullPathName());

    dialogs.answer = true;
    FileHandlerBase::writeLinkFile (folder, otherTarget);
    EXPECT_EQ (link.loadFileAsString(), otherTarget.getFullPathName());

    // Answered later: replaced only then, and only for OK.
    {
        // This handler holds the question back until answer() is called, which shows that
        // writeLinkFile returns with the redirect still unchanged.
        DeferredDialogs later;
        FileHandlerBase::writeLinkFile (folder, target);
        EXPECT_EQ (link.loadFileAsString(), otherTarget.getFullPathName());
        later.answer (false);
        EXPECT_EQ (link.loadFileAsString(), otherTarget.getFullPathName());

        FileHandlerBase::writeLinkFile (folder, target);
        later.answer (true);
        EXPECT_EQ (link.loadFileAsString(), target.getFullPathName());
        // Leaves the redirect on the other target, so that the worker below has something to
        // replace. With the same target there would be nothing to ask and its checks would prove
        // nothing.
        FileHandlerBase::writeLinkFile (folder, otherTarget);
        later.answer (true);
    }

    // The deferred handler has served its scope; the recording one must be in place again for the
    // empty question list below to mean anything.
    PresetHandler::setDialogHandler (&dialogs);

    // Elsewhere nobody is asked.
    dialogs.questions.clear();
    // If the worker did ask, this no would keep the old target and the check of the link's text
    // would fail as well.
    dialogs.answer = false;
    std::thread worker ([&] { FileHandlerBase::writeLinkFile (folder, target); });
    // The question list and the link may be read only after the worker has ended.
    worker.join();
    EXPECT_TRUE (dialogs.questions.isEmpty());
    EXPECT_EQ (link.loadFileAsString(), target.getFullPathName());

    // A target that is no folder removes the redirect.
    FileHandlerBase::writeLinkFile (folder, temp.getChildFile ("missing"));
    // The dialogs still answer no here, so the removal doesn't depend on consent. The second call
    // finds no redirect and has to cope with that.
    EXPECT_FALSE (link.exists());

    FileHandlerBase::writeLinkFile (folder, temp.getChildFile ("missing"));
    EXPECT_FALSE (link.exists());
}

//==============================================================================
class SampleCheckTest : public SampleFolderTest
{
protected:
    void SetUp() override
    {
        SampleFolderTest::SetUp();

        sampleFolder = temp.getChildFile ("Samples");
        sampleFolder.createDirectory();
        // Recorded before the controller exists, so the controller never meets the default folder
        // in the user's music directory.
        FrontendHandler::setSampleFolder (sampleFolder);

        mc = std::make_unique<PoolTestController>();
    }

    void TearDown() override
    {
        // The controller goes while the product folders set up by the base class are still in
        // place.
        mc.reset();
        SampleFolderTest::TearDown();
    }

    /** Makes the maps the project's embedded sample maps, in this order. */
    void embedSampleMaps (const juce::Array<juce::ValueTree>& maps)
    {
        SampleMapPool source (mc.get(), &mc->getProject());

        for (int i = 0; i < maps.size(); ++i)
        {
            auto f = temp.getChildFile ("maps/" + juce::String (i) + ".xml");
            writeSampleMapFile (f, maps[i]);
            // The returned entry is dropped at once, so it has to be cached strongly: a weakly
            // cached map would be gone before the pool is written to memory.
            source.loadFromReference ({ mc.get(), f.getFullPathName(), FileHandlerBase::SampleMaps }, CacheStrong);
        }

        auto& pool = mc->getProjectPools().getSampleMapPool();
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE (restorePoolFromMemory (pool, writePoolToMemory (source)).wasOk());
    }

    // The files hold plain text instead of audio. That is enough because the check asks whether a
    // sample exists, not whether it can be decoded.
    void createSamples (const juce::StringArray& relativePaths)
    {
        for (const auto& p : relativePaths)
        {
            auto f = sampleFolder.getChildFile (p);
            f.getParentDirectory().createDirectory();
            f.replaceWithText ("sample");
        }
    }

    // Returns the message the overlay holds after the check, which after a successful one needn't
    // come from the check.
    juce::String check()
    {
        mc->getProject().checkAllSampleReferences();
        return mc->getCurrentOverlayMessage();
    }

    juce::File sampleFolder;
    std::unique_ptr<PoolTestController> mc;
};

TEST_F (SampleCheckTest, MapsWithoutSamplesAndCompleteMapsCountAsFound)
{
    // On disk it is "Sub/B.WAV", in the map "sub/b.wav": upper and lower case must not matter when
    // a sample is looked up.
    createSamples ({ "a.wav", "Sub/B.WAV" });

    embedSampleMaps ({ createSampleMap ("Empty", {}),
                       createSampleMap ("Complete", { "{PROJECT_FOLDER}a.wav", "{PROJECT_FOLDER}sub/b.wav" }) });

    check();
    EXPECT_TRUE (mc->getProject().areSamplesFound());
    EXPECT_EQ (mc->getCurrentOverlayState(), OverlayMessageBroadcaster::AppDataDirectoryNotFound);

    // A product without sample maps is complete as well.
    auto other = std::make_unique<PoolTestController>();
    other->getProject().checkAllSampleReferences();
    EXPECT_TRUE (other->getProject().areSamplesFound());
}

TEST_F (SampleCheckTest, OneCompleteMapIsEnough)
{
    createSamples ({ "a.wav" });
    // The broken map comes last, so a later miss must not undo the complete map found before it.
    embedSampleMaps ({ createSampleMap ("Complete", { "{PROJECT_FOLDER}a.wav" }),
                       createSampleMap ("Broken", { "{PROJECT_FOLDER}missing.wav" }) });

    check();
    EXPECT_TRUE (mc->getProject().areSamplesFound());
    EXPECT_EQ (mc->getCurrentOverlayState(), OverlayMessageBroadcaster::AppDataDirectoryNotFound);
}

TEST_F (SampleCheckTest, ALayerTreeInAMapIsNoSample)
{
    createSamples ({ "a.wav", "close.wav", "room.wav" });

    // The group manager's layers, which a map may carry beside its samples: no file names.
    auto withLayers = [] (juce::ValueTree map)
    {
        // A ValueTree copy shares its content, so this changes the caller's map too. Each map
        // passes through here once and gets one layer tree.
        juce::ValueTree layers ("Layers");
        layers.appendChild (juce::ValueTree ("Layer").setProperty ("type", "RR", nullptr).setProperty ("tokens", "1,2", nullptr), nullptr);
        // Index 0 puts the layers ahead of the samples, so a check that takes the first child for
        // a sample would stumble here.
        map.addChild (layers, 0, nullptr);
        return map;
    };

    auto twoMics = createSampleMap ("TwoMics", {}, 0, "Close;Room;");
    juce::ValueTree sample ("sample");

    for (auto* name : { "{PROJECT_FOLDER}close.wav", "{PROJECT_FOLDER}room.wav" })
        sample.appendChild (juce::ValueTree ("file").setProperty ("FileName", name, nullptr), nullptr);

    twoMics.appendChild (sample, nullptr);

    for (const auto& map : { createSampleMap ("Single", { "{PROJECT_FOLDER}a.wav" }), twoMics })
    {
        SCOPED_TRACE (map["ID"].toString());
        // A fresh controller for each map: since one complete map is enough, one left from the
        // previous pass could hide a failure.
        mc = std::make_unique<PoolTestController>();
        embedSampleMaps ({ withLayers (map) });

        check();
        EXPECT_TRUE (mc->getProject().areSamplesFound()) << mc->getCurrentOverlayMessage();
    }
}

TEST_F (SampleCheckTest, WhenNoMapIsCompleteTheOverlayNamesTheLastMissingSample)
{
    RecordingDialogs dialogs;
    const auto absolute = temp.getChildFile ("elsewhere/abs.wav").getFullPathName();

    struct Case
    {
        const char* name;
        juce::ValueTree map;
        // The name as the overlay prints it: a full path where the reference resolves to a file,
        // otherwise the reference text itself.
        juce::String missing;
        int numMessageBoxes;
    };

    auto twoMics = createSampleMap ("TwoMics", {}, 0, "Close;Room;");
    juce::ValueTree sample ("sample");
    juce::ValueTree close ("file"), room ("file");
    close.setProperty ("FileName", "{PROJECT_FOLDER}close.wav", nullptr);
    room.setProperty ("FileName", absolute, nullptr);
    sample.appendChild (close, nullptr);
    sample.appendChild (room, nullptr);
    twoMics.appendChild (sample, nullptr);

    // For the monoliths the expected name is built from the map's ID and the microphone's
    // position: "Drums/Kit" with Close and Room needs Drums_Kit.ch1 and Drums_Kit.ch2, the slash
    // having become an underscore.
    const Case cases[] =
    {
        { "a missing file",
          createSampleMap ("Single", { "{PROJECT_FOLDER}a.wav", "{PROJECT_FOLDER}gone.wav" }),
          sampleFolder.getChildFile ("gone.wav").getFullPathName(), 0 },

        { "an absolute path with one microphone: no box",
          createSampleMap ("Absolute", { absolute }),
          absolute, 0 },

        { "an absolute path among several microphones: a box",
          twoMics,
          absolute, 1 },

        { "a monolith without its second channel file",
          createSampleMap ("Drums/Kit", { "x", "y" }, 2, "Close;Room;"),
          sampleFolder.getChildFile ("Drums_Kit.ch2").getFullPathName(), 0 },

        // A map that names no microphone plays one.
        { "a monolith whose map names no microphone, without its channel file",
          createSampleMap ("Solo", { "x" }, 2, ""),
          sampleFolder.getChildFile ("Solo.ch1").getFullPathName(), 0 },

        { "single files whose map names no microphone",
          createSampleMap ("NoMics", { "{PROJECT_FOLDER}a.wav", "{PROJECT_FOLDER}gone.wav" }, 0, ""),
          sampleFolder.getChildFile ("gone.wav").getFullPathName(), 0 },

        // A name that resolves to no file at all is missing too, not complete.
        { "a reference that resolves to nothing",
          createSampleMap ("Unresolvable", { "{SAMPLE_FOLDER}a.wav" }),
          "{SAMPLE_FOLDER}a.wav", 0 },

        { "a reference that climbs out of the sample folder",
          createSampleMap ("Escaping", { "{PROJECT_FOLDER}../Samples/a.wav" }),
          "{PROJECT_FOLDER}../Samples/a.wav", 0 },
    };

    // Each case lacks just the file it names: ch1 exists but ch2 doesn't, close.wav exists but the
    // absolute path doesn't. "../Samples/a.wav" would even lead back to the existing a.wav, and
    // still counts as missing.
    createSamples ({ "a.wav", "close.wav", "Drums_Kit.ch1" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The dialogs outlive the loop, so the boxes of earlier cases must not be counted again.
        dialogs.messages.clear();

        mc = std::make_unique<PoolTestController>();
        // The first map lacks a sample too, so the message can match only if the check goes on to
        // the second map and reports its miss.
        embedSampleMaps ({ createSampleMap ("Earlier", { "{PROJECT_FOLDER}earlier-missing.wav" }), c.map });

        EXPECT_EQ (check(), "The sample " + c.missing + " was not found.");
        EXPECT_EQ (mc->getCurrentOverlayState(), OverlayMessageBroadcaster::SamplesNotFound);
        EXPECT_FALSE (mc->getProject().areSamplesFound());
        EXPECT_EQ (dialogs.messages.size(), c.numMessageBoxes);
    }
}

TEST_F (SampleCheckTest, AMissingSampleFolderIsReportedAsSuch)
{
    embedSampleMaps ({ createSampleMap ("Single", { "{PROJECT_FOLDER}a.wav" }) });

    // The recorded folder cannot be created: a file of its name is in the way.
    sampleFolder.deleteRecursively();
    // Deleting the folder alone would not do, as a query creates the recorded folder when it is
    // missing.
    sampleFolder.replaceWithText ("in the way");

    // The folder error takes the place of the sample's name in the usual sentence, hence the odd
    // wording.
    EXPECT_EQ (check(), "The sample Sample Root folder does not exist was not found.");
    EXPECT_FALSE (mc->getProject().areSamplesFound());
}

TEST_F (SampleCheckTest, ACriticalOverlayIsNeverReplaced)
{
    embedSampleMaps ({ createSampleMap ("Single", { "{PROJECT_FOLDER}a.wav" }) });

    // Sent before the check, which then fails: the found flag must still turn false while state
    // and text of the overlay stay.
    mc->sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage, "broken");
    check();

    EXPECT_FALSE (mc->getProject().areSamplesFound());
    EXPECT_EQ (mc->getCurrentOverlayState(), OverlayMessageBroadcaster::CriticalCustomErrorMessage);
    EXPECT_EQ (mc->getCurrentOverlayMessage(), "broken");
}

TEST_F (SampleCheckTest, ProcessingIsSuspendedWhileSamplesAreMissing)
{
    embedSampleMaps ({ createSampleMap ("Single", { "{PROJECT_FOLDER}a.wav" }) });
    // Set by hand so that both outcomes show: the pending preload must survive while samples are
    // missing and be cleared once they are found.
    mc->getSampleManager().setPreloadPending (true);

    check();
    mc->getProject().applySamplesFoundState();
    EXPECT_TRUE (mc->isSuspended());
    EXPECT_TRUE (mc->getSampleManager().isPreloadPending());

    createSamples ({ "a.wav" });
    // The same controller checks again, so an earlier failure must not stick. The new result
    // reaches the suspension through applySamplesFoundState, called after the check.
    check();
    mc->getProject().applySamplesFoundState();
    EXPECT_FALSE (mc->isSuspended());
    EXPECT_FALSE (mc->getSampleManager().isPreloadPending());
}

} // namespace kobu::test
