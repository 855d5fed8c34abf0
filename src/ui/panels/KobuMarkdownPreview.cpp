/*
 * Lets the user edit the documentation page shown in the preview and switches the surrounding
 * layout between reading and editing. Questions, messages and the folder choice go through three
 * replaceable function members set in the constructor, and their answers may arrive after the
 * preview is gone, so the callbacks hold a SafePointer and check it first. Editing a page resolves
 * its link to a file, creates the file if wanted and opens it in a new editor tab. Turning editing
 * on may first lead through the setup of a repository folder; each path then ends in
 * switchEditing(), which sets the flags, starts the updater and adjusts the neighbouring tiles.
 */
#include "ui/panels/KobuMarkdownPreview.h"

#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"
#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"
#include "markdown/ui/DocUpdater.h"
#include "ui/panels/MarkdownEditorPanel.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/tiles/ComponentWithBackendConnection.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "ui/tiles/FloatingTileContent.h"
#include "update/FileReplacement.h"
#include "ui/widgets/ScreenCheck.h"

namespace kobu
{

KobuMarkdownPreview::KobuMarkdownPreview (MarkdownDatabaseHolder& holderToUse)
    : MarkdownPreview (holderToUse)
{
    // When no window can be shown the question counts as answered with no, and the callback runs
    // before askQuestion returns. Callers must therefore cope with both an immediate and a later
    // answer.
    askQuestion = [this] (const juce::String& title, const juce::String& text, QuestionCallback callback)
    {
        if (! ScreenCheck::canShowWindow (ModalBaseWindow::findMainControllerFor (this), "The question \"" + title + "\"", text))
        {
            if (callback)
                callback (false);

            return;
        }

        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "Yes", "No", nullptr,
                                            juce::ModalCallbackFunction::create ([callback] (int result)
        {
            // The box reports 0 for its second button, "No", and a non-zero value for "Yes".
            if (callback)
                callback (result != 0);
        }));
    };

    showMessage = [this] (const juce::String& title, const juce::String& text)
    {
        if (! ScreenCheck::canShowWindow (ModalBaseWindow::findMainControllerFor (this), "The message box \"" + title + "\"", text))
            return;

        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, text);
    };

    // The callback receives an empty file both when no window can be shown and when the user
    // cancels, so callers need only one test for "no folder chosen".
    chooseFolder = [this] (const juce::String& title, FolderCallback callback)
    {
        if (! ScreenCheck::canShowWindow (ModalBaseWindow::findMainControllerFor (this), "The folder chooser \"" + title + "\""))
        {
            if (callback)
                callback ({});

            return;
        }

        // The chooser is a member because it has to outlive launchAsync(), which returns while the
        // dialog is still open. Choosing again replaces the previous chooser.
        folderChooser = std::make_unique<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                    [callback] (const juce::FileChooser& chooser)
        {
            if (callback)
                callback (chooser.getResult());
        });
    };
}

KobuMarkdownPreview::~KobuMarkdownPreview()
{
    // Done here rather than left to the member destruction, so that the updater is let go while
    // the other members of the preview still exist.
    unshownUpdater.reset();
}

//==============================================================================
juce::File KobuMarkdownPreview::resolvePageFile (const MarkdownLink& link) const
{
    return link.withRoot (rootDirectory).resolveToFile (MarkdownLink::ContentFile, rootDirectory);
}

// A page is named after its file, but a readme, in whatever case, after its folder, with dashes
// turned into spaces and each word capitalised. "api-reference/README.md" gives "Api Reference",
// while "filter-types.md" stays "filter-types".
juce::String KobuMarkdownPreview::getKeywordForNewPage (const juce::File& file)
{
    auto keyword = file.getFileNameWithoutExtension();

    if (keyword.toLowerCase() == "readme")
    {
        auto words = juce::StringArray::fromTokens (file.getParentDirectory().getFileName().replaceCharacter ('-', ' '), " ", "");

        // Two dashes in a row leave an empty word in the list; it is skipped here and survives as
        // a second space in the joined keyword.
        for (auto& w : words)
            if (w.isNotEmpty())
                w = w.substring (0, 1).toUpperCase() + w.substring (1);

        keyword = words.joinIntoString (" ");
    }

    return keyword;
}

// The block between the two "---" lines is the page's header, so the keyword ends up on a single
// line of its own there. The date is passed in, which keeps the text independent of the clock.
juce::String KobuMarkdownPreview::createPageTemplate (const juce::String& keyword, juce::Time date)
{
    juce::String text;
    text << "---\n"
         << "keywords: " << keyword << "\n"
         << "summary:  " << "Please enter a brief description." << "\n"
         << "author:   " << templateAuthor << "\n"
         << "modified: " << date.formatted ("%d.%m.%Y") << "\n"
         << "---\n"
         << "  \n"
         << "![warning](/images/icon_warning:64px)  \n"
         << "> Oops, this document has not been created yet. Luckily, you can help out. If you want to learn how to "
            "contribute to the documentation, please visit [this site](glossary/contributing#contributing) to learn more.  \n";
    return text;
}

// The page gets the extension .md whatever the given file has: "synth.html" and "synth" both lead
// to "synth.md" in the same folder. An existing page is returned untouched. A failed write is not
// reported here; openPage() notices that the file does not exist and shows its message.
juce::File KobuMarkdownPreview::createMissingPage (const juce::File& file)
{
    const auto target = file.getSiblingFile (file.getFileNameWithoutExtension() + ".md");

    if (! target.existsAsFile())
    {
        target.getParentDirectory().createDirectory();
        // The flags select UTF-8 without a byte order mark, and the last argument writes plain
        // "\n" line ends on every platform.
        target.replaceWithText (createPageTemplate (getKeywordForNewPage (file), juce::Time::getCurrentTime()),
                                false, false, "\n");
    }

    return target;
}

//==============================================================================
void KobuMarkdownPreview::editCurrentPage (const MarkdownLink& link, bool showCurrentText)
{
    if (showCurrentText)
    {
        // Without a file the editor gets the text the renderer holds at this moment, so the tab is
        // not tied to a page on disk.
        openInEditorTab ({}, renderer.getMarkdownCode(), "Edit");
        return;
    }

    const auto file = resolvePageFile (link);

    if (file.existsAsFile())
    {
        openPage (link, file);
        return;
    }

    // The answer can come after the preview has been deleted, hence the SafePointer; link and file
    // are captured by value for the same reason.
    juce::Component::SafePointer<KobuMarkdownPreview> safeThis (this);

    askQuestion ("No file found", "Do you want to create the file " + file.getFullPathName(), [safeThis, link, file] (bool yes)
    {
        if (safeThis == nullptr || ! yes)
            return;

        safeThis->openPage (link, createMissingPage (file));
    });
}

void KobuMarkdownPreview::openPage (const MarkdownLink& link, const juce::File& file)
{
    if (! file.existsAsFile())
    {
        showMessage ("File not found", "The file for the URL " + link.toString (MarkdownLink::PlainUrl) + " + wasn't found.");
        return;
    }

    openInEditorTab (file, file.loadFileAsString(), "Editor - " + file.getFileName());
}

// Opens the editor in the first tab component found below the interface tile. Returns false when a
// piece is missing: no backend connection above the preview, no tab component, or no editor in the
// new tile. The text is used only for an empty file; otherwise the editor loads the file itself.
bool KobuMarkdownPreview::openInEditorTab (const juce::File& file, const juce::String& text, const juce::String& tabTitle)
{
    auto* connection = findParentComponentOfClass<ComponentWithBackendConnection>();
    auto* root = connection != nullptr ? connection->getInterfaceTile() : nullptr;

    if (root == nullptr)
        return false;

    FloatingTile::TabCollector collector;
    FloatingTile::collectTabComponents (collector, root);

    if (collector.tabs.isEmpty())
        return false;

    auto* tabs = collector.tabs.getFirst();
    tabs->addNewTile();

    // addNewTile() is called for its effect only; the new tile is picked up as the last component
    // of the tabs.
    auto* tile = tabs->getComponent (tabs->getNumComponents() - 1);

    if (tile == nullptr)
        return false;

    tile->setContentComponent (std::make_unique<MarkdownEditorPanel> (tile));

    // Ownership of the panel went to the tile, so the pointer is fetched back from there.
    auto* editorPanel = dynamic_cast<MarkdownEditorPanel*> (tile->getCurrentContent());

    if (editorPanel == nullptr)
        return false;

    if (file == juce::File())
        editorPanel->setText (text);
    else
        editorPanel->loadFile (file);

    editorPanel->setPreview (this);
    editorPanel->setTitleProperty (tabTitle);

    // The tab took its name when the tile was added, before the editor was in it.
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (tabs->getTabContentComponent (i) == tile)
            tabs->setTabName (i, tabTitle);

    tile->refreshRootLayout();
    return true;
}

//==============================================================================
void KobuMarkdownPreview::enableEditing (bool shouldBeEnabled)
{
    // A repeated call must not start the updater or ask its question a second time. Only switching
    // on needs a source folder; switching off goes straight on.
    if (editing == shouldBeEnabled)
        return;

    if (shouldBeEnabled && ! holder.sourceFolderExists())
    {
        setUpRepositoryAndEdit();
        return;
    }

    switchEditing (shouldBeEnabled);
}

void KobuMarkdownPreview::setUpRepositoryAndEdit()
{
    juce::Component::SafePointer<KobuMarkdownPreview> safeThis (this);

    // Editing has not been switched on at this point, so the edit button is put back to match. It
    // is used when the user declines and when the chosen folder is not a repository.
    const auto refuse = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->topbar.editButton.setToggleStateAndRefreshShape (false);
    };

    askQuestion ("Setup documentation repository for editing",
                 "There is no folder set up for the documentation repository. Editing the documentation needs a local "
                 "clone of the documentation repository.\nDo you want to set it up now?",
                 [safeThis, refuse] (bool yes)
    {
        if (safeThis == nullptr)
            return;

        if (! yes)
        {
            refuse();
            return;
        }

        safeThis->chooseFolder ("Select the documentation repository folder", [safeThis, refuse] (const juce::File& folder)
        {
            if (safeThis == nullptr)
                return;

            // An empty folder, from a cancelled or unavailable chooser, stores nothing and goes on
            // to switch editing on. A chosen folder must exist and contain the marker folder as a
            // directory, or the setup stops.
            if (folder != juce::File())
            {
                if (! (folder.isDirectory() && folder.getChildFile (repositoryMarkerFolder).isDirectory()))
                {
                    safeThis->showMessage ("Invalid folder", "The directory you specified isn't the repository root folder.\n"
                                                             "Please pull the latest state and select the root folder");
                    refuse();
                    return;
                }

                safeThis->storeRepositoryFolder (folder);
                // The message box does not block, so editing is switched on while it is still
                // open.
                safeThis->showMessage ("Success", "You've setup the documentation folder successfully. You can start editing "
                                                  "the files and make pull requests to improve this documentation.");
            }

            safeThis->switchEditing (true);
        });
    });
}

// The settings are reached through the holder, if it is a controlled object whose main controller
// also manages the settings; if any of these steps fails, nothing is stored.
void KobuMarkdownPreview::storeRepositoryFolder (const juce::File& folder)
{
    auto* controlled = dynamic_cast<ControlledObject*> (&holder);
    auto* settings = controlled != nullptr ? dynamic_cast<GlobalSettingManager*> (controlled->getMainController()) : nullptr;
    auto* data = settings != nullptr ? settings->getSettingsData() : nullptr;

    if (data == nullptr)
        return;

    static const juce::Identifier docSettings ("DocSettings"), docRepository ("DocRepository"), value ("value");
    // Missing nodes are created on the way. The null undo manager keeps the change out of any undo
    // history, and the value is in the tree before settingWasChanged() announces it.
    auto category = data->getSettingsTree().getOrCreateChildWithName (docSettings, nullptr);
    const juce::var path (folder.getFullPathName());
    category.getOrCreateChildWithName (docRepository, nullptr).setProperty (value, path, nullptr);
    data->settingWasChanged (docRepository, path);

    // Writes the whole category, not just the path, since the file holds all settings of that
    // category. Without a file or XML the new path stays in memory only.
    if (const auto file = KobuSettings::Data::getFileForSetting (docSettings); file != juce::File())
        if (auto xml = KobuSettings::Data::createSettingsXml (category))
            FileReplacement::writeText (file, xml->toString(), FileReplacement::productOptions());
}

// Checks the state again, because the setup calls this from a later callback, when editing may
// already have been switched. The flags are set before the updater starts, as showUpdater() passes
// editing on to it.
void KobuMarkdownPreview::switchEditing (bool shouldBeEnabled)
{
    if (editing == shouldBeEnabled)
        return;

    editing = shouldBeEnabled;
    editingEnabled = editing;

    if (editing)
    {
        showUpdater (true);
    }
    else
    {
        juce::Component::SafePointer<KobuMarkdownPreview> safeThis (this);

        askQuestion ("Update local cached documentation", "Do you want to update the local cached documentation from your edited files",
                     [safeThis] (bool yes)
        {
            // The answer is inverted: "Yes" runs the updater with fast mode off, "No" with fast
            // mode on. Either way the updater is started.
            if (safeThis != nullptr)
                safeThis->showUpdater (! yes);
        });
    }

    // Does not wait for the answer to the question above; the tiles change at once.
    applyEditingLayout();
}

// Lets go of an updater kept from an earlier call before a new one is made. Depending on whether a
// modal window is found, the new updater belongs to that window or to unshownUpdater.
void KobuMarkdownPreview::showUpdater (bool fastMode)
{
    unshownUpdater.reset();

    if (! ScreenCheck::canShowWindow (ModalBaseWindow::findMainControllerFor (this), "The documentation updater"))
        return;

    auto updater = std::make_unique<DocUpdater> (holder, fastMode, editing, juce::Array<juce::URL>(),
                                                 ModalBaseWindow::findMainControllerFor (this));

    if (ModalBaseWindow::findFor (this) != nullptr)
    {
        // The window owns it from now on and deletes it when it closes.
        updater.release()->showOnModalBaseWindow (this);
        return;
    }

    unshownUpdater = keepOutsideWindow (std::move (updater));
}

// The deleter of OwnedUpdater: it leaves the deletion to the updater through deleteWhenClosed()
// instead of deleting it directly.
void KobuMarkdownPreview::UpdaterCloser::operator() (DocUpdater* updater) const
{
    if (updater != nullptr)
        updater->deleteWhenClosed();
}

// The updater must not destroy itself at the end of its task, since the returned pointer owns it
// and would be left dangling. A null updater gives an empty result.
KobuMarkdownPreview::OwnedUpdater KobuMarkdownPreview::keepOutsideWindow (std::unique_ptr<DocUpdater> updater)
{
    // The end of its task reaches it through the message loop, after this has returned.
    if (updater != nullptr)
        updater->setDestroyWhenFinished (false);

    return OwnedUpdater (updater.release());
}

// Shows the neighbours of the preview only while editing. Outside a tile there is nothing to
// adjust.
void KobuMarkdownPreview::applyEditingLayout()
{
    auto* tile = findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        return;

    if (auto* content = tile->getCurrentContent())
        content->setTitleProperty (editing ? "Preview" : "KOBU Documentation");

    // Only the first two tiles of the container follow the editing state, and the preview's own
    // tile is left out. With the preview third, both tiles before it are switched; with the
    // preview second, only the first is.
    if (auto* container = tile->getParentContainer())
        for (int i = 0; i < juce::jmin (2, container->getNumComponents()); ++i)
        {
            if (auto* t = container->getComponent (i); t != nullptr && t != tile)
            {
                // A tile described without "LayoutData" has no object to store "Visible" in.
                auto& layout = t->getLayoutData();

                if (layout.toDynamicObject().getDynamicObject() == nullptr)
                    layout.fromDynamicObject (juce::var (new juce::DynamicObject()));

                layout.setVisible (editing);
            }
        }

    // Comes last, so that the layout is computed with the new visibility and title.
    tile->refreshRootLayout();
}

} // namespace kobu
