#include "ui/presetbrowser/PresetBrowser.h"

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/PresetHandler.h"
#include "core/presets/TagCache.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/DebugLogger.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"
#include "ui/presetbrowser/PresetCollection.h"

namespace kobu
{

namespace presetBrowserHelpers
{
    void setLabelColours (juce::Label& l)
    {
        l.setColour (juce::Label::textColourId, juce::Colours::white);
        l.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
        l.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
        l.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
        l.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
        l.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    }

    juce::File getUserPresetFolder (Expansion* e)
    {
        return e != nullptr ? e->getSubDirectory (FileHandlerBase::UserPresets) : juce::File();
    }

    /** A rectangle from a list of exactly four numbers. */
    bool getBoundsFromList (const juce::Array<juce::var>& list, juce::Rectangle<int>& result)
    {
        if (list.size() != 4)
            return false;

        result = { (int) list[0], (int) list[1], (int) list[2], (int) list[3] };
        return true;
    }

    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    }
} // namespace presetBrowserHelpers

//==============================================================================
PresetBrowser::PresetBrowser (MainController* mc)
    : ControlledObject (mc)
{
    using namespace presetBrowserHelpers;

    expansionHandler = mc != nullptr ? mc->getExpansionHandler() : nullptr;
    setName ("Preset Browser");

    rootFile = FrontendHandler::getUserPresetDirectory();

    // A user preset folder that is missing and cannot be made is reported on the overlay; the
    // browser is built all the same, over no folder.
    if (! rootFile.isDirectory() && ! rootFile.createDirectory().wasOk())
    {
        if (auto* overlay = dynamic_cast<OverlayMessageBroadcaster*> (mc))
            overlay->sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage,
                                         "The user preset folder " + rootFile.getFullPathName() + " could not be created");

        rootFile = juce::File();
    }

    if (mc != nullptr)
    {
        auto& cache = mc->getUserPresetHandler().getTagCache();

        if (cache.getRootFolder() != rootFile)
        {
            cache.setRootFolder (rootFile);
            cache.setDirty();
        }
    }

    loadPresetDatabase (rootFile);

    if (mc != nullptr)
        mc->getUserPresetHandler().addListener (this);

    bankColumn = std::make_unique<PresetBrowserColumn> (mc, this, 0, rootFile, this);
    categoryColumn = std::make_unique<PresetBrowserColumn> (mc, this, 1, rootFile, this);
    presetColumn = std::make_unique<PresetBrowserColumn> (mc, this, 2, rootFile, this);

    for (auto* c : { bankColumn.get(), categoryColumn.get(), presetColumn.get() })
        addAndMakeVisible (*c);

    searchBar = std::make_unique<PresetBrowserSearchBar> (this);
    addAndMakeVisible (*searchBar);

    closeButton = std::make_unique<juce::ShapeButton> ("Close", juce::Colours::white.withAlpha ((juce::uint8) 0x80),
                                                       juce::Colours::white.withAlpha ((juce::uint8) 0xcc), juce::Colours::white);
    addAndMakeVisible (*closeButton);

    noteLabel = std::make_unique<BetterLabel> (this);
    addAndMakeVisible (*noteLabel);
    noteLabel->addListener (this);
    noteLabel->setEditable (true, true, false);
    setLabelColours (*noteLabel);
    noteLabel->setJustificationType (juce::Justification::centred);

    tagList = std::make_unique<TagList> (mc, this);
    addAndMakeVisible (*tagList);

    favoriteButton = std::make_unique<juce::ShapeButton> ("Show Favorites", juce::Colours::white, juce::Colours::white,
                                                          juce::Colours::white);
    addAndMakeVisible (*favoriteButton);
    favoriteButton->addListener (this);

    modalWindow = std::make_unique<ModalWindow> (this);
    addChildComponent (*modalWindow);

    getProperties().set ("class", ".preset-browser");
    bankColumn->getListBox().setComponentID ("#bank");
    categoryColumn->getListBox().setComponentID ("#category");
    presetColumn->getListBox().setComponentID ("#preset");

    for (auto* c : { bankColumn.get(), categoryColumn.get(), presetColumn.get() })
        c->getListBox().getProperties().set ("class", ".column");

    noteLabel->getProperties().set ("class", ".notes");

    closeButton->addListener (this);
    closeButton->setShape (PresetBrowserLookAndFeelMethods::createDeleteIcon(), true, true, true);

    searchBar->getLabel().addListener (this);
    searchBar->getLabel().addListener (presetColumn.get());
    tagList->addListener (presetColumn.get());
    tagList->addListener (this);

    presetColumn->getModel().allowRecursiveSearch = true;
    presetColumn->getListBox().updateContent();

    saveButton = std::make_unique<juce::TextButton> ("Save Preset");
    moreButton = std::make_unique<juce::TextButton> ("More");

    for (auto* b : { saveButton.get(), moreButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    setSize (810, 500);
    defaultRoot = rootFile;

    // Only a full-instrument expansion holds the presets from the start; the others come in
    // through the expansion column or the handler's notifications.
    if (auto* e = FullInstrumentExpansion::findActiveFullExpansion (mc))
    {
        rootFile = getUserPresetFolder (e);
        currentExpansion = e;
        loadPresetDatabase (rootFile);
        presetColumn->getModel().database = presetDatabase;
    }

    bankColumn->setNewRootDirectory (rootFile);
    rebuildAllPresets();
    showLoadedPreset();
    updateFavoriteButton();
    setOpaque (false);
    setLookAndFeel (&laf);

    if (expansionHandler != nullptr && expansionHandler->isEnabled())
        expansionHandler->addListener (this);
}

PresetBrowser::~PresetBrowser()
{
    if (auto* mc = getMainController())
        mc->getUserPresetHandler().removeListener (this);

    // The favourites are stored at every change; nothing is left to write here.

    searchBar->getLabel().removeListener (this);
    searchBar->getLabel().removeListener (presetColumn.get());
    tagList->removeListener (this);
    tagList->removeListener (presetColumn.get());
    tagList.reset();

    closeButton->removeListener (this);
    favoriteButton->removeListener (this);
    saveButton->removeListener (this);
    moreButton->removeListener (this);
    noteLabel->removeListener (this);

    modalWindow.reset();
    searchBar.reset();
    expansionColumn.reset();
    bankColumn.reset();
    categoryColumn.reset();
    presetColumn.reset();

    setLookAndFeel (nullptr);

    if (expansionHandler != nullptr)
        expansionHandler->removeListener (this);
}

//==============================================================================
PresetBrowserLookAndFeelMethods& PresetBrowser::getPresetBrowserLookAndFeel()
{
    if (auto* m = dynamic_cast<PresetBrowserLookAndFeelMethods*> (&getLookAndFeel()))
        return *m;

    return laf;
}

PresetBrowserColumn* PresetBrowser::getColumn (int columnIndex) const noexcept
{
    switch (columnIndex)
    {
        case -1:    return expansionColumn.get();
        case 0:     return bankColumn.get();
        case 1:     return categoryColumn.get();
        case 2:     return presetColumn.get();
        default:    return nullptr;
    }
}

void PresetBrowser::paint (juce::Graphics& g)
{
    getPresetBrowserLookAndFeel().drawPresetBrowserBackground (g, *this);
}

void PresetBrowser::lookAndFeelChanged()
{
    if (favoriteButton != nullptr && presetColumn != nullptr)
        updateFavoriteButton();
}

juce::String PresetBrowser::getNotesFromPreset (const juce::File& presetFile)
{
    if (! presetFile.existsAsFile())
        return {};

    return PresetFileHelpers::readNotesFromPresetFile (presetFile);
}

void PresetBrowser::writeNotesToPreset (const juce::File& presetFile, const juce::String& notes)
{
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
    allPresets = rootFile.isDirectory() ? rootFile.findChildFiles (juce::File::findFiles, true, "*.preset")
                                        : juce::Array<juce::File>();

    for (int i = allPresets.size(); --i >= 0;)
        if (! PresetFileHelpers::isVisiblePresetFile (allPresets.getReference (i)))
            allPresets.remove (i);

    currentIndex = -1;

    if (auto* mc = getMainController())
    {
        const auto current = mc->getUserPresetHandler().getCurrentlyLoadedFile();

        for (int i = 0; i < allPresets.size(); ++i)
            if (presetBrowserHelpers::isSameFile (allPresets.getReference (i), current))
                currentIndex = i;
    }

    if (numColumns == 1)
    {
        presetColumn->setNewRootDirectory (rootFile);
        presetColumn->getListBox().repaint();
        presetColumn->setSelectedFile (getCurrentPresetFromList(), juce::dontSendNotification);
        bankColumn->getListBox().repaint();
        presetColumn->updateButtonVisibility();
    }
}

void PresetBrowser::showLoadedPreset()
{
    if (currentIndex == -1)
        return;

    const auto f = getCurrentPresetFromList();
    const auto category = f.getParentDirectory();
    auto bank = category.getParentDirectory();

    if (numColumns == 2)
        bank = category;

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

void PresetBrowser::userPresetLoaded (const juce::File& preset)
{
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

    if (numColumns >= 2)
        bankColumn->setSelectedFile (bank, juce::sendNotification);

    if (numColumns >= 3)
        categoryColumn->setSelectedFile (category, juce::sendNotification);

    rebuildAllPresets();
    presetColumn->setSelectedFile (preset, juce::dontSendNotification);
    saveButton->setEnabled (true);
    noteLabel->setText (getNotesFromPreset (preset), juce::dontSendNotification);
    expansionJustChanged = false;
}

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
        bankColumn->updateButtonVisibility();
        bankColumn->getAddButton().setVisible (bankColumn->getAddButton().isVisible() && bankColumn->showAddButton);
    };

    if (columnIndex == 0)
    {
        currentBankFile = file;

        if (numColumns == 3)
        {
            categoryColumn->setNewRootDirectory (currentBankFile);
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
            if (rootFile.isAChildOf (file))
                return;

            rootFile = file.getChildFile ("UserPresets");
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

        createColumnModels();
        loadPresetDatabase (rootFile);
        presetColumn->getModel().database = presetDatabase;
        rebuildAllPresets();
    }
}

void PresetBrowser::expansionPackLoaded (Expansion* e)
{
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
            categories = currentBankFile.findChildFiles (juce::File::findDirectories, false, "*");
            PresetFileHelpers::removeUnavailablePresetFiles (nullptr, categories);
            PresetFileHelpers::sortByPath (categories);
        }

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

    const bool isPresetLevel = columnIndex == 2 || (columnIndex == 0 && numColumns == 1)
                               || (columnIndex == 1 && numColumns == 2);

    if (! isPresetLevel)
        return;

    const auto parent = numColumns == 1 ? rootFile : (numColumns == 2 ? currentBankFile : currentCategoryFile);
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    const auto current = mc->getUserPresetHandler().getCurrentlyLoadedFile();

    if (! current.existsAsFile() || name.isEmpty())
        return;

    const auto target = current.getSiblingFile (name + ".preset");

    if (target == current)
        return;

    if (target.existsAsFile())
    {
        confirmReplacement (current, target);
        return;
    }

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

    rebuildAllPresets();
}

//==============================================================================
void PresetBrowser::buttonClicked (juce::Button* b)
{
    if (b == closeButton.get())
    {
        closeQuasiModal();
        return;
    }

    if (b == saveButton.get())
    {
        auto* mc = getMainController();

        if (mc == nullptr)
            return;

        const auto current = mc->getUserPresetHandler().getCurrentlyLoadedFile();

        if (current.existsAsFile())
        {
            const auto temp = current.getSiblingFile (ModalWindow::tempFileName);

            if (UserPresetHelpers::writeUserPreset (mc->getMainSynthChain(), temp, false).wasOk())
                confirmReplacement (temp, current);
        }

        return;
    }

    if (b == favoriteButton.get())
    {
        favoriteButton->setToggleState (! favoriteButton->getToggleState(), juce::dontSendNotification);
        updateFavoriteButton();
        return;
    }

    if (b == moreButton.get())
    {
        const auto name = currentCategoryFile.isDirectory() ? "presets in " + currentCategoryFile.getFileName()
                                                            : juce::String ("all presets");
        juce::PopupMenu m;
        m.setLookAndFeel (&getLookAndFeel());
        m.addItem (1, "Show Preset Folder");
        m.addSeparator();
        m.addItem (2, "Import " + name + " from Clipboard");
        m.addItem (4, "Export " + name + " to Clipboard");
        m.addSeparator();
        m.addItem (3, "Import " + name + " from Collection");
        m.addItem (5, "Export " + name + " as Collection");

        juce::Component::SafePointer<PresetBrowser> safeThis (this);

        m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (moreButton.get()), [safeThis] (int result)
        {
            if (safeThis != nullptr)
                safeThis->performMoreMenuAction (result);
        });
    }
}

void PresetBrowser::createPresetCollection (const juce::File& root, const juce::File& category,
                                            std::function<void (const juce::ValueTree&)> onCreated)
{
    const bool oneCategory = category.isDirectory();
    const auto question = oneCategory ? "Export all presets from the Category " + category.getRelativePathFrom (root) + "?"
                                      : juce::String ("Export All Presets?");

    PresetHandler::showYesNoWindowAsync ("Export Presets", question, PresetHandler::Question,
                                         [root, searchFolder = oneCategory ? category : root, onCreated] (bool ok)
    {
        if (! ok)
            return;

        juce::String error;
        auto collection = PresetCollection::create (root, searchFolder, error);

        if (! collection.isValid())
            PresetHandler::showMessageWindow ("Error", error, PresetHandler::Info);

        if (onCreated)
            onCreated (collection);
    });
}

void PresetBrowser::importPresetCollection (const juce::File& root, const juce::File& category, const juce::ValueTree& collection)
{
    const auto question = category.isDirectory()
                              ? "Import all presets from the collection into " + category.getRelativePathFrom (root) + "?"
                              : juce::String ("Import All Presets from the collection?");

    PresetHandler::showYesNoWindowAsync ("Import Presets", question, PresetHandler::Question, [root, category, collection] (bool ok)
    {
        if (! ok || ! collection.isValid())
            return;

        PresetHandler::showYesNoWindowAsync ("Replace existing presets",
                                             "Do you want to replace existing presets? Press Cancel to keep the old ones.",
                                             PresetHandler::Question, [root, category, collection] (bool replace)
        {
            const auto result = PresetCollection::import (root, category, collection, replace);
            const bool anyProblem = result.failed != 0 || ! result.refused.isEmpty();
            PresetHandler::showMessageWindow (anyProblem ? "Imported with errors" : "Successful", result.getReport(),
                                              anyProblem ? PresetHandler::Error : PresetHandler::Info);
        });
    });
}

void PresetBrowser::performMoreMenuAction (int menuId)
{
    auto& board = clipboard != nullptr ? *clipboard : TextClipboard::getSystemClipboard();
    juce::Component::SafePointer<PresetBrowser> safeThis (this);
    const auto root = rootFile;
    const auto category = currentCategoryFile;

    switch (menuId)
    {
        case 1:
            rootFile.revealToUser();
            break;

        case 4:
            createPresetCollection (root, category, [safeThis] (const juce::ValueTree& collection)
            {
                if (safeThis == nullptr || ! collection.isValid())
                    return;

                auto& b = safeThis->clipboard != nullptr ? *safeThis->clipboard : TextClipboard::getSystemClipboard();
                b.copyText (PresetCollection::toClipboardText (collection));
                PresetHandler::showMessageWindow ("Success", juce::String (collection.getNumChildren())
                                                                 + " presets were compressed and stored to the clipboard",
                                                  PresetHandler::Info);
            });
            break;

        case 2:
        {
            juce::Result r = juce::Result::ok();
            const auto collection = PresetCollection::fromClipboardText (board.getText(), r);

            if (r.failed())
            {
                const bool noData = r.getErrorMessage() == "No preset data found in clipboard";
                PresetHandler::showMessageWindow (r.getErrorMessage(),
                                                  noData ? "Make sure you've copied everything including the [START_PRESETS] and [END_PRESETS] tags"
                                                         : "The preset data can't be parsed from the clipboard data. Aborting...",
                                                  PresetHandler::Error);
                break;
            }

            importPresetCollection (root, category, collection);
            break;
        }

        case 5:
            createPresetCollection (root, category, [safeThis] (const juce::ValueTree& collection)
            {
                auto* self = safeThis.getComponent();

                if (self == nullptr || ! collection.isValid())
                    return;

                self->chooser = std::make_unique<juce::FileChooser> ("Select Preset Archive Destination", juce::File(), "*.kpa");
                self->chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                                                [collection] (const juce::FileChooser& fc)
                {
                    auto f = fc.getResult();

                    if (f == juce::File())
                        return;

                    f = f.withFileExtension (".kpa");
                    const auto data = PresetCollection::compress (collection);
                    juce::TemporaryFile temp (f);

                    if (temp.getFile().replaceWithData (data.getData(), data.getSize()) && temp.overwriteTargetFileWithTemporary())
                        PresetHandler::showMessageWindow ("Success", juce::String (collection.getNumChildren())
                                                                         + " presets were compressed and stored to " + f.getFullPathName(),
                                                          PresetHandler::Info);
                    else
                        PresetHandler::showMessageWindow ("Error", "The collection could not be written to " + f.getFullPathName(),
                                                          PresetHandler::Error);
                });
            });
            break;

        case 3:
            chooser = std::make_unique<juce::FileChooser> ("Select Preset Collection to load", juce::File(), "*.kpa");
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [safeThis, root, category] (const juce::FileChooser& fc)
            {
                const auto f = fc.getResult();

                if (safeThis == nullptr || f == juce::File())
                    return;

                juce::MemoryBlock mb;
                f.loadFileAsData (mb);
                safeThis->importPresetCollection (root, category, PresetCollection::decompress (mb.getData(), mb.getSize()));
            });
            break;

        default:
            break;
    }
}

void PresetBrowser::tagFilterChanged (const juce::StringArray& selectedTags)
{
    currentTagSelection = selectedTags;

    if (selectedTags.isEmpty() && currentWildcard == "*")
        showOnlyPresets = favoriteButton->getToggleState();
    else
        showOnlyPresets = true;

    resized();
}

void PresetBrowser::labelTextChanged (juce::Label* l)
{
    if (l == noteLabel.get())
    {
        writeNotesToPreset (getCurrentPresetFromList(), l->getText());
        return;
    }

    if (l != &searchBar->getLabel())
        return;

    if (! currentTagSelection.isEmpty())
        showOnlyPresets = true;
    else
        showOnlyPresets = l->getText().isNotEmpty() || favoriteButton->getToggleState();

    currentWildcard = showOnlyPresets ? "*" + l->getText() + "*" : juce::String ("*");
    resized();
}

void PresetBrowser::updateFavoriteButton()
{
    const bool fav = favoriteButton->getToggleState();
    showOnlyPresets = fav || currentWildcard != "*";

    favoriteButton->setShape (getPresetBrowserLookAndFeel().createPresetBrowserIcons (fav ? "favorite_on" : "favorite_off"),
                              false, true, true);
    presetColumn->getModel().showFavoritesOnly = fav;
    presetColumn->getListBox().updateContent();
    resized();
}

void PresetBrowser::addMouseEventProperties (const juce::MouseEvent& e, juce::var& object)
{
    auto* obj = object.getDynamicObject();

    if (obj == nullptr || e.eventComponent == nullptr)
        return;

    if (auto* list = e.eventComponent->getParentComponent() != nullptr
                         ? (dynamic_cast<juce::ListBox*> (e.eventComponent->getParentComponent()) != nullptr
                                ? dynamic_cast<juce::ListBox*> (e.eventComponent->getParentComponent())
                                : e.eventComponent->getParentComponent()->findParentComponentOfClass<juce::ListBox>())
                         : nullptr)
    {
        const int row = list->getRowNumberOfComponent (e.eventComponent);

        if (auto* column = list->findParentComponentOfClass<PresetBrowserColumn>())
        {
            auto& model = column->getModel();
            obj->setProperty ("target", "listItem");
            obj->setProperty ("rowIndex", row);
            obj->setProperty ("columnIndex", model.getColumnIndex());
            obj->setProperty ("file", juce::isPositiveAndBelow (row, model.getEntries().size())
                                          ? model.getFileForIndex (row).getFullPathName() : juce::String());
        }

        return;
    }

    if (e.eventComponent == favoriteButton.get())
    {
        obj->setProperty ("target", "favoriteButton");
        obj->setProperty ("buttonState", favoriteButton->getToggleState());
    }
    else if (e.eventComponent == saveButton.get())
    {
        obj->setProperty ("target", "saveButton");
    }
}

//==============================================================================
void PresetBrowser::setOptions (const Options& o)
{
    auto* mc = getMainController();

    if (o.showExpansionsAsColumn)
    {
        const auto folder = expansionHandler != nullptr ? expansionHandler->getExpansionFolder() : juce::File();
        expansionColumn = std::make_unique<PresetBrowserColumn> (mc, this, -1, folder, this);
        addAndMakeVisible (*expansionColumn);
        expansionColumn->setModel (std::make_unique<PresetBrowserColumn::ExpansionColumnModel> (this, mc, folder, this));
        expansionColumn->updateLook();
        showLoadedPreset();
    }
    else
    {
        expansionColumn.reset();
    }

    auto& l = getPresetBrowserLookAndFeel();
    l.backgroundColour = o.backgroundColour;
    l.font = o.font;
    l.highlightColour = o.highlightColour;

    favoriteButton->setColours (o.highlightColour.withAlpha ((juce::uint8) 0xb2), o.highlightColour.withAlpha ((juce::uint8) 0x80),
                                o.highlightColour.withAlpha ((juce::uint8) 0x99));
    setOpaque (o.backgroundColour.isOpaque());
    getPresetBrowserLookAndFeel().textColour = o.textColour;

    const int n = o.numColumns > 3 ? 3 : (o.numColumns < 2 ? 1 : o.numColumns);

    if (n != numColumns)
    {
        numColumns = n;
        resized();

        if (numColumns == 1)
            rebuildAllPresets();
    }

    columnWidthRatios = o.columnWidthRatios;
    searchBarBounds = o.searchBarBounds;
    favoriteButtonBounds = o.favoriteButtonBounds;
    saveButtonBounds = o.saveButtonBounds;
    moreButtonBounds = o.moreButtonBounds;

    moreButton->setVisible (o.showMoreButton);
    saveButton->setVisible (o.showSaveButton);

    auto forEachColumn = [this] (auto fn)
    {
        for (auto* c : { expansionColumn.get(), bankColumn.get(), categoryColumn.get(), presetColumn.get() })
            if (c != nullptr)
            {
                fn (*c);
                c->resized();
            }
    };

    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showButtons = o.showEditButtons; });
    tagList->getEditButton().setVisible (o.showEditButtons);
    tagList->resized();

    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showAddButton = o.showAddButton; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showRenameButton = o.showRenameButton; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showDeleteButton = o.showDeleteButton; });

    if (searchBar->isVisible() != o.showSearchBar)
        searchBar->setVisible (o.showSearchBar);

    forEachColumn ([&o] (PresetBrowserColumn& c) { c.buttonsInsideBorder = o.buttonsInsideBorder; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.editButtonOffset = o.editButtonOffset; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.listAreaOffset = o.listAreaOffset; });

    int paddingIndex = 0;

    for (auto* c : { expansionColumn.get(), bankColumn.get(), categoryColumn.get(), presetColumn.get() })
    {
        const double padding = paddingIndex < o.rowPaddings.size() ? (double) o.rowPaddings[paddingIndex] : 0.0;
        ++paddingIndex;

        if (c != nullptr)
        {
            c->rowPadding = padding;
            c->resized();
        }
    }

    if (noteLabel->isVisible() != o.showNotesLabel)
        noteLabel->setVisible (o.showNotesLabel);

    showFavoritesButton = o.showFavoritesButton;
    presetColumn->favoriteIconOffset = o.favoriteIconOffset;
    fullPathFavorites = o.fullPathFavorites;

    if (expansionColumn != nullptr)
        expansionColumn->updateLook();

    searchBar->updateLook();
    bankColumn->updateLook();
    categoryColumn->updateLook();
    presetColumn->updateLook();
    noteLabel->updateLook();
    tagList->updateLook();
    modalWindow->updateLook();
    resized();
}

void PresetBrowser::resized()
{
    using namespace presetBrowserHelpers;

    if (modalWindow == nullptr || presetColumn == nullptr)
        return;

    const int W = getWidth();
    const int H = getHeight();

    modalWindow->setBounds (0, 0, W, H);

    bool searchPlaced = false;
    juce::Rectangle<int> r;

    if (searchBar->isVisible() && getBoundsFromList (searchBarBounds, r))
    {
        searchBar->setBounds (r);
        searchPlaced = true;
    }

    int top = 0;

    if (closeButton->isVisible() && isShownQuasiModal)
    {
        closeButton->setBounds (W - 35, 5, 20, 20);
        const int s = juce::jmin (W - 6, 100);
        saveButton->setBounds (W - s - 3, 35, s, 30);
        const int rest = W - 6 - s;
        const int m = juce::jmin (rest, 100);
        moreButton->setBounds (3, 35, m, 30);

        if (searchBar->isVisible() && ! searchPlaced)
            searchBar->setBounds (m + 3, 35, rest - m, 30);

        top = 70;
    }
    else
    {
        int avail = W - 6;
        int x = 3;

        if (getBoundsFromList (saveButtonBounds, r))
            saveButton->setBounds (r);
        else
        {
            const int s = juce::jmin (avail, 100);
            saveButton->setBounds (W - s - 3, 6, s, 30);
            avail -= s;
        }

        if (getBoundsFromList (moreButtonBounds, r))
            moreButton->setBounds (r);
        else
        {
            const int m = juce::jmin (avail, 100);
            moreButton->setBounds (3, 6, m, 30);
            avail -= m;
            x = m + 3;
        }

        favoriteButton->setVisible (showFavoritesButton);

        if (showFavoritesButton)
        {
            if (getBoundsFromList (favoriteButtonBounds, r))
                favoriteButton->setBounds (r);
            else
            {
                const int f = juce::jmin (avail, 30);
                favoriteButton->setBounds (x, 6, f, 30);
                avail -= f;
                x += f;
            }
        }

        if (searchBar->isVisible() && ! searchPlaced)
        {
            const int g = juce::jmin (avail, 10);
            searchBar->setBounds (x + g, 6, juce::jmax (0, avail - g), 30);
        }

        top = (showFavoritesButton || saveButton->isVisible() || moreButton->isVisible()
               || (searchBar->isVisible() && searchBar->getHeight() > 0)) ? 40 : 0;
    }

    // The close button only shows while the browser is shown quasi-modally.
    closeButton->setVisible (isShownQuasiModal);

    bankColumn->setVisible (! showOnlyPresets && numColumns >= 2);
    categoryColumn->setVisible (! showOnlyPresets && numColumns >= 3);
    presetColumn->showOnlyPresets = showOnlyPresets;
    presetColumn->updateButtonVisibility();

    int rest = H - top - 3;

    if (noteLabel->isVisible())
    {
        const int n = juce::jmin (rest, 40);
        noteLabel->setBounds (6, top + 5, juce::jmax (W - 12, 0), juce::jmax (n - 10, 0));
        top += n;
        rest -= n;
    }

    if (tagList->getNumTags() > 0)
    {
        const int t = juce::jmin (rest, 30);
        tagList->setBounds (3, top, W - 6, t);
        top += t;
        rest -= t;
    }

    int avail = W - 6;
    const int y = top + 2;
    const int listHeight = juce::jmax (rest - 4, 0);

    if (showOnlyPresets)
    {
        int x = 3;

        if (expansionColumn != nullptr)
        {
            const int e = juce::jmin (avail, expansionColumn->getWidth() + 4);
            x = e + 3;
            avail -= e;
        }

        presetColumn->setBounds (x + 2, y, juce::jmax (avail - 4, 0), listHeight);
        return;
    }

    int n = expansionColumn != nullptr ? numColumns + 1 : numColumns;
    n = n > 4 ? 4 : (n < 2 ? 1 : n);

    juce::Array<int> widths;

    if (columnWidthRatios.size() == n)
    {
        for (const auto& ratio : columnWidthRatios)
            widths.add (juce::roundToInt (juce::jlimit (0.0, 1.0, (double) ratio) * W));
    }
    else
    {
        for (int i = 0; i < n; ++i)
            widths.add (juce::roundToInt ((double) W / n));
    }

    int x = 3;

    if (expansionColumn != nullptr)
    {
        const int e = juce::jmin (avail, widths[0]);
        expansionColumn->setBounds (5, y, juce::jmax (e - 4, 0), listHeight);
        x = e + 3;
        avail -= e;
    }

    if (numColumns > 1)
    {
        const int b = juce::jmin (avail, expansionColumn != nullptr ? widths[1] : widths[0]);
        bankColumn->setBounds (x + 2, y, juce::jmax (b - 4, 0), listHeight);
        x += b;
        avail -= b;

        if (numColumns == 3)
        {
            const int c = juce::jmin (avail, widths[n - 2]);
            categoryColumn->setBounds (x + 2, y, juce::jmax (c - 4, 0), listHeight);
            x += c;
            avail -= c;
        }
    }

    const int p = juce::jmin (avail, widths[n - 1]);
    presetColumn->setBounds (x + 2, y, juce::jmax (p - 4, 0), listHeight);
}

} // namespace kobu
