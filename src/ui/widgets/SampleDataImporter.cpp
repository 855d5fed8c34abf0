/*
 * Runs the installation of a sample archive as a dialog: two choosers started by the constructor
 * fill the archive and folder fields, canStartTask() copies the choices, runTask() extracts on the
 * worker, and taskFinished() reports the outcome and updates the engine. Progress comes back
 * through atomics, and a timer copies the total for its bar. Errors arrive by two routes, the
 * listener's text in criticalError and the outcome in result, and taskFinished() looks at both.
 * The destructor has to stop the worker before the members go.
 */
#include "ui/widgets/SampleDataImporter.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/handlers/SampleInstallationTarget.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "update/PresetHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <kobu_product_settings.h>

namespace kobu
{

namespace
{
    // Not owned: whoever sets a replacement keeps it alive, also for the dialogs that took its
    // address in their constructor.
    std::atomic<SampleDataImporter::Choosers*> sampleImporterChooserOverride { nullptr };

    SampleDataImporter::Choosers& getNativeSampleImporterChoosers()
    {
        // Built on first use and kept until the program ends, so a dialog can hold its address.
        static SampleDataImporter::Choosers native;
        return native;
    }

    const char* const sampleImporterChooseArchiveTitle = "Choose the Sample Archive";
    const char* const sampleImporterChooseFolderTitle = "Choose the Sample location folder";
    const char* const sampleImporterChooseFolderText = "Please select the location where you want to install the samples";
}

//==============================================================================
void SampleDataImporter::Choosers::chooseFile (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                               std::function<void (const juce::File&)> onChosen)
{
    // The member keeps the chooser alive after launchAsync() returns; a second call replaces the
    // chooser of the first. A cancelled chooser yields an empty file. onChosen is called
    // unchecked, so it must hold a function.
    current = std::make_unique<juce::FileChooser> (title, start, pattern, true);
    current->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [onChosen] (const juce::FileChooser& fc) { onChosen (fc.getResult()); });
}

void SampleDataImporter::Choosers::chooseFolder (const juce::String& title, const juce::File& start,
                                                 std::function<void (const juce::File&)> onChosen)
{
    current = std::make_unique<juce::FileChooser> (title, start, juce::String(), true);
    current->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [onChosen] (const juce::FileChooser& fc) { onChosen (fc.getResult()); });
}

void SampleDataImporter::setChoosers (Choosers* choosersToUse) noexcept
{
    sampleImporterChooserOverride.store (choosersToUse);
}

SampleDataImporter::Choosers& SampleDataImporter::getChoosers() noexcept
{
    if (auto* c = sampleImporterChooserOverride.load())
        return *c;

    return getNativeSampleImporterChoosers();
}

juce::String SampleDataImporter::getArchiveDescription()
{
    return juce::String (KOBU_PRODUCT_NAME) + " Resources " + KOBU_PRODUCT_VERSION + ".kr1";
}

//==============================================================================
SampleDataImporter::SampleDataImporter (ModalBaseWindow* parentWindow)
    : DialogWindowWithBackgroundThread ("Install Sample Archive",
                                        parentWindow != nullptr ? parentWindow->getWindowMainController() : nullptr),
      parent (dynamic_cast<juce::Component*> (parentWindow))
{
    // Taken once, so a later setChoosers() affects new dialogs but not this one.
    choosers = &getChoosers();

    auto location = FrontendHandler::getDefaultSampleFolder();

    if (! location.isDirectory())
        location.createDirectory();

    // The three flags mean editable, a directory, and for saving. archiveFile is still empty here,
    // so the field shows its prompt text.
    archiveChooser = std::make_unique<juce::FilenameComponent> ("Sample Archive Location", archiveFile, true, false, false,
                                                                "*.kr1", juce::String(), sampleImporterChooseArchiveTitle);
    archiveChooser->setSize (300, 24);
    addCustomComponent (archiveChooser.get());

    folderChooser = std::make_unique<juce::FilenameComponent> ("Sample Folder", location, true, true, true,
                                                               juce::String(), juce::String(), sampleImporterChooseFolderTitle);
    folderChooser->setSize (300, 24);
    addCustomComponent (folderChooser.get());

    // The order of the entries matters: the selected index goes to the extractor as overwriteMode,
    // from 0 for "Overwrite if newer" to 2 for "Force overwrite".
    addComboBox ("overwrite", { "Overwrite if newer", "Leave existing files", "Force overwrite" }, "Overwrite existing samples");
    // Index 1, "Yes", is what taskFinished() tests before it deletes the archive.
    addComboBox ("deleteArchive", { "No", "Yes" }, "Delete Sample Archive after extraction");

    // Preselected, since a box without a selection gives index -1.
    if (auto* box = getComboBoxComponent ("overwrite"))
        box->setSelectedItemIndex (0, juce::dontSendNotification);

    if (auto* box = getComboBoxComponent ("deleteArchive"))
        box->setSelectedItemIndex (0, juce::dontSendNotification);

    // The bar keeps a reference to this plain double, as it cannot read the atomic; progressTimer
    // refreshes the copy every 50 ms.
    totalProgressBar = std::make_unique<juce::ProgressBar> (shownTotalProgress);
    totalProgressBar->setName ("Total Progress");
    totalProgressBar->setSize (300, 24);
    addCustomComponent (totalProgressBar.get());

    addStatusAndButtons (true);
    updateStatus();
    progressTimer.startTimer (50);

    // Comes last because a replacement chooser may answer at once, and its callback uses the
    // fields and the status line built above.
    chooseArchive();
}

SampleDataImporter::~SampleDataImporter()
{
    // runTask() uses this dialog's members.
    stopWorker();
    progressTimer.stopTimer();
    // Weak references read null from here on, before the members go.
    masterReference.clear();

    // The window's list of custom components only refers to them.
    archiveChooser.reset();
    folderChooser.reset();
    totalProgressBar.reset();
}

void SampleDataImporter::chooseArchive()
{
    PresetHandler::showMessageWindow (sampleImporterChooseArchiveTitle,
                                      "Please select the " + getArchiveDescription() + " file that you've downloaded",
                                      PresetHandler::Info);

    // The user may close the dialog while the chooser is open; the callback then finds null and
    // does nothing.
    juce::Component::SafePointer<SampleDataImporter> safeThis (this);

    choosers->chooseFile (sampleImporterChooseArchiveTitle, juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.kr1",
                          [safeThis] (const juce::File& chosen)
    {
        if (auto* d = safeThis.getComponent())
        {
            // An empty file means cancelled: the field keeps its content, and the folder is asked
            // for all the same.
            if (chosen != juce::File())
            {
                d->archiveFile = chosen;
                d->archiveChooser->setCurrentFile (chosen, false, juce::dontSendNotification);
            }

            d->updateStatus();
            d->chooseFolder();
        }
    });
}

void SampleDataImporter::chooseFolder()
{
    PresetHandler::showMessageWindow (sampleImporterChooseFolderTitle, sampleImporterChooseFolderText, PresetHandler::Info);

    juce::Component::SafePointer<SampleDataImporter> safeThis (this);

    // Starts at the folder now in the field, which is the default sample folder unless it was
    // edited. Cancelling leaves the field as it is.
    choosers->chooseFolder (sampleImporterChooseFolderTitle, folderChooser->getCurrentFile(), [safeThis] (const juce::File& chosen)
    {
        if (auto* d = safeThis.getComponent())
        {
            if (chosen != juce::File())
                d->folderChooser->setCurrentFile (chosen, false, juce::dontSendNotification);

            d->updateStatus();
        }
    });
}

void SampleDataImporter::updateStatus()
{
    // Names the first missing choice: with both missing the archive is asked for, and the folder
    // once the archive exists. canStartTask() tests in the same order.
    if (! archiveChooser->getCurrentFile().existsAsFile())
        showStatusMessage ("Please choose the Sample Archive file");
    else if (! folderChooser->getCurrentFile().isDirectory())
        showStatusMessage ("Please choose the target directory");
    else
        showStatusMessage ("Press OK to extract the samples");
}

int SampleDataImporter::getComboIndex (const juce::String& name)
{
    // The result is -1 for an unknown name as well as for a box with nothing selected.
    if (auto* box = getComboBoxComponent (name))
        return box->getSelectedItemIndex();

    return -1;
}

//==============================================================================
bool SampleDataImporter::canStartTask()
{
    // Tested again on OK, since the fields can be edited and files can vanish after the status
    // line was written.
    if (! archiveChooser->getCurrentFile().existsAsFile())
    {
        PresetHandler::showMessageWindow ("No Sample Archive selected",
                                          "Please select the " + getArchiveDescription() + " file that you've downloaded",
                                          PresetHandler::Warning);
        return false;
    }

    if (! folderChooser->getCurrentFile().isDirectory())
    {
        PresetHandler::showMessageWindow ("No Sample Location selected", sampleImporterChooseFolderText, PresetHandler::Warning);
        return false;
    }

    // The worker reads the choices as they are now; it never touches the controls.
    archiveToUse = archiveChooser->getCurrentFile();
    folderToUse = folderChooser->getCurrentFile();
    overwriteMode = getComboIndex ("overwrite");
    // Cleared for this run: taskFinished() tests criticalError first, so a text left from an
    // earlier run would hide a success.
    criticalError = {};
    result = juce::Result::ok();
    return true;
}

void SampleDataImporter::runTask()
{
    // canStartTask() saw this folder, but it can disappear before the worker gets here.
    if (! folderToUse.isDirectory())
    {
        result = juce::Result::fail ("You haven't specified a valid target directory");
        return;
    }

    showStatusMessage ("Reading metadata");
    showStatusMessage ("Importing Samples");

    // The extractor writes the progress of the sample it decodes into the dialog's own bar,
    // and the part and total progress into the dialog's values, as it reads.
    mavo::ExtractionOptions options;
    options.overwriteMode = overwriteMode;
    options.fullDynamics = false;
    options.sourceFile = archiveToUse;
    options.targetFolder = folderToUse;
    // These three pointers lead into the dialog, so it must outlive the extraction; the destructor
    // sees to that with stopWorker().
    options.progress = &getProgressValue();
    options.partProgress = &partProgress;
    options.totalProgress = &totalProgress;
    options.checkOnly = false;

    mavo::MavoArchiver archiver (getWorker());
    archiver.setListener (this);

    if (archiver.extractSampleData (options))
    {
        // Recorded after the extraction has succeeded, so a failed one leaves the earlier folder
        // setting in place.
        FrontendHandler::setSampleFolder (folderToUse);
        result = juce::Result::ok();
    }
    else
    {
        // A general text for the case that the listener received no error: criticalError takes
        // precedence in taskFinished().
        result = juce::Result::fail ("Something went wrong during extraction");
    }
}

void SampleDataImporter::taskFinished()
{
    // The result comes in a box once the dialog has closed and gone.
    const auto showBoxLater = [] (const juce::String& title, const juce::String& text)
    {
        // Captures copies of the texts and not the dialog, which may be deleted by the time the
        // message loop runs this.
        juce::MessageManager::callAsync ([title, text] { PresetHandler::showMessageWindow (title, text, PresetHandler::Info); });
    };

    if (criticalError.isNotEmpty())
    {
        showBoxLater ("Error during sample installation", criticalError);
        return;
    }

    if (result.failed())
    {
        showBoxLater ("Error during sample installation", result.getErrorMessage());
        return;
    }

    // parent is null when the window has gone or none was given, and both casts can fail. The
    // engine is then left alone, while the archive's deletion and the success box still follow.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (parent.getComponent()))
    {
        if (auto* mc = dynamic_cast<MainController*> (editor->getAudioProcessor()))
        {
            if (auto* project = mc->getSampleManager().getProjectHandler())
            {
                project->setSamplesFound (true);

                if (auto* target = dynamic_cast<SampleInstallationTarget*> (editor->getAudioProcessor()))
                    target->setSamplesInstalled (true);

                project->applySamplesFoundState();
            }
        }
    }

    // The choice as it is now: the box stays open to changes while the extraction runs.
    if (getComboIndex ("deleteArchive") == 1 && archiveToUse.existsAsFile())
        archiveToUse.deleteFile();

    showBoxLater ("Samples imported", "All samples were imported successfully. Please relaunch the instrument.");
}

//==============================================================================
void SampleDataImporter::statusMessage (const juce::String& message)
{
    showStatusMessage (message);
}

void SampleDataImporter::errorMessage (const juce::String& message)
{
    // Shown at once and also kept for the closing box. A later error replaces an earlier one, and
    // any non-empty text makes taskFinished() report an error, whatever result says.
    showStatusMessage (message);
    criticalError = message;
}

} // namespace kobu
