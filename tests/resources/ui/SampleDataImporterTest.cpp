// The dialog that installs the product's sample archive: its choosers, its checks before the
// extraction, and what a successful or failed extraction leaves behind.

#include "../PoolTestHelpers.h"

#include "ui/widgets/SampleDataImporter.h"
#include "streaming/codec/ArchiveTestHelpers.h"
#include "support/ReferenceImage.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "support/Display.h"

namespace kobu::test
{

namespace sampleImporterTest
{
    /** Answers the dialog's two choosers with the files given (empty: cancelled). */
    struct ScriptedImporterChoosers : public SampleDataImporter::Choosers
    {
        // The setter is static, so this object answers for every dialog opened while it lives. The
        // destructor puts back nullptr rather than an earlier value, so two of these must not
        // overlap.
        ScriptedImporterChoosers()  { SampleDataImporter::setChoosers (this); }
        ~ScriptedImporterChoosers() override { SampleDataImporter::setChoosers (nullptr); }

        // The answer is given before this call returns, so no test waits for a chooser. The
        // pattern is noted behind the title, which is how "Choose the Sample Archive *.kr1" comes
        // about.
        void chooseFile (const juce::String& title, const juce::File&, const juce::String& pattern,
                         std::function<void (const juce::File&)> onChosen) override
        {
            asked.add (title + " " + pattern);
            onChosen (archive);
        }

        // The start folder is kept as well, because the dialog's choice of it is checked
        // separately from the answer. No pattern is noted here.
        void chooseFolder (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> onChosen) override
        {
            asked.add (title);
            startFolder = start;
            onChosen (folder);
        }

        // Default-made files are empty, so a test that sets neither has cancelled both choosers.
        // Set them before openImporter(), since the answers are given during that call.
        juce::File archive, folder, startFolder;
        juce::StringArray asked;
    };

    /** The product's editor as far as the dialog sees it: an editor of the controller that
        shows dialogs inside itself.
    */
    struct ImporterTestEditor : public juce::AudioProcessorEditor,
                                public ModalBaseWindow
    {
        // The editor only refers to the controller, so the controller has to outlive it.
        explicit ImporterTestEditor (PoolTestController& p) : juce::AudioProcessorEditor (p)   { setSize (800, 600); }
        juce::Component* getModalParent() override                                          { return this; }
    };

    /** The dialog, noting its own progress when the extractor starts on the named sample (into
        a value that outlives the dialog, which goes when the extraction ends).
    */
    struct ProgressWatchingImporter : public SampleDataImporter
    {
        // The noted value is held by reference and must be declared outside the dialog's lifetime.
        // The watched text has to equal the extractor's message exactly, for example "Extracting
        // Strings.ch1".
        ProgressWatchingImporter (ModalBaseWindow* w, const juce::String& sample, std::atomic<double>& noted)
            : SampleDataImporter (w), watchedStatus ("Extracting " + sample), progressAtStatus (noted) {}

        // The progress is read before the base class sees the message, so nothing the base does
        // with that message can alter the noted value.
        void statusMessage (const juce::String& message) override
        {
            if (message == watchedStatus)
                progressAtStatus.store (getProgress());

            SampleDataImporter::statusMessage (message);
        }

        const juce::String watchedStatus;
        std::atomic<double>& progressAtStatus;
    };

    // Looks at direct children only and compares the component name. Gives nullptr when no text
    // button has that name, so callers must check.
    juce::TextButton* findImporterButton (juce::Component& dialog, const juce::String& name)
    {
        for (auto* child : dialog.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                if (b->getName() == name)
                    return b;

        return nullptr;
    }
} // namespace sampleImporterTest

using namespace sampleImporterTest;

// Each test gets a fresh fixture: the choosers are registered before SetUp() runs and removed
// after TearDown(), so they are in place for as long as the editor exists.
class SampleDataImporterTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        // The dialog is an alert window, whose layout asks for the screen's work area: JUCE
        // has none without a display.
        KOBU_SKIP_WITHOUT_DISPLAY();

        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();
        editor = std::make_unique<ImporterTestEditor> (*mc);
        downloads = createUniqueFolder (temporary.getFolder(), "downloads");
        chosenFolder = createUniqueFolder (temporary.getFolder(), "ChosenSamples");
    }

    // Takes things down in the reverse order of SetUp(): the editor refers to the controller and
    // has to go first, and the base fixture's folders go last.
    void TearDown() override
    {
        editor.reset();
        mc.reset();
        ProductFolderTest::TearDown();
    }

    /** An archive of one monolith ("Piano.ch1"), or one cut off inside its monolith. */
    juce::File writeImporterArchive (bool damaged)
    {
        const auto file = downloads.getChildFile (juce::String (KOBU_PRODUCT_NAME) + " Resources.kr1");
        mavo::test::ArchiveBuilder builder (file);
        const auto flac = mavo::test::PcmSignal::make (2, 4000, 5).toFlac();
        // The damaged form is short in three ways: the monolith gets only the first third of the
        // FLAC bytes, end() is not called, and the file loses its tail below. The good form has
        // the whole data and a proper end.
        builder.metadata().monolith ("Piano.ch1", damaged ? juce::MemoryBlock (flac.getData(), flac.getSize() / 3) : flac);

        if (! damaged)
            builder.end();

        builder.write();

        if (damaged)
        {
            // Cut the part file inside the monolith's data.
            juce::MemoryBlock bytes;
            // The whole file is read and written back without its last 200 bytes, so 5000 bytes
            // would become 4800. The archive must be longer than 200 bytes, because the unsigned
            // subtraction would wrap otherwise.
            file.loadFileAsData (bytes);
            file.replaceWithData (bytes.getData(), bytes.getSize() - 200);
        }

        return file;
    }

    /** Shows a new dialog in the editor; the choosers have answered when it returns. */
    SampleDataImporter* openImporter (SampleDataImporter* dialog = nullptr)
    {
        // A test may pass a dialog of a derived class, already made for the same editor. Without
        // one, a plain dialog is made.
        if (dialog == nullptr)
            dialog = new SampleDataImporter (editor.get());

        dialog->showOnModalBaseWindow (editor.get());
        // The callback only sets the flag, and nothing here clears it. A test that runs two
        // installs has to reset it before the second one.
        dialog->setFinishCallback ([this] { finished = true; });
        // Delivers what showing the dialog has posted, so the returned dialog already holds the
        // chosen files. The pointer is good only until an extraction ends, as the dialog goes
        // then.
        dispatchPendingMessages();
        return dialog;
    }

    // Calls the handler directly instead of simulating a mouse click. ASSERT_NE returns from this
    // helper alone, so a missing button is recorded as a failure while the calling test carries
    // on.
    void pressOk (SampleDataImporter& dialog)
    {
        auto* ok = findImporterButton (dialog, "OK");
        ASSERT_NE (ok, nullptr);
        dialog.buttonClicked (ok);
    }

    TemporaryFolder temporary;
    std::unique_ptr<PoolTestController> mc;
    std::unique_ptr<ImporterTestEditor> editor;
    RecordingDialogs dialogs;
    ScriptedImporterChoosers choosers;
    juce::File downloads, chosenFolder;
    bool finished = false;
};

TEST_F (SampleDataImporterTest, CancelledChoosersLeaveAnEmptyArchiveAndTheDefaultFolder)
{
    // Neither chooser file is set, so both questions come back with an empty file.
    auto* dialog = openImporter();
    const auto defaultFolder = FrontendHandler::getDefaultSampleFolder();

    // The order counts too: the archive is asked for first, then the folder. The folder chooser
    // must start in the default folder.
    EXPECT_EQ (choosers.asked, juce::StringArray ("Choose the Sample Archive *.kr1", "Choose the Sample location folder"));
    EXPECT_EQ (choosers.startFolder, defaultFolder);
    EXPECT_EQ (dialogs.messages,
               juce::StringArray ("Choose the Sample Archive: Please select the Quillmere Resources 1.0.0.kr1 file that you've downloaded",
                                  "Choose the Sample location folder: Please select the location where you want to install the samples"));

    EXPECT_TRUE (dialog->getArchiveChooser().getCurrentFileText().isEmpty());
    EXPECT_EQ (dialog->getFolderChooser().getCurrentFile(), defaultFolder);
    // The default folder has to exist on disk even though the user chose nothing.
    EXPECT_TRUE (defaultFolder.isDirectory());
    EXPECT_EQ (dialog->getStatusText(), "Please choose the Sample Archive file");

    // OK without an archive asks for it and starts nothing.
    pressOk (*dialog);
    // A null worker shows that no extraction was begun, which is a stronger check than the message
    // alone.
    EXPECT_EQ (dialog->getWorker(), nullptr);
    EXPECT_TRUE (dialogs.messages.strings.getLast().startsWith ("No Sample Archive selected: "));
}

TEST_F (SampleDataImporterTest, OkWithAMissingFolderShowsWhyAndStartsNothing)
{
    // The archive is whole, so the folder is the only thing that can stop the install.
    choosers.archive = writeImporterArchive (false);
    choosers.folder = chosenFolder;
    auto* dialog = openImporter();
    EXPECT_EQ (dialog->getStatusText(), "Press OK to extract the samples");

    // The folder is changed after the choosers have answered, and without a notification. The
    // check therefore has to read the folder field at the moment OK is pressed.
    dialog->getFolderChooser().setCurrentFile (chosenFolder.getChildFile ("not there"), false, juce::dontSendNotification);
    pressOk (*dialog);

    EXPECT_EQ (dialog->getWorker(), nullptr);
    EXPECT_EQ (dialogs.messages.strings.getLast(),
               "No Sample Location selected: Please select the location where you want to install the samples");
}

TEST_F (SampleDataImporterTest, ASuccessfulInstallRecordsTheFolderResumesTheEngineAndDeletesTheArchive)
{
    choosers.archive = writeImporterArchive (false);
    choosers.folder = chosenFolder;

    // Puts the engine into the state of a product without samples. The assertion that it is
    // suspended makes the later check meaningful: without it, an engine that had never stopped
    // would pass as resumed.
    mc->getProject().setSamplesFound (false);
    mc->getProject().applySamplesFoundState();
    ASSERT_TRUE (mc->isSuspended());

    auto* dialog = openImporter();

    // Index 1 is the choice to delete the archive, index 0 the choice to keep it. If the box were
    // missing, the archive would stay and the check at the end would fail.
    if (auto* box = dialog->getComboBoxComponent ("deleteArchive"))
        box->setSelectedItemIndex (1, juce::dontSendNotification);

    pressOk (*dialog);
    // The callback sets the flag while messages are being dispatched, so the test has to run the
    // loop. From here on the dialog pointer must not be used.
    ASSERT_TRUE (runMessageLoopUntil ("the extraction to finish", [this] { return finished; }));

    EXPECT_TRUE (chosenFolder.getChildFile ("Piano.ch1").existsAsFile());
    EXPECT_EQ (FrontendHandler::getSampleFolder(), chosenFolder);
    EXPECT_TRUE (mc->getProject().areSamplesFound());
    EXPECT_FALSE (mc->isSuspended());
    EXPECT_FALSE (choosers.archive.exists());

    // The box comes once the dialog has gone.
    dispatchPendingMessages();
    EXPECT_TRUE (dialogs.messages.contains ("Samples imported: All samples were imported successfully. Please relaunch the instrument."));
}

TEST_F (SampleDataImporterTest, TheDeleteChoiceCountsAsItIsWhenTheExtractionEnds)
{
    // The dialog stays open while the extraction runs: a choice changed after OK decides.
    for (const bool deleteAtEnd : { false, true })
    {
        SCOPED_TRACE (deleteAtEnd ? "changed to Yes" : "changed to No");
        // Written anew for each pass, so the second one has a complete archive whatever the first
        // left behind.
        choosers.archive = writeImporterArchive (false);
        choosers.folder = chosenFolder;
        // The first pass leaves this true. Without the reset, the second wait would end at once,
        // before its extraction had finished.
        finished = false;

        auto* dialog = openImporter();
        auto* box = dialog->getComboBoxComponent ("deleteArchive");
        ASSERT_NE (box, nullptr);
        // Starts with the opposite of the final choice. For deleteAtEnd = true the box shows index
        // 0 when OK is pressed and index 1 afterwards, so a value remembered at OK would give the
        // wrong result.
        box->setSelectedItemIndex (deleteAtEnd ? 0 : 1, juce::dontSendNotification);

        pressOk (*dialog);
        // The box still exists here because no messages have been dispatched since OK, and the
        // dialog goes only once the extraction has ended.
        box->setSelectedItemIndex (deleteAtEnd ? 1 : 0, juce::dontSendNotification);
        ASSERT_TRUE (runMessageLoopUntil ("the extraction to finish", [this] { return finished; }));

        EXPECT_EQ (choosers.archive.existsAsFile(), ! deleteAtEnd);
        // Lets the closing message of this pass arrive before the next dialog is opened.
        dispatchPendingMessages();
    }
}

TEST_F (SampleDataImporterTest, TheDialogsBarFollowsTheSampleBeingDecoded)
{
    // Two samples in one part: when the second starts, the first has been decoded whole, while
    // the archive has been read only part of the way.
    const auto archive = downloads.getChildFile (juce::String (KOBU_PRODUCT_NAME) + " Resources.kr1");
    // Built by hand because writeImporterArchive() holds a single monolith, and this test needs a
    // second one to start after the first.
    mavo::test::ArchiveBuilder builder (archive);
    const auto flac = mavo::test::PcmSignal::make (2, 4000, 5).toFlac();
    builder.metadata().monolith ("Piano.ch1", flac).monolith ("Strings.ch1", flac).end();
    builder.write();

    choosers.archive = archive;
    choosers.folder = chosenFolder;

    // No progress is negative, so -1 remaining at the end means that the watched status message
    // never came. Declared before the dialog, which keeps a reference to it.
    std::atomic<double> progressAtSecondSample { -1.0 };
    auto* dialog = new ProgressWatchingImporter (editor.get(), "Strings.ch1", progressAtSecondSample);
    openImporter (dialog);
    pressOk (*dialog);
    ASSERT_TRUE (runMessageLoopUntil ("the extraction to finish", [this] { return finished; }));

    EXPECT_TRUE (chosenFolder.getChildFile ("Strings.ch1").existsAsFile());
    // Exactly 1.0 is the first sample's own finished progress. A bar that followed the archive as
    // a whole would stand below that here.
    EXPECT_EQ (progressAtSecondSample.load(), 1.0);
}

TEST_F (SampleDataImporterTest, AFailedInstallChangesNothingAndKeepsTheArchive)
{
    choosers.archive = writeImporterArchive (true);
    choosers.folder = chosenFolder;
    // Taken before the dialog opens, so it is the recorded folder that a failed install has to
    // leave alone.
    const auto folderBefore = FrontendHandler::getSampleFolder();

    mc->getProject().setSamplesFound (false);
    mc->getProject().applySamplesFoundState();

    auto* dialog = openImporter();

    // Deletion is chosen on purpose: the archive surviving then shows that a failure overrides the
    // choice.
    if (auto* box = dialog->getComboBoxComponent ("deleteArchive"))
        box->setSelectedItemIndex (1, juce::dontSendNotification);

    pressOk (*dialog);
    ASSERT_TRUE (runMessageLoopUntil ("the extraction to finish", [this] { return finished; }));

    EXPECT_TRUE (choosers.archive.existsAsFile());
    EXPECT_EQ (FrontendHandler::getSampleFolder(), folderBefore);
    EXPECT_FALSE (mc->getProject().areSamplesFound());
    EXPECT_TRUE (mc->isSuspended());
    // No partly decoded monolith may stay behind, since it could be taken for an installed sample.
    EXPECT_FALSE (chosenFolder.getChildFile ("Piano.ch1").exists());
    dispatchPendingMessages();
    EXPECT_TRUE (dialogs.messages.strings.getLast().startsWith ("Error during sample installation: "));
}

TEST_F (SampleDataImporterTest, TheDialogLooksAsBefore)
{
    // With the choosers cancelled the archive field stays empty, so no path of this machine gets
    // into the picture from there.
    auto* dialog = openImporter();

    // Fixed texts instead of the test's temporary folders.
    dialog->getFolderChooser().setCurrentFile (juce::File ("/home/user/Music/Quillmere Audio/Quillmere/Samples"), false,
                                               juce::dontSendNotification);
    EXPECT_MATCHES_REFERENCE_IMAGES (*dialog, "sample-data-importer");
}

} // namespace kobu::test
