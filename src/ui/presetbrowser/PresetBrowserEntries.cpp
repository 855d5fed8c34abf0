/*
 * Carries a choice of expansion, bank, category or preset down through the columns and keeps the
 * browser's state in step with the disk. columnSelectionChanged is the hub: a choice in one column
 * sets the folder that the next one lists, and a preset row loads its file. The root, bank and
 * category files, the current expansion and currentIndex, a position in allPresets, are shared by
 * these methods. Renaming and deleting change the disk first, then list the affected columns again
 * and call rebuildAllPresets, which finds currentIndex anew. showLoadedPreset relies on that
 * index, so it has to run after the rebuild.
 */
#include "ui/presetbrowser/PresetBrowser.h"

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/DebugLogger.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"
#include "update/PresetHandler.h"

/*  The preset browser's entries: the notes and the database of the presets, the list of all presets,
    showing the loaded preset, the column models and what a selection in a column does, the
    expansions, and renaming and deleting an entry.
*/

namespace kobu
{

namespace presetBrowserHelpers
{
    // Two empty files also count as the same, so a caller that needs a real preset has to test for
    // an empty file itself.
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    }
} // namespace presetBrowserHelpers

//==============================================================================
juce::String PresetBrowser::getNotesFromPreset (const juce::File& presetFile)
{
    if (! presetFile.existsAsFile())
        return {};

    return PresetFileHelpers::readNotesFromPresetFile (presetFile);
}

void PresetBrowser::writeNotesToPreset (const juce::File& presetFile, const juce::String& notes)
{
    // A folder or a path that no longer exists is passed over, so saving notes never creates a
    // preset file.
    if (presetFile.existsAsFile())
        PresetFileHelpers::writeNotesToPresetFile (presetFile, notes);
}

void PresetBrowser::loadPresetDatabase (const juce::File& root)
{
    presetDatabase = PresetFileHelpers::loadPresetDatabase (root);
}

void PresetBrowser::confirmReplacement (const juce::File& source, const juce::File& target)
{
    modalWindow->confirmReplacement (source, target);
}

//==============================================================================
void PresetBrowser::rebuildAllPresets()
{
    // The search goes through the subfolders at every depth, and a root that is missing or empty
    // gives an empty list.
    allPresets = rootFile.isDirectory() ? rootFile.findChildFiles (juce::File::findFiles, true, "*.preset")
                                        : juce::Array<juce::File>();

    // Runs backwards because remove() shifts the later entries down; those have been checked
    // already, so none is skipped.
    for (int i = allPresets.size(); --i >= 0;)
        if (! PresetFileHelpers::isVisiblePresetFile (allPresets.getReference (i)))
            allPresets.remove (i);

    // Stays -1 when the loaded preset does not lie under the current root, which makes
    // showLoadedPreset do nothing.
    currentIndex = -1;

    if (auto* mc = getMainController())
    {
        const auto current = mc->getUserPresetHandler().getCurrentlyLoadedFile();

        for (int i = 0; i < allPresets.size(); ++i)
            if (presetBrowserHelpers::isSameFile (allPresets.getReference (i), current))
                currentIndex = i;
    }

    // With one column no bank or category choice ever fills the preset column, so it is given the
    // root here.
    if (numColumns == 1)
    {
        presetColumn->setNewRootDirectory (rootFile);
        presetColumn->getListBox().repaint();
        // Setting the folder deselects, so the current preset has to be selected again afterwards.
        presetColumn->setSelectedFile (getCurrentPresetFromList(), juce::dontSendNotification);
        bankColumn->getListBox().repaint();
        presetColumn->updateButtonVisibility();
    }
}

void PresetBrowser::showLoadedPreset()
{
    if (currentIndex == -1)
        return;

    // The folders come from the path: for Root/Keys/Soft/Felt.preset the category is Soft and the
    // bank is Keys. With two columns the path is Root/Keys/Felt.preset, so the parent folder Keys
    // is the bank.
    const auto f = getCurrentPresetFromList();
    const auto category = f.getParentDirectory();
    auto bank = category.getParentDirectory();

    if (numColumns == 2)
        bank = category;

    // Each column gets its folder before its selection, since a file that is not listed cannot be
    // selected. No notification is sent, because columnSelectionChanged would clear the note text
    // and list the lower columns again.
    bankColumn->setSelectedFile (bank, juce::dontSendNotification);
    categoryColumn->setNewRootDirectory (bank);
    categoryColumn->setSelectedFile (category, juce::dontSendNotification);
    presetColumn->setNewRootDirectory (category);
    presetColumn->setSelectedFile (f, juce::dontSendNotification);

    saveButton->setEnabled (true);

    if (expansionColumn != nullptr && expansionHandler != nullptr)
        if (auto* e = expansionHandler->getCurrentExpansion())
            expansionColumn->setSelectedFile (e->getRootFolder(), juce::dontSendNotification);
}

// Follows a preset load, whether it began in the browser or elsewhere. If the preset is already
// the current one, selecting its row is enough; otherwise the columns are walked from the
// expansion down to the preset.
void PresetBrowser::userPresetLoaded (const juce::File& preset)
{
    // An expansion change rules out this shortcut, as the columns then have new models and no bank
    // or category chosen. The last test keeps two empty files from passing as a match.
    if (! expansionJustChanged && presetBrowserHelpers::isSameFile (getCurrentPresetFromList(), preset)
        && getCurrentPresetFromList() != juce::File())
    {
        presetColumn->setSelectedFile (preset, juce::dontSendNotification);
        return;
    }

    if (expansionColumn != nullptr)
        expansionColumn->setSelectedFile (currentExpansion != nullptr ? currentExpansion->getRootFolder() : juce::File(),
                                          juce::sendNotification);

    juce::File category, bank;

    if (numColumns >= 3)
        category = preset.getParentDirectory();

    if (numColumns >= 2)
        bank = (numColumns >= 3 ? category : preset).getParentDirectory();

    // These selections do notify: choosing the bank makes columnSelectionChanged list its
    // categories, so the category row exists when it is selected next, and that in turn fills the
    // preset column.
    if (numColumns >= 2)
        bankColumn->setSelectedFile (bank, juce::sendNotification);

    if (numColumns >= 3)
        categoryColumn->setSelectedFile (category, juce::sendNotification);

    rebuildAllPresets();
    presetColumn->setSelectedFile (preset, juce::dontSendNotification);
    saveButton->setEnabled (true);
    // Set after the bank and category selections, since both clear the note text.
    noteLabel->setText (getNotesFromPreset (preset), juce::dontSendNotification);
    expansionJustChanged = false;
}

// Replaces the three folder models after rootFile has changed. The old models are deleted, so a
// reference from getModel() must not be kept across this call, and what was set on them, such as
// the database, has to be set again.
void PresetBrowser::createColumnModels()
{
    auto make = [this] (int index)
    {
        auto m = std::make_unique<PresetBrowserColumn::ColumnListModel> (this, index, rootFile, this);

        if (index == 2)
        {
            m->listsDirectories = false;
            m->allowRecursiveSearch = true;
        }

        return m;
    };

    bankColumn->setModel (make (0));
    bankColumn->setNewRootDirectory (rootFile);
    categoryColumn->setModel (make (1));
    categoryColumn->setNewRootDirectory (currentCategoryFile);
    presetColumn->setNewRootDirectory ({});
    presetColumn->setModel (make (2));
}

void PresetBrowser::columnSelectionChanged (int columnIndex, int rowIndex, const juce::File& file, bool doubleClick)
{
    juce::ignoreUnused (rowIndex, doubleClick);

    auto updateBankButtons = [this]
    {
        // The Add button ends up visible only if the general rule shows it and showAddButton
        // allows it.
        bankColumn->updateButtonVisibility();
        bankColumn->getAddButton().setVisible (bankColumn->getAddButton().isVisible() && bankColumn->showAddButton);
    };

    if (columnIndex == 0)
    {
        currentBankFile = file;

        if (numColumns == 3)
        {
            categoryColumn->setNewRootDirectory (currentBankFile);
            // The old category belonged to the previous bank, so it is dropped and the preset
            // column stays empty until a category is chosen.
            currentCategoryFile = juce::File();
            presetColumn->setNewRootDirectory ({});
            categoryColumn->getListBox().repaint();
            presetColumn->getListBox().repaint();
            updateBankButtons();
        }
        else
        {
            presetColumn->setNewRootDirectory (currentBankFile);
            presetColumn->getListBox().repaint();
            // Marks the current preset if it lies in the newly listed folder; otherwise no row is
            // selected.
            presetColumn->setSelectedFile (getCurrentPresetFromList(), juce::dontSendNotification);
            bankColumn->getListBox().repaint();
            updateBankButtons();
            presetColumn->updateButtonVisibility();
        }

        noteLabel->setText ({}, juce::dontSendNotification);
    }
    else if (columnIndex == 1)
    {
        currentCategoryFile = file;
        presetColumn->setNewRootDirectory (currentCategoryFile);
        presetColumn->getListBox().repaint();
        presetColumn->setSelectedFile (getCurrentPresetFromList(), juce::dontSendNotification);
        bankColumn->getListBox().repaint();
        categoryColumn->updateButtonVisibility();
        presetColumn->updateButtonVisibility();
        noteLabel->setText ({}, juce::dontSendNotification);
    }
    else if (columnIndex == 2)
    {
        // Switched synchronously and before the load, so that the preset is loaded with its own
        // expansion active. A null currentExpansion means that none is.
        if (expansionHandler != nullptr)
            expansionHandler->setCurrentExpansion (currentExpansion.get(), juce::sendNotificationSync);

        if (file.existsAsFile())
        {
            if (auto* mc = getMainController())
            {
                mc->getDebugLogger().logMessage ("### Loading user preset " + file.getFileName() + "\n");
                mc->getUserPresetHandler().loadUserPresetFromFile (file);
            }

            currentIndex = -1;

            for (int i = 0; i < allPresets.size(); ++i)
                if (presetBrowserHelpers::isSameFile (allPresets.getReference (i), file))
                    currentIndex = i;

            noteLabel->setText (getNotesFromPreset (file), juce::dontSendNotification);
            saveButton->setEnabled (true);
        }

        bankColumn->getListBox().repaint();
        categoryColumn->getListBox().repaint();
        presetColumn->updateButtonVisibility();
    }
    else if (columnIndex == -1)
    {
        currentBankFile = juce::File();
        currentCategoryFile = juce::File();
        currentIndex = 0;

        if (file != juce::File())
        {
            // Choosing the expansion already shown ends here: for the folder Packs/A the root is
            // Packs/A/UserPresets, a child of it, so models and database are kept.
            if (rootFile.isAChildOf (file))
                return;

            rootFile = file.getChildFile ("UserPresets");
            // Stays null when no loaded expansion has this folder as its root.
            currentExpansion = nullptr;

            if (expansionHandler != nullptr)
                for (int i = 0; i < expansionHandler->getNumExpansions(); ++i)
                    if (auto* e = expansionHandler->getExpansion (i))
                        if (e->getRootFolder() == file)
                            currentExpansion = e;
        }
        else
        {
            // Without an expansion a full-instrument product has no presets of its own.
            rootFile = FullInstrumentExpansion::isFullExpansionType() ? juce::File() : defaultRoot;
            currentExpansion = nullptr;
        }

        if (expansionColumn != nullptr)
            expansionColumn->repaint();

        // The order matters: the models are built from rootFile, the new preset model then
        // receives the database of that root, and the preset list is collected last.
        createColumnModels();
        loadPresetDatabase (rootFile);
        presetColumn->getModel().database = presetDatabase;
        rebuildAllPresets();
    }
}

void PresetBrowser::expansionPackLoaded (Expansion* e)
{
    // Makes the next userPresetLoaded walk the columns in full; that call clears the flag again.
    expansionJustChanged = true;
    columnSelectionChanged (-1, -1, e != nullptr ? e->getRootFolder() : juce::File(), false);
}

void PresetBrowser::expansionListChanged (Expansion*)
{
    if (expansionColumn != nullptr)
        expansionColumn->updateLook();
}

//==============================================================================
void PresetBrowser::renameEntry (int columnIndex, int rowIndex, const juce::String& newName)
{
    // A typed name is a file name: separators and ".." never lead outside the parent folder.
    const auto name = UserPresetHelpers::sanitisePresetName (newName);

    if (columnIndex == 0 && numColumns >= 2)
    {
        if (name.isEmpty())
        {
            rebuildAllPresets();
            return;
        }

        const auto target = currentBankFile.getSiblingFile (name);

        // An existing folder of that name is never merged into or replaced. The second test also
        // stops the rename when no bank is chosen.
        if (target.isDirectory() || ! currentBankFile.isDirectory())
            return;

        currentBankFile.moveFileTo (target);
        categoryColumn->setNewRootDirectory ({});
        presetColumn->setNewRootDirectory ({});
        bankColumn->setNewRootDirectory (rootFile);
        rebuildAllPresets();
        return;
    }

    if (columnIndex == 1 && numColumns == 3)
    {
        juce::Array<juce::File> categories;

        if (currentBankFile.isDirectory())
        {
            // rowIndex is looked up in this filtered and sorted list, so its order has to agree
            // with the rows that the category column shows.
            categories = currentBankFile.findChildFiles (juce::File::findDirectories, false, "*");
            PresetFileHelpers::removeUnavailablePresetFiles (nullptr, categories);
            PresetFileHelpers::sortByPath (categories);
        }

        // With Bass, Keys and Pads listed, row 1 gives Keys. A row out of range gives an empty
        // file, which the isDirectory test below turns away.
        currentCategoryFile = categories[rowIndex];

        if (name.isEmpty())
        {
            rebuildAllPresets();
            return;
        }

        const auto target = currentCategoryFile.getSiblingFile (name);

        if (target.isDirectory() || ! currentCategoryFile.isDirectory())
            return;

        currentCategoryFile.moveFileTo (target);
        categoryColumn->setNewRootDirectory (currentBankFile);
        presetColumn->setNewRootDirectory (target);
        rebuildAllPresets();
        return;
    }

    // The column that holds presets depends on the layout: index 2 counts in any layout, index 0
    // with one column and index 1 with two.
    const bool isPresetLevel = columnIndex == 2 || (columnIndex == 0 && numColumns == 1)
                               || (columnIndex == 1 && numColumns == 2);

    if (! isPresetLevel)
        return;

    const auto parent = numColumns == 1 ? rootFile : (numColumns == 2 ? currentBankFile : currentCategoryFile);
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    // The preset renamed is the one currently loaded, not the one at rowIndex, so nothing happens
    // while no preset file is loaded.
    const auto current = mc->getUserPresetHandler().getCurrentlyLoadedFile();

    if (! current.existsAsFile() || name.isEmpty())
        return;

    // For Felt.preset and the typed name "Warm" this is Warm.preset in the same folder.
    const auto target = current.getSiblingFile (name + ".preset");

    if (target == current)
        return;

    if (target.existsAsFile())
    {
        confirmReplacement (current, target);
        return;
    }

    // The handler must learn the new path before the rebuild, which looks for the loaded file by
    // path; with the old one currentIndex would be -1 and showLoadedPreset would return at once.
    if (current.moveFileTo (target))
        mc->getUserPresetHandler().setCurrentlyLoadedFile (target);

    presetColumn->setNewRootDirectory (parent);
    rebuildAllPresets();
    showLoadedPreset();
}

void PresetBrowser::deleteEntry (int columnIndex, const juce::File& file)
{
    if (columnIndex == 0 && numColumns >= 2)
    {
        // Takes the bank folder with its categories and presets, without asking here.
        file.deleteRecursively();
        bankColumn->setNewRootDirectory (rootFile);
        categoryColumn->setNewRootDirectory ({});
        presetColumn->setNewRootDirectory ({});
    }
    else if (columnIndex == 1 && numColumns == 3)
    {
        file.deleteRecursively();
        categoryColumn->setNewRootDirectory (currentBankFile);
        presetColumn->setNewRootDirectory ({});
    }
    else if (columnIndex == 2 || (columnIndex == 0 && numColumns == 1) || (columnIndex == 1 && numColumns == 2))
    {
        if (file.existsAsFile())
            file.deleteFile();

        presetColumn->setNewRootDirectory (numColumns == 1 ? rootFile : (numColumns == 2 ? currentBankFile : currentCategoryFile));
    }

    // Drops the deleted files from allPresets; if the loaded preset was among them, currentIndex
    // becomes -1.
    rebuildAllPresets();
}

} // namespace kobu
