#pragma once

#include "streaming/codec/MavoArchiver.h"
#include "ui/widgets/DialogWindowWithBackgroundThread.h"

#include <functional>
#include <memory>

namespace kobu
{

class ModalBaseWindow;

/** The dialog "Install Sample Archive": it asks for the product's ".kr1" sample archive and a
    sample folder, extracts the archive into the folder on a worker thread, records the folder
    as the product's sample folder and, on success, lets the engine resume with its samples
    preloaded.

    Building it asks for the archive and for the folder with two asynchronous native choosers
    (each after a message box); the dialog's fields take what the user picks when the chooser
    answers (the folder field starts with the default sample folder, which is created). OK
    starts nothing while the archive or the folder does not exist.

    The archive is outside data: the extractor keeps every file it writes inside the chosen
    folder, and a failed extraction changes neither the recorded sample folder nor the
    engine's state, and deletes nothing.
*/
class SampleDataImporter : public DialogWindowWithBackgroundThread,
                           public mavo::MavoArchiver::Listener
{
public:
    /** The native choosers; tests replace them. Each calls back on the message thread with the
        chosen file, or an empty file when the user cancelled.
    */
    struct Choosers
    {
        virtual ~Choosers() = default;

        virtual void chooseFile (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                 std::function<void (const juce::File&)> onChosen);
        virtual void chooseFolder (const juce::String& title, const juce::File& start,
                                   std::function<void (const juce::File&)> onChosen);

    private:
        std::unique_ptr<juce::FileChooser> current;
    };

    /** The choosers that dialogs made from now on use (null: the native ones). */
    static void setChoosers (Choosers* choosersToUse) noexcept;

    /** The choosers in use: the replacement when one is set, else the native ones. The
        overlay's sample-folder button asks through them too.
    */
    static Choosers& getChoosers() noexcept;

    /** A dialog for the window that will show it (the product's editor). */
    explicit SampleDataImporter (ModalBaseWindow* parentWindow);
    ~SampleDataImporter() override;

    //==============================================================================
    void runTask() override;
    void taskFinished() override;
    bool canStartTask() override;

    void statusMessage (const juce::String& message) override;
    void detailMessage (const juce::String& message) override      { juce::ignoreUnused (message); }
    void errorMessage (const juce::String& message) override;

    //==============================================================================
    juce::FilenameComponent& getArchiveChooser() noexcept           { return *archiveChooser; }
    juce::FilenameComponent& getFolderChooser() noexcept            { return *folderChooser; }

    /** The text of the product's archive ("Quillmere Resources 1.0.0.kr1"). */
    static juce::String getArchiveDescription();

private:
    struct ProgressTimer : public juce::Timer
    {
        explicit ProgressTimer (SampleDataImporter& d) : dialog (d) {}
        void timerCallback() override   { dialog.shownTotalProgress = dialog.totalProgress.load(); }
        SampleDataImporter& dialog;
    };

    void chooseArchive();
    void chooseFolder();
    void updateStatus();

    /** The choice of a combo box (0-based), or -1. */
    int getComboIndex (const juce::String& name);

    juce::Result result { juce::Result::ok() };
    juce::String criticalError;
    juce::File archiveFile;

    std::unique_ptr<juce::FilenameComponent> archiveChooser;
    std::unique_ptr<juce::FilenameComponent> folderChooser;
    std::unique_ptr<juce::ProgressBar> totalProgressBar;

    // Written by the extractor on the worker; the "Total Progress" bar shows a copy made on the
    // message thread.
    std::atomic<double> partProgress { 0.0 };
    std::atomic<double> totalProgress { 0.0 };
    double shownTotalProgress = 0.0;
    ProgressTimer progressTimer { *this };

    // Read on the worker: the choices as they were when OK was pressed.
    juce::File folderToUse, archiveToUse;
    int overwriteMode = 0;

    juce::Component::SafePointer<juce::Component> parent;
    Choosers* choosers = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleDataImporter)
    JUCE_DECLARE_NON_COPYABLE (SampleDataImporter)
};

} // namespace kobu
